// A stand-in installer for the hand-off tests: it reads the hand-off
// arguments as the installer does, notes them in the game folder, reports
// ready to the utility window, waits to be told to start and answers as the
// file "behaviour.txt" in the game folder says:
//   succeed  -> 40513         fail -> 40000
//   vanish   -> ends without a result
//   silent   -> never reports ready (ends after a few seconds)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "platform/app_services.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

using namespace brindle;

std::vector<std::u16string> arguments_after_program(int argc, char** argv) {
    std::vector<std::u16string> arguments;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
        ::LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8_to_utf16(argv[i]));
#endif
    return arguments;
}

std::filesystem::path in_folder(const std::u16string& folder, const char* name) {
    return std::filesystem::path(folder) / name;
}

std::optional<WindowMessage> wait_for(MessageInbox& inbox, uint64_t wparam, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        while (auto message = inbox.poll()) {
            if (message->message == 1043 && message->wparam == wparam) return message;
        }
        inbox.wait(50);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = arguments_after_program(argc, argv);
    // The installer's rules: a key takes the next argument as its value,
    // and that value is examined as a key in its turn.
    std::u16string game, window;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"h-" || arguments[i] == u"hm-") game = arguments[i + 1];
        if (arguments[i] == u"w-") window = arguments[i + 1];
    }
    if (game.empty()) return 3;

    std::ofstream noted(in_folder(game, "arguments.txt"), std::ios::binary);
    for (const auto& argument : arguments) noted << utf16_to_utf8(argument) << '\n';
    noted.close();
    std::ifstream behaviour_file(in_folder(game, "behaviour.txt"));
    std::string behaviour;
    std::getline(behaviour_file, behaviour);
    behaviour_file.close();

    if (behaviour == "silent") {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        return 0;
    }
    auto messages = make_native_window_messages();
    auto inbox = messages->listen(u"TfrmMain", window + u"_MOD");
    if (!inbox) return 4;
    if (!messages->send(u"TPUtilWindow", window, WindowMessage{1043, 20002, 0})) return 5;
    if (!wait_for(**inbox, 20003, 10)) return 6;
    if (behaviour == "vanish") return 0;
    const uint64_t result = behaviour == "succeed" ? 40513 : 40000;
    return messages->send(u"TPUtilWindow", window, WindowMessage{1043, result, 0}) ? 0 : 7;
}

#include <windows.h>

#include "base/text.h"
#include "offers/installer_starter.h"
#include "platform/windows_command_line.h"

namespace brindle::offers {

namespace {

class Win32InstallerStarter final : public InstallerStarter {
public:
    Status start(const std::string& path, const std::vector<std::string>& arguments) override {
        const std::u16string program = utf8_to_utf16(path);
        std::vector<std::u16string> all{program};
        for (const auto& argument : arguments) all.push_back(utf8_to_utf16(argument));
        // The program is named explicitly, so the system never searches for
        // it; the command line only carries the arguments.
        std::u16string command_line = build_windows_command_line(all);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()),
                            reinterpret_cast<wchar_t*>(command_line.data()), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process))
            return make_error("installer " + path + ": cannot be started", GetLastError());
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return {};
    }
};

}  // namespace

std::unique_ptr<InstallerStarter> make_system_installer_starter() { return std::make_unique<Win32InstallerStarter>(); }

}  // namespace brindle::offers

// A game run under Wine counts as running unless it is known to run in
// another prefix than the game folder's.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/wine_processes.h"

namespace brindle {
namespace {

using namespace std::string_view_literals;
namespace fs = std::filesystem;

// /bin/sleep under the argument vector Wine gives a game, with its own
// environment and working folder; killed when the test ends.
class WineLikeChild {
public:
    WineLikeChild(std::string program_argument, std::vector<std::string> env, const fs::path& cwd) {
        std::vector<std::string> argv{std::move(program_argument), "30"};
        std::vector<char*> rawArgv;
        for (auto& a : argv) rawArgv.push_back(a.data());
        rawArgv.push_back(nullptr);
        std::vector<char*> rawEnv;
        for (auto& e : env) rawEnv.push_back(e.data());
        rawEnv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        EXPECT_EQ(::posix_spawn(&pid_, "/bin/sleep", &actions, nullptr, rawArgv.data(), rawEnv.data()), 0);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~WineLikeChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

private:
    pid_t pid_ = 0;
};

// The child's arguments and environment appear once it has started.
bool seen_within_two_seconds(Processes& processes, std::u16string_view name) {
    for (int i = 0; i < 200; ++i) {
        if (processes.is_running(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(WineProcesses, EnvironmentNamesThePrefix) {
    const struct {
        std::string_view environment;
        std::optional<std::string> prefix;
    } cases[] = {
        {"HOME=/home/u\0WINEPREFIX=/games/pfx\0"sv, "/games/pfx"},
        {"HOME=/home/u\0PATH=/usr/bin\0"sv, "/home/u/.wine"},
        {"WINEPREFIX=\0HOME=/home/u"sv, "/home/u/.wine"},
        {"PATH=/usr/bin\0"sv, std::nullopt},
        {""sv, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(wine_prefix_of_environment(c.environment), c.prefix) << c.environment;
}

TEST(WineProcesses, AGameOfAnotherPrefixDoesNotCountAndOneOfThisPrefixDoes) {
    const fs::path root =
        fs::canonical(fs::temp_directory_path()) / ("brindle-wine-processes-" + std::to_string(::getpid()));
    fs::create_directories(root / "mine" / "drive_c" / "Games");
    fs::create_directories(root / "other");
    const std::string mine = (root / "mine").string();
    const std::string exe = "Probe" + std::to_string(::getpid()) + ".exe";
    const std::u16string name = to_upper(utf8_to_utf16(exe));
    auto processes = make_posix_processes(mine);
    {
        WineLikeChild other("C:\\Games\\" + exe, {"WINEPREFIX=" + (root / "other").string()}, root / "other");
        // Found without a prefix to compare with; not found for this one.
        auto any = make_posix_processes("");
        ASSERT_TRUE(seen_within_two_seconds(*any, name));
        EXPECT_FALSE(processes->is_running(name));
    }
    {
        // The same prefix written through a link.
        fs::create_directory_symlink(root / "mine", root / "link");
        WineLikeChild same("C:\\Games\\" + exe, {"WINEPREFIX=" + (root / "link").string()}, root);
        EXPECT_TRUE(seen_within_two_seconds(*processes, name));
    }
    {
        // Started by hand from the game's folder, with another prefix named.
        WineLikeChild inside(mine + "/drive_c/Games/" + exe, {"WINEPREFIX=" + (root / "other").string()},
                             root / "mine" / "drive_c" / "Games");
        EXPECT_TRUE(seen_within_two_seconds(*processes, name));
    }
    {
        // No environment at all: it cannot be told apart, so it counts.
        WineLikeChild unknown("Z:\\games\\" + exe, {}, root / "other");
        EXPECT_TRUE(seen_within_two_seconds(*processes, name));
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace brindle

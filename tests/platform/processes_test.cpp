// Finding running programs by executable name.

#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/app_services.h"
#include "platform/fake/fake_processes.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/posix/posix_processes.h"

// Passed to posix_spawn so that each child inherits this process's environment.
extern char** environ;
#endif

namespace brindle {
namespace {

// Gives only the file name of the running test binary, so the test can look itself up: on Windows
// it comes from the module path, elsewhere from the target of /proc/self/exe.
std::u16string own_exe_name() {
#ifdef _WIN32
    wchar_t path[MAX_PATH];
    // The length is the count of wide characters written, without the terminator, so it is used
    // directly as the string length.
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::u16string(path_file_name(std::u16string(reinterpret_cast<const char16_t*>(path), length)));
#else
    return utf8_to_utf16(std::filesystem::read_symlink("/proc/self/exe").filename().string());
#endif
}

// Lookups must ignore case, and both an unknown name and the empty name report false.
TEST(Processes, TheTestFindsItselfWhateverTheCase) {
    auto processes = make_native_processes();
    const std::u16string name = own_exe_name();
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(processes->is_running(to_upper(name)));
    EXPECT_TRUE(processes->is_running(to_lower(name)));
    EXPECT_FALSE(processes->is_running(u"brindle-no-such-program-4711.exe"));
    EXPECT_FALSE(processes->is_running(u""));
}

TEST(Processes, FakeComparesWithoutCaseAndRecordsQuestions) {
    FakeProcesses processes({u"gta_sa.exe"});
    EXPECT_TRUE(processes.is_running(u"GTA_SA.EXE"));
    EXPECT_FALSE(processes.is_running(u"gta-sa.exe"));
    // asked() records every queried name in order and as spelled, including the query that
    // matched.
    EXPECT_EQ(processes.asked(), (std::vector<std::u16string>{u"GTA_SA.EXE", u"gta-sa.exe"}));
}

#ifndef _WIN32

// A child running `program` with the argument vector `argv`; killed and
// reaped when the test ends.
class Child {
public:
    // raw points into the strings of the by-value argv, which lives until the constructor returns;
    // the trailing nullptr ends the vector as exec expects.
    Child(const std::string& program, std::vector<std::string> argv) {
        std::vector<char*> raw;
        for (auto& argument : argv) raw.push_back(argument.data());
        raw.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, raw.data(), environ), 0);
    }
    ~Child() {
        // The SIGKILL is followed by waitpid, so the child is reaped and does not stay in the
        // process list for the lookups that follow.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

private:
    pid_t pid_ = 0;
};

// The process list is read while the child may still be starting.
bool becomes_running(Processes& processes, std::u16string_view name) {
    // Up to 200 tries 10 ms apart, about two seconds in all, before giving up.
    for (int i = 0; i < 200; ++i) {
        if (processes.is_running(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(PosixProcesses, FindsAChildByItsProgramFile) {
    // A copy of sleep under a name nothing else on the machine runs.
    const std::string name = "BrindleProbe" + std::to_string(::getpid());
    const std::filesystem::path copy = std::filesystem::temp_directory_path() / name;
    std::filesystem::copy_file("/bin/sleep", copy, std::filesystem::copy_options::overwrite_existing);
    auto processes = make_native_processes();
    // Checked before the child starts, so a later match can only come from the child.
    EXPECT_FALSE(processes->is_running(utf8_to_utf16(name)));
    {
        Child child(copy.string(), {"sleep", "30"});
        // Searched for in lower case, although the file name has capitals.
        EXPECT_TRUE(becomes_running(*processes, to_lower(utf8_to_utf16(name))));
    }
    // The child was killed and reaped when the scope closed, so it must no longer be found.
    EXPECT_FALSE(processes->is_running(utf8_to_utf16(name)));
    std::filesystem::remove(copy);
}

TEST(PosixProcesses, FindsAWindowsProgramByTheNameWineGivesIt) {
    const std::string exe = "Probe" + std::to_string(::getpid()) + ".exe";
    auto processes = make_native_processes();
    EXPECT_FALSE(processes->is_running(utf8_to_utf16(exe)));
    // The program really run is sleep; only argv[0] is a Windows path, and that is what the lookup
    // has to match.
    Child child("/bin/sleep", {"C:\\Games\\San Andreas\\" + exe, "30"});
    EXPECT_TRUE(becomes_running(*processes, to_upper(utf8_to_utf16(exe))));
}

TEST(PosixProcesses, WineProgramNameIsTheFirstExeArgument) {
    using namespace std::string_view_literals;
    // Each cmdline is NUL-separated; the expected name is the file name of the first argument that
    // ends in .exe and has a non-empty base, and a missing final NUL still counts.
    const struct {
        std::string_view cmdline;
        std::u16string_view name;
    } cases[] = {
        {"C:\\Games\\gta_sa.exe\0"sv, u"gta_sa.exe"},
        {"/usr/bin/wine64-preloader\0Z:/games/GTA-SA.EXE\0-window\0"sv, u"GTA-SA.EXE"},
        {"wine\0first.exe\0second.exe\0"sv, u"first.exe"},
        {"/usr/bin/sleep\0" "30\0"sv, u""},
        {".exe\0C:\\.exe\0"sv, u""},
        {"C:\\a\\b.exe.txt\0"sv, u""},
        {""sv, u""},
        {"no-terminator.exe"sv, u"no-terminator.exe"},
    };
    for (const auto& c : cases) {
        // The raw cmdline is streamed into the failure message to show which case failed.
        EXPECT_EQ(wine_program_name(c.cmdline), c.name) << c.cmdline;
    }
}

#endif

}  // namespace
}  // namespace brindle

// The per-user folder of lock files and message sockets: the environment's
// runtime folder when it is private, otherwise a folder of ours in the
// shared temporary folder that no other user can take away.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/posix_runtime_folder.h"
#endif

namespace brindle {
namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

class PosixRuntimeFolder : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brindle-runtime-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A folder with the given mode (set exactly, whatever the umask).
    std::string folder(const std::string& name, mode_t mode) {
        const std::string path = root_ + "/" + name;
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
    static mode_t mode_of(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
    }

    std::string root_;
    const std::string own_name_ = "brindle-" + std::to_string(::getuid());
};

TEST_F(PosixRuntimeFolder, TheEnvironmentsFolderIsUsedOnlyWhenPrivate) {
    const std::string shared = folder("shared", 01777);
    const std::string xdg = folder("xdg", 0700);
    const std::string open = folder("open", 0755);
    fs::create_directory_symlink(xdg, root_ + "/link");
    const std::string fallback = shared + "/" + own_name_;
    const struct {
        std::string value;
        std::string chosen;
    } cases[] = {
        {xdg, xdg},
        {xdg + "//", xdg},
        {open, fallback},
        {root_ + "/link", fallback},
        {root_ + "/missing", fallback},
        {"xdg", fallback},
        {"", fallback},
    };
    for (const auto& c : cases) {
        auto chosen = posix_runtime_folder_in(c.value, shared);
        ASSERT_TRUE(chosen) << c.value << ": " << chosen.error().message;
        EXPECT_EQ(*chosen, c.chosen) << c.value;
    }
    EXPECT_EQ(mode_of(fallback) & 07777, 0700u);
}

// Another user can create "brindle-<uid>" in the shared folder before us;
// that must not stop every run. A fresh folder with a name nobody can guess
// is made instead, and later runs find it.
TEST_F(PosixRuntimeFolder, ANameTakenByOthersGivesAFreshFolderThatLaterRunsFind) {
    const struct {
        const char* what;
        void (*take)(const std::string& path, const std::string& root);
    } cases[] = {
        {"a file", [](const std::string& path, const std::string&) { std::ofstream(path) << "x"; }},
        {"a folder open to others",
         [](const std::string& path, const std::string&) {
             fs::create_directory(path);
             ::chmod(path.c_str(), 0777);
         }},
        {"a link to a private folder",
         [](const std::string& path, const std::string& root) {
             fs::create_directory(root + "/target");
             ::chmod((root + "/target").c_str(), 0700);
             fs::create_directory_symlink(root + "/target", path);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shared = folder("shared" + std::to_string(++round), 01777);
        const std::string taken = shared + "/" + own_name_;
        c.take(taken, shared);
        const mode_t taken_mode = mode_of(taken);

        auto first = posix_runtime_folder_in("", shared);
        ASSERT_TRUE(first) << first.error().message;
        EXPECT_NE(*first, taken);
        EXPECT_TRUE(first->starts_with(taken + "-")) << *first;
        EXPECT_EQ(mode_of(*first) & (S_IFMT | 07777), S_IFDIR | 0700u);
        auto again = posix_runtime_folder_in("", shared);
        ASSERT_TRUE(again) << again.error().message;
        EXPECT_EQ(*again, *first);
        EXPECT_EQ(mode_of(taken), taken_mode);
        // Once made, it stays the folder even when the name comes free.
        fs::remove_all(taken);
        auto later = posix_runtime_folder_in("", shared);
        ASSERT_TRUE(later);
        EXPECT_EQ(*later, *first);
    }
}

TEST_F(PosixRuntimeFolder, RunsSettleOnTheEarliestFreshFolderOfOurs) {
    const std::string shared = folder("shared", 01777);
    const std::string prefix = own_name_ + "-";
    folder("shared/" + prefix + "0000000000000001-aaaaaa", 0755);  // open to others
    const std::string earliest = folder("shared/" + prefix + "0000000000000002-bbbbbb", 0700);
    folder("shared/" + prefix + "0000000000000003-cccccc", 0700);
    std::ofstream(shared + "/" + prefix + "0000000000000000-file00") << "x";
    fs::create_directory_symlink(earliest, shared + "/" + prefix + "0000000000000000-link00");
    auto chosen = posix_runtime_folder_in("", shared);
    ASSERT_TRUE(chosen) << chosen.error().message;
    EXPECT_EQ(*chosen, earliest);
}

#endif

}  // namespace
}  // namespace brindle

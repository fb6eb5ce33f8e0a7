// What the Wine registry does before it starts Wine: finding the program on
// the search path and the lock file of an exclusive sequence.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/wine_registry.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

class WineRegistrySetup : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("brindle-wine-registry-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        root_ = fs::canonical(root_);
    }
    void TearDown() override {
        if (!oldFolder_.empty()) fs::current_path(oldFolder_);
        fs::remove_all(root_);
    }

    void make_program(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    void enter(const fs::path& folder) {
        oldFolder_ = fs::current_path();
        fs::current_path(folder);
    }

    fs::path root_;
    fs::path oldFolder_;
};

TEST_F(WineRegistrySetup, OnlyAbsoluteSearchFoldersAreLookedIn) {
    // A "wine" in the folder the program was started from (a download
    // folder, say) must not be run because PATH holds a relative entry.
    make_program(root_ / "bin" / "wine");
    make_program(root_ / "wine");
    make_program(root_ / "system" / "wine64");
    enter(root_);
    const struct {
        std::string path;
        std::optional<std::string> found;
    } cases[] = {
        {"bin", std::nullopt},
        {"./bin", std::nullopt},
        {".", std::nullopt},
        {":", std::nullopt},
        {"", std::nullopt},
        {"bin:" + (root_ / "system").string(), (root_ / "system" / "wine64").string()},
        {(root_ / "bin").string() + ":bin", (root_ / "bin" / "wine").string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_wine_program(c.path), c.found) << c.path;
    }
}

TEST_F(WineRegistrySetup, TheLockFileIsPrivateAndNeverALink) {
    const fs::path prefix = root_ / "prefix";
    fs::create_directories(prefix);
    auto registry = make_wine_registry(prefix.string(), "/nonexistent/wine");

    bool ran = false;
    ASSERT_TRUE(registry->exclusive(u"accounts", [&]() -> Status {
        ran = true;
        return {};
    }));
    EXPECT_TRUE(ran);
    struct stat info {};
    ASSERT_EQ(::lstat((prefix / ".brindle-accounts.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link planted in the prefix, to a file of ours elsewhere: the lock
    // is refused rather than taken (and the file created) through it.
    const fs::path elsewhere = root_ / "elsewhere.txt";
    fs::create_symlink(elsewhere, prefix / ".brindle-planted.lock");
    ran = false;
    EXPECT_FALSE(registry->exclusive(u"planted", [&]() -> Status {
        ran = true;
        return {};
    }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(fs::exists(elsewhere));
}

}  // namespace
}  // namespace brindle

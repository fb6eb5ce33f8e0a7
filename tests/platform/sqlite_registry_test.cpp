// What only the database backend does: it undoes a failed exclusive
// sequence, refuses a damaged file without touching it, and follows the
// BRINDLE_REGISTRY and XDG_DATA_HOME settings.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/posix/sqlite_registry.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

class SqliteRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("brindle-sqlite-test-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string file(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SqliteRegistryTest, AFailedExclusiveSequenceLeavesNoTrace) {
    auto registry = make_sqlite_registry(file("registry.sqlite"));
    ASSERT_TRUE(registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game", u"Account",
                                      RegistryValue::Dword(1)));
    const Status failed = registry->exclusive(u"accounts", [&]() -> Status {
        BRINDLE_CHECK(registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game", u"Account",
                                            RegistryValue::Dword(2)));
        BRINDLE_CHECK(registry->create_key(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game\\ABC"));
        return make_error("the disk failed", win_error::kDiskFull);
    });
    ASSERT_FALSE(failed);
    auto account = registry->read_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game", u"Account");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->number, 1u);
    auto folder = registry->key_exists(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game\\ABC");
    ASSERT_TRUE(folder);
    EXPECT_FALSE(*folder);
}

TEST_F(SqliteRegistryTest, ExclusiveSequencesOfTwoProcessesDoNotInterleave) {
    // Each process reads a counter, waits, and writes it back one higher:
    // without the lock the two would read the same values.
    const std::string database = file("counter.sqlite");
    constexpr int kRounds = 6;
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child != 0) continue;
        auto registry = make_sqlite_registry(database);
        bool ok = true;
        for (int i = 0; i < kRounds && ok; ++i) {
            ok = static_cast<bool>(registry->exclusive(u"counter", [&]() -> Status {
                auto value = registry->read_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Counter", u"n");
                const uint32_t n = value ? value->number : 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Counter", u"n",
                                             RegistryValue::Dword(n + 1));
            }));
        }
        _exit(ok ? 0 : 1);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto registry = make_sqlite_registry(database);
    auto value = registry->read_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Counter", u"n");
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(value->number, 2u * kRounds);
}

TEST_F(SqliteRegistryTest, ADamagedDatabaseIsReportedAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A file that is no database at all, and a database whose pages were
    // overwritten in the middle.
    std::string broken;
    {
        const std::string good = file("good.sqlite");
        auto registry = make_sqlite_registry(good);
        ASSERT_TRUE(registry->exclusive(u"fill", [&]() -> Status {
            for (int i = 0; i < 200; ++i) {
                const std::u16string key = u"SOFTWARE\\Key" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                           u"\\" + std::u16string(i % 7 + 1, u'x');
                BRINDLE_CHECK(registry->write_value(RegistryRoot::LocalMachine, key, u"value",
                                                    RegistryValue::String(std::u16string(300, u'v'))));
            }
            return {};
        }));
        registry.reset();
        broken = contents(good);
        ASSERT_GT(broken.size(), 3 * 4096u);
        for (size_t at = 4096; at < broken.size() - 100; at += 4096) broken.replace(at + 8, 64, std::string(64, '\x5A'));
    }
    for (const Case& c : {Case{"text", std::string(5000, 'x')}, Case{"pages", broken}}) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto registry = make_sqlite_registry(path);
        const Status written =
            registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly", u"x", RegistryValue::Dword(1));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, registry_error::kDamaged);
        EXPECT_NE(written.error().message.find("damaged"), std::string::npos) << written.error().message;
        EXPECT_NE(written.error().message.find(path), std::string::npos);
        EXPECT_EQ(contents(path), c.bytes);
    }
}

TEST_F(SqliteRegistryTest, TheDatabaseLivesWhereTheEnvironmentSays) {
    const char* oldRegistry = getenv("BRINDLE_REGISTRY");
    const char* oldData = getenv("XDG_DATA_HOME");
    const std::string keepRegistry = oldRegistry ? oldRegistry : "";
    const std::string keepData = oldData ? oldData : "";

    unsetenv("BRINDLE_REGISTRY");
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    EXPECT_EQ(default_registry_database(), file("brindle/registry.sqlite"));
    setenv("BRINDLE_REGISTRY", file("chosen.db").c_str(), 1);
    EXPECT_EQ(default_registry_database(), file("chosen.db"));

    // The folder is made at the first use, not before.
    setenv("BRINDLE_REGISTRY", file("deeper/still/registry.sqlite").c_str(), 1);
    auto registry = make_sqlite_registry(default_registry_database());
    EXPECT_FALSE(std::filesystem::exists(file("deeper")));
    ASSERT_TRUE(registry->create_key(RegistryRoot::CurrentUser, u"SOFTWARE"));
    EXPECT_TRUE(std::filesystem::exists(file("deeper/still/registry.sqlite")));

    if (oldRegistry) setenv("BRINDLE_REGISTRY", keepRegistry.c_str(), 1); else unsetenv("BRINDLE_REGISTRY");
    if (oldData) setenv("XDG_DATA_HOME", keepData.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace brindle

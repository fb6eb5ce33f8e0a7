// What only the database backend does: it undoes a failed exclusive
// sequence, refuses a damaged file without touching it, and follows the
// BRINDLE_REGISTRY and XDG_DATA_HOME settings.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "platform/native_services.h"
#include "platform/posix/sqlite_registry.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

class SqliteRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder per pid and test name, wiped first so that leftovers from an earlier run do no
        // harm.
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
    // Returns the whole file as raw bytes, or an empty string when the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t mode_of(const std::string& path) {
    struct stat info {};
    // Only the permission bits; 0 when stat fails. stat follows a link to its target.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs SQL on a database file directly, as someone who can write the file
// could.
void run_sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // An ASSERT inside a void helper returns from run_sql only, not from the calling test.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // SQLite's error text, when there is one, goes into the failure message.
    EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Sets or clears environment variables for one test and puts them back.
class Environment {
public:
    // Puts every changed variable back to its value before the first set, and unsets those that
    // were unset then.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const char* value) {
        // Only the first set of a name records the old value, so repeated sets still restore the
        // original.
        if (!saved_.contains(name)) {
            const char* old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(SqliteRegistryTest, AFailedExclusiveSequenceLeavesNoTrace) {
    auto registry = make_sqlite_registry(file("registry.sqlite"));
    ASSERT_TRUE(registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game", u"Account",
                                      RegistryValue::Dword(1)));
    // Both changes succeed inside the sequence; the error returned afterwards must undo them.
    const Status failed = registry->exclusive(u"accounts", [&]() -> Status {
        BRINDLE_CHECK(registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game", u"Account",
                                            RegistryValue::Dword(2)));
        BRINDLE_CHECK(registry->create_key(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game\\ABC"));
        return make_error("the disk failed", win_error::kDiskFull);
    });
    ASSERT_FALSE(failed);
    auto account = registry->read_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game", u"Account");
    ASSERT_TRUE(account);
    // The value written before the sequence survives, and the key made inside it is gone.
    EXPECT_EQ(account->number, 1u);
    auto folder = registry->key_exists(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\Game\\ABC");
    ASSERT_TRUE(folder);
    EXPECT_FALSE(*folder);
}

TEST_F(SqliteRegistryTest, ExclusiveSequencesOfTwoProcessesDoNotInterleave) {
    // Each process reads a counter, waits, and writes it back one higher:
    // without the lock the two would read the same values.
    const std::string database = file("counter.sqlite");
    // Each of the two children adds kRounds, so a serialised run ends at 2 × 6 = 12.
    constexpr int kRounds = 6;
    pid_t children[2];
    for (pid_t& child : children) {
        // Each child opens its own registry after fork, so no handle is shared with the parent.
        child = fork();
        ASSERT_GE(child, 0);
        // The parent goes on to start the second child; only the children run the loop below.
        if (child != 0) continue;
        auto registry = make_sqlite_registry(database);
        bool ok = true;
        for (int i = 0; i < kRounds && ok; ++i) {
            ok = static_cast<bool>(registry->exclusive(u"counter", [&]() -> Status {
                auto value = registry->read_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Counter", u"n");
                const uint32_t n = value ? value->number : 0;
                // The pause widens the gap between the read and the write, so any overlap between
                // the processes would lose increments.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Counter", u"n",
                                             RegistryValue::Dword(n + 1));
            }));
        }
        // _exit skips the atexit handlers inherited from the parent, and the exit code carries the
        // child's result to waitpid.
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
    // Without lost updates the counter ends at exactly 12.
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
                // Spreads 200 values of 300 characters over keys such as KeyA\x (i = 0) or
                // KeyB\xxxxxxx (i = 27), so the file spans many pages.
                const std::u16string key = u"SOFTWARE\\Key" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                           u"\\" + std::u16string(i % 7 + 1, u'x');
                BRINDLE_CHECK(registry->write_value(RegistryRoot::LocalMachine, key, u"value",
                                                    RegistryValue::String(std::u16string(300, u'v'))));
            }
            return {};
        }));
        registry.reset();
        broken = contents(good);
        // More than three 4096-byte pages, so the loop below damages several pages.
        ASSERT_GT(broken.size(), 3 * 4096u);
        // From the second 4096-byte page on, 64 bytes starting at offset 8 of each page are
        // overwritten, leaving the first page intact.
        for (size_t at = 4096; at < broken.size() - 100; at += 4096) broken.replace(at + 8, 64, std::string(64, '\x5A'));
    }
    // A database whose pages are sound but whose index no longer matches
    // its table: the quick check passes it, the full check does not.
    std::string unindexed;
    {
        const std::string good = file("index.sqlite");
        auto registry = make_sqlite_registry(good);
        ASSERT_TRUE(registry->create_key(RegistryRoot::LocalMachine, u"Software\\Tessaly\\Game"));
        registry.reset();
        // Rewrites the stored definition of the index registry_keys_by_name to cover name instead
        // of folded, so its entries no longer match what it declares.
        run_sql(good, "PRAGMA writable_schema = ON;"
                      "UPDATE sqlite_master SET sql = replace(sql, 'folded)', 'name)')"
                      " WHERE name = 'registry_keys_by_name'");
        unindexed = contents(good);
    }
    // Each damaged file must make the first write fail with kDamaged, with a message that says
    // "damaged" and names the file, and the bytes must be left unchanged.
    for (const Case& c : {Case{"text", std::string(5000, 'x')}, Case{"pages", broken}, Case{"index", unindexed}}) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        // The damaged bytes are in place before the registry opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto registry = make_sqlite_registry(path);
        const Status written =
            registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly", u"x", RegistryValue::Dword(1));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, registry_error::kDamaged);
        EXPECT_NE(written.error().message.find("damaged"), std::string::npos) << written.error().message;
        EXPECT_NE(written.error().message.find(path), std::string::npos);
        // A byte-for-byte comparison proves the backend neither repaired nor rewrote the file.
        EXPECT_EQ(contents(path), c.bytes);
    }
}

// A database file that someone put triggers into: in defensive mode a
// trigger cannot write into the hidden tables of a virtual table, and with
// the schema untrusted it cannot use a virtual table at all. The write
// fails and the trigger leaves no trace.
TEST_F(SqliteRegistryTest, TriggersPlantedInTheFileCannotReachBeyondIt) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"a virtual table's hidden table",
         "CREATE VIRTUAL TABLE notes USING fts5(x);"
         "CREATE TRIGGER planted AFTER INSERT ON registry_values BEGIN"
         " INSERT INTO notes_data(id, block) VALUES(1000, x'00'); END"},
        {"a virtual table",
         "CREATE TABLE seen(x);"
         "CREATE TRIGGER planted AFTER INSERT ON registry_values BEGIN"
         " INSERT INTO seen SELECT file FROM pragma_database_list; END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        // A first registry creates the schema, so the planted SQL can refer to registry_values.
        ASSERT_TRUE(make_sqlite_registry(path)->create_key(RegistryRoot::LocalMachine, u"SOFTWARE"));
        run_sql(path, c.sql);
        auto registry = make_sqlite_registry(path);
        // The insert that would fire the planted trigger must fail.
        EXPECT_FALSE(registry->write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly", u"x",
                                           RegistryValue::Dword(1)));
        registry.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* rows = nullptr;
        // Counted with plain SQLite, outside the backend, to show that no value row remained.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM registry_values", -1, &rows, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(rows, 0), 0);
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }
}

TEST_F(SqliteRegistryTest, TheDatabaseLivesWhereTheEnvironmentSays) {
    Environment environment;
    environment.set("BRINDLE_REGISTRY", nullptr);
    // With BRINDLE_REGISTRY unset, the file lies at XDG_DATA_HOME/brindle/registry.sqlite.
    environment.set("XDG_DATA_HOME", folder_.c_str());
    EXPECT_EQ(default_registry_database().value(), file("brindle/registry.sqlite"));
    // A relative XDG_DATA_HOME is passed over in favour of HOME/.local/share.
    environment.set("XDG_DATA_HOME", "relative/data");
    environment.set("HOME", folder_.c_str());
    EXPECT_EQ(default_registry_database().value(), file(".local/share/brindle/registry.sqlite"));
    // BRINDLE_REGISTRY takes precedence over both and is used as given.
    environment.set("BRINDLE_REGISTRY", file("chosen.db").c_str());
    EXPECT_EQ(default_registry_database().value(), file("chosen.db"));

    // The folder is made at the first use, not before.
    environment.set("BRINDLE_REGISTRY", file("deeper/still/registry.sqlite").c_str());
    auto registry = make_sqlite_registry(default_registry_database().value());
    // Opening the registry alone creates no folder; the first write does.
    EXPECT_FALSE(std::filesystem::exists(file("deeper")));
    ASSERT_TRUE(registry->create_key(RegistryRoot::CurrentUser, u"SOFTWARE"));
    EXPECT_TRUE(std::filesystem::exists(file("deeper/still/registry.sqlite")));
}

// Without a home folder the database would land in whatever folder the
// program was started from; that is refused with a message instead.
TEST_F(SqliteRegistryTest, NoHomeFolderIsAnErrorNotTheCurrentFolder) {
    Environment environment;
    environment.set("BRINDLE_REGISTRY", nullptr);
    environment.set("XDG_DATA_HOME", nullptr);
    const std::filesystem::path before = std::filesystem::current_path();
    // Working inside the test folder lets the final is_empty check catch a database made in the
    // current folder.
    std::filesystem::current_path(folder_);
    // An unset, empty or relative HOME each counts as having no home folder.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home ? home : "(unset)");
        environment.set("HOME", home);
        auto path = default_registry_database();
        ASSERT_FALSE(path);
        EXPECT_NE(path.error().message.find("HOME"), std::string::npos) << path.error().message;
        // The native registry then refuses with kNotSupported and a message that names HOME.
        const Status written = make_native_registry()->create_key(RegistryRoot::CurrentUser, u"SOFTWARE");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, win_error::kNotSupported);
        EXPECT_NE(written.error().message.find("HOME"), std::string::npos) << written.error().message;
    }
    // The working folder is restored before checking that nothing was written into the test
    // folder.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// The registry tells which mods a user installed where: the file is the
// user's alone (0600), the folders made for it too (0700), and a file and
// folder an earlier version left open are narrowed.
TEST_F(SqliteRegistryTest, TheDatabaseAndItsFolderArePrivate) {
    Environment environment;
    // Under umask 022 new files default to 0644 and folders to 0755, so exact 0600 and 0700 show
    // that the backend sets the modes itself.
    const mode_t old_mask = ::umask(022);
    {
        auto registry = make_sqlite_registry(file("made/here/registry.sqlite"));
        // The first write creates both missing folders and the file.
        ASSERT_TRUE(registry->create_key(RegistryRoot::CurrentUser, u"SOFTWARE"));
        EXPECT_EQ(mode_of(file("made/here/registry.sqlite")), 0600u);
        EXPECT_EQ(mode_of(file("made/here")), 0700u);
        EXPECT_EQ(mode_of(file("made")), 0700u);
    }
    {
        const std::string folder = file("data/brindle");
        // A folder and file open to others are set up beforehand.
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
        std::ofstream(folder + "/registry.sqlite").close();
        ::chmod((folder + "/registry.sqlite").c_str(), 0644);
        environment.set("BRINDLE_REGISTRY", nullptr);
        environment.set("XDG_DATA_HOME", file("data").c_str());
        // A write through the native registry must narrow the existing folder and file.
        ASSERT_TRUE(make_native_registry()->create_key(RegistryRoot::CurrentUser, u"SOFTWARE"));
        EXPECT_EQ(mode_of(folder + "/registry.sqlite"), 0600u);
        EXPECT_EQ(mode_of(folder), 0700u);
    }
    ::umask(old_mask);
}

}  // namespace
}  // namespace brindle

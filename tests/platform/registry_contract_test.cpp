// The behaviour every registry backend shares, checked against the fake,
// the SQLite database (on POSIX) and the Windows registry (on Windows and
// under Wine, below a key of its own that is removed afterwards).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/text.h"
#include "platform/fake/fake_registry.h"
#include "platform/registry.h"
#include "platform/win_error.h"
#ifdef _WIN32
#include "platform/win32/win32_registry.h"
#else
#include "platform/posix/sqlite_registry.h"
#include "platform/posix/wine_registry.h"
#endif

namespace brindle {
namespace {

// Wine: the registry of the prefix named by BRINDLE_TEST_WINEPREFIX (an
// initialised one), through Wine's reg tool; skipped without one.
enum class Kind { Fake, Native, Wine };

#ifndef _WIN32
// One database file per process id and test name, so parallel runs and separate tests never share
// a file.
std::string temp_database() {
    return (std::filesystem::temp_directory_path() /
            ("brindle-registry-test-" + std::to_string(getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite"))
        .string();
}
#endif

template <class T>
uint32_t code_of(const Expected<T>& result) {
    // Returns 0 for success and otherwise the error's code, so an expectation can compare against
    // a win_error constant in one line.
    return result ? 0 : result.error().code;
}

class RegistryContract : public testing::TestWithParam<Kind> {
protected:
    // Picks the backend from the parameter. Wine is skipped when there is no prefix variable or no
    // wine program on PATH, and the Windows build always skips it.
    void SetUp() override {
        if (GetParam() == Kind::Fake) {
            registry_ = std::make_unique<FakeRegistry>();
        } else if (GetParam() == Kind::Wine) {
#ifndef _WIN32
            const char* prefix = std::getenv("BRINDLE_TEST_WINEPREFIX");
            const char* path = std::getenv("PATH");
            // A missing PATH is searched as an empty string instead of being passed as null.
            auto wine = find_wine_program(path ? path : "");
            if (prefix == nullptr || prefix[0] == '\0' || !wine) {
                GTEST_SKIP() << "set BRINDLE_TEST_WINEPREFIX to an initialised Wine prefix";
            }
            registry_ = make_wine_registry(prefix, *wine);
#else
            GTEST_SKIP() << "the Windows build uses the system registry";
#endif
        } else {
#ifdef _WIN32
            registry_ = make_win32_registry();
#else
            database_ = temp_database();
            // Removes any file left by an earlier run with the same pid and test name, so each
            // test starts from an empty database.
            std::filesystem::remove(database_);
            registry_ = make_sqlite_registry(database_);
#endif
        }
        // Every test works below a key of its own, as the real registry is
        // shared with everything else on the machine.
        base_ = u"SOFTWARE\\BrindleRegistryTest" + utf8_to_utf16(std::to_string(getpid()));
    }

    // Deletes the test key under both roots, only where it exists, and ignores the result; the
    // registry is destroyed before its database files are removed.
    void TearDown() override {
        // A skipped setup leaves registry_ null, so there is nothing to clean up.
        if (!registry_) return;
        for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
            if (auto exists = registry_->key_exists(root, base_); exists && *exists) {
                (void)registry_->delete_key(root, base_);
            }
        }
        registry_.reset();
        if (!database_.empty()) {
            std::filesystem::remove(database_);
            // SQLite keeps its rollback journal next to the database, under the name plus
            // -journal.
            std::filesystem::remove(database_ + "-journal");
        }
    }

    // Places relative below the per-process key; for example, at(u"Values") gives
    // SOFTWARE\BrindleRegistryTest<pid>\Values.
    std::u16string at(std::u16string_view relative) const { return base_ + u"\\" + std::u16string(relative); }
    Registry& reg() { return *registry_; }

    std::unique_ptr<Registry> registry_;
    std::u16string base_;
    std::string database_;
};

constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

TEST_P(RegistryContract, KeysAreFoundWithoutCaseAndKeepTheirSpelling) {
    ASSERT_TRUE(reg().create_key(kMachine, at(u"Tessaly\\GTA San Andreas\\Models")));
    ASSERT_TRUE(reg().create_key(kMachine, at(u"TESSALY\\corvex")));
    ASSERT_TRUE(reg().create_key(kMachine, at(u"Tessaly\\Машины")));

    // The spellings include Cyrillic, so case folding must cover more than ASCII.
    for (std::u16string_view spelling : {u"tessaly\\gta san andreas", u"TESSALY\\GTA SAN ANDREAS\\models",
                                         u"Tessaly\\МАШИНЫ", u"tessaly\\машины"}) {
        auto exists = reg().key_exists(kMachine, at(spelling));
        ASSERT_TRUE(exists);
        EXPECT_TRUE(*exists) << utf16_to_utf8(spelling);
    }
    // The same key asked for in another spelling is not made twice.
    auto names = reg().subkeys(kMachine, at(u"tessaly"));
    ASSERT_TRUE(names);
    // Each subkey comes back once, spelled as it was created, in case-blind order: corvex, then
    // GTA San Andreas, then Машины.
    EXPECT_EQ(*names, (std::vector<std::u16string>{u"corvex", u"GTA San Andreas", u"Машины"}));

    auto missing = reg().key_exists(kMachine, at(u"Tessaly\\nothing"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    // The roots are separate trees.
    auto user = reg().key_exists(kUser, at(u"Tessaly"));
    ASSERT_TRUE(user);
    EXPECT_FALSE(*user);
    // Listing a missing key is an error, whereas key_exists simply reports false.
    EXPECT_EQ(code_of(reg().subkeys(kMachine, at(u"Tessaly\\nothing"))), win_error::kFileNotFound);
}

TEST_P(RegistryContract, ValuesKeepTheirTypeAndBytes) {
    const std::u16string key = at(u"Values");
    // Covers the empty default name, a DWORD near the top of its range, binary data with embedded
    // zeros, both empty kinds, and non-ASCII text.
    const std::vector<RegistryEntry> written{
        {u"", RegistryValue::String(u"default")},
        {u"Account", RegistryValue::Dword(0xFFFFFFFEu)},
        {u"Blob", RegistryValue::Binary({0, 1, 0xFF, 0})},
        {u"Empty blob", RegistryValue::Binary({})},
        {u"Empty text", RegistryValue::String(u"")},
        {u"install", RegistryValue::String(u"C:\\Игры\\GTA San Andreas\\")},
    };
    for (const RegistryEntry& entry : written) ASSERT_TRUE(reg().write_value(kMachine, key, entry.name, entry.value));

    for (const RegistryEntry& entry : written) {
        // Names are read back in upper case to show that value names also ignore case.
        auto read = reg().read_value(kMachine, key, to_upper(entry.name));
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, entry.value) << utf16_to_utf8(entry.name);
    }
    auto all = reg().values(kMachine, key);
    ASSERT_TRUE(all);
    // The listing must equal written exactly, order included, which here is case-blind name order.
    EXPECT_EQ(*all, written);
}

TEST_P(RegistryContract, RewritingAValueReplacesItWhateverItsTypeAndKeepsItsName) {
    const std::u16string key = at(u"Values");
    ASSERT_TRUE(reg().write_value(kMachine, key, u"AccountNum", RegistryValue::String(u"1")));
    // The second write, under a different case and type, replaces the first; the entry keeps the
    // spelling of the first write.
    ASSERT_TRUE(reg().write_value(kMachine, key, u"ACCOUNTNUM", RegistryValue::Dword(2)));
    auto all = reg().values(kMachine, key);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0], (RegistryEntry{u"AccountNum", RegistryValue::Dword(2)}));

    ASSERT_TRUE(reg().delete_value(kMachine, key, u"accountnum"));
    EXPECT_EQ(code_of(reg().read_value(kMachine, key, u"AccountNum")), win_error::kFileNotFound);
    // Deleting a value a second time reports not-found rather than succeeding.
    EXPECT_EQ(code_of(reg().delete_value(kMachine, key, u"AccountNum")), win_error::kFileNotFound);
    EXPECT_EQ(code_of(reg().read_value(kMachine, at(u"No key"), u"x")), win_error::kFileNotFound);
}

TEST_P(RegistryContract, DeletingAKeyRemovesEverythingBelowItAndNothingElse) {
    ASSERT_TRUE(reg().write_value(kMachine, at(u"Game\\A\\Models\\267"), u"ID", RegistryValue::String(u"5")));
    ASSERT_TRUE(reg().write_value(kMachine, at(u"Game\\A\\Models\\411"), u"ID", RegistryValue::String(u"6")));
    ASSERT_TRUE(reg().write_value(kMachine, at(u"Game\\A"), u"install", RegistryValue::String(u"C:\\a")));
    ASSERT_TRUE(reg().write_value(kMachine, at(u"Game\\B"), u"install", RegistryValue::String(u"C:\\b")));

    // The lower-case path removes Models with both numbered subkeys, while the value at Game\A and
    // the whole of Game\B stay.
    ASSERT_TRUE(reg().delete_key(kMachine, at(u"game\\a\\models")));
    auto models = reg().key_exists(kMachine, at(u"Game\\A\\Models"));
    ASSERT_TRUE(models);
    EXPECT_FALSE(*models);
    auto kept = reg().read_value(kMachine, at(u"Game\\A"), u"install");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, u"C:\\a");
    // A key made again after its removal starts empty.
    ASSERT_TRUE(reg().create_key(kMachine, at(u"Game\\A\\Models\\267")));
    auto fresh = reg().values(kMachine, at(u"Game\\A\\Models\\267"));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->empty());

    EXPECT_EQ(code_of(reg().delete_key(kMachine, at(u"Game\\C"))), win_error::kFileNotFound);
    // The empty path names the root itself, and deleting the root is refused.
    EXPECT_EQ(code_of(reg().delete_key(kMachine, u"")), win_error::kAccessDenied);
}

TEST_P(RegistryContract, MalformedPathsAreRefused) {
    // A leading, trailing or doubled separator each produces an empty path component.
    for (std::u16string_view bad : {u"\\Lead", u"Trail\\", u"Two\\\\Separators"}) {
        EXPECT_EQ(code_of(reg().create_key(kMachine, at(bad))), win_error::kInvalidParameter) << utf16_to_utf8(bad);
        EXPECT_EQ(code_of(reg().key_exists(kMachine, at(bad))), win_error::kInvalidParameter);
    }
    // A single component of 256 characters is refused.
    EXPECT_EQ(code_of(reg().create_key(kMachine, at(std::u16string(256, u'k')))), win_error::kInvalidParameter);
}

TEST_P(RegistryContract, ExclusiveWorkRunsAndReportsItsOutcome) {
    int runs = 0;
    // The callback must run exactly once, and exclusive returns its Status.
    ASSERT_TRUE(reg().exclusive(u"test", [&]() -> Status {
        ++runs;
        return reg().write_value(kMachine, at(u"Locked"), u"Account", RegistryValue::Dword(1));
    }));
    EXPECT_EQ(runs, 1);
    auto written = reg().read_value(kMachine, at(u"Locked"), u"Account");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->number, 1u);

    // An error returned by the callback, here code 5, comes back unchanged.
    const Status failed = reg().exclusive(u"test", [&]() -> Status { return make_error("stop", 5); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, 5u);
}

// Instances are named after the backend, so a test reads as Backends/RegistryContract.<Test>/Fake,
// /Native or /Wine.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryContract, testing::Values(Kind::Fake, Kind::Native, Kind::Wine),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param == Kind::Fake     ? "Fake"
                                                : info.param == Kind::Native ? "Native"
                                                                             : "Wine");
                         });

}  // namespace
}  // namespace brindle

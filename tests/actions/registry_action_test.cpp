// The registry action ("N7"): accounts of game folders and the model
// entries below them, written by an installation and removed by its
// uninstaller; a registry that fails rolls the installation back; and two
// processes taking account numbers from one database at once.

#include <gtest/gtest.h>

#include <set>

#include "actions/actions_test_support.h"
#include "actions/registry_action.h"
#include "actions/registry_action_accounts.h"
#include "base/md5.h"
#include "base/text.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_util.h"
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/sqlite_registry.h"
#endif

namespace brindle::actions_test {
namespace {

using engine_test::put_file;

// Every registry read and write in these tests goes to the local-machine root.
constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
const std::u16string kGameKey = u"SOFTWARE\\Tessaly\\GTA San Andreas";
// The manager keeps the game folder with a trailing separator.
const std::u16string kGamePath = u"\\game\\";

// Wraps the encoded entries in an 'N'/7 record. If encoding fails, EXPECT marks the test failed
// and the record gets an empty body, so the caller still has a record to pass on.
PackageRecord registry_record(const std::vector<RegistryModelEntry>& entries) {
    auto body = encode_registry_record(entries);
    EXPECT_TRUE(body);
    return PackageRecord{'N', 7, body ? std::move(*body) : std::vector<uint8_t>{}};
}

// This is the key the installer is expected to create for kGamePath: the game key plus PathHash of
// the folder path, trailing separator included, converted to UTF-16.
std::u16string account_key() { return kGameKey + u"\\" + utf8_to_utf16(PathHash(kGamePath)); }

class RegistryAction : public ::testing::Test {
protected:
    void SetUp() override {
        put_file(env.files, u"\\game\\gta_sa.exe", "game program");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    }

    // env.services() alone carries no registry; the test for a missing registry relies on that.
    // Here the FakeRegistry is plugged in.
    EngineServices services() {
        EngineServices with = env.services();
        with.registry = &registry;
        return with;
    }

    // Builds the package from the records, writes it to kPackagePath and runs one installation.
    // The manager's failure texts are kept so tests can check them after the installer is gone.
    RunOutcome Install(std::vector<PackageRecord> records) {
        PackagePlan plan;
        plan.records = std::move(records);
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        Installer installer(services(), kPackagePath);
        const RunOutcome outcome = installer.Run();
        failures = installer.manager.Failures();
        return outcome;
    }

    // Runs the uninstaller left at kUninstaller by the previous Install, against the same
    // FakeRegistry.
    RunOutcome Uninstall() {
        Installer uninstaller(services(), kUninstaller);
        return uninstaller.Run();
    }

    // An unreadable value gives "<missing>", so an absent value never equals the empty string some
    // entries expect.
    std::u16string Text(std::u16string_view key, std::u16string_view name) {
        auto value = registry.read_value(kMachine, key, name);
        return value ? value->text : u"<missing>";
    }
    // An unreadable number gives 0xFFFFFFFF, which no expected account number in these tests
    // equals.
    uint32_t Number(std::u16string_view key, std::u16string_view name) {
        auto value = registry.read_value(kMachine, key, name);
        return value ? value->number : 0xFFFFFFFFu;
    }
    // A failed existence check counts as absent.
    bool Exists(std::u16string_view key) {
        auto exists = registry.key_exists(kMachine, key);
        return exists && *exists;
    }

    TestServices env;
    FakeRegistry registry;
    std::vector<std::u16string> failures;
};

// For entry {267, 5, name}, the install writes key Models\267 holding ID "5", Name, and a value
// named "5" with empty text. It also sets the game key's Account counter to 1 and gives the
// account AccountNum 1, GameName and the install folder.
TEST_F(RegistryAction, TheFirstInstallationCreatesTheAccountAndItsUninstallerRemovesOnlyItsEntries) {
    ASSERT_EQ(Install({registry_record({{267, 5, u"Новая машина"}, {411, 5, u"Новая машина"}})}),
              RunOutcome::Completed);
    EXPECT_EQ(Number(kGameKey, u"Account"), 1u);
    EXPECT_EQ(Number(account_key(), u"AccountNum"), 1u);
    EXPECT_EQ(Text(account_key(), u"GameName"), u"GTA San Andreas");
    EXPECT_EQ(Text(account_key(), u"install"), kGamePath);
    const std::u16string model = account_key() + u"\\Models\\267";
    EXPECT_EQ(Text(model, u"ID"), u"5");
    EXPECT_EQ(Text(model, u"Name"), u"Новая машина");
    EXPECT_EQ(Text(model, u"5"), u"");
    // An entry of another mod stays when this one is uninstalled.
    ASSERT_TRUE(registry.write_value(kMachine, account_key() + u"\\Models\\500", u"ID", RegistryValue::String(u"9")));

    // The uninstall removes only the two Models keys this package wrote. The other mod's entry
    // 500, the account and its number all remain.
    ASSERT_EQ(Uninstall(), RunOutcome::Completed);
    EXPECT_FALSE(Exists(model));
    EXPECT_FALSE(Exists(account_key() + u"\\Models\\411"));
    EXPECT_TRUE(Exists(account_key() + u"\\Models\\500"));
    EXPECT_EQ(Number(account_key(), u"AccountNum"), 1u);
}

TEST_F(RegistryAction, ASecondFolderGetsTheNextNumberAndAnExistingAccountIsFoundWithoutCase) {
    // Another folder has account 1; the mod manager's own key is no game.
    ASSERT_TRUE(registry.write_value(kMachine, kGameKey, u"Account", RegistryValue::Dword(1)));
    // The OTHER account holds \other\, which does not match kGamePath, so a new account is needed
    // and takes number 2.
    ASSERT_TRUE(registry.write_value(kMachine, kGameKey + u"\\OTHER", u"install", RegistryValue::String(u"\\other\\")));
    // This key holds the same install path but sits under another key of the same vendor, so it is
    // not taken as the account and no Models key is written there.
    ASSERT_TRUE(registry.write_value(kMachine, u"SOFTWARE\\Tessaly\\Corvex\\X", u"install",
                                     RegistryValue::String(kGamePath)));
    ASSERT_EQ(Install({registry_record({{267, 5, u"Mod"}})}), RunOutcome::Completed);
    EXPECT_EQ(Number(kGameKey, u"Account"), 2u);
    EXPECT_EQ(Number(account_key(), u"AccountNum"), 2u);
    // From the second account on, GameName carries the account number in parentheses.
    EXPECT_EQ(Text(account_key(), u"GameName"), u"GTA San Andreas(2)");
    EXPECT_FALSE(Exists(u"SOFTWARE\\Tessaly\\Corvex\\X\\Models"));

    // The account made by a run that named the folder in other letters is
    // found again, and the entry of the same model replaced.
    ASSERT_TRUE(registry.delete_key(kMachine, account_key()));
    const std::u16string upper = kGameKey + u"\\UPPER";
    // "\GAME\" matches kGamePath when case is ignored, so UPPER is reused and no hashed key is
    // created.
    ASSERT_TRUE(registry.write_value(kMachine, upper, u"install", RegistryValue::String(u"\\GAME\\")));
    // The earlier entry of model 267 had ID 7. After the install, ID is 8 and the value named "7"
    // is gone: the entry is replaced, not merged.
    ASSERT_TRUE(registry.write_value(kMachine, upper + u"\\Models\\267", u"7", RegistryValue::String(u"")));
    ASSERT_EQ(Install({registry_record({{267, 8, u"Second mod"}})}), RunOutcome::Completed);
    EXPECT_FALSE(Exists(account_key()));
    EXPECT_EQ(Text(upper + u"\\Models\\267", u"ID"), u"8");
    EXPECT_EQ(Text(upper + u"\\Models\\267", u"7"), u"<missing>");
    // Reusing an account takes no new number, so the counter stays at 2.
    EXPECT_EQ(Number(kGameKey, u"Account"), 2u);
}

TEST_F(RegistryAction, AFolderKeyWithoutItsInstallValueIsStillTheAccount) {
    // Left so by a program that stopped half-way: the folder's key is found
    // by its hash, keeps its number and gets the entry.
    ASSERT_TRUE(registry.write_value(kMachine, kGameKey, u"Account", RegistryValue::Dword(3)));
    ASSERT_TRUE(registry.write_value(kMachine, account_key(), u"AccountNum", RegistryValue::Dword(3)));
    ASSERT_EQ(Install({registry_record({{267, 5, u"Mod"}})}), RunOutcome::Completed);
    EXPECT_EQ(Text(account_key() + u"\\Models\\267", u"ID"), u"5");
    // The hashed key is reused, so neither the counter nor AccountNum moves.
    EXPECT_EQ(Number(kGameKey, u"Account"), 3u);
    EXPECT_EQ(Number(account_key(), u"AccountNum"), 3u);
}

// After the whole vendor key is deleted, the uninstaller finds no account. It must not create keys
// just to remove entries from them, so the subkey list comes back empty.
TEST_F(RegistryAction, AnUninstallWithoutAnAccountCreatesNothing) {
    ASSERT_EQ(Install({registry_record({{267, 5, u"Mod"}})}), RunOutcome::Completed);
    ASSERT_TRUE(registry.delete_key(kMachine, u"SOFTWARE\\Tessaly"));
    ASSERT_EQ(Uninstall(), RunOutcome::Completed);
    auto games = registry.subkeys(kMachine, u"SOFTWARE\\Tessaly");
    ASSERT_TRUE(games);
    EXPECT_TRUE(games->empty());
}

TEST_F(RegistryAction, ARegistryThatFailsRollsTheInstallationBack) {
    put_file(env.files, u"\\game\\data\\handling.cfg", "original");
    const Snapshot before = world(env.files);
    // Each failAfter value makes the fake registry fail at a different point. In both cases the
    // file copy made by the first record must be undone.
    for (const int failAfter : {0, 6}) {
        SCOPED_TRACE(failAfter);
        registry.fail_after(failAfter);
        EXPECT_EQ(Install({copy_record({{"data\\handling.cfg", "modded", ""}}), registry_record({{267, 5, u"Mod"}})}),
                  RunOutcome::RolledBack);
        EXPECT_EQ(world(env.files), before);
        ASSERT_EQ(failures.size(), 1u);
        // Both failure points end in one failure message, and it contains "damaged".
        EXPECT_NE(utf16_to_utf8(failures[0]).find("damaged"), std::string::npos) << utf16_to_utf8(failures[0]);
        // fail_after(-1) is set before the checks below read the registry, and before the next
        // pass sets its own point.
        registry.fail_after(-1);
        // What the failed transaction wrote may stay in the fake, but no
        // model entry was left behind by the rollback.
        EXPECT_FALSE(Exists(account_key() + u"\\Models\\267"));
    }
}

// Installer(env) gets services without a registry, so the registry record cannot run. The
// installation rolls back with one failure that says "no registry".
TEST_F(RegistryAction, WithoutARegistryTheInstallationIsRolledBackWithAClearMessage) {
    PackagePlan plan;
    plan.records = {registry_record({{267, 5, u"Mod"}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
    ASSERT_EQ(installer.manager.Failures().size(), 1u);
    EXPECT_NE(installer.manager.Failures()[0].find(u"no registry"), std::u16string::npos);
}

// In manual mode, neither the registry record nor the empty one writes anything, not even the
// vendor key.
TEST_F(RegistryAction, ManualModeWritesNothing) {
    PackagePlan plan;
    plan.records = {registry_record({{267, 5, u"Mod"}}), registry_record({})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(services(), kPackagePath);
    installer.manager.SetAutoInstall(false);
    EXPECT_EQ(installer.Run(), RunOutcome::Completed);
    EXPECT_FALSE(Exists(u"SOFTWARE\\Tessaly"));
}

#ifndef _WIN32
// Two forked children share one SQLite file, and each makes accounts for 15 folders. Names are
// built from child * 100 + i, so the two sets never overlap. The counter must end at 30, with 30
// folder keys numbered 1 to 30 and no number lost or used twice.
TEST(RegistryAccounts, TwoProcessesCreatingAccountsAtOnceLoseNothing) {
    // The process id in the file name keeps parallel test runs apart. A file left by an earlier
    // run is removed first.
    const std::string database = (std::filesystem::temp_directory_path() /
                                  ("brindle-accounts-" + std::to_string(getpid()) + ".sqlite"))
                                     .string();
    std::filesystem::remove(database);
    constexpr int kFolders = 15;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        // The parent goes on to fork the next child. Each child runs the body below and never
        // returns to this loop, because it ends in _exit.
        if (children[child] != 0) continue;
        // Each child opens its own connection after the fork, rather than using a handle that
        // crossed it.
        auto registry = make_sqlite_registry(database);
        int failures = 0;
        for (int i = 0; i < kFolders; ++i) {
            const std::u16string folder = u"\\games\\" + utf8_to_utf16(std::to_string(child * 100 + i)) + u"\\";
            // The lookup, the account creation and the entry run as one exclusive unit under
            // kAccountsLock. That way the other process cannot read the counter between this one's
            // lookup and its increment.
            const Status made = registry->exclusive(kAccountsLock, [&]() -> Status {
                BRINDLE_TRY(const std::u16string found, GetAccountName(*registry, folder));
                // If the folder already has an account, there is nothing to do.
                if (!found.empty()) return {};
                BRINDLE_TRY(const std::u16string account, CreateAccount(*registry, u"GTA San Andreas", folder));
                return AddRegInfo(*registry, account, {267, i, u"Mod"});
            });
            if (!made) ++failures;
        }
        // _exit leaves the forked copy without running gtest's remaining work. Exit code 1 tells
        // the parent that at least one folder failed.
        _exit(failures == 0 ? 0 : 1);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must exit normally with status 0, meaning every one of its folders succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto registry = make_sqlite_registry(database);
    auto count = registry->read_value(kMachine, kGameKey, u"Account");
    ASSERT_TRUE(count) << count.error().message;
    EXPECT_EQ(count->number, 2u * kFolders);
    auto folders = registry->subkeys(kMachine, kGameKey);
    ASSERT_TRUE(folders);
    ASSERT_EQ(folders->size(), 2u * kFolders);
    std::set<uint32_t> numbers;
    for (const std::u16string& folder : *folders) {
        auto number = registry->read_value(kMachine, kGameKey + u"\\" + folder, u"AccountNum");
        ASSERT_TRUE(number);
        numbers.insert(number->number);
    }
    // 30 distinct numbers with the smallest 1 and the largest 30 means each of 1 to 30 appears
    // exactly once.
    EXPECT_EQ(numbers.size(), 2u * kFolders);
    EXPECT_EQ(*numbers.begin(), 1u);
    EXPECT_EQ(*numbers.rbegin(), 2u * kFolders);
    // The connection is closed before its file is deleted.
    registry.reset();
    std::filesystem::remove(database);
}
#endif

}  // namespace
}  // namespace brindle::actions_test

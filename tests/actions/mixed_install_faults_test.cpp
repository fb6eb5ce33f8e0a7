// Every kind of record in one installation, with one failing file call at
// every point (each of three errors) and with the process "killed" at
// every point (from there on nothing reaches the files): a failure ends
// installed, rolled back to the start or with its failures named; a kill
// leaves an uninstaller that brings back the start, or no uninstaller and
// the start untouched. Archives compare by their entries, the registry by
// its keys and values.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "actions/actions_test_support.h"
#include "actions/faulty_file_system.h"
#include "actions/registry_action_record.h"
#include "actions/replace_string_record.h"
#include "actions/settings_record.h"
#include "base/md5.h"
#include "base/text.h"
#include "img/img_test_support.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle::actions_test {
namespace {

using engine_test::put_file;
using img_test::ArchiveFile;

// Compared entry by entry, not byte by byte: capture removes this file from the file snapshot.
constexpr std::u16string_view kMixedArchive = u"\\game\\models\\gta3.img";
// What a kill while the uninstaller's frame is written leaves: the frame
// beside the uninstaller's name, never the uninstaller itself.
constexpr std::u16string_view kFrame = u"Tessaly\\uninstall.exe.brindle-tmp";

// The game folder's registry account, as a first installation leaves it
// for good: the account stays when its mods are uninstalled.
void seed_account(FakeRegistry& registry) {
    const std::u16string game = u"SOFTWARE\\Tessaly\\GTA San Andreas";
    // The folder's key is named by PathHash of the game folder, beneath the game's key.
    const std::u16string folder = game + u"\\" + utf8_to_utf16(PathHash(u"\\game\\"));
    constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
    ASSERT_TRUE(registry.write_value(kMachine, game, u"Account", RegistryValue::Dword(1)));
    ASSERT_TRUE(registry.write_value(kMachine, folder, u"AccountNum", RegistryValue::Dword(1)));
    ASSERT_TRUE(registry.write_value(kMachine, folder, u"GameName", RegistryValue::String(u"GTA San Andreas")));
    ASSERT_TRUE(registry.write_value(kMachine, folder, u"install", RegistryValue::String(u"\\game\\")));
    // All of these are in the start world, so whatever the registry record adds must be undone
    // while they stay.
    ASSERT_TRUE(registry.create_key(kMachine, folder + u"\\Models"));
}

void make_mixed_world(TestServices& env) {
    put_file(env.files, u"\\game\\gta_sa.exe", "game program");
    // The LANDSTAL line is the one the settings record edits. BRAVURA is there to stay as it is.
    put_file(env.files, u"\\game\\data\\handling.cfg", "; handling\r\nLANDSTAL 1700.0 1.0\r\nBRAVURA 1300.0\r\n");
    // The CARREC line is the one the replace-string record inserts after.
    put_file(env.files, u"\\game\\data\\gta.dat", "IMG DATA\\PATHS\\CARREC.IMG\r\nIDE DATA\\MAPS\\A.IDE\r\n");
    put_file(env.files, u"\\game\\data\\old.cfg", "old configuration");
    put_file(env.files, u"\\game\\readme.txt", "original readme");
    // The package replaces b.txd through the name "B.TXD", deletes c.col and adds hero.dff. a.dff
    // must come through untouched.
    img_test::put_archive(env.files, kMixedArchive,
                          {{"a.dff", std::string(3000, 'a')}, {"b.txd", "bee"}, {"c.col", std::string(5000, 'c')}});
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
}

std::vector<PackageRecord> mixed_fault_package() {
    auto settings = encode_settings_record(std::vector<SettingsEntry>{{u"data\\handling.cfg", 0, u"LANDSTAL", u"2000.0 3.3"}});
    auto replaced = encode_replace_string_record(std::vector<ReplaceStringEdit>{
        {static_cast<uint32_t>(TSearchType::Equals), static_cast<uint32_t>(TReplaseType::InsertAfter),
         u"data\\gta.dat", u"IMG DATA\\PATHS\\CARREC.IMG", u"IMG MODELS\\HERO.IMG", true, u""}});
    auto registry = encode_registry_record(std::vector<RegistryModelEntry>{{411, 77, u"Mixed mod"}});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. On failure, an empty payload is packed instead and the test fails here.
    EXPECT_TRUE(settings && replaced && registry);
    // readme.txt is written twice, the second time through "README.TXT", so the installed world
    // ends with "modded again".
    return {copy_record({{"readme.txt", "modded readme", ""},
                         {"modloader\\cars\\car.dff", pattern_text(200 * 1024, 5), ""},
                         {"GTA San Andreas User Files\\gta_sa.set", "mod settings", "DOCUMENTS"}}),
            delete_record({{u"data\\old.cfg", u""}}),
            img_test::archive_install_record({{"models\\gta3.img", "hero.dff", pattern_text(7000, 6)},
                                              {"models\\gta3.img", "B.TXD", "new bee"}}),
            img_test::archive_delete_record({{"models\\gta3.img", "c.col", ""}}),
            PackageRecord{'N', 6, settings ? *settings : std::vector<uint8_t>{}},
            PackageRecord{'N', 5, replaced ? *replaced : std::vector<uint8_t>{}},
            PackageRecord{'N', 7, registry ? *registry : std::vector<uint8_t>{}},
            copy_record({{"README.TXT", "modded again", ""}})};
}

// Every key and value below HKLM\SOFTWARE, one line each.
void dump_key(Registry& registry, const std::u16string& key, std::string& out) {
    // One "[key]" line, then one "name=text/number" line per value, then each subkey depth-first
    // in the order the registry lists them. The result is a string whose equality covers the whole
    // tree.
    out += "[" + utf16_to_utf8(key) + "]\n";
    if (auto values = registry.values(RegistryRoot::LocalMachine, key)) {
        for (const RegistryEntry& value : *values) {
            out += utf16_to_utf8(value.name) + "=" + utf16_to_utf8(value.value.text) + "/" +
                   std::to_string(value.value.number) + "\n";
        }
    }
    if (auto keys = registry.subkeys(RegistryRoot::LocalMachine, key)) {
        for (const std::u16string& sub : *keys) dump_key(registry, key + u"\\" + sub, out);
    }
}

struct World {
    Snapshot files;
    img_test::Content archive;
    std::string registry;
    // Defaulted equality compares files, archive entries and the registry dump together.
    bool operator==(const World&) const = default;
};

// Prints names and sizes only, so a failing comparison with a 200 KB file stays readable.
void PrintTo(const World& world, std::ostream* out) {
    for (const auto& [path, content] : world.files) *out << utf16_to_utf8(path) << " (" << content.size() << ")\n";
    for (const auto& [name, data] : world.archive) *out << "archive: " << name << " (" << data.size() << ")\n";
    *out << world.registry;
}

// A registry that stops with the process: once the files have "died",
// every call fails too.
class DyingRegistry final : public Registry {
public:
    // Wraps the fake registry and watches the faulty file system. Every method below checks Alive
    // through BRINDLE_CHECK before forwarding, so the registry dies with the file system's first
    // fired fault.
    DyingRegistry(Registry& inner, const FaultyFileSystem& files) : inner_(inner), files_(files) {}
    Expected<bool> key_exists(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(Alive());
        return inner_.key_exists(root, path);
    }
    Status create_key(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(Alive());
        return inner_.create_key(root, path);
    }
    Status delete_key(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(Alive());
        return inner_.delete_key(root, path);
    }
    Expected<std::vector<std::u16string>> subkeys(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(Alive());
        return inner_.subkeys(root, path);
    }
    Expected<std::vector<RegistryEntry>> values(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(Alive());
        return inner_.values(root, path);
    }
    Expected<RegistryValue> read_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override {
        BRINDLE_CHECK(Alive());
        return inner_.read_value(root, path, name);
    }
    Status write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                       const RegistryValue& value) override {
        BRINDLE_CHECK(Alive());
        return inner_.write_value(root, path, name, value);
    }
    Status delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override {
        BRINDLE_CHECK(Alive());
        return inner_.delete_value(root, path, name);
    }
    // Checked too, so no locked piece of work can begin after the kill.
    Status exclusive(std::u16string_view lock, const std::function<Status()>& work) override {
        BRINDLE_CHECK(Alive());
        return inner_.exclusive(lock, work);
    }

private:
    Status Alive() const {
        // The same error as the kill trial gives the file system.
        if (files_.Fired()) return make_error("the process is gone", win_error::kWriteFault);
        return {};
    }
    Registry& inner_;
    const FaultyFileSystem& files_;
};

World capture(TestServices& env, FakeRegistry& registry) {
    // Entries are sorted so that order inside the archive does not count.
    World world{actions_test::world(env.files), img_test::sorted(img_test::content_of(env.files, kMixedArchive)), {}};
    world.files.erase(u"models\\gta3.img");
    dump_key(registry, u"SOFTWARE", world.registry);
    return world;
}

// The faulty file system, the dying registry and the installer are locals of the constructor and
// are gone once it returns. Capture and Uninstall then work on env.files and registry directly,
// with no faults.
struct Trial {
    TestServices env;
    FakeRegistry registry;
    RunOutcome outcome = RunOutcome::NotStarted;
    bool fired = false;
    std::vector<std::u16string> failures;

    // An installation with call `n` failing (from `n` on, when `kill`).
    Trial(uint64_t n, uint32_t code, bool kill) {
        make_mixed_world(env);
        seed_account(registry);
        PackagePlan plan;
        plan.records = mixed_fault_package();
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        FaultyFileSystem faulty(env.files);
        DyingRegistry dying(registry, faulty);
        // Only kill runs route the registry through the dying wrapper. Single-fault runs leave the
        // registry working, so only the one file call fails.
        Registry* services_registry = kill ? static_cast<Registry*>(&dying) : &registry;
        Installer installer(EngineServices{faulty, env.dialogs, env.shell, env.selfDelete, services_registry},
                            kPackagePath);
        kill ? faulty.FailFrom(n, code) : faulty.FailAt(n, code);
        // If LoadData fails, the outcome stays NotStarted and the world must be the start.
        if (installer.manager.LoadData()) outcome = installer.manager.Start();
        fired = faulty.Fired();
        failures = installer.manager.Failures();
    }
    World Capture() { return capture(env, registry); }
    RunOutcome Uninstall() {
        Installer uninstaller(EngineServices{env.files, env.dialogs, env.shell, env.selfDelete, &registry},
                              kUninstaller);
        return uninstaller.Run();
    }
};

// Built in its own services with nothing run, as the reference that rollbacks and uninstalls must
// reach.
World start_world() {
    TestServices env;
    FakeRegistry registry;
    make_mixed_world(env);
    seed_account(registry);
    return capture(env, registry);
}

class MixedInstallFaults : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MixedInstallFaults, EveryFailingCallEndsInstalledOrRestoredOrNamed) {
    const uint32_t code = GetParam();
    const World start = start_world();
    // Call 0 is treated as no failure; this run must complete and gives the installed world.
    Trial clean(0, code, false);
    ASSERT_EQ(clean.outcome, RunOutcome::Completed);
    const World installed = clean.Capture();
    uint64_t n = 1;
    // n grows until the run finishes before reaching call n. That last run saw no fault and must
    // complete.
    for (;; ++n) {
        Trial run(n, code, false);
        SCOPED_TRACE("call " + std::to_string(n) + ", outcome " + std::to_string(static_cast<int>(run.outcome)));
        if (!run.fired) {
            EXPECT_EQ(run.outcome, RunOutcome::Completed);
            break;
        }
        switch (run.outcome) {
            case RunOutcome::Completed:
                EXPECT_EQ(run.Capture(), installed);
                EXPECT_EQ(run.Uninstall(), RunOutcome::Completed);
                EXPECT_EQ(run.Capture(), start);
                break;
            case RunOutcome::NotStarted:
            case RunOutcome::RolledBack:
                EXPECT_EQ(run.Capture(), start);
                // A rollback must also remove the uninstaller, or a later uninstall would act on a
                // mod that is not there.
                EXPECT_FALSE(file_exists(run.env.files, kUninstaller));
                break;
            case RunOutcome::RollbackIncomplete:
            case RunOutcome::Failed:
                EXPECT_FALSE(run.failures.empty());
                break;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 100u);  // the walk went through a real installation
}

INSTANTIATE_TEST_SUITE_P(Codes, MixedInstallFaults,
                         ::testing::Values(win_error::kDiskFull, win_error::kAccessDenied, win_error::kReadFault),
                         [](const ::testing::TestParamInfo<uint32_t>& info) { return "code" + std::to_string(info.param); });

// From call n on, every file call and every registry call fails, so nothing the installer does
// after the kill reaches the world, rollback included.
TEST(MixedInstallKills, EveryKillPointLeavesWhatTheUninstallerBringsBack) {
    const World start = start_world();
    uint64_t n = 1;
    for (;; ++n) {
        Trial run(n, win_error::kWriteFault, true);
        SCOPED_TRACE("killed at call " + std::to_string(n));
        // Reaching a call number the installation never makes ends the walk.
        if (!run.fired) break;
        // An uninstaller present means the kill came after it was written, and it must undo
        // everything done so far. Without one, the start must be untouched.
        if (file_exists(run.env.files, kUninstaller)) {
            EXPECT_EQ(run.Uninstall(), RunOutcome::Completed);
        }
        World after = run.Capture();
        // The frame is the one leftover a kill may leave, so it is dropped before comparing.
        after.files.erase(std::u16string(kFrame));
        EXPECT_EQ(after, start);
        if (::testing::Test::HasFailure()) break;
    }
    // More than 100 kill points means the walk covered a real installation, as in the fault test
    // above.
    EXPECT_GT(n, 100u);
}

}  // namespace
}  // namespace brindle::actions_test

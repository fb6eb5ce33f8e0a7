// The Counter-Strike redirection: the rewrite table by game and mode, the
// cases that cancel it, and, in whole runs, the mod folder's delete record
// that the uninstaller gets for the first file only.

#include "actions/valve_redirect.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "actions/actions_test_support.h"
#include "actions/delete_record.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/engine_test_support.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using engine_test::Installer;
using engine_test::kGame;
using engine_test::kPackagePath;
using engine_test::kUninstaller;
using engine_test::PackagePlan;
using engine_test::PackageRecord;
using engine_test::put_file;
using engine_test::TestServices;

// Treated as the Steam edition by the Counter-Strike cases. The upper-case variant in the table
// shows the check ignores case.
constexpr std::u16string_view kSteamGame = u"\\Steam\\steamapps\\common\\Counter-Strike Source";
// A game folder that is not the Steam edition, where automatic Counter-Strike mode leaves paths
// alone.
constexpr std::u16string_view kRetailGame = u"\\Games\\Counter-Strike";
// Its file name without the last extension, "MyMod", is the mod folder in the table's
// expectations.
constexpr std::u16string_view kInstaller = u"\\downloads\\MyMod.exe";

// A gameinfo.txt whose SearchPaths block holds `searchLines`.
std::string game_info(std::string_view searchLines) {
    // Puts a "//" comment line in the SearchPaths block before `searchLines`, so the reader has to
    // get past it to find the search paths.
    return "\"GameInfo\"\n{\n\tgame\t\"Counter-Strike: Source\"\n\tFileSystem\n\t{\n\t\tSteamAppId\t240\n"
           "\t\tSearchPaths\n\t\t{\n\t\t\t// add-ons first\n" +
           std::string(searchLines) + "\n\t\t}\n\t}\n}\n";
}

constexpr const char* kCustom = "game+mod\t\tcstrike/custom/*\n\t\t\tgame\t\tcstrike";

// One row of the rewrite table: the game id, automatic or manual mode, the game folder, the
// gameinfo.txt search lines, the entry path, and the path expected afterwards.
struct RedirectCase {
    const char* what;
    uint32_t game;
    bool automatic;
    std::u16string_view gamePath;
    const char* searchLines;  // null: the game has no gameinfo.txt
    std::u16string_view path;
    std::u16string_view expected;
};

class ValveRedirect : public testing::Test {
protected:
    // Every test gets the same installer name, and so the same mod folder name, plus a language.
    // Tests that need another name call SetFileName again.
    ValveRedirect() : manager(env.services()) {
        manager.SetFileName(std::u16string(kInstaller));
        manager.wCurrentLanguage(u"EN");
    }

    // The cstrike folder is always created, but gameinfo.txt only when the case supplies search
    // lines.
    void SetUpGame(const RedirectCase& c) {
        manager.SetIdGame(c.game);
        manager.SetAutoInstall(c.automatic);
        manager.wGamePath(c.gamePath);
        ASSERT_TRUE(create_folders(env.files, path_join(c.gamePath, u"cstrike")));
        if (c.searchLines != nullptr) {
            put_file(env.files, path_join(c.gamePath, u"cstrike\\gameinfo.txt"), game_info(c.searchLines));
        }
    }

    TestServices env;
    TQXActionManager manager;
};

class RedirectTable : public ValveRedirect, public testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTable, RewritesThePath) {
    const RedirectCase& c = GetParam();
    SetUpGame(c);
    std::u16string path(c.path);
    // The path is rewritten in place, and the call succeeds even in cases that leave it unchanged.
    // Those cases cancel the redirection instead of failing the entry.
    ASSERT_TRUE(KostylCSandcss(manager, path, 2));
    EXPECT_EQ(path, c.expected) << c.what;
}

constexpr uint32_t kCs = valve_game::kCounterStrike;
constexpr uint32_t kCss = valve_game::kCounterStrikeSource;
constexpr std::u16string_view kVmt = u"cstrike\\materials\\x.vmt";
constexpr std::u16string_view kVmtInCustom = u"cstrike\\custom\\MyMod\\materials\\x.vmt";

// Worked example: kVmt with kCustom becomes cstrike\custom\MyMod\materials\x.vmt. Only the leading
// cstrike folder is replaced, and the rest of the entry is kept as written, forward slashes
// included. The cancelling cases, from a missing gameinfo.txt to a search path with a drive, a
// root or a "..", all leave the path exactly as given.
const RedirectCase kRedirects[] = {
    // Counter-Strike: Source, automatic: below the first "game+mod" path.
    {"search path cstrike/custom/*", kCss, true, kSteamGame, kCustom, kVmt, kVmtInCustom},
    {"|gameinfo_path| stands for cstrike", kCss, true, kSteamGame, "game+mod |gameinfo_path|custom/*", kVmt,
     kVmtInCustom},
    {"|all_source_engine_paths| is dropped", kCss, true, kSteamGame,
     "game+mod |all_source_engine_paths|cstrike/custom/*", kVmt, kVmtInCustom},
    {"quoted search path", kCss, true, kSteamGame, "\"game+mod\" \"cstrike/custom/*\"", kVmt, kVmtInCustom},
    {"only the first game+mod counts", kCss, true, kSteamGame,
     "game+mod cstrike/addons/*\n\t\t\tgame+mod cstrike/custom/*", kVmt, u"cstrike\\addons\\MyMod\\materials\\x.vmt"},
    {"any game folder, Steam or not", kCss, true, kRetailGame, kCustom, kVmt, kVmtInCustom},
    {"the folder name in any case", kCss, true, kSteamGame, kCustom, u"CStrike\\Sound\\x.wav",
     u"cstrike\\custom\\MyMod\\Sound\\x.wav"},
    {"forward slashes in the entry", kCss, true, kSteamGame, kCustom, u"cstrike/materials/x.vmt",
     u"cstrike\\custom\\MyMod/materials/x.vmt"},
    {"the word inside a file name stays", kCss, true, kSteamGame, kCustom, u"cstrike\\sound\\cstrike_theme.wav",
     u"cstrike\\custom\\MyMod\\sound\\cstrike_theme.wav"},
    {"no cstrike in the path", kCss, true, kSteamGame, kCustom, u"maps\\de_x.bsp", u"maps\\de_x.bsp"},
    {"empty path", kCss, true, kSteamGame, kCustom, u"", u""},
    // ... and the cases that cancel it.
    {"no gameinfo.txt", kCss, true, kSteamGame, nullptr, kVmt, kVmt},
    {"malformed gameinfo.txt", kCss, true, kSteamGame, "game+mod cstrike/custom/*\n}", kVmt, kVmt},
    {"no game+mod search path", kCss, true, kSteamGame, "game cstrike/custom/*", kVmt, kVmt},
    {"search path with a drive", kCss, true, kSteamGame, "game+mod C:/mods/*", kVmt, kVmt},
    {"rooted search path", kCss, true, kSteamGame, "game+mod /mods/*", kVmt, kVmt},
    {"search path climbing out", kCss, true, kSteamGame, "game+mod ../../outside/*", kVmt, kVmt},

    // Counter-Strike, automatic: the add-on folder of the Steam edition.
    {"Steam edition", kCs, true, kSteamGame, nullptr, u"cstrike\\models\\x.mdl", u"cstrike_addon\\models\\x.mdl"},
    {"Steam edition, folder in upper case", kCs, true, u"\\STEAM\\STEAMAPPS\\COMMON\\HALF-LIFE", nullptr,
     u"cstrike\\models\\x.mdl", u"cstrike_addon\\models\\x.mdl"},
    {"retail edition", kCs, true, kRetailGame, nullptr, u"cstrike\\models\\x.mdl", u"cstrike\\models\\x.mdl"},
    {"already in the add-on folder", kCs, true, kSteamGame, nullptr, u"cstrike_addon\\models\\x.mdl",
     u"cstrike_addon\\models\\x.mdl"},
    {"no cstrike in the path, Steam", kCs, true, kSteamGame, nullptr, u"valve\\x.wad", u"valve\\x.wad"},

    // Manual mode: fixed folders, gameinfo.txt not read.
    {"manual, Source, gameinfo ignored", kCss, false, kSteamGame, "game+mod cstrike/addons/*", kVmt, kVmtInCustom},
    {"manual, Source, no gameinfo", kCss, false, kRetailGame, nullptr, kVmt, kVmtInCustom},
    {"manual, Source, no cstrike", kCss, false, kSteamGame, kCustom, u"maps\\x.bsp", u"maps\\x.bsp"},
    {"manual, no Steam check", kCs, false, kRetailGame, nullptr, u"cstrike\\models\\x.mdl",
     u"cstrike_addon\\models\\x.mdl"},
    {"manual, no cstrike", kCs, false, kRetailGame, nullptr, u"valve\\x.wad", u"valve\\x.wad"},

    // Other games are never touched.
    {"San Andreas", 2, true, kSteamGame, kCustom, kVmt, kVmt},
    {"another game, manual", 1, false, kSteamGame, kCustom, kVmt, kVmt},
};

// Rows are named by index because their descriptions contain characters gtest does not accept in
// test names.
INSTANTIATE_TEST_SUITE_P(Cases, RedirectTable, testing::ValuesIn(kRedirects),
                         [](const testing::TestParamInfo<RedirectCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST_F(ValveRedirect, UninstallerModeLeavesPathsAlone) {
    // This is a setup that would redirect in an installer; with SetInstallator(false) the path
    // must stay unchanged.
    SetUpGame({"", kCss, true, kSteamGame, kCustom, {}, {}});
    manager.SetInstallator(false);
    std::u16string path(kVmt);
    ASSERT_TRUE(KostylCSandcss(manager, path, 2));
    EXPECT_EQ(path, kVmt);
}

// Only the last extension is dropped: "My.Mod.v2.exe" names the folder "My.Mod.v2", and a name
// without an extension is used whole. ".exe" leaves nothing, so neither mode redirects.
TEST_F(ValveRedirect, ModFolderIsTheInstallerNameWithoutItsLastExtension) {
    struct Name {
        std::u16string_view installer;
        std::u16string_view automatic;
        std::u16string_view manual;
    };
    const Name names[] = {
        {u"\\dl\\My.Mod.v2.exe", u"cstrike\\custom\\My.Mod.v2\\x.vmt", u"cstrike\\custom\\My.Mod.v2\\x.vmt"},
        {u"\\dl\\NoExtension", u"cstrike\\custom\\NoExtension\\x.vmt", u"cstrike\\custom\\NoExtension\\x.vmt"},
        // Nothing left to name a folder: no redirection.
        {u"\\dl\\.exe", u"cstrike\\x.vmt", u"cstrike\\x.vmt"},
    };
    // With kCustom, automatic mode reads the same cstrike\custom that manual mode uses, so both
    // expectations match.
    SetUpGame({"", kCss, true, kSteamGame, kCustom, {}, {}});
    for (const Name& name : names) {
        manager.SetFileName(std::u16string(name.installer));
        for (const bool automatic : {true, false}) {
            manager.SetAutoInstall(automatic);
            // The path is reset for each mode because the call rewrites it in place.
            std::u16string path = u"cstrike\\x.vmt";
            ASSERT_TRUE(KostylCSandcss(manager, path, 2));
            EXPECT_EQ(path, automatic ? name.automatic : name.manual) << utf16_to_utf8(name.installer);
        }
    }
}

// ---- Whole runs -------------------------------------------------------------

// An install action "N8" standing in for the copy action: its entries are
// paths in the delete record's layout; each is redirected and its folder
// created, as copying the file would.
class RedirectProbe final : public TQXAction {
public:
    // Sets its links to {1, 2}, so Links()[1] passes 2 to KostylCSandcss, the same value the table
    // tests use.
    explicit RedirectProbe(FileSystem& files) : TQXAction(files, u"N8") { GetLinks(); }
    void GetLinks() override { SetLinks({1, 2}); }

    // Reads a count, then that many delete entries from the package. Each path is redirected
    // between the two hooks, resolved against the game, and has its parent folders created the way
    // a copy would. Creating those folders is what makes a redirected mod folder new to this run.
    Status InstallMod() override {
        TQXActionManager& manager = *ActionManager();
        BRINDLE_TRY(const uint32_t count, manager.PackageHandle().ReadU32("probe count"));
        for (uint32_t i = 0; i < count; ++i) {
            BRINDLE_TRY(DeleteEntry entry, read_delete_entry(manager.PackageHandle()));
            if (beforeRedirect) beforeRedirect();
            const Status redirected = KostylCSandcss(manager, entry.Path, Links()[1]);
            if (afterRedirect) afterRedirect();
            // The path is kept before the status is checked, so a failed entry still shows the
            // path it was left with.
            paths.push_back(entry.Path);
            BRINDLE_CHECK(redirected);
            BRINDLE_TRY(const std::u16string full, manager.ResolvePackagePath(entry.EnVar, entry.Path));
            BRINDLE_CHECK(create_folders(Files(), path_parent(full)));
        }
        return {};
    }

    // Hooks around each redirect. A test uses them to make the disk full for exactly that step.
    std::function<void()> beforeRedirect;
    std::function<void()> afterRedirect;
    std::vector<std::u16string> paths;
};

// The uninstaller's "N2" records, as the delete action would receive them.
class DeleteRecorder final : public TQXAction {
public:
    explicit DeleteRecorder(FileSystem& files) : TQXAction(files, u"N2") { GetLinks(); }
    void GetLinks() override { SetLinks({1, 2}); }

    // In an uninstaller run, collects the "N2" entries in the order the delete action would see
    // them.
    Status InstallMod() override {
        PackageReader& package = ActionManager()->PackageHandle();
        BRINDLE_TRY(const uint32_t count, package.ReadU32("N2 count"));
        for (uint32_t i = 0; i < count; ++i) {
            BRINDLE_TRY(DeleteEntry entry, read_delete_entry(package));
            entries.push_back(std::move(entry));
        }
        return {};
    }

    std::vector<DeleteEntry> entries;
};

PackageRecord probe_record(const std::vector<std::u16string>& paths) {
    std::vector<DeleteEntry> entries;
    // Every entry gets an empty second field, like the record the runs below expect.
    for (const auto& path : paths) entries.push_back(DeleteEntry{path, u""});
    return PackageRecord{'N', 8, encode_delete_record(entries).value()};
}

class RedirectRun : public testing::Test {
protected:
    void SetUp() override {
        put_file(env.files, u"\\game\\cstrike\\gameinfo.txt", game_info(kCustom));
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    }

    // Installs two probe records of a Source mod from `package`.
    std::vector<std::u16string> Install(std::u16string_view package, RunOutcome expected = RunOutcome::Completed) {
        // Two records with four paths across them. Three lie under cstrike and one, readme.txt,
        // does not, so a single mod folder serves entries from both records.
        PackagePlan plan;
        plan.description.game_id = valve_game::kCounterStrikeSource;
        plan.records = {probe_record({u"cstrike\\materials\\a.vmt", u"cstrike\\materials\\b.vmt"}),
                        probe_record({u"cstrike\\sound\\c.wav", u"readme.txt"})};
        put_file(env.files, package, engine_test::build_package(plan).bytes);
        Installer installer(env, package);
        RedirectProbe probe(env.files);
        // The probe acts for the installer's manager; LoadData has to come before Start.
        probe.SetActionManager(&installer.manager);
        probe.beforeRedirect = beforeRedirect;
        probe.afterRedirect = afterRedirect;
        EXPECT_TRUE(installer.manager.LoadData());
        EXPECT_EQ(installer.manager.Start(), expected);
        // Read after Start, while the installer still exists: the number of undo steps the run
        // kept.
        undoCount = installer.manager.UndoCount();
        return probe.paths;
    }

    // The delete records the uninstaller carries.
    std::vector<DeleteEntry> UninstallRecords() {
        // A second run, from the uninstaller this install wrote, reports the delete records it
        // carries.
        Installer uninstaller(env, kUninstaller);
        DeleteRecorder recorder(env.files);
        recorder.SetActionManager(&uninstaller.manager);
        EXPECT_TRUE(uninstaller.manager.LoadData());
        EXPECT_EQ(uninstaller.manager.Start(), RunOutcome::Completed);
        return recorder.entries;
    }

    TestServices env;
    std::function<void()> beforeRedirect;
    std::function<void()> afterRedirect;
    uint32_t undoCount = 0;
};

// Three entries are redirected into cstrike\custom\mod ("mod" comes from the package's file name)
// and readme.txt is left alone. The folder is created once, so one undo step and one delete record
// are expected, and that record names the folder rather than a file.
TEST_F(RedirectRun, ModFolderGetsOneDeleteRecordForItsFirstFile) {
    const std::vector<std::u16string> paths = Install(kPackagePath);
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"cstrike\\custom\\mod\\materials\\a.vmt",
                                                  u"cstrike\\custom\\mod\\materials\\b.vmt",
                                                  u"cstrike\\custom\\mod\\sound\\c.wav", u"readme.txt"}));
    EXPECT_EQ(undoCount, 1u);
    EXPECT_EQ(UninstallRecords(), (std::vector<DeleteEntry>{{u"cstrike\\custom\\mod", u""}}));
}

// The mod name "custom" matches the parent folder too; the record must still name the deepest,
// newly created folder.
TEST_F(RedirectRun, RecordNamesTheModFolderEvenWhenItsNameOccursEarlier) {
    // The installer "custom.exe" puts its mod into cstrike\custom\custom; the
    // record must not name cstrike\custom, which holds every other add-on.
    const std::vector<std::u16string> paths = Install(u"\\downloads\\custom.exe");
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), u"cstrike\\custom\\custom\\materials\\a.vmt");
    EXPECT_EQ(UninstallRecords(), (std::vector<DeleteEntry>{{u"cstrike\\custom\\custom", u""}}));
}

TEST_F(RedirectRun, ExistingModFolderIsNotTheInstallationsToRemove) {
    // The mod folder exists before the run, so the run creates nothing there: no undo step, and
    // nothing for the uninstaller to delete.
    ASSERT_TRUE(create_folders(env.files, u"\\game\\cstrike\\custom\\mod"));
    const std::vector<std::u16string> paths = Install(kPackagePath);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), u"cstrike\\custom\\mod\\materials\\a.vmt");
    EXPECT_EQ(undoCount, 0u);
    EXPECT_TRUE(UninstallRecords().empty());
}

TEST_F(RedirectRun, RecordThatCannotBeWrittenFailsTheEntryUnchanged) {
    // Capacity is set to exactly what is stored, so nothing more can be written while the redirect
    // runs; afterRedirect lifts the limit again.
    beforeRedirect = [this] { env.files.set_capacity(env.files.stored_bytes()); };
    afterRedirect = [this] { env.files.set_capacity(std::numeric_limits<uint64_t>::max()); };
    // The first entry fails, so the run rolls back. Only that entry is seen, left with its
    // original path, and the mod folder does not stay behind.
    const std::vector<std::u16string> paths = Install(kPackagePath, RunOutcome::RolledBack);
    EXPECT_EQ(paths, std::vector<std::u16string>{u"cstrike\\materials\\a.vmt"});
    EXPECT_FALSE(folder_exists(env.files, u"\\game\\cstrike\\custom\\mod"));
}

TEST_F(RedirectRun, SourceModWithTheRealActionsIsInstalledBesideOtherAddOnsAndRemovedWhole) {
    // The other add-on and the game's own a.vmt are in place before the snapshot, so both must
    // survive the install and the uninstall.
    put_file(env.files, u"\\game\\cstrike\\custom\\other\\x.vmt", "another add-on");
    put_file(env.files, u"\\game\\cstrike\\materials\\a.vmt", "the game's own");
    PackagePlan plan;
    plan.description.game_id = valve_game::kCounterStrikeSource;
    plan.records = {actions_test::copy_record(
        {{"cstrike\\materials\\a.vmt", "mod a", ""}, {"cstrike\\sound\\deep\\b.wav", "mod b", ""}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    const engine_test::Snapshot before = actions_test::world(env.files);
    {
        // Each Installer lives in its own block and ends before the files are checked.
        actions_test::Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed);
    }
    EXPECT_EQ(engine_test::file_text(env.files, u"\\game\\cstrike\\custom\\mod\\materials\\a.vmt"), "mod a");
    EXPECT_EQ(engine_test::file_text(env.files, u"\\game\\cstrike\\custom\\mod\\sound\\deep\\b.wav"), "mod b");
    EXPECT_EQ(engine_test::file_text(env.files, u"\\game\\cstrike\\materials\\a.vmt"), "the game's own");
    {
        actions_test::Installer uninstaller(env, kUninstaller);
        ASSERT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    // After uninstalling, the whole file tree equals the snapshot taken before the install, so the
    // mod folder and everything in it are gone.
    EXPECT_EQ(actions_test::world(env.files), before);
}

}  // namespace
}  // namespace brindle

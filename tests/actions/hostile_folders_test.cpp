// Game folders that another program has prepared or changes while the
// installer works, on the system's own file service: names read back from
// disk that hold a backslash, a subfolder swapped for a link during a walk,
// a checked folder swapped for a link before its use. Every tree walker
// and every write stays inside the game folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "actions/actions_test_support.h"
#include "actions/swapping_file_system.h"
#include "actions/valve_redirect.h"
#include "engine/empty_folders.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_self_delete.h"
#include "platform/fake/fake_shell.h"
#include "platform/file_util.h"
#include "platform/folder_tree.h"
#include "platform/native_file_system.h"

namespace brindle::actions_test {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed with
// everything in it (names with backslashes and links included) at the end.
class Scratch {
public:
    Scratch() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = fs::temp_directory_path() / ("brindle-hostile-" + std::to_string(stamp));
        fs::create_directories(root_);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

void write(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Everything below `folder` with its content ("<folder>", "-> target").
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string what = "<folder>";
        if (entry.is_symlink()) {
            what = "-> " + fs::read_symlink(entry.path()).string();
        } else if (!entry.is_directory()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            what = bytes.str();
        }
        found[fs::relative(entry.path(), folder).string()] = what;
    }
    return found;
}

// A run of the real install actions on the real file service.
struct NativeRun {
    std::unique_ptr<FileSystem> native = make_native_file_system();
    FakeDialogs dialogs;
    std::unique_ptr<FakeShell> shell;
    FakeSelfDelete selfDelete;

    explicit NativeRun(const fs::path& root) : shell(std::make_unique<FakeShell>((root / "Documents").u16string(), native.get())) {}

    // Packs `plan` beside the game and runs it with `files` (the native
    // service or a wrapper of it) on `game`.
    RunOutcome Run(FileSystem& files, const fs::path& game, PackagePlan plan, const fs::path& package) {
        engine_test::put_file(*native, package.u16string(), engine_test::build_package(plan).bytes);
        Installer run(EngineServices{files, dialogs, *shell, selfDelete}, package.u16string());
        run.manager.wGamePath(game.u16string());
        run.manager.SetUninstallFile((game / "Tessaly" / "uninstall.exe").u16string());
        return run.Run();
    }
    // An uninstaller of `game_id` with `records`, run on `game`.
    RunOutcome Uninstall(FileSystem& files, const fs::path& game, uint32_t game_id,
                         std::vector<PackageRecord> records) {
        PackagePlan plan;
        plan.description.mode = mod_description::kModeUninstaller;
        plan.description.game_id = game_id;
        plan.records = std::move(records);
        return Run(files, game, std::move(plan), game.parent_path() / "uninstall.exe");
    }
};

// A tree walker, run on the folder `walked` of the game folder `game`.
struct Walker {
    const char* name;
    const char* walked;  // below the game folder
    std::function<void(NativeRun&, FileSystem&, const fs::path& game, const fs::path& walked)> walk;
};

const Walker kWalkers[] = {
    {"the removal of a Start-menu folder or of Tessaly in a fresh game", "Tessaly",
     [](NativeRun&, FileSystem& files, const fs::path&, const fs::path& walked) {
         (void)remove_folder_tree(files, walked.u16string());
     }},
    {"the removal of a Valve mod folder by a delete record", "cstrike/custom/MyMod",
     [](NativeRun& run, FileSystem& files, const fs::path& game, const fs::path&) {
         (void)run.Uninstall(files, game, valve_game::kCounterStrikeSource,
                             {delete_record({{u"cstrike\\custom\\MyMod", u""}})});
     }},
    {"the removal of empty folders", "modloader",
     [](NativeRun&, FileSystem& files, const fs::path&, const fs::path& walked) {
         (void)remove_empty_folder_tree(files, walked.u16string());
     }},
    {"the res_mods clean-up of an uninstall", "res_mods/0.9.0/text",
     [](NativeRun& run, FileSystem& files, const fs::path& game, const fs::path&) {
         (void)run.Uninstall(files, game, 1, {});
     }},
};

// A folder to be walked that holds a subfolder named "..\outside" (with a
// file), a file named "a\b" beside a real "a/b", and has a sibling
// "outside": no walker follows or splits a name read from disk.
TEST(TreeWalkers, NamesWithABackslashAreReportedNeverFollowedOrSplit) {
    for (const Walker& walker : kWalkers) {
        SCOPED_TRACE(walker.name);
        Scratch scratch;
        const fs::path game = scratch.root() / "game";
        const fs::path walked = game / walker.walked;
        write(game / "gta_sa.exe", "game");
        fs::create_directories(game / "Tessaly");
        write(walked / "..\\outside" / "file.txt", "behind a name with backslashes");
        write(walked / "a\\b", "a name with a backslash");
        write(walked / "a" / "b", "the real a/b");
        write(walked.parent_path() / "outside" / "keep.txt", "the sibling's");
        fs::create_directories(walked.parent_path() / "outside" / "empty");
        const auto sibling = contents(walked.parent_path() / "outside");

        NativeRun run(scratch.root());
        walker.walk(run, *run.native, game, walked);

        EXPECT_EQ(contents(walked.parent_path() / "outside"), sibling);
        EXPECT_TRUE(fs::exists(walked / "a" / "b"));
        EXPECT_TRUE(fs::exists(walked / "a\\b"));
        EXPECT_TRUE(fs::exists(walked / "..\\outside" / "file.txt"));
    }
}

// A subfolder that another program swaps for a link to a sibling after the
// walker listed its parent: the walker does not step through it.
TEST(TreeWalkers, ASubfolderSwappedForALinkDuringTheWalkIsNotFollowed) {
    for (const Walker& walker : kWalkers) {
        SCOPED_TRACE(walker.name);
        Scratch scratch;
        const fs::path game = scratch.root() / "game";
        const fs::path walked = game / walker.walked;
        write(game / "gta_sa.exe", "game");
        fs::create_directories(game / "Tessaly");
        fs::create_directories(walked / "sub" / "deeper");
        write(walked / "file.txt", "the walked folder's");
        write(walked.parent_path() / "outside" / "keep.txt", "the sibling's");
        fs::create_directories(walked.parent_path() / "outside" / "empty");
        const auto sibling = contents(walked.parent_path() / "outside");

        NativeRun run(scratch.root());
        SwappingFileSystem files(*run.native, walked / "sub", walked.parent_path() / "outside",
                                 SwappingFileSystem::Moment::AfterParentListed);
        walker.walk(run, files, game, walked);

        EXPECT_TRUE(files.Swapped());
        EXPECT_EQ(contents(walked.parent_path() / "outside"), sibling);
        EXPECT_TRUE(fs::is_directory(walked / "sub.moved" / "deeper"));
    }
}

// An install step whose path was checked for links while "data" was a
// folder, and "data" is swapped for a link to a folder outside before the
// step uses it: the step is refused and nothing outside is written.
TEST(CheckAndUse, AFolderSwappedForALinkBetweenTheCheckAndTheUseIsRefused) {
    const struct {
        const char* name;
        PackageRecord record;
    } cases[] = {
        {"a new file", copy_record({{"data\\new.txt", "modded", ""}})},
        {"a new file in a new folder", copy_record({{"data\\deeper\\new.txt", "modded", ""}})},
        {"a file written over", copy_record({{"data\\handling.cfg", "modded", ""}})},
        {"a file deleted", delete_record({{u"data\\handling.cfg", u""}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const fs::path game = scratch.root() / "game";
        write(game / "gta_sa.exe", "game");
        fs::create_directories(game / "Tessaly");
        write(game / "data" / "handling.cfg", "the game's");
        write(scratch.root() / "outside" / "handling.cfg", "outside");
        write(scratch.root() / "outside" / "new.txt", "outside");
        fs::create_directories(scratch.root() / "outside" / "deeper");
        const auto outside = contents(scratch.root() / "outside");

        NativeRun run(scratch.root());
        SwappingFileSystem files(*run.native, game / "data", scratch.root() / "outside",
                                 SwappingFileSystem::Moment::BeforeFirstUse);
        PackagePlan plan;
        plan.records = {c.record};
        const RunOutcome outcome = run.Run(files, game, std::move(plan), scratch.root() / "mod.exe");

        EXPECT_TRUE(files.Swapped());
        EXPECT_NE(outcome, RunOutcome::Completed);
        EXPECT_EQ(contents(scratch.root() / "outside"), outside);
    }
}

}  // namespace
}  // namespace brindle::actions_test

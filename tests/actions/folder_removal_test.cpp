// Folders removed at the end of a run, and links on a record's way: only
// what the run itself recorded, strictly inside its folder, and never
// through a link.

#include <gtest/gtest.h>

#include <set>

#include "actions/actions_test_support.h"
#include "actions/valve_redirect.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/package_path.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;
using engine_test::snapshot;

// An uninstaller of a Counter-Strike: Source mod with the given records.
void put_uninstaller(TestServices& env, std::vector<PackageRecord> records) {
    // The mode and game id make the package an uninstaller; it is written at kUninstaller, where
    // the tests open it.
    PackagePlan plan;
    plan.description.mode = mod_description::kModeUninstaller;
    plan.description.game_id = valve_game::kCounterStrikeSource;
    plan.records = std::move(records);
    put_file(env.files, kUninstaller, engine_test::build_package(plan).bytes);
}

// The stray data.ini lists \important under a delete-before-install section. Removal follows only
// the uninstaller's own delete record, so the sibling add-on and \important both survive.
TEST(FolderRemoval, OnlyTheRecordedModFolderGoesNeverWhatAStrayDataIniNames) {
    TestServices env;
    put_file(env.files, u"\\game\\cstrike\\custom\\MyMod\\materials\\a.vmt", "mod");
    put_file(env.files, u"\\game\\cstrike\\custom\\other\\b.vmt", "another add-on");
    put_file(env.files, u"\\important\\keep.txt", "the player's");
    // The journal table loads "data.ini" from the current folder.
    put_file(env.files, u"\\data.ini", "[DELETE_BEFORE_INSTALL]\r\nPATH=\\important\r\n");
    // The record names the mod folder relative to the game folder.
    put_uninstaller(env, {delete_record({{u"cstrike\\custom\\MyMod", u""}})});
    {
        // Scoped so the installer is destroyed before the folders are checked.
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    EXPECT_FALSE(folder_exists(env.files, u"\\game\\cstrike\\custom\\MyMod"));
    EXPECT_EQ(file_text(env.files, u"\\game\\cstrike\\custom\\other\\b.vmt"), "another add-on");
    EXPECT_EQ(file_text(env.files, u"\\important\\keep.txt"), "the player's");
}

TEST(FolderRemoval, TheGameFolderAndAnythingOutsideItAreNeverRemoved) {
    // Empty and dot names, the game folder and the root themselves, paths climbing out through
    // "..", a drive root and a network share.
    const std::u16string_view refused[] = {
        u"", u".", u"..", u"\\game", u"\\", u"cstrike\\..\\..", u"C:\\", u"\\\\server\\share", u"..\\important"};
    for (const auto path : refused) {
        SCOPED_TRACE(utf16_to_utf8(path));
        TestServices env;
        put_file(env.files, u"\\game\\cstrike\\x.vmt", "game file");
        put_file(env.files, u"\\important\\keep.txt", "the player's");
        put_uninstaller(env, {delete_record({{std::u16string(path), u""}})});
        const Snapshot before = snapshot(env.files, u"\\");
        Installer uninstaller(env, kUninstaller);
        // Refused paths are failures of the uninstall, which keeps its file.
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Failed);
        Snapshot after = snapshot(env.files, u"\\");
        // The folders of the player's Documents path are dropped from the later snapshot, so only
        // the rest of the tree is compared with the one taken before the run.
        after.erase(u"users");
        after.erase(u"users\\player");
        after.erase(u"users\\player\\Documents");
        EXPECT_TRUE(after == before);
    }
}

TEST(FolderRemoval, CreatedFoldersGoOnlyWhenEmpty) {
    TestServices env;
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    PackagePlan plan;
    // Two copies create modloader\cars and modloader\bikes. After the player's own file lands in
    // cars, the uninstall removes the emptied bikes but keeps cars for that file.
    plan.records = {copy_record({{"modloader\\cars\\car.dff", "car", ""}, {"modloader\\bikes\\bike.dff", "bike", ""}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    {
        Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed);
    }
    // The player adds a file of their own to one of the new folders.
    put_file(env.files, u"\\game\\modloader\\cars\\mine.dff", "the player's");
    {
        // Runs the package found at kUninstaller. This test writes none itself, so it relies on
        // the installation above having left one there.
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    EXPECT_EQ(file_text(env.files, u"\\game\\modloader\\cars\\mine.dff"), "the player's");
    EXPECT_FALSE(file_exists(env.files, u"\\game\\modloader\\cars\\car.dff"));
    EXPECT_FALSE(folder_exists(env.files, u"\\game\\modloader\\bikes"));
}

TEST(FolderRemoval, AFolderAnInstallationNamesGoesAtItsEndButNotWhenItIsRolledBack) {
    // Removal of the named folder waits for the end of the run: the completed run removes
    // cstrike\old, while the failing one rolls back and leaves it.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "rolled back" : "completed");
        TestServices env;
        put_file(env.files, u"\\game\\cstrike\\old\\x.vmt", "an old add-on");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
        PackagePlan plan;
        plan.description.game_id = valve_game::kCounterStrikeSource;
        plan.records = {delete_record({{u"cstrike\\old", u""}})};
        // A copy target climbing out of the game folder makes the second record fail, which rolls
        // the run back.
        if (fails) plan.records.push_back(copy_record({{"..\\refused.txt", "x", ""}}));
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        Installer installer(env);
        EXPECT_EQ(installer.Run(), fails ? RunOutcome::RolledBack : RunOutcome::Completed);
        EXPECT_EQ(folder_exists(env.files, u"\\game\\cstrike\\old"), fails);
    }
}

// A file service that reports some names as links (symbolic links or
// junctions), as Windows does with the reparse-point attribute.
class LinkingFileSystem final : public FileSystem {
public:
    explicit LinkingFileSystem(FileSystem& inner) : inner_(inner) {}
    // Marks are stored upper-cased exactly as given, so they must use backslashes and no trailing
    // separator to match what is_link looks up.
    void mark_link(std::u16string_view path) { links_.insert(to_upper(path)); }

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override {
        return inner_.open(path, access, share, disposition);
    }
    Expected<uint32_t> attributes(std::u16string_view path) override {
        BRINDLE_TRY(const uint32_t attributes, inner_.attributes(path));
        // For a marked path the reparse-point bit is added to the inner attributes; unmarked paths
        // pass through unchanged.
        return attributes | (is_link(path) ? kReparsePointAttribute : 0);
    }
    Status set_attributes(std::u16string_view path, uint32_t attributes) override {
        return inner_.set_attributes(path, attributes);
    }
    Status remove_file(std::u16string_view path) override { return inner_.remove_file(path); }
    Status rename(std::u16string_view from, std::u16string_view to, bool replace) override {
        return inner_.rename(from, to, replace);
    }
    Status create_folder(std::u16string_view path) override { return inner_.create_folder(path); }
    Status remove_folder(std::u16string_view path) override {
        // Removing a link removes the link alone.
        if (is_link(path)) {
            // Recorded instead of removed, so the content behind the link stays in the inner
            // service and the test can check which links went.
            removedLinks.push_back(std::u16string(path));
            return {};
        }
        return inner_.remove_folder(path);
    }
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) override {
        // Listing a marked folder means a walker stepped through the link; the flag records it for
        // the test to check.
        if (is_link(path)) listedThroughLink = true;
        BRINDLE_TRY(auto entries, inner_.list_folder(path));
        for (FolderEntry& entry : entries) {
            // Entries are flagged by their joined path, so a walker sees the link bit in the
            // listing itself, before it ever asks for attributes.
            if (is_link(path_join(path, entry.name))) entry.attributes |= kReparsePointAttribute;
        }
        return entries;
    }
    Expected<std::u16string> current_folder() override { return inner_.current_folder(); }
    Status set_current_folder(std::u16string_view path) override { return inner_.set_current_folder(path); }
    Status flush_folder(std::u16string_view path) override { return inner_.flush_folder(path); }

    std::vector<std::u16string> removedLinks;
    bool listedThroughLink = false;

private:
    bool is_link(std::u16string_view path) const {
        // A lookup in any letter case, with a trailing separator removed and separators turned
        // into backslashes. For example, "\game\LINKED\" becomes "\GAME\LINKED" and matches the
        // mark made for "\game\linked".
        return links_.count(to_upper(path_with_separators(path_without_trailing_separator(path), u'\\'))) != 0;
    }

    FileSystem& inner_;
    std::set<std::u16string> links_;
};

TEST(LinkOnTheWay, RecordsThatGoThroughALinkAreRefused) {
    // Each record reaches a marked path: through the folder link, through it in another letter
    // case and one level deeper, a delete through it, and a write onto a file link.
    const PackageRecord records[] = {
        copy_record({{"linked\\x.txt", "x", ""}}), copy_record({{"LINKED\\deeper\\x.txt", "x", ""}}),
        delete_record({{u"linked\\x.txt", u""}}), copy_record({{"data\\link.cfg", "x", ""}})};
    for (const PackageRecord& record : records) {
        TestServices env;
        LinkingFileSystem files(env.files);
        put_file(env.files, u"\\game\\linked\\x.txt", "behind the link");
        put_file(env.files, u"\\game\\data\\link.cfg", "a file link");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
        files.mark_link(u"\\game\\linked");
        files.mark_link(u"\\game\\data\\link.cfg");
        PackagePlan plan;
        // A harmless copy runs first, so the refusal must also roll back a step that had already
        // succeeded.
        plan.records = {copy_record({{"first.txt", "first", ""}}), record};
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        // Setup writes go to env.files directly; only the installer sees the linking wrapper.
        const Snapshot before = world(env.files);
        Installer installer(EngineServices{files, env.dialogs, env.shell, env.selfDelete}, kPackagePath);
        EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
        EXPECT_EQ(world(env.files), before);
        ASSERT_EQ(env.dialogs.shown().size(), 1u);
        EXPECT_NE(env.dialogs.shown()[0].text.find(u"is a link"), std::u16string::npos)
            << utf16_to_utf8(env.dialogs.shown()[0].text);
    }
}

TEST(LinkOnTheWay, RemovingAModFolderRemovesALinkInsideItWithoutFollowingIt) {
    TestServices env;
    LinkingFileSystem files(env.files);
    put_file(env.files, u"\\game\\cstrike\\custom\\MyMod\\a.vmt", "mod");
    put_file(env.files, u"\\game\\cstrike\\custom\\MyMod\\shared\\elsewhere.txt", "behind the link");
    files.mark_link(u"\\game\\cstrike\\custom\\MyMod\\shared");
    put_uninstaller(env, {delete_record({{u"cstrike\\custom\\MyMod", u""}})});
    Installer uninstaller(EngineServices{files, env.dialogs, env.shell, env.selfDelete}, kUninstaller);
    EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    // The walk must never list the link itself. The link alone is removed and the file behind it
    // survives, while the mod's own file goes.
    EXPECT_FALSE(files.listedThroughLink);
    EXPECT_EQ(files.removedLinks, std::vector<std::u16string>{u"\\game\\cstrike\\custom\\MyMod\\shared"});
    EXPECT_EQ(file_text(env.files, u"\\game\\cstrike\\custom\\MyMod\\shared\\elsewhere.txt"), "behind the link");
    EXPECT_FALSE(file_exists(env.files, u"\\game\\cstrike\\custom\\MyMod\\a.vmt"));
}

}  // namespace
}  // namespace brindle::actions_test

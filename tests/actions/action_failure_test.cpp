// How the copy and delete actions fail: the error box by the system's code
// (a locked file, a full disk, any other code), paths that leave their
// folder, and what an uninstall or a rollback does with a file it cannot
// restore.

#include <gtest/gtest.h>

#include <algorithm>

#include "actions/actions_test_support.h"
#include "actions/replace_string_record.h"
#include "actions/settings_record.h"
#include "base/text.h"
#include "engine/manager_phrases.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;
using engine_test::snapshot;

constexpr std::u16string_view kFailureHandling = u"\\game\\data\\handling.cfg";

bool mentions(const std::vector<std::u16string>& lines, std::u16string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::u16string& line) { return line.find(text) != std::u16string::npos; });
}

class ActionFailure : public ::testing::Test {
protected:
    void SetUp() override {
        put_file(env.files, u"\\game\\gta_sa.exe", "game program");
        put_file(env.files, kFailureHandling, "original handling");
        put_file(env.files, u"\\game\\readme.txt", "original readme");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
        before = world(env.files);
    }

    void WritePackage(std::vector<PackageRecord> records) {
        PackagePlan plan;
        plan.records = std::move(records);
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    }

    // The one error box of a run that was rolled back completely.
    std::u16string RolledBackWithBox(Installer& installer) {
        EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
        EXPECT_EQ(world(env.files), before);
        EXPECT_FALSE(file_exists(env.files, kUninstaller));
        if (env.dialogs.shown().size() != 1) {
            ADD_FAILURE() << env.dialogs.shown().size() << " boxes shown";
            return {};
        }
        EXPECT_EQ(env.dialogs.shown()[0].kind, DialogKind::Error);
        return env.dialogs.shown()[0].text;
    }

    TestServices env;
    Snapshot before;
};

// Files anywhere whose names show a write that never finished.
std::vector<std::u16string> staged_leftovers(FileSystem& files) {
    std::vector<std::u16string> found;
    for (const auto& [path, content] : snapshot(files, u"\\")) {
        if (path.find(u".brindle-") != std::u16string::npos) found.push_back(path);
    }
    return found;
}

TEST_F(ActionFailure, DiskFullWhileCopyingShowsOutOfDiskSpaceAndRollsBackFully) {
    WritePackage({copy_record({{"data\\handling.cfg", "modded handling", ""}, {"new\\small.txt", "small", ""}}),
                  copy_record({{"models\\big.img", pattern_text(3 * 1024 * 1024, 3), ""}})});
    Installer installer(env);
    // Room for the uninstaller and the first record, but not for the big
    // file, which fails in the middle of its content.
    installer.manager.OnAction = [&](TQXLangSource&, std::u16string& path, std::u16string&) {
        if (path == u"big.img") env.files.set_capacity(env.files.stored_bytes() + 1024 * 1024 + 512 * 1024);
    };
    EXPECT_EQ(RolledBackWithBox(installer),
              u"Copying cannot be completed! Out of disk space! The previous actions will be rolled back");
    EXPECT_EQ(env.dialogs.shown()[0].caption, u"Error!");
    // Nothing half-written is left anywhere, the staged file included.
    EXPECT_TRUE(staged_leftovers(env.files).empty());
}

TEST_F(ActionFailure, DiskFullWhileSavingTheOriginalFailsBeforeTheFileIsTouched) {
    put_file(env.files, kFailureHandling, pattern_text(200 * 1024, 5));
    before = world(env.files);
    WritePackage({copy_record({{"data\\handling.cfg", "modded", ""}})});
    Installer installer(env);
    // Room for the uninstaller's frame, not for the original it must save.
    env.files.set_capacity(env.files.stored_bytes() + 100 * 1024);
    EXPECT_EQ(RolledBackWithBox(installer),
              u"Copying cannot be completed! Out of disk space! The previous actions will be rolled back");
}

TEST(LockedFile, GivesTheLockedFilePhraseAndChangesNothing) {
    struct Case {
        const char* name;
        PackageRecord record;
        uint32_t othersMay;  // what the process holding the file lets others do
        std::u16string_view box;
    };
    const Case cases[] = {
        {"copy over a file no one else may open", copy_record({{"data\\handling.cfg", "modded", ""}}), kShareNone,
         u"Copying cannot be completed! One of the files is locked by another process! "
         u"The previous actions will be rolled back"},
        {"copy over a file others may only read", copy_record({{"data\\handling.cfg", "modded", ""}}), kShareRead,
         u"Copying cannot be completed! One of the files is locked by another process! "
         u"The previous actions will be rolled back"},
        {"delete a file no one else may open", delete_record({{u"data\\handling.cfg", u""}}), kShareNone,
         u"Unable to complete the deletion! One of the files is locked by another process! "
         u"The previous actions will be rolled back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServices env;
        put_file(env.files, kFailureHandling, "original handling");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
        const Snapshot before = world(env.files);
        PackagePlan plan;
        plan.records = {copy_record({{"first.txt", "done first", ""}}), c.record};
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        auto holder = env.files.open(kFailureHandling, FileAccess::Read, c.othersMay, FileDisposition::OpenExisting);
        ASSERT_TRUE(holder);
        Installer installer(env);
        EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
        holder->reset();
        EXPECT_EQ(world(env.files), before);
        EXPECT_FALSE(file_exists(env.files, kUninstaller));
        ASSERT_EQ(env.dialogs.shown().size(), 1u);
        EXPECT_EQ(env.dialogs.shown()[0].text, c.box);
    }
}

TEST_F(ActionFailure, AnyOtherCodeIsShownAsANumber) {
    // "readme.txt" is a file, so no folder of that name can be made.
    WritePackage({copy_record({{"readme.txt\\x.txt", "x", ""}})});
    Installer installer(env);
    const std::u16string box = RolledBackWithBox(installer);
    EXPECT_TRUE(box.starts_with(u"Copying cannot be completed! Error code - ")) << utf16_to_utf8(box);
    EXPECT_TRUE(box.ends_with(u" The previous actions will be rolled back")) << utf16_to_utf8(box);
    EXPECT_TRUE(mentions(installer.lines, u"Error copying file:  x.txt"));
}

// A folder where the package writes a file: the box keeps the system's
// rule ("Error code - 5"), and the run's error says once, beside the
// number, that the path is a folder.
TEST_F(ActionFailure, AFolderInAFilesPlaceIsCalledAFolderBesideTheCode) {
    ASSERT_TRUE(create_folders(env.files, u"\\game\\data\\gta.dat"));
    before = world(env.files);
    WritePackage({copy_record({{"data\\gta.dat", "modded", ""}})});
    Installer installer(env);
    const std::u16string box = RolledBackWithBox(installer);
    EXPECT_EQ(box, u"Copying cannot be completed! Error code - 5 The previous actions will be rolled back");
    const std::string& message = installer.manager.LastError().message;
    EXPECT_NE(message.find("Error code - 5 (\"\\game\\data\\gta.dat\" is a folder)"), std::string::npos) << message;
    EXPECT_EQ(message.find("(error 5)"), std::string::npos) << message;
    EXPECT_EQ(message.find("access"), std::string::npos) << message;
}

// Each status names the file by its path below the game folder too, for
// the console's bar; the status line itself keeps the bare name.
TEST_F(ActionFailure, StatusesTellTheTargetPathBelowTheGameFolder) {
    WritePackage({copy_record({{"data\\handling.cfg", "modded handling", ""}, {"new\\deep\\small.txt", "small", ""}})});
    Installer installer(env);
    std::vector<std::pair<std::u16string, std::u16string>> seen;
    installer.manager.OnAction = [&](TQXLangSource&, std::u16string& path, std::u16string&) {
        seen.emplace_back(path, installer.manager.ActionTarget());
    };
    ASSERT_EQ(installer.Run(), RunOutcome::Completed);
    const std::vector<std::pair<std::u16string, std::u16string>> copied(seen.begin() + 1, seen.end());
    ASSERT_GE(copied.size(), 2u);
    EXPECT_EQ(copied[0].first, u"handling.cfg");
    EXPECT_EQ(copied[0].second, u"data\\handling.cfg");
    EXPECT_EQ(copied[1].first, u"small.txt");
    EXPECT_EQ(copied[1].second, u"new\\deep\\small.txt");
    EXPECT_TRUE(installer.manager.ActionTarget().empty());
}

TEST_F(ActionFailure, SilentRunShowsNoBoxButStillRollsBack) {
    WritePackage({copy_record({{"new.txt", "new", ""}}), copy_record({{"readme.txt\\x.txt", "x", ""}})});
    Installer installer(env);
    installer.manager.SetSilent(true);
    EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
    EXPECT_TRUE(env.dialogs.shown().empty());
    EXPECT_EQ(world(env.files), before);
}

TEST_F(ActionFailure, PathsThatLeaveTheirFolderAreRefusedAndTheRunRollsBack) {
    const char* const refused[] = {
        "..\\outside.txt",
        "data\\..\\..\\outside.txt",
        "\\outside.txt",
        "/outside.txt",
        "C:\\outside.txt",
        "C:outside.txt",
        "\\\\server\\share\\x.txt",
        "\\\\?\\C:\\x.txt",
        "CON",
        "data\\nul.txt",
        "COM1.cfg",
        "readme.txt:stream",
        "",
    };
    for (const char* path : refused) {
        for (const bool copy : {true, false}) {
            SCOPED_TRACE(std::string(copy ? "copy " : "delete ") + path);
            env.dialogs.clear();
            WritePackage({copy_record({{"first.txt", "done first", ""}}),
                          copy ? copy_record({{path, "payload", ""}}) : delete_record({{utf8_to_utf16(path), u""}})});
            Installer installer(env);
            const Snapshot files = snapshot(env.files, u"\\");
            const std::u16string box = RolledBackWithBox(installer);
            EXPECT_NE(box.find(u"path from the package refused"), std::u16string::npos) << utf16_to_utf8(box);
            EXPECT_TRUE(snapshot(env.files, u"\\") == files);
        }
    }
}

TEST_F(ActionFailure, DamagedEntryIsRefusedAndTheUninstallGoesOnWithTheNext) {
    // An uninstaller whose first restore entry has a path field without its
    // NUL; the second must still be found and restored.
    std::vector<uint8_t> field(file_entry::kPathWidth, 'a');
    PackagePlan plan;
    plan.description.mode = mod_description::kModeUninstaller;
    plan.records = {copy_record_with_raw_path(field, "lost"), copy_record({{"readme.txt", "restored", ""}})};
    put_file(env.files, kUninstaller, engine_test::build_package(plan).bytes);
    Installer uninstaller(env, kUninstaller);
    EXPECT_EQ(uninstaller.Run(), RunOutcome::Failed);
    EXPECT_EQ(file_text(env.files, u"\\game\\readme.txt"), "restored");
    ASSERT_EQ(uninstaller.manager.Failures().size(), 1u);
    EXPECT_NE(uninstaller.manager.Failures()[0].find(u"no NUL"), std::u16string::npos);
    EXPECT_TRUE(file_exists(env.files, kUninstaller));
}

TEST_F(ActionFailure, UninstallReportsAFileItCannotRestoreAndKeepsTheUninstaller) {
    put_file(env.files, u"\\game\\blocked", "a file where a folder should be");
    PackagePlan plan;
    plan.description.mode = mod_description::kModeUninstaller;
    plan.records = {copy_record({{"blocked\\original.txt", "the only copy", ""}, {"readme.txt", "restored", ""}}),
                    delete_record({{u"new.txt", u""}})};
    put_file(env.files, u"\\game\\new.txt", "added by the mod");
    put_file(env.files, kUninstaller, engine_test::build_package(plan).bytes);
    {
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Failed);
        ASSERT_EQ(env.dialogs.shown().size(), 1u);
        const std::u16string box = env.dialogs.shown()[0].text;
        EXPECT_TRUE(box.starts_with(u"Error copying file:  \\game\\blocked\\original.txt Error code - "))
            << utf16_to_utf8(box);
        EXPECT_EQ(uninstaller.manager.Failures().size(), 1u);
    }
    // Everything else was restored, and the saved original survives for a
    // second try.
    EXPECT_EQ(file_text(env.files, u"\\game\\readme.txt"), "restored");
    EXPECT_FALSE(file_exists(env.files, u"\\game\\new.txt"));
    EXPECT_TRUE(file_exists(env.files, kUninstaller));
    EXPECT_TRUE(env.selfDelete.requested().empty());
}

TEST_F(ActionFailure, RollbackThatCannotRestoreAFileReportsItAndKeepsTheUninstaller) {
    WritePackage({copy_record({{"data\\handling.cfg", "modded handling", ""}, {"new.txt", "new", ""}}),
                  copy_record({{"..\\outside.txt", "refused", ""}})});
    Installer installer(env);
    std::unique_ptr<File> holder;
    // Someone opens the modded file before the rollback comes to it.
    installer.manager.OnAction = [&](TQXLangSource&, std::u16string& path, std::u16string& data) {
        if (path == u"outside.txt" && !holder) {
            auto opened = env.files.open(kFailureHandling, FileAccess::Read, kShareNone, FileDisposition::OpenExisting);
            if (opened) holder = std::move(*opened);
        }
        installer.lines.push_back(data + path);
    };
    EXPECT_EQ(installer.Run(), RunOutcome::RollbackIncomplete);
    holder.reset();
    const auto& failures = installer.manager.Failures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[1].find(u"Error copying file:  \\game\\data\\handling.cfg"), std::u16string::npos);
    // The rollback went on: the new file is gone again.
    EXPECT_FALSE(file_exists(env.files, u"\\game\\new.txt"));
    // The uninstaller holds the only copy of the original: it is kept and
    // puts it back once the file is free.
    ASSERT_TRUE(file_exists(env.files, kUninstaller));
    Installer uninstaller(env, kUninstaller);
    EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    EXPECT_EQ(world(env.files), before);
}

// A folder where nothing new can be made and nothing removed (an immutable
// folder, or a read-only one of another user): its files can be read and
// written in place only.
class FrozenFolder final : public FileSystem {
public:
    FrozenFolder(FileSystem& inner, std::u16string folder) : inner_(inner), folder_(to_upper(folder)) {}

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override {
        if (Inside(path) && !file_exists(inner_, path)) return Refused(path);
        return inner_.open(path, access, share, disposition);
    }
    Expected<uint32_t> attributes(std::u16string_view path) override { return inner_.attributes(path); }
    Status set_attributes(std::u16string_view path, uint32_t attributes) override {
        return inner_.set_attributes(path, attributes);
    }
    Status remove_file(std::u16string_view path) override {
        return Inside(path) ? Status(Refused(path)) : inner_.remove_file(path);
    }
    Status rename(std::u16string_view from, std::u16string_view to, bool replace) override {
        return Inside(from) || Inside(to) ? Status(Refused(to)) : inner_.rename(from, to, replace);
    }
    Status create_folder(std::u16string_view path) override {
        return Inside(path) ? Status(Refused(path)) : inner_.create_folder(path);
    }
    Status remove_folder(std::u16string_view path) override {
        return Inside(path) ? Status(Refused(path)) : inner_.remove_folder(path);
    }
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) override { return inner_.list_folder(path); }
    Expected<std::u16string> current_folder() override { return inner_.current_folder(); }
    Status set_current_folder(std::u16string_view path) override { return inner_.set_current_folder(path); }
    Status flush_folder(std::u16string_view path) override { return inner_.flush_folder(path); }

private:
    bool Inside(std::u16string_view path) const { return to_upper(path).starts_with(folder_ + u"\\"); }
    static Error Refused(std::u16string_view path) {
        return make_error("refused in a frozen folder: " + utf16_to_utf8(path), 5);
    }

    FileSystem& inner_;
    std::u16string folder_;
};

TEST_F(ActionFailure, ARollbackThatFindsTheOriginalsInPlaceWritesNothingAndLeavesNothing) {
    put_file(env.files, u"\\game\\data\\second.cfg", "original second");
    before = world(env.files);
    WritePackage({copy_record({{"data\\handling.cfg", "modded handling", ""}, {"data\\second.cfg", "modded", ""}})});
    FrozenFolder frozen(env.files, u"\\game\\data");
    Installer installer(EngineServices{frozen, env.dialogs, env.shell, env.selfDelete}, kPackagePath);
    // Both originals were saved before the first write failed; neither
    // file changed, so the rollback has nothing to write back.
    EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
    EXPECT_EQ(installer.manager.Failures().size(), 1u);
    EXPECT_FALSE(file_exists(env.files, kUninstaller));
    EXPECT_EQ(world(env.files), before);
    EXPECT_TRUE(staged_leftovers(env.files).empty());
}

// A record whose path is "data\\X.txt", its X made a byte that UTF-8 never
// holds.
PackageRecord with_bad_byte(PackageRecord record) {
    const std::string marker = "data\\X.txt";
    auto at = std::search(record.body.begin(), record.body.end(), marker.begin(), marker.end());
    EXPECT_NE(at, record.body.end());
    if (at != record.body.end()) at[5] = 0xFF;
    return record;
}

PackageRecord encoded(char letter, uint32_t number, Expected<std::vector<uint8_t>> body) {
    EXPECT_TRUE(body);
    return PackageRecord{letter, number, body ? std::move(*body) : std::vector<uint8_t>{}};
}

// Decoding would turn the byte into U+FFFD: two different names would be
// one, and a file that is not the record's would be changed.
TEST_F(ActionFailure, APathThatIsNotUtf8IsRefused) {
    put_file(env.files, u"\\game\\data\\\uFFFD.txt", "a file the record does not name");
    before = world(env.files);
    const std::vector<PackageRecord> records = {
        with_bad_byte(copy_record({{"data\\X.txt", "new", ""}})),
        with_bad_byte(delete_record({{u"data\\X.txt", u""}})),
        with_bad_byte(encoded('N', 5,
                              encode_replace_string_record(std::vector<ReplaceStringEdit>{
                                  ReplaceStringEdit{0, 0, u"data\\X.txt", u"a", u"b", true, u""}}))),
        with_bad_byte(encoded('N', 6, encode_settings_record(
                                                 std::vector<SettingsEntry>{SettingsEntry{u"data\\X.txt", 0, u"a", u"b"}}))),
    };
    for (const PackageRecord& record : records) {
        SCOPED_TRACE(std::string(1, record.letter) + std::to_string(record.number));
        env.dialogs.clear();
        WritePackage({record});
        Installer installer(env);
        EXPECT_NE(installer.Run(), RunOutcome::Completed);
        EXPECT_EQ(world(env.files), before);
        ASSERT_FALSE(installer.manager.Failures().empty());
        EXPECT_NE(utf16_to_utf8(installer.manager.Failures()[0]).find("not valid UTF-8"), std::string::npos)
            << utf16_to_utf8(installer.manager.Failures()[0]);
    }
}

}  // namespace
}  // namespace brindle::actions_test

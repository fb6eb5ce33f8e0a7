// The copy action on its own: manual extraction and its readme lines, the
// undo records it writes, progress while it streams, and its phrases.

#include <gtest/gtest.h>

#include "actions/actions_test_support.h"
#include "actions/copy_record.h"
#include "base/bytes.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_bytes;
using engine_test::file_text;
using engine_test::put_file;

class CopyAction : public ::testing::Test {
protected:
    // The original is 17 bytes long, which is the size the uninstaller test expects in its restore
    // entry.
    void SetUp() override {
        put_file(env.files, u"\\game\\data\\handling.cfg", "original handling");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    }

    // Only the records differ from the default plan. The package goes to kPackagePath, which
    // Installer loads unless told otherwise.
    void WritePackage(std::vector<PackageRecord> records) {
        PackagePlan plan;
        plan.records = std::move(records);
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    }

    TestServices env;
};

// The first record targets the game folder. The second mixes "DOCUMENTS" with lowercase
// "documents", and only the uppercase name lands in the documents folder. The third tries to leave
// the game folder.
TEST_F(CopyAction, ManualModeExtractsIntoFoldersNamedForTheirTargetAndWritesOneReadmeLinePerFolder) {
    WritePackage({copy_record({{"data\\handling.cfg", "modded", ""}, {"models\\car.dff", "car", ""}}),
                  copy_record({{"GTA San Andreas User Files\\gta_sa.set", "settings", "DOCUMENTS"},
                               {"x.txt", "unknown folder names mean the game folder", "documents"}}),
                  copy_record({{"..\\outside.txt", "refused", ""}})});
    const Snapshot game = engine_test::snapshot(env.files, kGame);
    Installer installer(env);
    // With auto install off, the copy action extracts into "mod" subfolders instead of writing
    // over game files.
    installer.manager.SetAutoInstall(false);
    // The refused entry stops the extraction; manual mode rolls nothing back.
    EXPECT_EQ(installer.Run(), RunOutcome::Failed);

    EXPECT_EQ(file_text(env.files, u"\\game\\mod\\To copy to game folder\\data\\handling.cfg"), "modded");
    EXPECT_EQ(file_text(env.files, u"\\game\\mod\\To copy to game folder\\models\\car.dff"), "car");
    EXPECT_EQ(file_text(env.files, u"\\game\\mod\\To copy to game folder\\x.txt"),
              "unknown folder names mean the game folder");
    EXPECT_EQ(file_text(env.files, u"\\game\\mod\\To copy to my documents\\GTA San Andreas User Files\\gta_sa.set"),
              "settings");
    // The ".." path must end up neither beside the extracted files nor in the game folder itself.
    EXPECT_FALSE(file_exists(env.files, u"\\game\\mod\\outside.txt"));
    EXPECT_FALSE(file_exists(env.files, u"\\game\\outside.txt"));
    // Nothing of the game changed, and no uninstaller was written.
    Snapshot now = engine_test::snapshot(env.files, kGame);
    // Extraction only writes below "mod", so once that is removed the snapshot must match the one
    // taken before.
    std::erase_if(now, [](const auto& item) { return item.first.starts_with(u"mod"); });
    EXPECT_EQ(now, game);
    EXPECT_EQ(installer.manager.UndoCount(), 0u);
    // lines holds OnAction data followed by the path, so the three spaces after the colon are part
    // of the expected text.
    EXPECT_TRUE(installer.lines.end() !=
                std::find(installer.lines.begin(), installer.lines.end(), u"Extracting:   handling.cfg"));

    TRVMemIniFile& journal = installer.manager.JournalIni();
    EXPECT_EQ(journal.ReadString(u"ALL", u"N1", u""), u"N1");
    // The "?" default tells a missing key apart from one stored as empty.
    EXPECT_EQ(journal.ReadString(u"ENVIROMENT_FOLDERS", u"PATH_TO_GAME", u"?"), u"");
    EXPECT_EQ(journal.ReadString(u"ENVIROMENT_FOLDERS", u"DOCUMENTS", u""), kDocuments);

    // Cleared first so that only WriteToReadme's output is compared. The install has already
    // filled these lines.
    installer.manager.ReadmeLines().clear();
    EXPECT_TRUE(installer.actions.Copy().WriteToReadme());
    EXPECT_EQ(installer.manager.ReadmeLines(),
              (std::vector<std::u16string>{
                  u"All contents of the folder \"To copy to game folder\" copy into the game folder confirming the "
                  u"replacement.",
                  u"All contents of the folder \"To copy to my documents\" copy into the folder:" +
                      std::u16string(kDocuments) + u" confirming the replacement.",
                  u"",
                  u"If You wish to be able to remove a modification, make sure You save original copies of the "
                  u"replaced files safely."}));
    EXPECT_EQ(installer.actions.Copy().GetDiscriptionAction(), u"Copying files to the game folder:");
}

TEST_F(CopyAction, UninstallerHoldsTheOriginalBytesAndTheNewFilesAndFoldersToRemove) {
    WritePackage({copy_record({{"data\\handling.cfg", "modded", ""}, {"new\\deeper\\x.txt", "x", ""}})});
    {
        Installer installer(env);
        // Two undo records are expected: one restoring the replaced handling.cfg and one deleting
        // what the copy created.
        ASSERT_EQ(installer.Run(), RunOutcome::Completed);
        EXPECT_EQ(installer.manager.UndoCount(), 2u);
    }
    // Read the undo records back from the uninstaller's payload.
    const std::vector<uint8_t> bytes = file_bytes(env.files, kUninstaller);
    ByteReader in(bytes);
    ASSERT_TRUE(in.seek(engine_test::stub_image().size(), "payload"));
    const uint32_t headers = in.u32("header count").value_or(0);
    ASSERT_EQ(headers, 1u);
    // Skips the one V1 block: 5 fixed bytes, a kBlockSize block, then the default description
    // text.
    ASSERT_TRUE(in.skip(5 + mod_description::kBlockSize + PackagePlan::default_description().description.size(), "V1"));
    ASSERT_EQ(in.u32("undo count").value_or(0), 2u);

    // Each undo record begins with its letter, its number (1 for copy, 2 for delete) and its entry
    // count.
    EXPECT_EQ(in.u8("letter").value_or(0), 'N');
    EXPECT_EQ(in.u32("number").value_or(0), 1u);
    EXPECT_EQ(in.u32("count").value_or(0), 1u);
    auto restore = decode_copy_entry_header(in);
    ASSERT_TRUE(restore);
    // The restore entry names the replaced file and its old size, 17 bytes. The original bytes
    // follow directly.
    EXPECT_EQ(*restore, (CopyEntryHeader{{u"data\\handling.cfg", u""}, 17}));
    auto original = in.bytes(17, "original");
    ASSERT_TRUE(original);
    EXPECT_EQ(std::string(original->begin(), original->end()), "original handling");

    // The new file first, then the folders it needed.
    const std::vector<std::vector<DeleteEntry>> deletes = {
        {{u"new\\deeper\\x.txt", u""}, {u"new\\", u""}, {u"new\\deeper\\", u""}}};
    for (const auto& expected : deletes) {
        EXPECT_EQ(in.u8("letter").value_or(0), 'N');
        EXPECT_EQ(in.u32("number").value_or(0), 2u);
        ASSERT_EQ(in.u32("count").value_or(0), expected.size());
        for (const DeleteEntry& entry : expected) {
            auto decoded = decode_delete_entry(in);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(*decoded, entry);
        }
    }
}

TEST_F(CopyAction, LargeFileIsStreamedInChunksWithProgressAfterEach) {
    // A little over 5 MiB, so the content does not split into whole buffers.
    const std::string big = pattern_text(5 * 1024 * 1024 + 100, 11);
    WritePackage({copy_record({{"models\\big.img", big, ""}})});
    Installer installer(env);
    std::vector<uint64_t> seen;
    // This replaces the constructor's handler, so progressEvents stops counting in this test. Each
    // event records the running total instead.
    installer.manager.OnProgress = [&](TQXLangSource&) { seen.push_back(installer.manager.Progress()); };
    ASSERT_EQ(installer.Run(), RunOutcome::Completed);
    EXPECT_TRUE(file_text(env.files, u"\\game\\models\\big.img") == big);
    // Six chunks of content, each followed by its own progress report.
    int chunks = 0;
    // Only steps of exactly kDefaultBufferSize count. seen[0] is the baseline, and steps of any
    // other size, such as the leftover tail, are ignored.
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i] - seen[i - 1] == TQXAction::kDefaultBufferSize) ++chunks;
    }
    EXPECT_EQ(chunks, 5);
    // Pins the final position exactly 4 below ProgressMax.
    EXPECT_EQ(installer.manager.Progress(), installer.manager.ProgressMax() - 4);
}

TEST_F(CopyAction, LargeOriginalAndLongPublishKeepRaisingProgressAndUninstallRestoresEveryByte) {
    // Several slices each, and a size that is no multiple of one.
    const std::string original = pattern_text(9 * 1024 * 1024 + 7, 21);
    const std::string modded = pattern_text(9 * 1024 * 1024 + 3, 22);
    put_file(env.files, u"\\game\\models\\gta3.img", original);
    WritePackage({copy_record({{"models\\gta3.img", modded, ""}})});
    {
        Installer installer(env);
        // Events that report no new bytes come from the waits: the original
        // being saved (three slices) and the publish (two full slices waited).
        int keptAlive = 0;
        // last starts at 0, so a first event reported at progress 0 is also counted as kept alive.
        uint64_t last = 0;
        installer.manager.OnProgress = [&](TQXLangSource&) {
            if (installer.manager.Progress() == last) ++keptAlive;
            last = installer.manager.Progress();
        };
        ASSERT_EQ(installer.Run(), RunOutcome::Completed);
        EXPECT_GE(keptAlive, 5);
        EXPECT_TRUE(file_text(env.files, u"\\game\\models\\gta3.img") == modded);
    }
    // The braces have destroyed the installing Installer before the uninstaller runs on the same
    // services.
    Installer uninstaller(env, kUninstaller);
    ASSERT_EQ(uninstaller.Run(), RunOutcome::Completed);
    EXPECT_TRUE(file_text(env.files, u"\\game\\models\\gta3.img") == original);
}

// Entries are carried out in groups of at most 1024 files; a record larger
// than that, with one file named twice (in another case) across the group
// boundary and once more inside a group, installs in order and uninstalls
// back to the start.
TEST_F(CopyAction, RecordOfManyFilesInstallsInGroupsAndUninstallsCompletely) {
    std::vector<CopyFile> files;
    // i % 50 spreads the 1100 files over 50 folders, so there are many new folders to remove on
    // uninstall. More than 1024 files forces at least two groups.
    for (int i = 0; i < 1100; ++i) {
        files.push_back({"many\\f" + std::to_string(i % 50) + "\\" + std::to_string(i) + ".txt", std::to_string(i), ""});
    }
    // Index 10 falls in the first group. Index 1030, with different letter case, falls past the
    // 1024 boundary. Index 1031 repeats the name right after it.
    files[10] = {"data\\handling.cfg", "first", ""};
    files[1030] = {"DATA\\Handling.CFG", "second", ""};
    files[1031] = {"data\\handling.cfg", "third", ""};
    WritePackage({copy_record(files)});
    const Snapshot before = world(env.files);
    {
        Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
        // Three groups (the second ends early, before handling.cfg comes
        // again): the original of handling.cfg in the first, the new files
        // and folders in each.
        EXPECT_EQ(installer.manager.UndoCount(), 4u);
    }
    // The last of the three writes wins.
    EXPECT_EQ(file_text(env.files, u"\\game\\data\\handling.cfg"), "third");
    // File 1057 lives in f7 because 1057 % 50 = 7. File 49 lives in f49.
    EXPECT_EQ(file_text(env.files, u"\\game\\many\\f7\\1057.txt"), "1057");
    EXPECT_EQ(file_text(env.files, u"\\game\\many\\f49\\49.txt"), "49");
    Installer uninstaller(env, kUninstaller);
    ASSERT_EQ(uninstaller.Run(), RunOutcome::Completed);
    // Failures must be empty as well as the folders matching, so a partial restore cannot pass
    // unnoticed.
    EXPECT_TRUE(uninstaller.manager.Failures().empty());
    EXPECT_EQ(world(env.files), before);
}

TEST_F(CopyAction, EntryClaimingMoreContentThanThePackageHoldsChangesNothing) {
    PackageRecord record = copy_record({{"data\\handling.cfg", "modded", ""}});
    // Announce a megabyte more than follows.
    store_u32(record.body.data() + 4 + file_entry::kNameSize, 1024 * 1024);
    // A valid record comes first, so the rollback must also remove first.txt for the world to
    // match.
    WritePackage({copy_record({{"first.txt", "first", ""}}), record});
    const Snapshot before = world(env.files);
    Installer installer(env);
    EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
    EXPECT_EQ(world(env.files), before);
}

TEST_F(CopyAction, ErrorBoxSpeaksThePlayersLanguage) {
    struct Case {
        std::u16string_view language;
        uint32_t code;
        std::u16string_view text;
    };
    // The language code matches regardless of case ("de" gives German). Only some codes get a
    // named cause; the others print "Error code" with the number.
    const Case cases[] = {
        {u"RU", 112,
         u"Не удается завершить операцию копирования! Недостаточно места на диске! Будет произведен откат "
         u"предыдущих действий."},
        {u"DE", 33,
         u"Kopieren kann nicht abgeschlossen werden! Eine\u00A0Datei wird von einem anderen Prozess gesperrt! Die "
         u"vorangegangen Aktionen werden zuruckgesetzt"},
        {u"EN", 5, u"Copying cannot be completed! Error code - 5 The previous actions will be rolled back"},
        {u"de", 5,
         u"Kopieren kann nicht abgeschlossen werden! Fehlercode- 5 Die vorangegangen Aktionen werden zuruckgesetzt"},
    };
    Installer installer(env);
    for (const Case& c : cases) {
        // The language is stored on the manager and stays set until changed, which is why it is
        // set again before each delete message.
        installer.manager.wCurrentLanguage(std::u16string(c.language));
        EXPECT_EQ(installer.actions.Copy().ShowErrorMessageInstall(Error{"", c.code}), c.text);
    }
    installer.manager.wCurrentLanguage(u"EN");
    EXPECT_EQ(installer.actions.Delete().ShowMessageErrorDelete(Error{"", 5}),
              u"Unable to complete the deletion! Error code - 5 The previous actions will be rolled back.");
    installer.manager.wCurrentLanguage(u"RU");
    // The Russian delete message keeps two spaces before its last sentence, and the expected text
    // must match it exactly.
    EXPECT_EQ(installer.actions.Delete().ShowMessageErrorDelete(Error{"", 32}),
              u"Невозможно завершить операцию удаления! Один из файлов заблокирован другим процессом!  Будет "
              u"произведен откат предыдущих действий.");
}

}  // namespace
}  // namespace brindle::actions_test

// The manager's properties and services to actions: game folder and
// accounts, language, registration, environment folders, folder creation,
// first-touch claims, the ini tables and the install log.

#include <gtest/gtest.h>

#include "base/text.h"
#include "engine/engine_test_support.h"
#include "engine/install_log.h"
#include "platform/file_util.h"

namespace brindle::engine_test {
namespace {

// A data record that notes what the manager passes on.
class ListeningRecord final : public TQXAction {
public:
    // The default id V3 puts this record among the manager's data actions, as the registration
    // test below shows.
    explicit ListeningRecord(FileSystem& files, std::u16string id = u"V3") : TQXAction(files, std::move(id)) {}
    // Each call is noted as "path|data", so one string holds both arguments.
    void SetAccount(const std::u16string& path, const std::u16string& data) override {
        accounts.push_back(path + u"|" + data);
    }
    void SetLanguage() override { ++languageChanges; }
    std::vector<std::u16string> accounts;
    int languageChanges = 0;
};

class Manager : public ::testing::Test {
protected:
    TestServices env;
    TQXActionManager manager{env.services()};
};

TEST_F(Manager, GamePathGetsItsBackslashAndRaisesOnSetAccount) {
    ListeningRecord record(env.files);
    record.SetActionManager(&manager);
    int raised = 0;
    // The handler receives empty strings and fills them in. The manager passes the filled values
    // on to the linked records' SetAccount.
    manager.OnSetAccount = [&](TQXLangSource&, std::u16string& path, std::u16string& data) {
        ++raised;
        EXPECT_TRUE(path.empty() && data.empty());
        path = u"C:\\Games\\SA\\";
        data = u"ACCOUNT2";
    };
    manager.wGamePath(u"C:\\Games\\SA");
    EXPECT_EQ(manager.GamePath(), u"C:\\Games\\SA\\");
    manager.wGamePath(u"D:\\SA\\");
    EXPECT_EQ(manager.GamePath(), u"D:\\SA\\");
    // Both non-empty paths raise the event, and each time the record gets the handler's values,
    // not the game path.
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(record.accounts, (std::vector<std::u16string>{u"C:\\Games\\SA\\|ACCOUNT2", u"C:\\Games\\SA\\|ACCOUNT2"}));
    // Clearing the path raises nothing.
    manager.wGamePath(u"");
    EXPECT_EQ(manager.GamePath(), u"");
    EXPECT_EQ(raised, 2);
}

TEST_F(Manager, NewLanguageReachesTheDataRecords) {
    ListeningRecord record(env.files);
    record.SetActionManager(&manager);
    manager.wCurrentLanguage(u"RU");
    // Setting the same language again does not notify the records, so the second call adds
    // nothing.
    manager.wCurrentLanguage(u"RU");
    EXPECT_EQ(record.languageChanges, 1);
    EXPECT_EQ(manager.Phrase(17), u"Начало установки...");
}

TEST_F(Manager, ActionsRegisterOnceByTheirLetter) {
    ListeningRecord data(env.files, u"V3");
    N9Action install(env.files);
    ListeningRecord other(env.files, u"X1");
    // Linking twice to the same manager registers each action only once.
    for (int i = 0; i < 2; ++i) {
        data.SetActionManager(&manager);
        install.SetActionManager(&manager);
        other.SetActionManager(&manager);
    }
    // V3 is a data action and N9 an install action. X1 appears in neither list.
    EXPECT_EQ(manager.DataActions(), std::vector<TQXAction*>{&data});
    EXPECT_EQ(manager.InstallActions(), std::vector<TQXAction*>{&install});

    // Linking to another manager moves the action; destroying it unlinks.
    TQXActionManager second(env.services());
    // Linking to another manager takes the action out of the first manager's list.
    install.SetActionManager(&second);
    EXPECT_TRUE(manager.InstallActions().empty());
    {
        N9Action temporary(env.files);
        temporary.SetActionManager(&second);
        EXPECT_EQ(second.InstallActions().size(), 2u);
    }
    // Leaving the block destroyed the temporary action, which also took it out of the second
    // manager's list.
    EXPECT_EQ(second.InstallActions(), std::vector<TQXAction*>{&install});
    // The letter and number are read from the id "N9".
    EXPECT_EQ(install.IdSimbo(), u'N');
    EXPECT_EQ(install.IdNum(), 9u);
}

TEST_F(Manager, LinkedActionTakesTheManagersOnError) {
    int errors = 0;
    manager.OnError = [&](TQXLangSource&) { ++errors; };
    N9Action install(env.files);
    install.SetActionManager(&manager);
    ASSERT_TRUE(install.OnError);
    // Linking gave the action the manager's OnError, so calling it reaches the manager's handler.
    install.OnError(install);
    EXPECT_EQ(errors, 1);
}

TEST_F(Manager, EnvironmentFolderNameMatchesExactly) {
    // DOCUMENTS resolves to the documents folder with phrase 24, and the folder exists once the
    // entry is looked up.
    const TEnviromentData documents = manager.EnVarPath(u"DOCUMENTS");
    EXPECT_EQ(documents.Name, u"DOCUMENTS");
    EXPECT_EQ(documents.Path, kDocuments);
    EXPECT_EQ(documents.Phrase, 24);
    EXPECT_TRUE(folder_exists(env.files, kDocuments));
    // The name must match exactly: a lower-case name, an empty name, a trailing space or an
    // unknown name all give an entry with empty fields and phrase 0.
    for (const std::u16string_view name : {u"documents", u"", u"DOCUMENTS ", u"OTHER"}) {
        const TEnviromentData none = manager.EnVarPath(name);
        EXPECT_TRUE(none.Name.empty() && none.Path.empty());
        EXPECT_EQ(none.Phrase, 0);
    }
}

TEST_F(Manager, ChDirToGameSelectsTheTargetFolder) {
    ASSERT_TRUE(create_folders(env.files, u"\\game"));
    manager.wGamePath(kGame);
    N9Action action(env.files);
    action.SetActionManager(&manager);

    // An unknown folder name gives an empty result, not a failure, and makes the game folder
    // current.
    const auto game = action.ChDirToGame(u"unknown");
    ASSERT_TRUE(game);
    EXPECT_EQ(*game, u"");
    EXPECT_TRUE(equals_ignore_case(env.files.current_folder().value_or(u""), u"\\game"));

    // The documents folder is removed first, to show that ChDirToGame makes it again before
    // entering it.
    ASSERT_TRUE(env.files.remove_folder(kDocuments));
    const auto documents = action.ChDirToGame(u"DOCUMENTS");
    ASSERT_TRUE(documents);
    EXPECT_EQ(*documents, kDocuments);
    EXPECT_TRUE(folder_exists(env.files, kDocuments));
    EXPECT_TRUE(equals_ignore_case(env.files.current_folder().value_or(u""), kDocuments));

    EXPECT_EQ(manager.ResolvePackagePath(u"DOCUMENTS", u"GTA San Andreas User Files\\gta_sa.set").value_or(u""),
              u"\\users\\player\\Documents\\GTA San Andreas User Files\\gta_sa.set");
    // Forward slashes become backslashes. A path that climbs out of the base folder with ".."
    // resolves to nothing.
    EXPECT_EQ(manager.ResolvePackagePath(u"", u"data/x.cfg").value_or(u""), u"\\game\\data\\x.cfg");
    EXPECT_FALSE(manager.ResolvePackagePath(u"", u"..\\outside.txt"));
}

TEST_F(Manager, UnavailableDocumentsFolderLeavesTheEntryEmpty) {
    // When the shell fails with code 5, a manager built afterwards gets an empty documents path.
    env.shell.fail_with(5);
    TQXActionManager without(env.services());
    EXPECT_EQ(without.EnVarPath(u"DOCUMENTS").Path, u"");
}

TEST_F(Manager, RelativeForceDirCreatesEveryLevel) {
    ASSERT_TRUE(create_folders(env.files, u"\\work"));
    ASSERT_TRUE(env.files.set_current_folder(u"\\work"));
    EXPECT_TRUE(manager.RelativeForceDir(u"one\\two\\three"));
    EXPECT_TRUE(folder_exists(env.files, u"\\work\\one\\two\\three"));
    // Forward slashes and a trailing separator are accepted, an absolute path is created from the
    // root, and an empty path fails.
    EXPECT_TRUE(manager.RelativeForceDir(u"one/two/three/"));
    EXPECT_TRUE(manager.RelativeForceDir(u"\\absolute\\path"));
    EXPECT_TRUE(folder_exists(env.files, u"\\absolute\\path"));
    EXPECT_FALSE(manager.RelativeForceDir(u""));
    // A file where a folder should be cannot be passed.
    put_file(env.files, u"\\work\\blocked", "file");
    EXPECT_FALSE(manager.RelativeForceDir(u"blocked\\inner"));
}

TEST_F(Manager, FirstTouchIsClaimedOncePerTargetWithoutRegardToCase) {
    // A claim is true only the first time for its target. Targets are compared without regard to
    // case or slash direction.
    EXPECT_TRUE(manager.ClaimFirstTouch(u"C:\\Game\\data\\handling.cfg"));
    EXPECT_FALSE(manager.ClaimFirstTouch(u"c:/game/DATA/handling.CFG"));
    EXPECT_TRUE(manager.ClaimFirstTouch(u"C:\\Game\\models\\gta3.img", u"car.dff"));
    EXPECT_FALSE(manager.ClaimFirstTouch(u"C:\\GAME\\models\\gta3.img", u"CAR.DFF"));
    EXPECT_TRUE(manager.ClaimFirstTouch(u"C:\\Game\\models\\gta3.img", u"car.txd"));
    // An archive entry is not the archive itself.
    EXPECT_TRUE(manager.ClaimFirstTouch(u"C:\\Game\\models\\gta3.img"));
    // The four distinct claims are handling.cfg, car.dff and car.txd inside the archive, and the
    // archive itself.
    EXPECT_EQ(manager.BackedUpFiles().size(), 4u);
}

TEST_F(Manager, UndoRecordsAreOnlyWantedWhileAnUninstallerIsWritten) {
    // With no uninstaller being written, AppendUndoRecord still returns true, while
    // BeginUndoRecord returns false.
    EXPECT_FALSE(manager.UndoRecordsWanted());
    EXPECT_TRUE(manager.AppendUndoRecord('N', 2, std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(manager.BeginUndoRecord('N', 2));
}

TEST_F(Manager, DefaultsAsTheWindowExpectsThem) {
    EXPECT_TRUE(manager.Installator());
    EXPECT_TRUE(manager.SelfDelete());
    EXPECT_FALSE(manager.Busy());
    EXPECT_FALSE(manager.Reversing());
    EXPECT_EQ(manager.GameTitle(), u"GTA San Andreas");
    // The separator is 61 dashes.
    EXPECT_EQ(manager.ReadmeSeparator(), std::string(61, '-'));
    // A missing file has size 0, not an error.
    EXPECT_EQ(manager.FileSize(u"\\missing.bin"), 0u);
    put_file(env.files, u"\\five.bin", "12345");
    EXPECT_EQ(manager.FileSize(u"\\five.bin"), 5u);
}

// The ini files are read when the manager is built, from the current folder at that time, so the
// folder must be set before construction.
TEST(ManagerIniTables, LoadTheirFilesFromTheCurrentFolder) {
    TestServices env;
    put_file(env.files, u"\\run\\data.config", "[RPM]\r\nREPLACE_MODEL=267\r\n");
    put_file(env.files, u"\\run\\data.ini", "[ALL]\r\nN1=N1\r\n");
    ASSERT_TRUE(env.files.set_current_folder(u"\\run"));
    TQXActionManager manager(env.services());
    EXPECT_EQ(manager.PackageIni().ReadString(u"RPM", u"REPLACE_MODEL", u""), u"267");
    EXPECT_EQ(manager.JournalIni().ReadString(u"ALL", u"N1", u""), u"N1");
}

TEST(InstallLog, ActionsEmptyItAndAppendOnlyWhenItExists) {
    TestServices env;
    {
        N9Action action(env.files);
        // With no log file present, SetLog still succeeds and does not create one.
        EXPECT_TRUE(action.SetLog(u"nobody asked for a log"));
        EXPECT_FALSE(file_exists(env.files, kInstallLogName));
    }
    // A UTF-16 log with an old line: creating an action empties it, lines
    // are appended in its encoding.
    const std::string old_log = encode_text_file(u"old line\r\n", TextEncoding::Utf16LE, 1252);
    put_file(env.files, kInstallLogName, old_log);
    // Creating this action empties the existing log.
    N9Action action(env.files);
    ASSERT_TRUE(action.SetLog(u"первая"));
    ASSERT_TRUE(action.SetLog(u"second"));
    // The appended lines keep the log's UTF-16LE encoding, and the old line is gone.
    EXPECT_EQ(file_text(env.files, kInstallLogName),
              encode_text_file(u"первая\r\nsecond\r\n", TextEncoding::Utf16LE, 1252));
}

}  // namespace
}  // namespace brindle::engine_test

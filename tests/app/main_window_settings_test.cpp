// The game folder and the saved settings: what the folder box proposes,
// how the folder is checked and browsed, and what is written back.

#include <gtest/gtest.h>

#include "app/frm_main_paths.h"
#include "app/main_window_test_support.h"
#include "platform/file_util.h"

namespace brindle::app_test {
namespace {

using namespace main_window;
namespace phrase = window_phrase;

// Tests how the main window proposes, checks, browses and saves the game folder on a simulated
// Machine. String values under kGameKey in LocalMachine (AutoPath, InstallType, ManualPath) and
// the current user's Language are written before a Process starts, and they decide the mode, the
// folder box and whether the language picker appears. Checks such as FolderHasGame, GameRunning,
// EnsureFolder and ChecksBeforeRun are called on the started window, and Finished writes the
// settings back. kFallback, a folder under kDocuments, is what EnsureFolder returns when a folder
// cannot be used.
const std::u16string kFallback = std::u16string(kDocuments) + u"\\Tessaly mods\\";

class MainWindowSettings : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddGame(kGame);
        machine.AddPackage(kInstaller);
        // A file at \blocked makes every folder under it impossible to create, which the fallback
        // cases rely on.
        engine_test::put_file(machine.files, u"\\blocked", "a file");
    }
    // Writes a string setting under the same root and key that Saved reads.
    void Setting(std::u16string_view name, std::u16string_view value) {
        (void)machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, name,
                                           RegistryValue::String(std::u16string(value)));
    }
    std::u16string Saved(std::u16string_view name) {
        auto value = machine.registry.read_value(RegistryRoot::LocalMachine, kGameKey, name);
        return value ? value->text : u"<none>";
    }
    // Stores EN, the value the picker saves on a first start, so the window does not ask for a
    // language.
    void English() {
        (void)machine.registry.write_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language",
                                           RegistryValue::String(u"EN"));
    }

    Machine machine;
};

TEST_F(MainWindowSettings, FirstStartProposesTheDefaultFolderAndAsksForALanguage) {
    // The fourth argument is the system drive C:; nothing is saved yet, so the default folder on
    // that drive is proposed.
    Process p(machine, kInstaller, {}, u"C:");
    TfrmMain& w = p.Start();
    EXPECT_EQ(w.edtPath.Text(), u"C:\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas\\");
    // The folder box and the action manager's game path agree from the start.
    EXPECT_EQ(w.zuActionManager.GamePath(), w.edtPath.Text());
    // Asked once, although the settings are read twice.
    EXPECT_EQ(p.pickerShown, 1);
    auto language = machine.registry.read_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language");
    ASSERT_TRUE(language);
    EXPECT_EQ(language->text, u"EN");
}

// The folder box on a first start: DEFAULT_PATH on the system drive; on a
// system without drives (Linux) the home folder, or the package's path in
// the "C:" drive of a Wine prefix; never a bare "\\".
TEST_F(MainWindowSettings, FirstStartFolderFollowsTheSystemsDrives) {
    // One first-start setting: the system drive and home folder handed to the Process, and the
    // folder the box must show.
    struct Case {
        const char* name;
        std::u16string drive;
        std::u16string home;
        std::u16string shown;
    };
    const Case cases[] = {
        {"Windows drive", u"C:", u"", u"C:\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas\\"},
        {"no drives: the home folder", u"", u"/home/player", u"/home/player/"},
        {"a Wine prefix's drive", u"/home/player/.wine/drive_c", u"/home/player",
         u"/home/player/.wine/drive_c/Program Files/Rockstar Games/Grand Theft Auto San Andreas/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh Machine, so nothing an earlier case saved changes the folder
        // proposed.
        Machine fresh;
        fresh.AddPackage(kInstaller);
        Process p(fresh, kInstaller, {}, c.drive, false, c.home);
        TfrmMain& w = p.Start();
        EXPECT_EQ(w.edtPath.Text(), c.shown);
        EXPECT_EQ(w.zuActionManager.GamePath(), c.shown);
    }
    // Before the package is known, the same without DEFAULT_PATH.
    EXPECT_EQ(main_window::DefaultGameFolder(u"", u"", u"/home/player"), u"/home/player/");
    EXPECT_EQ(main_window::DefaultGameFolder(u"/p/drive_c", u"", u"/home/player"), u"/p/drive_c/");
    EXPECT_EQ(main_window::DefaultGameFolder(u"C:", u"", u""), u"C:\\");
}

TEST_F(MainWindowSettings, UnknownSavedLanguageShowsThePicker) {
    (void)machine.registry.write_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language",
                                       RegistryValue::String(u"FR"));
    Process p(machine, kInstaller);
    p.Start();
    EXPECT_EQ(p.pickerShown, 1);
    // After the picker, the saved FR is replaced by EN.
    EXPECT_EQ(machine.registry.read_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language")->text, u"EN");
}

struct StartCase {
    const char* name;
    std::u16string installType;  // empty: not saved
    std::u16string manualPath;   // empty: not saved
    // Whether AutoInstall is expected; it also picks the label phrase and the radio index checked.
    bool automatic;
    std::u16string shown;  // the folder box
};

// Derives from the fixture, so each case gets the game, the package and the blocked file.
class StartSettings : public MainWindowSettings, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartSettings, ProposeTheFolderOfTheInstallType) {
    const StartCase& c = GetParam();
    English();
    // AutoPath is kGame in every case, so the automatic cases must show kGame.
    Setting(u"AutoPath", kGame);
    if (!c.installType.empty()) Setting(u"InstallType", c.installType);
    if (!c.manualPath.empty()) Setting(u"ManualPath", c.manualPath);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    EXPECT_EQ(w.zuActionManager.AutoInstall(), c.automatic);
    EXPECT_EQ(w.edtPath.Text(), c.shown);
    EXPECT_EQ(w.lblSelectFolder.Caption(),
              w.Phrase(c.automatic ? phrase::kSelectGameFolder : phrase::kSelectManualFolder));
    // Index 0 of btnTypeInstall is the automatic mode and 1 the manual one.
    EXPECT_EQ(w.btnTypeInstall.ItemIndex(), c.automatic ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartSettings,
    ::testing::Values(StartCase{"NoType", u"", u"", true, std::u16string(kGame)},
                      StartCase{"TypeOne", u"1", u"", true, std::u16string(kGame)},
                      StartCase{"ManualWithoutFolder", u"2", u"", false, kFallback},
                      StartCase{"OtherTextIsManual", u"x", u"", false, kFallback},
                      // A folder that cannot be made (a file stands in its way).
                      StartCase{"ManualCannotBeMade", u"2", u"\\blocked\\mods\\", false, kFallback},
                      // One whose drive exists is created at start-up.
                      StartCase{"ManualCreated", u"2", u"\\mods\\new\\", false, u"\\mods\\new\\"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowSettings, ManualFolderIsCreatedAtStartUp) {
    English();
    Setting(u"InstallType", u"2");
    Setting(u"ManualPath", u"\\mods\\new\\");
    Process p(machine, kInstaller);
    p.Start();
    // The new folder is looked up without its trailing separator.
    EXPECT_TRUE(folder_exists(machine.files, u"\\mods\\new"));
}

TEST_F(MainWindowSettings, FolderHasGameTakesTheFolderAsWritten) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    engine_test::put_file(machine.files, u"\\games\\other\\gta-sa.exe", "game");
    engine_test::put_file(machine.files, u"\\games\\single\\game.bin", "game");
    // kGameExeList is a list of exe names separated by |; finding any one of them in the folder is
    // enough.
    EXPECT_TRUE(w.FolderHasGame(kGame, kGameExeList));
    EXPECT_TRUE(w.FolderHasGame(u"\\games\\other\\", kGameExeList));  // the second name
    EXPECT_FALSE(w.FolderHasGame(u"\\games\\sa", kGameExeList));      // nothing is inserted
    EXPECT_FALSE(w.FolderHasGame(u"\\games\\single\\", kGameExeList));
    EXPECT_TRUE(w.FolderHasGame(u"\\games\\single\\", u"game.bin"));    // a list without "|"
    // An empty list matches no file, even in the game folder.
    EXPECT_FALSE(w.FolderHasGame(kGame, u""));
}

TEST_F(MainWindowSettings, GameRunningAsksForEveryName) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // The running name is upper case yet matches the list, so process names are compared without
    // regard to case.
    machine.processes.set_running({u"GTA-SA.EXE"});
    EXPECT_TRUE(w.GameRunning(kGameExeList));
    machine.processes.set_running({u"notepad.exe"});
    EXPECT_FALSE(w.GameRunning(kGameExeList));
}

TEST_F(MainWindowSettings, EnsureFolderFallsBackToDocuments) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // An empty path, a path under the blocked file and a relative path all return kFallback, while
    // an existing folder is returned as given.
    EXPECT_EQ(w.EnsureFolder(u""), kFallback);
    EXPECT_EQ(w.EnsureFolder(kGame), kGame);
    EXPECT_EQ(w.EnsureFolder(u"\\blocked\\x\\"), kFallback);
    EXPECT_EQ(w.EnsureFolder(u"relative\\x\\"), kFallback);
    EXPECT_FALSE(folder_exists(machine.files, kFallback));  // not created here
}

TEST_F(MainWindowSettings, PathWithoutTrailingSeparatorPassesTheChecks) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // The box text lacks the trailing separator; GamePath gets it added, which makes it equal
    // kGame.
    w.edtPath.SetText(u"\\games\\sa");
    EXPECT_EQ(w.zuActionManager.GamePath(), kGame);
    EXPECT_TRUE(w.ChecksBeforeRun());
    EXPECT_TRUE(p.dialogs.shown().empty());
}

TEST_F(MainWindowSettings, ClickInTheFolderBoxTakesTheKeysWithoutACaret) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.Show();
    const std::u16string proposed = w.edtPath.Text();
    const gui::Rect box = w.edtPath.AbsoluteRect();
    // The click lands 5 pixels inside the box's left edge, at its vertical middle.
    const int x = box.left + 5;
    const int y = box.top + box.Height() / 2;
    w.HandleInput({gui::InputKind::MouseMove, x, y});
    w.HandleInput({gui::InputKind::MouseDown, x, y});
    w.HandleInput({gui::InputKind::MouseUp, x, y});
    EXPECT_TRUE(w.edtPath.Focused());
    EXPECT_TRUE(w.edtPath.CaretHidden());
    EXPECT_FALSE(w.edtPath.CaretShown());
    // Three blink periods pass on the test clock; a blinking caret would have shown in at least
    // one of them.
    p.timers.RunFor(p.clock, gui::EditBox::kBlinkMs * 3);
    EXPECT_FALSE(w.edtPath.CaretShown());
    // Typing still edits the folder, and the caret stays hidden.
    w.HandleInput({gui::InputKind::KeyDown, 0, 0, gui::TMouseButton::mbLeft, 0, gui::vk::End});
    w.HandleInput({gui::InputKind::Char, 0, 0, gui::TMouseButton::mbLeft, 0, u'x'});
    EXPECT_EQ(w.edtPath.Text(), proposed + u"x");
    // GamePath keeps the trailing separator added to the box text, which itself stays without one.
    EXPECT_EQ(w.zuActionManager.GamePath(), proposed + u"x\\");
    EXPECT_FALSE(w.edtPath.CaretShown());
}

TEST_F(MainWindowSettings, FolderWithoutTheGameIsRefused) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.edtPath.SetText(u"\\games\\nothing\\");
    EXPECT_FALSE(w.ChecksBeforeRun());
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kNoGameInFolder));
    // This refusal box has an empty caption, while the manual-folder error below carries the error
    // caption.
    EXPECT_EQ(p.dialogs.shown()[0].caption, u"");
    // A refused check leaves the window open for another try.
    EXPECT_FALSE(w.Terminated());
}

TEST_F(MainWindowSettings, ManualRunNeedsAFolderText) {
    English();
    Setting(u"InstallType", u"2");
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.edtPath.SetText(u"");
    // In manual mode an empty box fails the check with the cannot-create-folder error.
    EXPECT_FALSE(w.ChecksBeforeRun());
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kCannotCreateFolder));
    EXPECT_EQ(p.dialogs.shown()[0].caption, w.Phrase(phrase::kError));

    w.edtPath.SetText(u"\\extract\\here\\");
    // A manual folder that does not exist yet is created by the check itself.
    EXPECT_TRUE(w.ChecksBeforeRun());
    EXPECT_TRUE(folder_exists(machine.files, u"\\extract\\here"));
}

TEST_F(MainWindowSettings, SwitchingTheTypeShowsRememberAndSwapsFolders) {
    English();
    Setting(u"AutoPath", kGame);
    Setting(u"ManualPath", u"\\mods\\");
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // The remember checkbox stays hidden in automatic mode.
    EXPECT_FALSE(w.chkSave.Visible());
    w.edtPath.SetText(u"\\typed\\");  // not copied back when switching

    // Each click toggles the mode and loads the saved folder of the new mode into both the box and
    // GamePath.
    w.btnTypeInstallClick();
    EXPECT_FALSE(w.zuActionManager.AutoInstall());
    EXPECT_EQ(w.edtPath.Text(), u"\\mods\\");
    EXPECT_EQ(w.zuActionManager.GamePath(), u"\\mods\\");
    EXPECT_TRUE(w.chkSave.Visible());
    EXPECT_TRUE(w.lblSave.Visible());
    EXPECT_FALSE(w.chkSave.Checked());
    EXPECT_EQ(w.lblSelectFolder.Caption(), w.Phrase(phrase::kSelectManualFolder));

    w.chkSave.SetChecked(true);
    w.btnTypeInstallClick();
    EXPECT_TRUE(w.zuActionManager.AutoInstall());
    EXPECT_EQ(w.edtPath.Text(), kGame);
    EXPECT_FALSE(w.chkSave.Checked());  // unchecked again after every switch
}

TEST_F(MainWindowSettings, SavingWithoutRememberKeepsTheType) {
    English();
    Setting(u"InstallType", u"1");
    Setting(u"ManualPath", u"\\mods\\");
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // Switching to manual without checking remember lets Finished save the typed manual folder but
    // keep InstallType 1.
    w.btnTypeInstallClick();  // manual
    w.edtPath.SetText(u"\\elsewhere\\");
    w.Finished();
    EXPECT_EQ(Saved(u"ManualPath"), u"\\elsewhere\\");
    EXPECT_EQ(Saved(u"InstallType"), u"1");

    Process q(machine, kInstaller);
    // A new Process reads the saved settings again; switching to manual and checking remember
    // makes Finished store InstallType 2.
    TfrmMain& v = q.Start();
    v.btnTypeInstallClick();
    v.chkSave.SetChecked(true);
    v.Finished();
    EXPECT_EQ(Saved(u"InstallType"), u"2");
}

TEST_F(MainWindowSettings, LanguageButtonSavesTheChoice) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    p.pickerShown = 0;
    // The counter is reset and the picker replaced by a hook that chooses lower-case de.
    w.ShowLanguagePicker = [&](bool) { w.zuLangManager.ChangeLanguage(u"de"); };
    w.imgLang3Click();
    // The choice is stored, shown on the button and handed to the action manager as upper-case DE.
    EXPECT_EQ(machine.registry.read_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language")->text, u"DE");
    EXPECT_EQ(w.imgLang.Caption(), u"DE");
    EXPECT_EQ(w.zuActionManager.CurrentLanguage(), u"DE");
}

TEST_F(MainWindowSettings, BrowsingInAutomaticModeTakesOnlyAGameFolder) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.edtPath.SetText(u"\\start\\");
    // queue_answer sets the folder the browser returns on its next call.
    p.browser.queue_answer(u"\\games\\nothing");
    w.btnOpenClick();
    // A folder without the game is refused with a box, and the box keeps its old text.
    EXPECT_EQ(w.edtPath.Text(), u"\\start\\");
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kNoGameInFolder));

    p.browser.queue_answer(u"\\games\\sa");
    w.btnOpenClick();
    // The answer lacks a trailing separator; the box receives kGame, with one.
    EXPECT_EQ(w.edtPath.Text(), kGame);
    EXPECT_EQ(w.zuActionManager.GamePath(), kGame);
    ASSERT_EQ(p.browser.calls().size(), 2u);
    EXPECT_EQ(p.browser.calls()[0].title, w.Phrase(phrase::kSelectGameFolder));
    // The browser opens at the box's current folder, titled with the select-game-folder phrase.
    EXPECT_EQ(p.browser.calls()[0].start_folder, u"\\start\\");

    p.browser.queue_answer(std::nullopt);  // cancelled
    w.btnOpenClick();
    EXPECT_EQ(w.edtPath.Text(), kGame);
}

TEST_F(MainWindowSettings, WithoutASystemPickerTheOwnChooserIsAsked) {
    English();
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // The services of a desktop without a picker program.
    const_cast<MainWindowServices&>(w.Services()).folder_browser_available = false;
    std::u16string askedList;
    bool askedCheck = false;
    // The own chooser gets the exe list and a check flag; this one answers with the game folder.
    w.ShowOwnFolderChooser = [&](std::u16string_view, std::u16string_view, std::u16string_view list, bool check) {
        askedList = std::u16string(list);
        askedCheck = check;
        return std::optional<std::u16string>(u"\\games\\sa");
    };
    w.btnOpenClick();
    // With no system picker, the browser is never called.
    EXPECT_TRUE(p.browser.calls().empty());
    EXPECT_EQ(askedList, kGameExeList);
    EXPECT_TRUE(askedCheck);
    EXPECT_EQ(w.edtPath.Text(), kGame);
}

}  // namespace
}  // namespace brindle::app_test

// The registration of installed mods against the in-memory registry, Start
// menu and file system: the registry layout after installs and uninstalls,
// accounts of several game folders, fresh games, the uninstaller's place.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/img_archive.h"
#include "actions/registry_action_accounts.h"
#include "app/decimal_separator.h"
#include "app/mod_registration.h"
#include "app/registration_values.h"
#include "app/start_menu_names.h"
#include "app/uninstaller_place.h"
#include "base/md5.h"
#include "base/path.h"
#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "engine/action_manager.h"
#include "engine/engine_test_support.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_start_menu.h"
#include "platform/file_util.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_self_delete.h"
#include "platform/fake/fake_shell.h"
#include "platform/native_file_system.h"

#include "platform/posix/sqlite_registry.h"
#endif

namespace brindle {
namespace {

using engine_test::put_file;

// Root of the fake Start menu; MenuFolder builds each account's folder below it.
constexpr std::u16string_view kPrograms = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr std::u16string_view kGame1 = u"\\games\\sa1\\";
constexpr std::u16string_view kGame2 = u"\\games\\sa2\\";
constexpr std::u16string_view kInstaller = u"\\downloads\\CoolMod.exe";

std::string hash(std::u16string_view folder) { return PathHash(folder); }

// Every key below `key` with its values, one line per value, as
// "key: name=value" with DWORDs as "dword:N".
void dump(Registry& registry, const std::u16string& key, std::vector<std::string>& lines) {
    // ASSERT_TRUE inside a void helper only returns from this helper; the caller still compares
    // the lines gathered so far, which then differ from its expectation.
    auto values = registry.values(RegistryRoot::LocalMachine, key);
    ASSERT_TRUE(values) << values.error().message;
    lines.push_back("[" + utf16_to_utf8(key) + "]");
    for (const RegistryEntry& entry : *values) {
        const std::string value = entry.value.type == RegistryType::Dword
                                      ? "dword:" + std::to_string(entry.value.number)
                                      : utf16_to_utf8(entry.value.text);
        lines.push_back(utf16_to_utf8(entry.name) + "=" + value);
    }
    // Subkeys are walked depth-first after the key's own values, so in each dump index 0 is the
    // key's header and index 1 its first value.
    auto subkeys = registry.subkeys(RegistryRoot::LocalMachine, key);
    ASSERT_TRUE(subkeys);
    for (const std::u16string& subkey : *subkeys) dump(registry, key + u"\\" + subkey, lines);
}

// An empty vector covers both a missing key and a failed key_exists, which is what the first test
// expects before anything is written.
std::vector<std::string> dump(Registry& registry, std::string key = "SOFTWARE\\Tessaly") {
    std::vector<std::string> lines;
    auto exists = registry.key_exists(RegistryRoot::LocalMachine, utf8_to_utf16(key));
    if (exists && *exists) dump(registry, utf8_to_utf16(key), lines);
    return lines;
}

// The expected version text uses the running user's decimal separator, the same one registration
// uses, so the expectations hold in any locale.
std::string version() { return utf16_to_utf8(registration_version(user_decimal_separator())); }

// The values of a mod entry for the test package, in the registry's order.
std::vector<std::string> entry_lines(const std::string& key, const std::string& uninst) {
    // The values appear in the registry's order: the numeric name 4711 first, then letters
    // regardless of case (email, ID, install). Only uninst changes between tests.
    return {"[" + key + "]",
            "4711=CoolMod",
            "autor=Ann",
            "category=1",
            "discription=A cool mod.",
            "email=ann@example.com",
            "ID=4711",
            "install=CoolMod.exe",
            "name=Cool Mod",
            "published=1",
            "site=example.com",
            "uninst=" + uninst,
            "uploader=Bob",
            "version=" + version()};
}

class ModRegistrationTest : public ::testing::Test {
protected:
    // Fills in the package description that every registration reads: mod id 4711, names, author
    // and uploader. With REPLASE_MODEL set to "null" the entry sits directly under the folder key
    // rather than under Models.
    ModRegistrationTest() {
        manager.SetFileName(std::u16string(kInstaller));
        manager.SetDescription(u"A cool mod.");
        SetPackage(u"MOD_DESCRIPTION", u"ID_MOD", u"4711");
        SetPackage(u"MOD_DESCRIPTION", u"MOD_NAME", u"Cool Mod");
        SetPackage(u"MOD_DESCRIPTION", u"ID_GAME", u"1");
        SetPackage(u"MOD_DESCRIPTION", u"PUBLISH", u"1");
        SetPackage(u"AUTOR_DESCRIPTION", u"AUTOR_NAME", u"Ann");
        SetPackage(u"AUTOR_DESCRIPTION", u"AUTOR_MAIL", u"ann@example.com");
        SetPackage(u"AUTOR_DESCRIPTION", u"AUTOR_WEB", u"example.com");
        SetPackage(u"UPLOADER_DESCRIPTION", u"UPLOADER_NAME", u"Bob");
        SetPackage(u"RPM", u"REPLASE_MODEL", u"null");
    }

    void SetPackage(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
        (void)manager.PackageIni().WriteString(section, key, value);
    }

    // What the window does before and after a successful installation.
    void Install(std::u16string_view game, ModRegistration& registration) {
        // The uninstaller's place is set before SetCreatingBacup, which decides whether this run
        // makes a new uninstaller. The fake uninstaller is written only in that case, so a second
        // install of the same mod keeps the first file.
        manager.SetFileName(std::u16string(kInstaller));
        manager.wGamePath(game);
        manager.SetUninstallFile(registration.UninstallerPlace());
        registration.SetCreatingBacup();
        if (manager.CreatingBacup()) put_file(env.files, manager.UninstallFile(), "uninstaller");
        ASSERT_TRUE(registration.SaveModInfo());
        ASSERT_TRUE(registration.CreateShorcutToProgramms());
    }
    void Install(std::u16string_view game) { Install(game, registration); }

    // The same for the uninstaller that installation wrote.
    void Uninstall(std::u16string_view game, ModRegistration& registration) {
        // Starts the way an uninstaller does: FileName is the place uninstaller_place gives for
        // the same model name, and UNINSTALL_PATH names the game it was installed into.
        manager.SetFileName(uninstaller_place(game, u"CoolMod.exe", ReadPackage(u"RPM", u"REPLASE_MODEL_NAME")));
        SetPackage(u"MOD_DESCRIPTION", u"UNINSTALL_PATH", game);
        manager.wGamePath(game);
        ASSERT_TRUE(registration.RemoveModInfo());
        ASSERT_TRUE(registration.DeleteShorcutFromProgramms());
    }
    void Uninstall(std::u16string_view game) { Uninstall(game, registration); }

    std::u16string ReadPackage(std::u16string_view section, std::u16string_view key) {
        return manager.PackageIni().ReadString(section, key, u"");
    }

    std::u16string MenuFolder(uint32_t account) {
        // Account 1 maps to the plain game folder in the Start menu and account 2 to the name
        // followed by "(2)", as the tests below check.
        return start_menu_folder(kPrograms, ModRegistration::kGame, account);
    }

    // A game folder with an unmarked main archive.
    void PutGame(std::u16string_view game) {
        // An archive without the mark makes the folder look newly installed; once a registration
        // is attached, setting the game path to such a folder clears that folder's old records.
        put_file(env.files, std::u16string(game) + u"models\\gta3.img", fixture::img_bytes({{"car.dff", "car"}}));
    }

    engine_test::TestServices env;
    FakeRegistry registry;
    FakeStartMenu startMenu{std::u16string(kPrograms)};
    TQXActionManager manager{env.services()};
    // Built over the fixture's manager and fakes but not attached; tests that need the path-change
    // handler call AttachToManager themselves.
    ModRegistration registration{manager, RegistrationServices{env.files, &registry, &startMenu, {}}};
};

const std::string kGameKey = "SOFTWARE\\Tessaly\\GTA San Andreas";

TEST_F(ModRegistrationTest, FirstModOnAMachineThenItsUninstall) {
    // Without an id the entry would be the folder's own key: nothing is
    // written at all.
    SetPackage(u"MOD_DESCRIPTION", u"ID_MOD", u"");
    manager.wGamePath(kGame1);
    // Without a mod id, SaveModInfo fails rather than writing the folder values without an entry.
    EXPECT_FALSE(registration.SaveModInfo());
    EXPECT_EQ(dump(registry), std::vector<std::string>());

    SetPackage(u"MOD_DESCRIPTION", u"ID_MOD", u"4711");
    Install(kGame1);
    const std::string folder = kGameKey + "\\" + hash(kGame1);
    std::vector<std::string> expected = {"[SOFTWARE\\Tessaly]",
                                         "[" + kGameKey + "]",
                                         "Account=dword:1",
                                         "[" + folder + "]",
                                         "AccountNum=dword:1",
                                         "GameName=GTA San Andreas",
                                         "install=" + utf16_to_utf8(kGame1)};
    // uninst holds only the uninstaller's file name, while the shortcut's target below is the full
    // path inside the game folder.
    const auto entry = entry_lines(folder + "\\4711", "Uninstall CoolMod.exe");
    expected.insert(expected.end(), entry.begin(), entry.end());
    EXPECT_EQ(dump(registry), expected);
    EXPECT_EQ(registration.CurrentAccount(), 1);

    // The shortcut is named after the uninstaller file without its .exe extension.
    const FakeStartMenu::Shortcut* shortcut = startMenu.find(MenuFolder(1), u"Uninstall CoolMod");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->target, u"\\games\\sa1\\Tessaly\\Uninstall CoolMod.exe");
    EXPECT_EQ(shortcut->arguments, u"");
    EXPECT_EQ(MenuFolder(1), std::u16string(kPrograms) + u"\\Tessaly\\GTA San Andreas");

    Uninstall(kGame1);
    // The entry goes; the account and its counter stay.
    expected.resize(7);
    // The first seven lines are the two parent keys, Account, and the folder key with its three
    // values, so cutting there drops exactly the mod entry.
    EXPECT_EQ(dump(registry), expected);
    EXPECT_EQ(startMenu.find(MenuFolder(1), u"Uninstall CoolMod"), nullptr);
    EXPECT_TRUE(startMenu.has_folder(MenuFolder(1)));
}

TEST_F(ModRegistrationTest, ASecondGameFolderIsAccountTwo) {
    Install(kGame1);
    Install(kGame2);
    const std::string folder1 = kGameKey + "\\" + hash(kGame1);
    const std::string folder2 = kGameKey + "\\" + hash(kGame2);
    // Index 1 is the game key's first value: the shared counter, now 2 after two folders.
    EXPECT_EQ(dump(registry, kGameKey)[1], "Account=dword:2");
    const auto values2 = dump(registry, folder2);
    ASSERT_GE(values2.size(), 4u);
    // The second folder gets AccountNum 2, and its GameName has "(2)" appended, which also names
    // its Start-menu folder.
    EXPECT_EQ(std::vector<std::string>(values2.begin(), values2.begin() + 4),
              std::vector<std::string>({"[" + folder2 + "]", "AccountNum=dword:2", "GameName=GTA San Andreas(2)",
                                        "install=" + utf16_to_utf8(kGame2)}));
    EXPECT_EQ(registration.CurrentAccount(), 2);
    EXPECT_EQ(MenuFolder(2), std::u16string(kPrograms) + u"\\Tessaly\\GTA San Andreas(2)");
    EXPECT_NE(startMenu.find(MenuFolder(2), u"Uninstall CoolMod"), nullptr);
    EXPECT_NE(startMenu.find(MenuFolder(1), u"Uninstall CoolMod"), nullptr);

    // Installing into the first folder again keeps both numbers.
    Install(kGame1);
    EXPECT_EQ(dump(registry, kGameKey)[1], "Account=dword:2");
    EXPECT_EQ(dump(registry, folder1)[1], "AccountNum=dword:1");
    // CurrentAccount follows the folder just installed into, not the highest number handed out.
    EXPECT_EQ(registration.CurrentAccount(), 1);

    // Uninstalling from the second folder leaves the first one's shortcut.
    Uninstall(kGame2);
    EXPECT_EQ(startMenu.find(MenuFolder(2), u"Uninstall CoolMod"), nullptr);
    EXPECT_NE(startMenu.find(MenuFolder(1), u"Uninstall CoolMod"), nullptr);
    auto exists = registry.key_exists(RegistryRoot::LocalMachine, utf8_to_utf16(folder1 + "\\4711"));
    EXPECT_TRUE(exists && *exists);
}

TEST_F(ModRegistrationTest, TheSameModTwiceKeepsOneEntryTheUninstallerAndTheShortcut) {
    Install(kGame1);
    EXPECT_TRUE(manager.CreatingBacup());
    // Remembering the call count lets the loop below look only at Start-menu calls made by the
    // second install.
    const size_t calls = startMenu.calls().size();
    const auto before = dump(registry);

    manager.SetDescription(u"A cooler mod.");
    Install(kGame1);
    // The second run finds its uninstaller already in place and does not create one; the file
    // still holds the first install's text.
    EXPECT_FALSE(manager.CreatingBacup());
    EXPECT_EQ(engine_test::file_text(env.files, manager.UninstallFile()), "uninstaller");
    auto after = dump(registry);
    // Same line count: the entry is rewritten in place, not duplicated, and the new description
    // proves the values were written again.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(std::find(after.begin(), after.end(), "discription=A cooler mod."), after.end());
    // The shortcut of the first installation stays as it is.
    for (size_t i = calls; i < startMenu.calls().size(); ++i) {
        EXPECT_NE(startMenu.calls()[i], FakeStartMenu::Call::CreateShortcut);
    }
}

TEST_F(ModRegistrationTest, AFolderTheRegistryNamesOtherwiseIsRecordedUnderThatName) {
    // A game in a Wine prefix: the prefix's programs know \games\sa1\ as
    // C:\Games\GTA\ and look it up by that text's hash.
    constexpr std::u16string_view kWindows = u"C:\\Games\\GTA\\";
    EngineServices services = env.services();
    // Only kGame1 is given another name for the registry; any other folder passes through
    // unchanged.
    services.registry_folder = [&](std::u16string_view folder) {
        return folder == kGame1 ? std::u16string(kWindows) : std::u16string(folder);
    };
    TQXActionManager named(services);
    // This separate manager has its own package, so the values the entry needs are written into it
    // again.
    for (const auto& [section, key, value] : {std::array<std::u16string_view, 3>{u"MOD_DESCRIPTION", u"ID_MOD", u"4711"},
                                              {u"MOD_DESCRIPTION", u"MOD_NAME", u"Cool Mod"},
                                              {u"RPM", u"REPLASE_MODEL", u"null"}}) {
        (void)named.PackageIni().WriteString(section, key, value);
    }
    named.SetFileName(std::u16string(kInstaller));
    named.SetDescription(u"A cool mod.");
    ModRegistration registered(named, RegistrationServices{env.files, &registry, &startMenu, {}});
    registered.AttachToManager();
    PutGame(kGame1);
    named.wGamePath(kGame1);
    named.SetUninstallFile(registered.UninstallerPlace());
    // Files keep the real folder.
    EXPECT_EQ(named.UninstallFile(), u"\\games\\sa1\\Tessaly\\Uninstall CoolMod.exe");
    ASSERT_TRUE(registered.SaveModInfo());
    ASSERT_TRUE(registered.CreateShorcutToProgramms());

    const std::string folder = kGameKey + "\\" + hash(kWindows);
    const auto lines = dump(registry);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 7),
              (std::vector<std::string>{"[" + folder + "]", "AccountNum=dword:1", "GameName=GTA San Andreas",
                                        "install=C:\\Games\\GTA\\"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[" + folder + "\\4711]"), lines.end());
    EXPECT_EQ(registered.GetCurrentAccount(ModRegistration::kGame), 1);
    // The registry action finds the same account.
    auto account = GetAccountName(registry, named.RegisteredGamePath());
    ASSERT_TRUE(account);
    EXPECT_EQ(utf16_to_utf8(*account), "GTA San Andreas\\" + hash(kWindows));

    // The uninstaller recorded the real folder; its entry goes all the same.
    (void)named.PackageIni().WriteString(u"MOD_DESCRIPTION", u"UNINSTALL_PATH", kGame1);
    named.SetFileName(uninstaller_place(kGame1, u"CoolMod.exe", u""));
    ASSERT_TRUE(registered.RemoveModInfo());
    ASSERT_TRUE(registered.DeleteShorcutFromProgramms());
    // Seven lines remain: the bare structure without the mod entry, as after the first test's
    // uninstall.
    EXPECT_EQ(dump(registry).size(), 7u);
    EXPECT_EQ(startMenu.find(MenuFolder(1), u"Uninstall CoolMod"), nullptr);
}

TEST_F(ModRegistrationTest, AModThatReplacesAModelLivesUnderModels) {
    SetPackage(u"RPM", u"REPLASE_MODEL", u"400");
    SetPackage(u"RPM", u"REPLASE_MODEL_NAME", u"Landstalker");
    // An entry of another mod's model, as the registry action writes it.
    const std::u16string models = u"SOFTWARE\\Tessaly\\GTA San Andreas\\" + utf8_to_utf16(hash(kGame1)) + u"\\Models";
    // Creates the folder's account and another mod's Models\401 entry under kAccountsLock, as the
    // registry action does, so account 1 already exists before the install.
    ASSERT_TRUE(registry.exclusive(kAccountsLock, [&]() -> Status {
        BRINDLE_TRY(const auto account, CreateAccount(registry, ModRegistration::kGame, kGame1));
        return AddRegInfo(registry, account, RegistryModelEntry{401, 9, u"Other"});
    }));

    Install(kGame1);
    // The replaced model's name goes into the uninstaller's file name, in parentheses.
    EXPECT_EQ(manager.UninstallFile(), u"\\games\\sa1\\Tessaly\\Uninstall(Landstalker)CoolMod.exe");
    const auto entry = dump(registry, utf16_to_utf8(models) + "\\400");
    EXPECT_EQ(entry, entry_lines(utf16_to_utf8(models) + "\\400", "Uninstall(Landstalker)CoolMod.exe"));
    // Dropping the last seven characters, "\Models", leaves the folder key; the entry must not
    // also appear directly under it as 4711.
    auto direct = registry.key_exists(RegistryRoot::LocalMachine, models.substr(0, models.size() - 7) + u"\\4711");
    EXPECT_FALSE(direct && *direct);
    EXPECT_NE(startMenu.find(MenuFolder(1), u"Uninstall(Landstalker)CoolMod"), nullptr);

    Uninstall(kGame1);
    auto gone = registry.key_exists(RegistryRoot::LocalMachine, models + u"\\400");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    // The other mod's model entry 401 is left untouched by this uninstall.
    auto other = registry.key_exists(RegistryRoot::LocalMachine, models + u"\\401");
    EXPECT_TRUE(other && *other);
    EXPECT_EQ(startMenu.find(MenuFolder(1), u"Uninstall(Landstalker)CoolMod"), nullptr);
}

TEST(UninstallerPlace, TheModelNameBecomesASafeFileNamePart) {
    struct Case {
        std::u16string_view model;
        std::u16string_view file;
    };
    const Case cases[] = {
        {u"", u"Uninstall CoolMod.exe"},
        {u"Landstalker", u"Uninstall(Landstalker)CoolMod.exe"},
        {u"..\\..\\Windows\\x", u"Uninstall(____Windows_x)CoolMod.exe"},
        {u"../up", u"Uninstall(__up)CoolMod.exe"},
        {u"a...b", u"Uninstall(a_.b)CoolMod.exe"},
        {u"C:<>\"|?*", u"Uninstall(C_______)CoolMod.exe"},
        {u"tab\there\n", u"Uninstall(tab_here_)CoolMod.exe"},
        {u"Sánchez 2.0", u"Uninstall(Sánchez 2.0)CoolMod.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.model));
        EXPECT_EQ(uninstaller_place(u"C:\\Games\\SA\\", u"CoolMod.exe", c.model),
                  u"C:\\Games\\SA\\Tessaly\\" + std::u16string(c.file));
    }
    // The folder is joined with the separator the game folder is written with.
    EXPECT_EQ(uninstaller_place(u"/home/p/sa/", u"CoolMod.exe", u""), u"/home/p/sa/Tessaly/Uninstall CoolMod.exe");
}

TEST_F(ModRegistrationTest, TheRegistryAndShortcutFollowTheSafeModelName) {
    SetPackage(u"RPM", u"REPLASE_MODEL", u"400");
    SetPackage(u"RPM", u"REPLASE_MODEL_NAME", u"..\\evil");
    Install(kGame1);
    // "..\evil" becomes "__evil": ".." turns into one "_" and the backslash into another.
    EXPECT_EQ(manager.UninstallFile(), u"\\games\\sa1\\Tessaly\\Uninstall(__evil)CoolMod.exe");
    const auto entry = dump(registry, kGameKey + "\\" + hash(kGame1) + "\\Models\\400");
    // The registry's uninst value and the shortcut's name use the same rewritten name as the file.
    EXPECT_NE(std::find(entry.begin(), entry.end(), "uninst=Uninstall(__evil)CoolMod.exe"), entry.end());
    EXPECT_NE(startMenu.find(MenuFolder(1), u"Uninstall(__evil)CoolMod"), nullptr);
}

TEST_F(ModRegistrationTest, AFreshGameForgetsItsRecords) {
    // The fixture's registration is not attached, so the unmarked archive put here clears nothing
    // during these two installs.
    PutGame(kGame2);
    Install(kGame1);
    Install(kGame2);
    ASSERT_TRUE(startMenu.has_folder(MenuFolder(2)));
    // The game in the second folder is installed anew: its archive lost the
    // mark, while the old records and uninstallers are still there.
    PutGame(kGame2);

    // A new registration stands for a window started afresh; attaching it makes the next wGamePath
    // check the folder's archive.
    ModRegistration window(manager, RegistrationServices{env.files, &registry, &startMenu, {}});
    window.AttachToManager();
    manager.wGamePath(kGame2);
    auto key = registry.key_exists(RegistryRoot::LocalMachine, utf8_to_utf16(kGameKey + "\\" + hash(kGame2)));
    ASSERT_TRUE(key);
    // Folder 2's registry key, its uninstaller folder in the game folder and its Start-menu folder
    // are all gone after the path is set.
    EXPECT_FALSE(*key);
    EXPECT_FALSE(folder_exists(env.files, u"\\games\\sa2\\Tessaly"));
    EXPECT_FALSE(startMenu.has_folder(MenuFolder(2)));
    // The other folder keeps everything; the counter only grows.
    EXPECT_TRUE(startMenu.has_folder(MenuFolder(1)));
    EXPECT_TRUE(file_exists(env.files, u"\\games\\sa1\\Tessaly\\Uninstall CoolMod.exe"));
    EXPECT_EQ(dump(registry, kGameKey)[1], "Account=dword:2");
    // After the clean-up CurrentAccount is 2 although folder 2's key is gone; the next
    // registration takes 3, one past the counter, so old numbers are not handed out again.
    EXPECT_EQ(window.CurrentAccount(), 2);

    // The archive carries the mark now: setting the folder again removes
    // nothing, and the next registration is account 3.
    auto archive = ImgArchive::OpenForReading(env.files, u"\\games\\sa2\\models\\gta3.img");
    ASSERT_TRUE(archive);
    // The clean-up wrote the mark into the archive, so the same folder is not taken for fresh a
    // second time.
    EXPECT_TRUE((*archive)->FindIgnoreCase(std::string(ImgArchive::kMetkaName)));
    Install(kGame2, window);
    manager.wGamePath(kGame2);
    EXPECT_TRUE(file_exists(env.files, u"\\games\\sa2\\Tessaly\\Uninstall CoolMod.exe"));
    EXPECT_EQ(window.CurrentAccount(), 3);
    EXPECT_TRUE(startMenu.has_folder(MenuFolder(3)));
}

TEST_F(ModRegistrationTest, TheHandlerPointsTheDataRecordsAtTheFoldersModels) {
    manager.wGamePath(kGame1);
    std::u16string wPath;
    std::u16string wData;
    // The handler fills the two out-parameters the data records use: value name "name" and the
    // folder's models key, which contains the hash of kGame1.
    registration.zuActionManagerSetAccount(manager, wPath, wData);
    EXPECT_EQ(wPath, u"name");
    EXPECT_EQ(wData, u"SOFTWARE\\Tessaly\\GTA San Andreas\\" + utf8_to_utf16(hash(kGame1)) + u"\\models");
    // No archive there: nothing is taken for fresh.
    EXPECT_TRUE(registry.subkeys(RegistryRoot::LocalMachine, u"").value().empty());
}

TEST_F(ModRegistrationTest, ALeftoverOrZeroAccountNeverDeletesAnotherFoldersMenu) {
    // A fresh window (no account read yet) meets a fresh game without a key:
    // account 1's Start-menu folder belongs to someone else.
    ASSERT_TRUE(startMenu.create_shortcut(MenuFolder(1), u"Uninstall Other", u"x", u""));
    PutGame(kGame1);
    registration.AttachToManager();
    manager.wGamePath(kGame1);
    // A new window has read no account yet, so CurrentAccount is 0; DeleteProgrammsFolder with 0
    // leaves account 1's folder, which holds another mod's shortcut.
    EXPECT_EQ(registration.CurrentAccount(), 0);
    EXPECT_TRUE(startMenu.has_folder(MenuFolder(1)));
    ASSERT_TRUE(registration.DeleteProgrammsFolder());
    EXPECT_TRUE(startMenu.has_folder(MenuFolder(1)));

    // Account 2 is the number at hand when the player types a third folder,
    // a fresh game that was never registered.
    manager.OnSetAccount = nullptr;
    Install(kGame1);
    Install(kGame2);
    ASSERT_EQ(registration.CurrentAccount(), 2);
    const std::u16string game3 = u"\\games\\sa3\\";
    PutGame(game3);
    registration.AttachToManager();
    manager.wGamePath(game3);
    // The third folder has no key, so the leftover account 2 from the last install must not lead
    // to deleting folder 2's Start-menu folder.
    EXPECT_TRUE(startMenu.has_folder(MenuFolder(2)));
    EXPECT_NE(startMenu.find(MenuFolder(2), u"Uninstall CoolMod"), nullptr);

    // Its uninstaller, run there, deletes no shortcut of the same name in
    // another account's folder either.
    manager.OnSetAccount = nullptr;
    SetPackage(u"MOD_DESCRIPTION", u"UNINSTALL_PATH", game3);
    manager.SetFileName(uninstaller_place(game3, u"CoolMod.exe", u""));
    manager.wGamePath(game3);
    ASSERT_TRUE(registration.RemoveModInfo());
    ASSERT_TRUE(registration.DeleteShorcutFromProgramms());
    EXPECT_NE(startMenu.find(MenuFolder(2), u"Uninstall CoolMod"), nullptr);
    EXPECT_NE(startMenu.find(MenuFolder(1), u"Uninstall CoolMod"), nullptr);
}

TEST_F(ModRegistrationTest, AccountsAreNumberedUnderTheSharedLock) {
    Install(kGame1);
    // One install takes the shared accounts lock exactly once.
    EXPECT_EQ(registry.exclusive_runs(), 1);
    // A registry that fails halfway leaves the registration undone as a
    // whole or reports it; it never claims success.
    FakeRegistry broken;
    // This registry fails partway through, as fail_after(3) sets up, and SaveModInfo must report
    // that failure.
    broken.fail_after(3);
    ModRegistration failing(manager, RegistrationServices{env.files, &broken, &startMenu, {}});
    manager.wGamePath(kGame2);
    EXPECT_FALSE(failing.SaveModInfo());
    ModRegistration none(manager, RegistrationServices{env.files, nullptr, nullptr, {}});
    EXPECT_FALSE(none.SaveModInfo());
    // With neither registry nor Start menu, saving and creating the shortcut fail and the account
    // query returns -1.
    EXPECT_EQ(none.GetCurrentAccount(ModRegistration::kGame), -1);
    EXPECT_FALSE(none.CreateShorcutToProgramms());
}

TEST_F(ModRegistrationTest, ShortcutsThroughARunnerNameTheUninstallerAsArgument) {
    ModRegistration linux(manager, RegistrationServices{env.files, &registry, &startMenu, u"/usr/bin/brindle-cli",
                                                        u"uninstall"});
    Install(u"/home/p/my games/sa/", linux);
    const auto* shortcut = startMenu.find(MenuFolder(1), u"Uninstall CoolMod");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->target, u"/usr/bin/brindle-cli");
    // With a runner and its verb, the shortcut's target is the runner and its arguments are the
    // verb followed by the quoted uninstaller path; the quotes keep the space in "my games" inside
    // one argument.
    EXPECT_EQ(shortcut->arguments, u"uninstall \"/home/p/my games/sa/Tessaly/Uninstall CoolMod.exe\"");
}

#ifndef _WIN32
// The installer window and the registry action of another installer number
// accounts at the same time in one database: no number is handed out twice
// and none is lost.
TEST(RegistrationAccounts, RegistrationAndTheRegistryActionShareTheNumbering) {
    // The file name carries the process id so that separate test runs use separate databases; it
    // is removed first in case one is left over.
    const std::string database = (std::filesystem::temp_directory_path() /
                                  ("brindle-registration-" + std::to_string(getpid()) + ".sqlite"))
                                     .string();
    std::filesystem::remove(database);
    constexpr int kFolders = 12;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        // Two forked children number kFolders folders each, child 0 through ModRegistration's save
        // and child 1 through the registry action under kAccountsLock; the parent only waits for
        // them.
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] != 0) continue;
        // Each child opens its own connection after fork, so no database handle is shared between
        // processes.
        auto registry = make_sqlite_registry(database);
        engine_test::TestServices env;
        TQXActionManager manager(env.services());
        (void)manager.PackageIni().WriteString(u"MOD_DESCRIPTION", u"ID_MOD", u"7");
        ModRegistration registration(manager, RegistrationServices{env.files, registry.get(), nullptr, {}, {}});
        int failures = 0;
        for (int i = 0; i < kFolders; ++i) {
            // Folders 0 to 11 for child 0 and 100 to 111 for child 1 never collide, so every call
            // needs a new account.
            const std::u16string folder = u"\\games\\" + utf8_to_utf16(std::to_string(child * 100 + i)) + u"\\";
            Status made;
            if (child == 0) {
                made = registration.SaveModInfoToRegisry(u"mod", ModRegistration::kGame, folder, u"7");
            } else {
                made = registry->exclusive(kAccountsLock, [&]() -> Status {
                    BRINDLE_TRY(const std::u16string account, CreateAccount(*registry, ModRegistration::kGame, folder));
                    return AddRegInfo(*registry, account, {267, i, u"Mod"});
                });
            }
            if (!made) ++failures;
        }
        // _exit skips the gtest teardown and static destructors inherited from the parent; a child
        // reports failures only through its exit code.
        _exit(failures == 0 ? 0 : 1);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto registry = make_sqlite_registry(database);
    const std::u16string gameKey = u"SOFTWARE\\Tessaly\\GTA San Andreas";
    auto count = registry->read_value(RegistryRoot::LocalMachine, gameKey, u"Account");
    ASSERT_TRUE(count) << count.error().message;
    // Twelve folders per child make 24: the counter must read 24, there must be 24 folder keys,
    // and their AccountNum values must be 24 distinct numbers with 24 the largest, so no number
    // was handed out twice.
    EXPECT_EQ(count->number, 2u * kFolders);
    auto folders = registry->subkeys(RegistryRoot::LocalMachine, gameKey);
    ASSERT_TRUE(folders);
    ASSERT_EQ(folders->size(), 2u * kFolders);
    std::set<uint32_t> numbers;
    for (const std::u16string& folder : *folders) {
        auto number = registry->read_value(RegistryRoot::LocalMachine, gameKey + u"\\" + folder, u"AccountNum");
        ASSERT_TRUE(number);
        numbers.insert(number->number);
    }
    EXPECT_EQ(numbers.size(), 2u * kFolders);
    EXPECT_EQ(*numbers.rbegin(), 2u * kFolders);
    registry.reset();
    std::filesystem::remove(database);
}
#endif

#ifndef _WIN32
// A fresh game's Tessaly folder, on the real file service, holding a
// subfolder named "..\outside" and a file named "a\b" beside a real "a/b":
// the clean-up walks it by name, refuses it before removing anything, and
// the game folder's own "outside" stays.
TEST(FreshGameCleanUp, NamesReadBackFromTessalyAreNeverFollowed) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("brindle-fresh-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path game = root / "game";
    const auto write = [](const fs::path& file, std::string_view text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    };
    const std::vector<uint8_t> archive = fixture::img_bytes({{"car.dff", "car"}});
    write(game / "models" / "gta3.img", std::string(archive.begin(), archive.end()));
    // On POSIX a backslash is an ordinary character, so these writes create a directory literally
    // named "..\outside" and a file literally named "a\b" beside the real subfolder a.
    write(game / "Tessaly" / "..\\outside" / "file.txt", "behind a name with backslashes");
    write(game / "Tessaly" / "a\\b", "a name with a backslash");
    write(game / "Tessaly" / "a" / "b", "the real a/b");
    write(game / "outside" / "keep.txt", "the game's own");

    const std::unique_ptr<FileSystem> files = make_native_file_system();
    FakeDialogs dialogs;
    FakeShell shell((root / "Documents").u16string(), files.get());
    FakeSelfDelete selfDelete;
    TQXActionManager manager(EngineServices{*files, dialogs, shell, selfDelete});
    FakeRegistry registry;
    FakeStartMenu startMenu{std::u16string(kPrograms)};
    ModRegistration registration(manager, RegistrationServices{*files, &registry, &startMenu, {}});
    registration.AttachToManager();
    // The archive is unmarked, so setting the path starts the fresh-game clean-up of the Tessaly
    // folder.
    manager.wGamePath(game.u16string() + u"/");

    auto marked = ImgArchive::OpenForReading(*files, (game / "models" / "gta3.img").u16string());
    ASSERT_TRUE(marked);
    EXPECT_TRUE((*marked)->FindIgnoreCase(std::string(ImgArchive::kMetkaName)));  // it was a fresh game
    // The archive is now marked, yet every entry is still there: the clean-up stopped before
    // deleting anything, and the game's own outside folder is untouched.
    EXPECT_TRUE(fs::exists(game / "outside" / "keep.txt"));
    EXPECT_TRUE(fs::exists(game / "Tessaly" / "a" / "b"));
    EXPECT_TRUE(fs::exists(game / "Tessaly" / "..\\outside" / "file.txt"));
    // The archive is closed before the directory tree is removed.
    marked->reset();
    fs::remove_all(root);
}
#endif

TEST(RegistrationValues, VersionUsesTheDecimalSeparator) {
    // The given separator goes between 3 and 02.
    EXPECT_EQ(registration_version(u"."), u"3.02");
    EXPECT_EQ(registration_version(u","), u"3,02");
#ifndef _WIN32
    // The C locale, and a locale the system does not have, read as ".".
    const char* saved = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer getenv returned; LC_ALL is
    // restored, or unset if it was missing, so later tests see the same environment.
    const std::string keep = saved != nullptr ? saved : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(user_decimal_separator(), u".");
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(user_decimal_separator(), u".");
    if (saved != nullptr) {
        setenv("LC_ALL", keep.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
#endif
}

}  // namespace
}  // namespace brindle

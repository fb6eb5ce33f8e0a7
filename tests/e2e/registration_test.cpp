// brindle-cli keeps the record of installed mods as the installer window
// does: a completed installation is registered under its game folder's
// account and gets a Start-menu shortcut, a completed uninstallation takes
// both away again; failed runs and --no-register leave everything alone.
// The registry is the database in the test's own home folder, the Start
// menu its applications folder.

#include <gtest/gtest.h>

#include <string>

#include "base/md5.h"
#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "e2e/e2e_support.h"
#include "platform/native_file_system.h"

namespace brindle::e2e {
namespace {

// The package every test here installs: one N1 record that copies mod/readme.txt. Its mod_id 4711
// names the mod's subkey in the expected dumps below, and the description and tags fields become
// that subkey's values.
constexpr const char* kManifest = R"({
  "description": {"name": "Cool Mod", "game_id": 2, "mod_id": 4711, "publish": 1, "description": "A cool mod."},
  "tags": {"author": "Ann", "author_mail": "ann@example.com", "author_site": "example.com", "uploader": "Bob",
           "uploader_id": 5},
  "records": [{"id": "N1", "files": [{"source": "mod/readme.txt"}]}]
})";

// SetUp packs the manifest into downloads before each test, so each test starts with its own
// package and an empty home folder. The helpers build game folders, read the whole registry and
// find shortcuts.
class Registration : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        write_bytes(root_ / "mod" / "readme.txt", "read me");
        package_ = root_ / "downloads" / "Cool Mod.exe";
        fs::create_directories(package_.parent_path());
        // ASSERT ends SetUp, and with it the test, when packing fails, because every later step
        // needs the package.
        const ProgramRun packed = pack(kManifest, package_);
        ASSERT_EQ(packed.exit_code, 0) << packed.err;
    }

    // A game folder with its main archive, never seen by an installer.
    fs::path MakeGame(const std::string& name) {
        // Each game is a subfolder of root_ named by the caller. Tests pick different names to get
        // different accounts.
        const fs::path game = root_ / name;
        const auto files = make_native_file_system();
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value. A failure is recorded and the path is still returned.
        EXPECT_TRUE(fixture::make_game_folder(*files, utf8_to_utf16(game.string()), {}));
        return game;
    }

    std::string Dump() {
        // The exit code is checked here, so the tests only compare the printed text.
        const ProgramRun dumped = cli({"registry", "dump"});
        EXPECT_EQ(dumped.exit_code, 0) << dumped.err;
        return dumped.out;
    }

    // An account key is the PathHash of the folder with "/" appended, which matches the "install"
    // value that account() writes. For example, root_/first is hashed as "root_/first/".
    static std::string Hash(const fs::path& game) { return PathHash(utf8_to_utf16(game.string() + "/")); }

    fs::path Shortcut(const std::string& menu_folder) const {
        // The shortcut's folder is named by the account's GameName, so the second account's
        // shortcut sits under the "(2)" folder.
        return home_ / ".local" / "share" / "applications" / "Tessaly" / menu_folder / "Uninstall Cool Mod.desktop";
    }

    fs::path package_;
};

const std::string kRoot = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly]\n";
const std::string kGameKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly\\GTA San Andreas]\n";

// The dump text of one account key. The fixed "0000000" prefix keeps AccountNum eight digits only
// for numbers 1 to 9. account(h, g, 2) gives "dword:00000002" and a GameName ending in "(2)",
// while number 1 gets no suffix.
std::string account(const std::string& hash, const fs::path& game, int number) {
    return "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly\\GTA San Andreas\\" + hash + "]\n" +
           "\"AccountNum\"=dword:0000000" + std::to_string(number) + "\n" + "\"GameName\"=\"GTA San Andreas" +
           (number == 1 ? std::string() : "(" + std::to_string(number) + ")") + "\"\n" + "\"install\"=\"" +
           game.string() + "/\"\n";
}

// The mod's subkey under an account, in the order the dump prints values. It holds the manifest's
// fields, the package and uninstaller file names, and a fixed version string.
std::string entry(const std::string& hash) {
    return "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly\\GTA San Andreas\\" + hash + "\\4711]\n" +
           "\"4711\"=\"Cool Mod\"\n"
           "\"autor\"=\"Ann\"\n"
           "\"category\"=\"2\"\n"
           "\"discription\"=\"A cool mod.\"\n"
           "\"email\"=\"ann@example.com\"\n"
           "\"ID\"=\"4711\"\n"
           "\"install\"=\"Cool Mod.exe\"\n"
           "\"name\"=\"Cool Mod\"\n"
           "\"published\"=\"1\"\n"
           "\"site\"=\"example.com\"\n"
           "\"uninst\"=\"Uninstall Cool Mod.exe\"\n"
           "\"uploader\"=\"Bob\"\n"
           "\"version\"=\"3.02\"\n";
}

TEST_F(Registration, InstallRegistersAndUninstallUnregisters) {
    const fs::path game = MakeGame("game one");
    const ProgramRun installed = cli({"install", package_.string(), "--game", game.string(), "--silent"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    EXPECT_TRUE(installed.err.empty()) << installed.err;

    const std::string hash = Hash(game);
    // The dump is compared whole: the root key, the game key with its Account counter at 1, then
    // the account and the mod entry, each block after a blank line.
    EXPECT_EQ(Dump(), kRoot + "\n" + kGameKey + "\"Account\"=dword:00000001\n" + account(hash, game, 1) + entry(hash));
    // The game's archive carries the mark of a game folder seen before.
    const ProgramRun listed = cli({"img", "list", (game / "models" / "gta3.img").string()});
    // Only the entry's name in the archive listing is checked, not its content.
    EXPECT_NE(listed.out.find("tessaly.dff"), std::string::npos) << listed.out;
    // The shortcut runs the uninstaller through this program.
    const fs::path uninstaller = game / "Tessaly" / "Uninstall Cool Mod.exe";
    ASSERT_TRUE(fs::is_regular_file(uninstaller));
    ASSERT_TRUE(fs::is_regular_file(Shortcut("GTA San Andreas")));
    const std::string desktop = read_bytes(Shortcut("GTA San Andreas"));
    // The desktop file must name this test's CLI binary. The spaces around " uninstall " keep a
    // match inside a path from counting.
    EXPECT_NE(desktop.find(kCli.string()), std::string::npos) << desktop;
    EXPECT_NE(desktop.find(" uninstall "), std::string::npos) << desktop;

    const ProgramRun uninstalled = cli({"uninstall", uninstaller.string(), "--silent"});
    ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    EXPECT_TRUE(uninstalled.err.empty()) << uninstalled.err;
    // The mod's entry is gone; the account and the counter stay.
    EXPECT_EQ(Dump(), kRoot + "\n" + kGameKey + "\"Account\"=dword:00000001\n" + account(hash, game, 1));
    EXPECT_FALSE(fs::exists(Shortcut("GTA San Andreas")));
    // The Start-menu folders it emptied go with it.
    EXPECT_FALSE(fs::exists(Shortcut("GTA San Andreas").parent_path().parent_path()));
}

TEST_F(Registration, ASecondGameFolderIsAccountTwo) {
    const fs::path first = MakeGame("first");
    const fs::path second = MakeGame("second");
    ASSERT_EQ(cli({"install", package_.string(), "--game", first.string(), "--silent"}).exit_code, 0);
    const ProgramRun installed = cli({"install", package_.string(), "--game", second.string(), "--silent"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;

    const std::string dump = Dump();
    // The game key's Account counter counts accounts made, one for each new game folder, so it now
    // reads 2.
    EXPECT_NE(dump.find(kGameKey + "\"Account\"=dword:00000002\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(account(Hash(second), second, 2)), std::string::npos) << dump;
    // The first account keeps number 1 and its unsuffixed name after the second one is added.
    EXPECT_NE(dump.find(account(Hash(first), first, 1)), std::string::npos) << dump;
    EXPECT_TRUE(fs::is_regular_file(Shortcut("GTA San Andreas(2)")));
    EXPECT_TRUE(fs::is_regular_file(Shortcut("GTA San Andreas")));

    // Uninstalling from the second folder leaves the first one's shortcut
    // and entry.
    const ProgramRun uninstalled =
        cli({"uninstall", (second / "Tessaly" / "Uninstall Cool Mod.exe").string(), "--silent"});
    ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    EXPECT_FALSE(fs::exists(Shortcut("GTA San Andreas(2)")));
    EXPECT_TRUE(fs::is_regular_file(Shortcut("GTA San Andreas")));
    // The first folder's whole mod entry is still in the dump, not just its account.
    EXPECT_NE(Dump().find(entry(Hash(first))), std::string::npos);
}

TEST_F(Registration, FailedRunsAndNoRegisterLeaveEverythingAlone) {
    const fs::path game = MakeGame("game");
    const std::string archive = read_bytes(game / "models" / "gta3.img");
    const ProgramRun quiet = cli({"install", package_.string(), "--game", game.string(), "--no-register"});
    ASSERT_EQ(quiet.exit_code, 0) << quiet.out << quiet.err;
    EXPECT_TRUE(fs::is_regular_file(game / "Tessaly" / "Uninstall Cool Mod.exe"));
    EXPECT_EQ(read_bytes(game / "models" / "gta3.img"), archive);
    const ProgramRun uninstalled =
        cli({"uninstall", (game / "Tessaly" / "Uninstall Cool Mod.exe").string(), "--no-register"});
    ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    // With --no-register on both runs, nothing at all was written under the home folder: no
    // database and no applications folder.
    EXPECT_TRUE(fs::is_empty(home_));

    // No install action claims N99: the run stops there and rolls back.
    const fs::path broken = root_ / "downloads" / "Broken.exe";
    // Packing the broken package succeeds. The failure only comes when the install reaches the N99
    // record.
    ASSERT_EQ(pack(R"({"description": {"name": "Broken", "game_id": 2, "mod_id": 9},
                       "records": [{"id": "N99", "raw_hex": "00000000"}]})",
                   broken)
                  .exit_code,
              0);
    const ProgramRun failed = cli({"install", broken.string(), "--game", game.string(), "--silent"});
    // A failed run exits 1, apart from the exit code 2 that usage errors get.
    EXPECT_EQ(failed.exit_code, 1) << failed.out << failed.err;
    // Nothing was registered: no record of installed mods at all.
    const ProgramRun dumped = cli({"registry", "dump"});
    // The dump's exit code is not checked; only the absence of this folder's account hash is.
    EXPECT_EQ(dumped.out.find(Hash(game)), std::string::npos) << dumped.out;
    EXPECT_FALSE(fs::exists(home_ / ".local" / "share" / "applications"));
}

}  // namespace
}  // namespace brindle::e2e

// Packages of settings ("N6"), replace-string ("N5") and registry ("N7")
// records through the programs: brindle-pack builds them from a manifest,
// brindle-cli installs them, `registry dump` shows the account and model
// entry in the database below the home folder, and the uninstaller puts
// the text files back byte for byte and removes the entry.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

// N6 sets the LANDSTAL key in handling.cfg, N5 inserts "; retuned" after the line equal to ";
// handling", and N7 adds an entry for model 411. The settings record names the file with a
// backslash and the edit record with a slash, and both reach the same file.
constexpr const char* kRecords = R"([
    {"id": "N6", "settings": [{"file": "data\\handling.cfg", "key": "LANDSTAL", "value": "2000.0 3.3"}]},
    {"id": "N5", "edits": [{"file": "data/handling.cfg", "search": "; handling", "match": "equals",
                            "action": "insert after", "replace": "; retuned"}]},
    {"id": "N7", "models": [{"model": 411, "mod_id": 77, "name": "Тестовый мод"}]}
])";

class TextRegistryPackage : public E2eTest {};

TEST_F(TextRegistryPackage, InstallDumpAndUninstall) {
    fill_game();
    const Snapshot before = snapshot(game_);
    // The package is built from kRecords alone, with no extra files.
    const fs::path package = make_package("mod.exe", {}, kRecords);

    const ProgramRun inspected = cli({"inspect", package.string(), "--json"});
    ASSERT_EQ(inspected.exit_code, 0) << inspected.out << inspected.err;
    // The package must be reported intact before it is installed.
    EXPECT_EQ(nlohmann::json::parse(inspected.out)["verdict"], "intact");

    const ProgramRun installed = cli({"install", package.string(), "--game", game_.string(), "--silent"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    // Both text records changed the same file, which keeps its CRLF line ends: the inserted line
    // follows "; handling", and the setting line comes last.
    EXPECT_EQ(read_bytes(game_ / "data" / "handling.cfg"), "; handling\r\n; retuned\r\nLANDSTAL     2000.0 3.3\r\n");
    EXPECT_TRUE(fs::is_regular_file(home_ / ".local" / "share" / "brindle" / "registry.sqlite"));

    const ProgramRun dumped = cli({"registry", "dump"});
    ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly\\GTA San Andreas]\n\"Account\"=dword:00000001"),
              std::string::npos)
        << dumped.out;
    // The model subkey holds an empty-valued "77", the ID and the Cyrillic name, which is compared
    // as UTF-8 text.
    EXPECT_NE(dumped.out.find("\\Models\\411]\n\"77\"=\"\"\n\"ID\"=\"77\"\n\"Name\"=\"Тестовый мод\""), std::string::npos)
        << dumped.out;

    const fs::path uninstaller = game_ / "Tessaly" / "Uninstall mod.exe";
    const ProgramRun uninstalled = cli({"uninstall", uninstaller.string(), "--game", game_.string()});
    ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    // Uninstalling puts every file of the game folder back as the snapshot taken before the
    // install recorded it.
    EXPECT_EQ(snapshot(game_), before);

    // A key argument limits the dump to that key. Afterwards the account's GameName is still there
    // and no 411 entry is left.
    const ProgramRun after = cli({"registry", "dump", "HKLM\\SOFTWARE\\Tessaly\\GTA San Andreas"});
    ASSERT_EQ(after.exit_code, 0) << after.err;
    EXPECT_NE(after.out.find("\"GameName\"=\"GTA San Andreas\""), std::string::npos) << after.out;
    EXPECT_EQ(after.out.find("411"), std::string::npos) << after.out;

    // Both an unknown key and an unknown registry subcommand are usage errors, so each exits 2.
    EXPECT_EQ(cli({"registry", "dump", "HKCU\\SOFTWARE\\Nothing"}).exit_code, 2);
    EXPECT_EQ(cli({"registry", "list"}).exit_code, 2);
}

TEST_F(TextRegistryPackage, ADamagedRegistryRollsTheInstallationBack) {
    fill_game();
    const Snapshot before = snapshot(game_);
    const fs::path database = home_ / ".local" / "share" / "brindle" / "registry.sqlite";
    // 8192 bytes of 'x' stand where the database file is expected, so the registry cannot be
    // opened.
    write_bytes(database, std::string(8192, 'x'));
    const fs::path package = make_package("mod.exe", {}, kRecords);

    const ProgramRun installed = cli({"install", package.string(), "--game", game_.string(), "--silent"});
    EXPECT_EQ(installed.exit_code, 1) << installed.out << installed.err;
    EXPECT_NE(installed.err.find("damaged"), std::string::npos) << installed.err;
    // The failure rolls the installation back: the game folder matches its snapshot, and the
    // damaged file is left byte for byte as it was.
    EXPECT_EQ(snapshot(game_), before);
    EXPECT_EQ(read_bytes(database), std::string(8192, 'x'));

    const ProgramRun dumped = cli({"registry", "dump"});
    // A plain dump also exits 1 and names the damage.
    EXPECT_EQ(dumped.exit_code, 1);
    EXPECT_NE(dumped.err.find("damaged"), std::string::npos) << dumped.err;
}

}  // namespace
}  // namespace brindle::e2e

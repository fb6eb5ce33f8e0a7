// pack -> inspect: what brindle-pack writes, brindle-cli inspect reads back
// field by field, for an installer and for the uninstaller an installation
// writes from it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

using nlohmann::json;

class InspectRoundTrip : public E2eTest {
protected:
    // Runs inspect with --json and parses standard output. Standard error must stay empty even
    // when the expected exit code is not 0, so findings about the package reach the test only
    // through the JSON. json::parse throws if the output is not JSON, which fails the test.
    json inspect(const fs::path& file, int expected_exit = 0) {
        const ProgramRun run = cli({"inspect", file.string(), "--json"});
        EXPECT_EQ(run.exit_code, expected_exit) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        return json::parse(run.out);
    }
};

// The Cyrillic name and description check that non-ASCII text comes back unchanged. Mode 1 marks
// an installer; the uninstaller test below sees 2.
TEST_F(InspectRoundTrip, InstallerFieldsComeBackAsPacked) {
    const fs::path package = make_package(
        "mod.exe",
        R"("name": "Новый мод", "type": 63, "mod_id": 17752, "game_id": 2, "publish": true,
           "default_path": "\\Program Files\\Rockstar Games\\GTA San Andreas",
           "description": "Первая строка\nsecond line")");
    // The stub image fills the file up to the payload, so the image's data offset and the payload
    // offset both equal its size.
    const uint64_t stub_size = stubImage_.bytes.size();
    const uint64_t size = fs::file_size(package);

    const json report = inspect(package);
    EXPECT_EQ(report["kind"], "installer");
    EXPECT_EQ(report["size"], size);
    EXPECT_EQ(report["image"]["format"], "PE32");
    EXPECT_EQ(report["image"]["data_offset"], stub_size);
    EXPECT_EQ(report["payload"]["offset"], stub_size);
    EXPECT_EQ(report["payload"]["end"], size);

    const json& d = report["description"];
    EXPECT_EQ(d["mode"], 1);
    EXPECT_EQ(d["mod_name"], "Новый мод");
    EXPECT_EQ(d["type"], 63);
    EXPECT_EQ(d["mod_id"], 17752);
    EXPECT_EQ(d["game_id"], 2);
    // Packed as true but reported as the number 1.
    EXPECT_EQ(d["publish"], 1);
    EXPECT_EQ(d["default_path"], "\\Program Files\\Rockstar Games\\GTA San Andreas");
    // Empty in an installer; an installation fills it with the game folder.
    EXPECT_EQ(d["uninstall_path"], "");
    // The packer stores line breaks as CR LF.
    EXPECT_EQ(d["description"], "Первая строка\r\nsecond line");
    EXPECT_EQ(d["description_complete"], true);

    // Count, identifier (5 bytes) and body; record count; payload end.
    ASSERT_EQ(report["header"]["count"], 1);
    const json& v1 = report["header"]["entries"][0];
    EXPECT_EQ(v1["id"], "V1");
    // The 4 bytes skipped are the header's entry count.
    EXPECT_EQ(v1["offset"], stub_size + 4);
    const uint64_t description_bytes = std::string("Первая строка\r\nsecond line").size();
    // Example: the description is 38 bytes in UTF-8 (12 two-byte Cyrillic letters, a space, CR LF
    // and 11 ASCII bytes), so V1 spans 5 + 3090 + 38 = 3133 bytes.
    EXPECT_EQ(v1["size"], 5 + 3090 + description_bytes);
    // The install-record count follows directly after V1.
    EXPECT_EQ(report["records"]["count_offset"], v1["end"]);
    EXPECT_EQ(report["records"]["count"], 0);
    // The payload end marker is the file's last 4 bytes.
    EXPECT_EQ(report["payload_end"]["offset"], size - 4);
    EXPECT_EQ(report["payload_end"]["form"], "DataOffset");
    EXPECT_EQ(report["intact"], true);
    EXPECT_EQ(report["verdict"], "intact");
}

TEST_F(InspectRoundTrip, RecordsAreListedUntilOneThisBuildCannotRead) {
    const fs::path package = make_package(
        "records.exe", {}, R"([{"id": "N8", "raw_hex": "03000000 aabbcc"}, {"id": "N1", "raw_hex": "00000000"}])");
    // N8 has no reader in this build, so inspect exits 1. The walk stops at N8 and never reaches
    // N1 or the payload end.
    const json report = inspect(package, 1);
    EXPECT_EQ(report["records"]["count"], 2);
    ASSERT_EQ(report["records"]["entries"].size(), 1u);
    const json& record = report["records"]["entries"][0];
    EXPECT_EQ(record["id"], "N8");
    EXPECT_EQ(record["kind"], "");
    // The record starts after the 4-byte record count. Its entry_count 3 is the little-endian
    // value of its first four body bytes.
    EXPECT_EQ(record["offset"], report["records"]["count_offset"].get<uint64_t>() + 4);
    EXPECT_EQ(record["entry_count"], 3);
    EXPECT_TRUE(record["end"].is_null());
    EXPECT_EQ(report["intact"], false);
    // The verdict is unchecked rather than damaged, because the walk stopped instead of finding
    // bad bytes.
    EXPECT_EQ(report["verdict"], "unchecked");
    EXPECT_NE(report["problem"].get<std::string>().find("no reader"), std::string::npos);
    EXPECT_TRUE(report["payload_end"].is_null());
}

TEST_F(InspectRoundTrip, TheUninstallerCarriesThePackagesImageAndNamesTheGameFolder) {
    fill_game();
    const fs::path package = make_package("mod.exe");
    // The install writes an uninstaller from the package at the default place below.
    ASSERT_EQ(cli({"install", package.string(), "--game", game_.string()}).exit_code, 0);
    const fs::path uninstaller = game_ / "Tessaly" / "Uninstall mod.exe";

    const json report = inspect(uninstaller);
    EXPECT_EQ(report["kind"], "uninstaller");
    EXPECT_EQ(report["description"]["mode"], 2);
    EXPECT_EQ(report["description"]["mod_name"], "Test mod");
    // The uninstaller records the game folder it was installed into, with a trailing slash.
    EXPECT_EQ(report["description"]["uninstall_path"], game_.string() + "/");
    EXPECT_EQ(report["records"]["kind"], "undo");
    EXPECT_EQ(report["records"]["count"], 0);
    EXPECT_EQ(report["payload_end"]["form"], "DataOffset");
    EXPECT_EQ(report["verdict"], "intact");

    const uint64_t image = report["image"]["data_offset"];
    // Every byte before the payload is the same in both files, so the uninstaller carries the
    // package's stub image unchanged.
    EXPECT_EQ(read_bytes(uninstaller).substr(0, image), read_bytes(package).substr(0, image));
}

TEST_F(InspectRoundTrip, TextReportNamesThePartsAndTheVerdict) {
    const fs::path package = make_package("mod.exe");
    const ProgramRun run = cli({"inspect", package.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Each label and value must appear somewhere in the human-readable report; the padded labels
    // pin its column alignment.
    for (const char* expected : {"Kind:            installer", "V1 (mod description)", "name \"Test mod\"",
                                 "Install records: 0", "Payload end:", "Verdict:         intact"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

}  // namespace
}  // namespace brindle::e2e

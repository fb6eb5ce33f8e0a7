// Packages of copy ("N1") and delete ("N2") records through the programs:
// brindle-pack builds them from files on disk, brindle-cli installs them
// into a game folder and the uninstaller it writes puts the folder back
// byte for byte; inspect walks the records with their byte ranges.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

using nlohmann::json;

// What the game folder holds after an installation: a path with its
// content, or nullopt for a path that must be gone.
using Expectation = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Drives brindle-pack, the cli's install and uninstall, and inspect over packages of copy (N1) and
// delete (N2) records, all through the E2eTest fixture's scratch folders. The first test installs
// each case into a filled game folder and checks the listed paths. It then runs the uninstaller
// that was written and compares a snapshot with the one taken before. The byte-range checks rest
// on this layout: a 5-byte identifier, a 4-byte count, 1074-byte name entries, and for copies a
// 4-byte content length before the content. The contents here are fixed so those sums can be
// worked out by hand.
const std::string kNewHandling = "; handling, retuned\r\nLANDSTAL 1900.0\r\n";
const std::string kLamps = "4101, lamp01, lamps, 150, 0\n";
// Built with an explicit length of 12 so the embedded NUL and the 0xff byte are kept; a plain
// literal would stop at the NUL.
const std::string kSounds = std::string("gulls 0.4\n\0\xff", 12);
// UTF-8 text of 21 bytes: each Cyrillic letter takes two bytes.
const std::string kReadme = "Читай меня\r\n";

class CopyDeletePackage : public E2eTest {
protected:
    // The mod's files on disk, below root_/mod, for the manifests to name.
    void WriteModFiles() {
        write_bytes(root_ / "mod" / "handling.cfg", kNewHandling);
        write_bytes(root_ / "mod" / "readme.txt", kReadme);
        write_bytes(root_ / "mod" / "pack" / "lamps.ide", kLamps);
        // The non-ASCII folder and file names check that UTF-8 paths survive packing and
        // installing.
        write_bytes(root_ / "mod" / "pack" / "звуки" / "ночь.dat", kSounds);
        // A zero-byte file, copied only in the "new files" case; kMixedRecords does not name it.
        write_bytes(root_ / "mod" / "empty.txt", "");
    }

    // Where the installer writes a package's uninstaller. Each package name gives its own path.
    fs::path Uninstaller(const std::string& package_name) { return game_ / "Tessaly" / ("Uninstall " + package_name); }

    // New files, an overwritten file, a deleted file, nested folders and
    // non-ASCII names in one package.
    static constexpr const char* kMixedRecords = R"([
        {"id": "N1", "files": [{"source": "mod/handling.cfg", "target": "data\\handling.cfg"},
                               {"source": "mod/readme.txt", "target": "Мод\\прочти.txt"}],
                     "folders": [{"source": "mod/pack", "target": "mods\\harbour"}]},
        {"id": "N2", "paths": ["models\\Модели\\текстуры.txd"]}
    ])";
};

TEST_F(CopyDeletePackage, InstallThenUninstallLeavesTheGameFolderByteForByte) {
    // Each case gives its records JSON and the paths checked after install. An entry without
    // "target" lands at the game root under its source name, and both "\\" and "/" separate
    // folders.
    const struct {
        const char* name;
        const char* records;
        Expectation after;
    } cases[] = {
        {"new files",
         R"([{"id": "N1", "files": [{"source": "mod/readme.txt"}, {"source": "mod/empty.txt", "target": "a\\b\\c\\empty.txt"}]}])",
         {{"readme.txt", kReadme}, {"a/b/c/empty.txt", ""}}},
        {"overwrite",
         R"([{"id": "N1", "files": [{"source": "mod/handling.cfg", "target": "data/handling.cfg"}]}])",
         {{"data/handling.cfg", kNewHandling}, {"gta_sa.exe", std::string(3000, 'x')}}},
        {"delete",
         R"([{"id": "N2", "paths": ["gta_sa.exe", "data\\handling.cfg"]}])",
         {{"gta_sa.exe", std::nullopt}, {"data/handling.cfg", std::nullopt}}},
        {"nested folders, non-ASCII names, overwrite and delete",
         kMixedRecords,
         {{"data/handling.cfg", kNewHandling},
          {"Мод/прочти.txt", kReadme},
          {"mods/harbour/lamps.ide", kLamps},
          {"mods/harbour/звуки/ночь.dat", kSounds},
          {"models/Модели/текстуры.txd", std::nullopt}}},
    };
    WriteModFiles();
    fill_game();
    // Taken once, before any case. Every case must leave the folder exactly like this, so a
    // leftover from one case would also fail the next.
    const Snapshot before = snapshot(game_);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // mod1.exe, mod2.exe and so on: a distinct name per case, so each case has its own
        // uninstaller path.
        const std::string name = "mod" + std::to_string(++n) + ".exe";
        const fs::path package = make_package(name, {}, c.records);

        const ProgramRun installed =
            cli({"install", package.string(), "--game", game_.string(), "--silent", "--no-register"});
        ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
        EXPECT_NE(installed.out.find("Installation is complete."), std::string::npos) << installed.out;
        for (const auto& [path, content] : c.after) {
            SCOPED_TRACE(path);
            if (content) {
                ASSERT_TRUE(fs::is_regular_file(game_ / fs::path(path)));
                EXPECT_EQ(read_bytes(game_ / fs::path(path)), *content);
            } else {
                // A nullopt entry is a file the package deletes. It must be absent, not just
                // empty.
                EXPECT_FALSE(fs::exists(game_ / fs::path(path)));
            }
        }
        ASSERT_TRUE(fs::is_regular_file(Uninstaller(name)));

        const ProgramRun uninstalled =
            cli({"uninstall", Uninstaller(name).string(), "--game", game_.string(), "--no-register"});
        ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
        // The snapshot covers the whole game folder. The Tessaly folder and the uninstaller itself
        // must therefore be gone, and every deleted or overwritten file must be back with its old
        // bytes.
        EXPECT_EQ(snapshot(game_), before);
    }
    // Nothing was written anywhere else.
    EXPECT_TRUE(fs::is_empty(home_));
}

TEST_F(CopyDeletePackage, InspectShowsTheRecordsWithTheirByteRanges) {
    WriteModFiles();
    const fs::path package = make_package("mod.exe", {}, kMixedRecords);
    // The whole package size, used to check that the payload end sits 4 bytes before the end of
    // the file.
    const uint64_t size = fs::file_size(package);

    const ProgramRun run = cli({"inspect", package.string(), "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["verdict"], "intact");
    EXPECT_EQ(report["intact"], true);
    ASSERT_EQ(report["records"]["count"], 2);
    const json& entries = report["records"]["entries"];
    ASSERT_EQ(entries.size(), 2u);

    // Identifier (5 bytes), the count, and per entry its 1078-byte header
    // and content; a delete entry is 1074 bytes.
    const json& copy = entries[0];
    EXPECT_EQ(copy["id"], "N1");
    EXPECT_EQ(copy["kind"], "copy");
    // Two named files plus the two files below mod/pack (lamps.ide and звуки/ночь.dat); the folder
    // entry counts once per file.
    EXPECT_EQ(copy["entry_count"], 4);
    // 38 + 21 + 28 + 12 = 99 content bytes.
    const uint64_t content = kNewHandling.size() + kReadme.size() + kLamps.size() + kSounds.size();
    // Worked: 5 + 4 + 4 * 1078 + 99 = 4420. The 1078 is the 1074-byte name entry plus a 4-byte
    // content length.
    EXPECT_EQ(copy["size"], 5 + 4 + 4 * 1078 + content);
    // The first record starts right after the 4-byte record count.
    EXPECT_EQ(copy["offset"], report["records"]["count_offset"].get<uint64_t>() + 4);
    EXPECT_EQ(copy["end"], copy["offset"].get<uint64_t>() + copy["size"].get<uint64_t>());

    const json& del = entries[1];
    EXPECT_EQ(del["id"], "N2");
    EXPECT_EQ(del["kind"], "delete");
    EXPECT_EQ(del["entry_count"], 1);
    // Records lie back to back, so the delete record starts where the copy record ends.
    EXPECT_EQ(del["offset"], copy["end"]);
    // 5 + 4 + 1074 = 1083, because a delete entry has no content length and no content.
    EXPECT_EQ(del["size"], 5 + 4 + 1074);
    EXPECT_EQ(report["payload_end"]["offset"], del["end"]);
    // Exactly 4 bytes follow the last record.
    EXPECT_EQ(report["payload_end"]["offset"], size - 4);

    const ProgramRun text = cli({"inspect", package.string()});
    EXPECT_EQ(text.exit_code, 0) << text.err;
    // The text form is checked by substrings only, but the spacing in the verdict line is part of
    // the match.
    for (const char* expected : {"Install records: 2", "N1 (copy)", "N2 (delete)", "Verdict:         intact"}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }
}

TEST_F(CopyDeletePackage, TheUninstallerHoldsTheOriginalsAndInspectsIntact) {
    WriteModFiles();
    fill_game();
    // Read before install, since install overwrites this file and deletes the next one.
    const std::string handling = read_bytes(game_ / "data" / "handling.cfg");
    const std::string textures = read_bytes(game_ / "models" / "Модели" / "текстуры.txd");
    const fs::path package = make_package("mod.exe", {}, kMixedRecords);
    // Run without --no-register; only the uninstaller's contents are checked here.
    ASSERT_EQ(cli({"install", package.string(), "--game", game_.string(), "--silent"}).exit_code, 0);

    const ProgramRun run = cli({"inspect", Uninstaller("mod.exe").string(), "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["kind"], "uninstaller");
    EXPECT_EQ(report["records"]["kind"], "undo");
    EXPECT_EQ(report["verdict"], "intact");
    // The overwritten and the deleted file come back from copy records
    // holding their bytes; the added files go with delete records.
    uint64_t saved = 0;
    bool removes = false;
    for (const json& record : report["records"]["entries"]) {
        // A copy record's content bytes are its size less the identifier, the count and 1078 bytes
        // per entry. Worked: the old handling.cfg has 29 bytes and текстуры.txd has 4, so saved
        // must come to 33.
        if (record["id"] == "N1") saved += record["size"].get<uint64_t>() - 5 - 4 - 1078 * record["entry_count"].get<uint64_t>();
        // Any delete record satisfies this; the paths it lists are not checked.
        if (record["id"] == "N2") removes = true;
    }
    EXPECT_EQ(saved, handling.size() + textures.size());
    EXPECT_TRUE(removes);
}

// The bytes as two hex digits each, for a raw record body.
std::string hex(const std::string& bytes) {
    // Lower-case digits, high nibble first: byte 0x4e gives "4e", so the output is two characters
    // per byte.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::string u32(uint32_t value) {
    std::string out;
    // Little-endian: u32(2) gives the bytes 02 00 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A name entry (path and environment folder fields) with the given path.
std::string name_entry(const std::string& path) {
    std::string entry = path;
    // Padded with NULs to the 1024-byte path plus the 50-byte environment folder, 1074 bytes in
    // all. resize would cut a longer path.
    entry.resize(1024 + 50, '\0');
    return entry;
}

TEST_F(CopyDeletePackage, ARecordWhoseCountsOrSizesDoNotFitIsDamaged) {
    // field is a piece of the expected problem text; "N1 entr" matches both "entry" and "entries".
    const struct {
        const char* name;
        const char* id;
        std::string body;
        const char* field;
    } cases[] = {
        {"copy entries past the end", "N1", u32(2) + name_entry("a.txt") + u32(1) + "x", "N1 entr"},
        {"copy content past the end", "N1", u32(1) + name_entry("a.txt") + u32(0x7FFFFFFF) + "abc",
         "N1 entry content"},
        {"copy path without its NUL", "N1", u32(1) + std::string(1024, 'a') + std::string(50, '\0') + u32(0),
         "entry path"},
        {"delete entries past the end", "N2", u32(3) + name_entry("a.txt") + name_entry("b.txt"), "N2 entr"},
        {"delete count of four billion", "N2", u32(0xFFFFFFFF), "N2 entr"},
        {"delete environment without its NUL", "N2", u32(1) + std::string(1024, '\0') + std::string(50, 'E'),
         "entry environment folder"},
    };
    fill_game();
    const Snapshot before = snapshot(game_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path package =
            make_package("mod.exe", {}, std::string(R"([{"id": ")") + c.id + R"(", "raw_hex": ")" + hex(c.body) + "\"}]");

        const ProgramRun inspected = cli({"inspect", package.string(), "--json"});
        // Exit code 3 marks a damaged package for inspect and install alike.
        EXPECT_EQ(inspected.exit_code, 3) << inspected.err;
        const json report = json::parse(inspected.out);
        EXPECT_EQ(report["verdict"], "damaged");
        EXPECT_NE(report["problem"].get<std::string>().find(c.field), std::string::npos) << report["problem"];

        // The check before a run reads the records the same way: nothing
        // is written.
        const ProgramRun installed = cli({"install", package.string(), "--game", game_.string()});
        EXPECT_EQ(installed.exit_code, 3) << installed.err;
        EXPECT_NE(installed.err.find("package damaged"), std::string::npos) << installed.err;
        // The refused install must leave the game folder unchanged, case after case.
        EXPECT_EQ(snapshot(game_), before);
    }
}

}  // namespace
}  // namespace brindle::e2e

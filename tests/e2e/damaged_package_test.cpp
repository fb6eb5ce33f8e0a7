// Damaged packages are refused before anything is written: exit code 3, a
// "package damaged" message, the game folder untouched and nothing created
// elsewhere (not even the documents folder). inspect says the same.

#include <gtest/gtest.h>

#include <functional>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

using pe_test::get32;

// Checks that the cli refuses damaged packages and files that are not packages. A good package is
// built, then one field at a time is broken at byte offsets into the stub image and the data after
// it. Each result must exit 3 with "package damaged", leave the game snapshot unchanged and keep
// home_ empty. Non-packages must exit 2 with a one-line message from every command, and refused
// paths inside records must make inspect report "damaged" with the rule. put32 writes a
// little-endian 32-bit value in place, the counterpart of get32.
void put32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

class DamagedPackage : public E2eTest {};

TEST_F(DamagedPackage, IsRefusedBeforeAnythingIsWritten) {
    fill_game();
    const Snapshot game_before = snapshot(game_);
    // A known length, so the record count's offset can be summed and the file cut inside the
    // description.
    const std::string description(100, 'd');
    const fs::path good =
        make_package("good.exe", R"("name": "Test mod", "game_id": 2, "description": ")" + description + "\"");
    const std::string package = read_bytes(good);
    // The package's data starts where the stub image ends.
    const size_t data_offset = stubImage_.bytes.size();
    // The record count's offset, summed from the header fields before it, with the 100 description
    // bytes added last. Cutting 50 bytes before it ends the file within the description.
    const size_t record_count = data_offset + 4 + 5 + 3090 + description.size();
    // The stub's FILE resource, whose name and data offset are damaged below.
    const pe_test::PlacedResource& file_resource = stubImage_.placed[4];

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int inspect_exit;
    };
    // Every case also makes inspect exit 3. 0x3C is the DOS header field holding the PE header
    // offset. A resource name string starts with a 2-byte length, so name_string + 2 + 3 * 2 is
    // its fourth UTF-16 character.
    const Case cases[] = {
        {"payload end cut short", [](std::string& b) { b.pop_back(); }, 3},
        {"payload end missing", [](std::string& b) { b.resize(b.size() - 4); }, 3},
        {"description cut short", [&](std::string& b) { b.resize(record_count - 50); }, 3},
        {"huge header count", [&](std::string& b) { put32(b, data_offset, 0xFFFFFFFF); }, 3},
        {"huge record count", [&](std::string& b) { put32(b, record_count, 0x10000000); }, 3},
        {"PE header offset past the end", [](std::string& b) { put32(b, 0x3C, 0x7FFFFFF0); }, 3},
        {"bad PE signature", [&](std::string& b) { b[stubImage_.pe_header + 1] = 'X'; }, 3},
        // "FILE" becomes "FILX": no such resource.
        {"missing FILE resource", [&](std::string& b) { b[file_resource.name_string + 2 + 3 * 2] = 'X'; }, 3},
        {"DataOffset past the end",
         [&](std::string& b) { put32(b, file_resource.data, static_cast<uint32_t>(b.size() + 1)); }, 3},
        {"DataOffset inside the program image", [&](std::string& b) { put32(b, file_resource.data, 64); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy of the good package each time, so each case carries exactly one damage.
        std::string bytes = package;
        c.damage(bytes);
        // The same path serves every case; write_bytes truncates the previous contents.
        const fs::path damaged = root_ / "downloads" / "mod.exe";
        write_bytes(damaged, bytes);

        const ProgramRun run = cli({"install", damaged.string(), "--game", game_.string()});
        EXPECT_EQ(run.exit_code, 3) << run.err;
        EXPECT_NE(run.err.find("package damaged"), std::string::npos) << run.err;
        // The refusal must also say that nothing was written, matching the snapshot and home_
        // checks below.
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
        EXPECT_EQ(snapshot(game_), game_before);
        EXPECT_TRUE(fs::is_empty(home_));

        EXPECT_EQ(cli({"inspect", damaged.string()}).exit_code, c.inspect_exit);
    }
}

// A file that is not a package at all is the wrong file named, not a
// damaged package: every command says "not a package" (or that the file is
// missing) and exits 2, without reading it as a program.
TEST_F(DamagedPackage, AFileThatIsNotAPackageIsCalledSo) {
    fill_game();
    const Snapshot game_before = snapshot(game_);
    const fs::path good = make_package("good.exe");
    std::string not_program = read_bytes(good);
    // The same bytes as a package but without the leading MZ, so the file must be called not a
    // package rather than a damaged program.
    not_program[0] = 'Z';
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;
    } cases[] = {
        {"text file", [](const fs::path& p) { write_bytes(p, "[mod]\nname=x\n"); }, "is not a package"},
        {"empty file", [](const fs::path& p) { write_bytes(p, ""); }, "is empty, not a package"},
        {"one byte", [](const fs::path& p) { write_bytes(p, "M"); }, "is not a package"},
        {"program bytes without MZ", [&](const fs::path& p) { write_bytes(p, not_program); }, "is not a package"},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }, "is a folder, not a package"},
        {"missing file", [](const fs::path&) {}, "cannot find the package"},
    };
    const std::string game = game_.string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One folder per case, named after it. This lets the "folder" case make a directory at
        // mod.exe and lets "missing file" leave the path absent.
        const fs::path package = root_ / "downloads" / c.name / "mod.exe";
        fs::create_directories(package.parent_path());
        c.make(package);
        // Every command that takes a package must refuse it the same way.
        const std::vector<std::vector<std::string>> commands = {
            {"install", package.string(), "--game", game},
            {"plan", package.string(), "--game", game},
            {"verify", package.string(), "--game", game},
            {"extract", package.string(), (root_ / "out").string()},
            {"inspect", package.string()},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0]);
            const ProgramRun run = cli(args);
            EXPECT_EQ(run.exit_code, 2) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            // The message must not mention PE DOS, that is, must not report the file as a broken
            // program.
            EXPECT_EQ(run.err.find("PE DOS"), std::string::npos) << run.err;
            // The first newline must be the last character, so the message is one line.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        }
        // extract must not have created its output folder.
        EXPECT_FALSE(fs::exists(root_ / "out"));
        EXPECT_EQ(snapshot(game_), game_before);
        EXPECT_TRUE(fs::is_empty(home_));
    }
}

TEST_F(DamagedPackage, AHeaderEntryThatCannotBeReadIsRefused) {
    // Model choices announcing more pages than the package holds: the entry
    // cannot be read whole, so nothing after it can be trusted.
    const fs::path package_path = root_ / "models.exe";
    // The raw_hex bytes go into the models header entry exactly as given.
    const ProgramRun packed = pack(
        R"({"description": {"name": "Test mod", "game_id": 2}, "models": {"raw_hex": "084E0300 FFFF"}, "records": []})",
        package_path);
    ASSERT_EQ(packed.exit_code, 0) << packed.err;

    const ProgramRun run = cli({"install", package_path.string(), "--game", game_.string()});
    EXPECT_EQ(run.exit_code, 3) << run.err;
    EXPECT_NE(run.err.find("V6"), std::string::npos) << run.err;
    // This fixture's game folder was never filled, so an empty folder means nothing was written.
    EXPECT_TRUE(fs::is_empty(game_));
    EXPECT_EQ(cli({"inspect", package_path.string()}).exit_code, 3);
}

}  // namespace
}  // namespace brindle::e2e

namespace brindle::e2e {
namespace {

// A record entry's fixed text field: the text and NULs up to `width`, as hex.
std::string field_hex(const std::string& text, size_t width) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < width; ++i) {
        // Upper-case digits; the text is padded with NULs up to width and cut beyond it. Worked:
        // field_hex("ab", 4) gives "61620000".
        const auto byte = static_cast<unsigned char>(i < text.size() ? text[i] : '\0');
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// Paths the installer refuses make inspect say "damaged" and name the rule,
// and install refuse the package before writing anything.
TEST_F(E2eTest, PathsTheInstallerRefusesAreDamagedForInspect) {
    // Only gta_sa.exe is placed; this is enough for install to reach its check of the records.
    place_game();
    const Snapshot before = snapshot(game_);
    const struct {
        const char* path;
        const char* rule;
    } cases[] = {
        {"..\\outside.txt", "climbs out of the target folder"},
        {"data\\..\\..\\outside.txt", "climbs out of the target folder"},
        {"C:\\Windows\\x.dll", "names a drive"},
        {"\\rooted.txt", "an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A delete record ("N2") of one entry: path (1024) and folder (50).
        const std::string records =
            R"([{"id": "N2", "raw_hex": "01000000)" + field_hex(c.path, 1024) + field_hex("", 50) + R"("}])";
        const fs::path package = make_package("evil.exe", {}, records);
        const ProgramRun inspected = cli({"inspect", package.string()});
        EXPECT_EQ(inspected.exit_code, 3) << inspected.out;
        // In this message records are numbered from 1 and entries from 0.
        EXPECT_NE(inspected.out.find("damaged: record 1 (N2): N2 entry 0: path from the package refused"),
                  std::string::npos)
            << inspected.out;
        EXPECT_NE(inspected.out.find(c.rule), std::string::npos) << inspected.out;
        const ProgramRun installed = cli({"install", package.string(), "--game", game_.string()});
        EXPECT_EQ(installed.exit_code, 3) << installed.err;
        EXPECT_EQ(snapshot(game_), before);
    }
}

// inspect --files lists what every record writes, deletes or edits, in
// record order, in text and JSON.
TEST_F(E2eTest, InspectFilesListsEveryTargetPath) {
    write_bytes(root_ / "mod" / "a.txt", "a");
    const fs::path package = make_package("mod.exe", {}, R"([
        {"id": "N1", "files": [{"source": "mod/a.txt", "target": "data\\a.txt"}]},
        {"id": "N2", "paths": ["data\\old.ide"]},
        {"id": "N6", "settings": [{"file": "data\\handling.cfg", "key": "LANDSTAL", "value": "1"}]}])");
    const ProgramRun text = cli({"inspect", package.string(), "--files"});
    EXPECT_EQ(text.exit_code, 0) << text.out << text.err;
    // Paths are listed with '/' although the records give them with '\\'. Each carries its
    // record's id, in record order.
    EXPECT_NE(text.out.find("Files:\n"
                            "  writes  data/a.txt  (N1)\n"
                            "  deletes data/old.ide  (N2)\n"
                            "  edits   data/handling.cfg  (N6)\n"),
              std::string::npos)
        << text.out;
    const ProgramRun plain = cli({"inspect", package.string()});
    // Without --files there is no Files section.
    EXPECT_EQ(plain.out.find("Files:"), std::string::npos) << plain.out;
    const ProgramRun json = cli({"inspect", package.string(), "--files", "--json"});
    EXPECT_NE(json.out.find(R"("use": "deletes")"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace brindle::e2e

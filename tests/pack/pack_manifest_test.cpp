/*
 * Checks how a JSON manifest becomes a pack plan: header entries plus install records. Most checks
 * write the plan into a real package and read it back. `parse` resolves relative paths against
 * `kFolder`. `write` parses, writes the package to `\p.exe` with the test stub and returns its
 * bytes together with the summary of where each entry landed. `Written` then slices an entry's id
 * and body out of those bytes, and `description_of` decodes the first header entry as the mod
 * description. The remaining tests cover defaults, description text handling, the order of raw
 * header entries, a table of error messages that each name the failing field, and raw records that
 * use identifiers no install action has.
 */
#include "brindle-pack/pack_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "pack/pack_test_support.h"
#include "presentation/mod_description_record.h"

namespace brindle::pack {
namespace {

using pack_test::bytes_of;
using pack_test::file_bytes;
using pack_test::put_file;
using pack_test::put_text;
using pack_test::stub_image;

// The manifest's folder; `description_file` and `raw_file` paths such as `data/n1.bin` or
// `../shots.bin` are resolved from here.
constexpr std::u16string_view kFolder = u"\\mods\\car";

// A package written from a manifest, read back entry by entry.
struct Written {
    // The whole written file: the stub image followed by the payload.
    std::vector<uint8_t> package;
    // Where each header entry and record was placed; its offsets index into `package`.
    PackageSummary summary;

    std::span<const uint8_t> body(const PackageSummary::Placed& placed) const {
        // Skips the 5-byte entry id (a 1-byte letter and a 4-byte number) and takes exactly
        // `body_size` bytes.
        return std::span(package).subspan(placed.offset + 5, placed.body_size);
    }
    PackageEntryId id(const PackageSummary::Placed& placed) const {
        // Reads the id back from the bytes rather than from the plan, so a misplaced offset in the
        // summary shows up as a wrong id.
        return {static_cast<char>(package[placed.offset]), load_u32(&package[placed.offset + 1])};
    }
};

class ManifestTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(create_folders(fs_, kFolder)); }

    Expected<PackPlan> parse(std::string_view json) {
        return parse_manifest(json, ManifestContext{fs_, std::u16string(kFolder)});
    }

    // A parse failure is recorded as a test failure and returns an empty `Written`, whose header
    // is empty, so callers stop without indexing into it.
    Written write(std::string_view json) {
        auto plan = parse(json);
        EXPECT_TRUE(plan) << plan.error().message;
        if (!plan) return {};
        auto out = fs_.open(u"\\p.exe", FileAccess::ReadWrite, kShareNone, FileDisposition::CreateAlways);
        EXPECT_TRUE(out);
        auto summary = write_package(**out, stub_image(), plan->header, plan->records);
        EXPECT_TRUE(summary) << summary.error().message;
        // Releases the output, which was opened with no sharing, before its bytes are read back.
        out->reset();
        return {file_bytes(fs_, u"\\p.exe"), summary ? *summary : PackageSummary{}};
    }

    ModDescriptionRecord description_of(const Written& written) {
        EXPECT_FALSE(written.summary.header.empty());
        if (written.summary.header.empty()) return {};
        // The description is always the first header entry, with id `V1`.
        EXPECT_EQ(written.id(written.summary.header[0]), (PackageEntryId{'V', 1}));
        ByteReader in(written.body(written.summary.header[0]));
        auto decoded = ModDescriptionRecord::decode(in);
        EXPECT_TRUE(decoded) << decoded.error().message;
        // The decoder must use up the whole body, so extra or missing bytes in the encoded record
        // fail the test.
        EXPECT_TRUE(in.at_end());
        return decoded ? decoded->record : ModDescriptionRecord{};
    }

    FakeFileSystem fs_;
};

// Description fields pass through into the record, and `publish: true` is stored as 1. Records
// keep their manifest order, including a repeated `N5`.
TEST_F(ManifestTest, FullManifestBecomesHeaderAndRecords) {
    put_file(fs_, u"\\mods\\car\\data\\n1.bin", std::vector<uint8_t>{1, 0, 0, 0, 9, 9});
    const Written written = write(R"({
        "description": {
            "mode": 1, "type": 63, "mod_id": 17752, "game_id": 2, "publish": true,
            "name": "Новый мод",
            "default_path": "\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas",
            "description": "First line\nSecond line\r\nThird"
        },
        "records": [
            {"id": "N5", "raw_hex": "00000000"},
            {"id": "N1", "raw_file": "data/n1.bin"},
            {"id": "N5", "raw_hex": "01 00 00 00 ff"}
        ]
    })");
    ASSERT_EQ(written.summary.header.size(), 1u);
    ModDescriptionRecord expected;
    expected.mode = 1;
    expected.type = 63;
    expected.mod_id = 17752;
    expected.game_id = 2;
    expected.publish = 1;
    expected.mod_name = "Новый мод";
    expected.default_path = "\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas";
    // A bare `\n` becomes CR LF, and an existing `\r\n` is kept as it is rather than doubled.
    expected.description = bytes_of("First line\r\nSecond line\r\nThird");
    EXPECT_EQ(description_of(written), expected);

    const auto& records = written.summary.records;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(written.id(records[0]), (PackageEntryId{'N', 5}));
    EXPECT_EQ(std::vector(written.body(records[0]).begin(), written.body(records[0]).end()),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(written.id(records[1]), (PackageEntryId{'N', 1}));
    EXPECT_EQ(std::vector(written.body(records[1]).begin(), written.body(records[1]).end()),
              (std::vector<uint8_t>{1, 0, 0, 0, 9, 9}));
    EXPECT_EQ(std::vector(written.body(records[2]).begin(), written.body(records[2]).end()),
              (std::vector<uint8_t>{1, 0, 0, 0, 0xFF}));
}

TEST_F(ManifestTest, DefaultsOfADescription) {
    const Written written = write(R"({"description": {"name": "M", "game_id": 2}})");
    ModDescriptionRecord expected;
    expected.mode = 1;
    // Only `mode` defaults to 1; every other field keeps the default of `ModDescriptionRecord`.
    expected.mod_name = "M";
    expected.game_id = 2;
    EXPECT_EQ(description_of(written), expected);
    // A manifest without `records` yields no records.
    EXPECT_TRUE(written.summary.records.empty());
}

TEST_F(ManifestTest, DescriptionFileIsReadRelativeToTheManifest) {
    // A byte-order mark is dropped and bare line feeds become CR LF.
    put_text(fs_, u"\\mods\\car\\readme.txt", "\xEF\xBB\xBFOne\nTwo\r\n\nThree");
    const Written written = write(R"({"description": {"name": "M", "game_id": 2, "mode": 2,
        "uninstall_path": "C:\\Games\\SA", "publish": 0, "description_file": "readme.txt"}})");
    const ModDescriptionRecord record = description_of(written);
    EXPECT_EQ(record.description, bytes_of("One\r\nTwo\r\n\r\nThree"));
    EXPECT_EQ(record.mode, 2);
    EXPECT_EQ(record.uninstall_path, "C:\\Games\\SA");
}

TEST_F(ManifestTest, RawHeaderEntriesFollowTheHeaderOrder) {
    // Written V1, V2, V3, V6 whatever the order in the manifest.
    put_file(fs_, u"\\mods\\shots.bin", std::vector<uint8_t>{2, 2});
    // Each header key takes its place from the key itself: `description` is V1, `screenshots` V2,
    // `tags` V3 and `models` V6, as the expected bodies show.
    const Written again = write(R"({
        "models": {"raw_hex": "0600"}, "tags": {"raw_hex": "03"},
        "description": {"raw_hex": "01"}, "screenshots": {"raw_file": "../shots.bin"}
    })");
    const auto& header = again.summary.header;
    ASSERT_EQ(header.size(), 4u);
    const PackageEntryId ids[] = {{'V', 1}, {'V', 2}, {'V', 3}, {'V', 6}};
    // Raw bodies are copied verbatim: hex is decoded, and `../shots.bin` is read from
    // `\mods\shots.bin`.
    const std::vector<uint8_t> bodies[] = {{1}, {2, 2}, {3}, {6, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again.id(header[i]), ids[i]);
        EXPECT_EQ(std::vector(again.body(header[i]).begin(), again.body(header[i]).end()), bodies[i]);
    }
}

TEST_F(ManifestTest, ErrorsNameTheField) {
    // A lone 0xE9 byte is not valid UTF-8, so this file's text is rejected as a description.
    put_text(fs_, u"\\mods\\car\\latin1.txt", "caf\xE9");
    const std::string long_name(1024, 'n');
    // With the leading backslash, the `default_path` case below reaches 1024 characters, the same
    // length as the rejected name.
    const std::string fits_name(1023, 'n');
    struct Case {
        std::string manifest;
        std::string expected;  // the start of the message
    };
    // A valid description, so that the record cases fail only on the part under test.
    const std::string d = R"("description": {"name": "M", "game_id": 2})";
    const Case cases[] = {
        {"{", "manifest is not valid JSON: parse error at line 1, column 2"},
        {"[]", "manifest: expected an object, found an array"},
        {"{}", "description: missing"},
        {R"({"description": "M"})", "description: expected an object, found a string"},
        {R"({"description": {"game_id": 2}})", "description.name: missing"},
        {R"({"description": {"name": "", "game_id": 2}})", "description.name: missing"},
        {R"({"description": {"name": ")" + long_name + R"(", "game_id": 2}})", "description.name: text of 1024"},
        {R"({"description": {"name": "M", "game_id": 2, "default_path": "\\)" + fits_name + R"("}})",
         "description.default_path: text of 1024"},
        {R"({"description": {"name": "a\u0000b", "game_id": 2}})", "description.name: text contains a NUL"},
        {R"({"description": {"name": "M"}})", "description.game_id: missing"},
        {R"({"description": {"name": "M", "game_id": -1}})", "description.game_id: expected a whole number"},
        {R"({"description": {"name": "M", "game_id": 2, "mod_id": 1.5}})", "description.mod_id: expected a whole"},
        {R"({"description": {"name": "M", "game_id": 2, "type": "63"}})", "description.type: expected a whole"},
        {R"({"description": {"name": "M", "game_id": 4294967296}})", "description.game_id: expected a whole"},
        {R"({"description": {"name": "M", "game_id": 2, "mode": 3}})", "description.mode: expected 1"},
        {R"({"description": {"name": "M", "game_id": 2, "publish": 256}})", "description.publish: expected true, false"},
        {R"({"description": {"name": "M", "game_id": 2, "publish": "yes"}})", "description.publish: expected true, false"},
        {R"({"description": {"name": "M", "game_id": 2, "default_path": "Games\\SA"}})",
         "description.default_path: must begin with a backslash"},
        {R"({"description": {"name": "M", "game_id": 2, "nmae": "x"}})", "description.nmae: unknown field"},
        {R"({"description": {"name": "M", "game_id": 2, "description": "a", "description_file": "b"}})",
         "description.description_file: give either"},
        {R"({"description": {"name": "M", "game_id": 2, "description_file": "gone.txt"}})",
         "description.description_file: cannot"},
        {R"({"description": {"name": "M", "game_id": 2, "description_file": "latin1.txt"}})",
         "description.description_file: \"latin1.txt\" is not UTF-8"},
        {R"({"description": {"name": "M", "game_id": 2, "description": "a\u0000b"}})",
         "description.description: contains a NUL"},
        {R"({"description": {"name": "M", "name": "N", "game_id": 2}})", "manifest: the field \"name\" appears twice"},
        {"{" + d + R"(, "tags": {"count": 1}})", "tags.count: unknown field"},
        {"{" + d + R"(, "record": []})", "record: unknown field"},
        {"{" + d + R"(, "records": {}})", "records: expected an array, found an object"},
        {"{" + d + R"(, "records": [{"id": "N5", "raw_hex": ""}, 5]})", "records[1]: expected an object"},
        {"{" + d + R"(, "records": [{"raw_hex": "00"}]})", "records[0].id: missing"},
        {"{" + d + R"(, "records": [{"id": 5, "raw_hex": "00"}]})", "records[0].id: expected a string, found the number 5"},
        {"{" + d + R"(, "records": [{"id": "V1", "raw_hex": "00"}]})", "records[0].id: \"V1\" is not an install"},
        {"{" + d + R"(, "records": [{"id": "N05", "raw_hex": "00"}]})", "records[0].id: \"N05\" is not"},
        {"{" + d + R"(, "records": [{"id": "N", "raw_hex": "00"}]})", "records[0].id: \"N\" is not"},
        {"{" + d + R"(, "records": [{"id": "N4294967296", "raw_hex": "00"}]})", "records[0].id: \"N4294967296\""},
        {"{" + d + R"(, "records": [{"id": "N-1", "raw_hex": "00"}]})", "records[0].id: \"N-1\" is not"},
        {"{" + d + R"(, "records": [{"id": "N5", "raw_hex": "000"}]})", "records[0].raw_hex: odd digit at position 2"},
        {"{" + d + R"(, "records": [{"id": "N5", "raw_hex": "0 0"}]})", "records[0].raw_hex: odd digit at position 0"},
        {"{" + d + R"(, "records": [{"id": "N5", "raw_hex": "0g"}]})", "records[0].raw_hex: not a hexadecimal digit: 'g'"},
        {"{" + d + R"(, "records": [{"id": "N5", "raw_hex": "00", "raw_file": "x"}]})",
         "records[0].raw_file: give either"},
        {"{" + d + R"(, "records": [{"id": "N5", "raw_file": "gone.bin"}]})",
         "records[0].raw_file: \"gone.bin\" is not a file"},
        {"{" + d + R"(, "records": [{"id": "N5", "raw_hex": "00", "size": 1}]})", "records[0].size: unknown field"},
        {"{" + d + R"(, "records": [{"id": "N3", "files": 1}]})", "records[0].files: expected an array"},
        {"{" + d + R"(, "records": [{"id": "N9"}]})", "records[0].id: no install action has the identifier N9"},
    };
    for (const Case& c : cases) {
        // Traces are cut to 200 characters because the long-name manifests run past 1000.
        SCOPED_TRACE(c.manifest.substr(0, 200));
        auto plan = parse(c.manifest);
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error().message.substr(0, c.expected.size()), c.expected) << plan.error().message;
    }
}

TEST_F(ManifestTest, RawRecordsMayUseIdentifiersNoActionHas) {
    // Packages with unclaimed identifiers are what tests of the reader need.
    const Written written = write(R"({"description": {"name": "M", "game_id": 2},
        "records": [{"id": "N4294967295", "raw_hex": ""}]})");
    ASSERT_EQ(written.summary.records.size(), 1u);
    // The largest 32-bit number is accepted as an id.
    EXPECT_EQ(written.id(written.summary.records[0]), (PackageEntryId{'N', 4294967295u}));
    // An empty `raw_hex` gives a record with a zero-length body.
    EXPECT_EQ(written.summary.records[0].body_size, 0u);
}

}  // namespace
}  // namespace brindle::pack

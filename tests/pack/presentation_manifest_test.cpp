// The manifest's screenshots, tags and models: what each becomes in the
// package, read back with the installer's own decoders, and the fields the
// packer refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "brindle-pack/pack_manifest.h"
#include "pack/pack_test_support.h"
#include "presentation/model_choice_record.h"
#include "presentation/screenshot_record.h"
#include "presentation/test_pictures.h"
#include "presentation/xtag_record.h"

namespace brindle::pack {
namespace {

using pack_test::file_bytes;
using pack_test::put_file;
using pack_test::put_text;
using pack_test::stub_image;

// Folder that the manifest's relative paths resolve against; SetUp creates it before putting any
// picture or text file under it.
constexpr std::u16string_view kPresentationFolder = u"\\mods\\car";
// Every manifest starts with this description, so each case supplies only the entries it is about.
constexpr std::string_view kDescription = R"("description": {"name": "Car", "game_id": 2})";

class PresentationManifest : public testing::Test {
protected:
    // Files any case may name: one picture per accepted format, a text file that is no picture, a
    // PNG header made with 20000 and 20 that the packer refuses as too large, a 4-by-4 model
    // picture, and a model text file that starts with a UTF-8 byte order mark and uses CRLF
    // breaks.
    void SetUp() override {
        ASSERT_TRUE(create_folders(fs_, kPresentationFolder));
        put_file(fs_, u"\\mods\\car\\shots\\a.jpg", test_pictures::jpeg());
        put_file(fs_, u"\\mods\\car\\shots\\b.png", test_pictures::png());
        put_file(fs_, u"\\mods\\car\\shots\\c.gif", test_pictures::gif());
        put_file(fs_, u"\\mods\\car\\shots\\d.bmp", test_pictures::bitmap());
        put_text(fs_, u"\\mods\\car\\shots\\notes.txt", "not a picture");
        put_file(fs_, u"\\mods\\car\\shots\\huge.png", test_pictures::png_header(20000, 20));
        put_file(fs_, u"\\mods\\car\\models\\267.png", test_pictures::png(4, 4));
        put_text(fs_, u"\\mods\\car\\models\\411.ini", "\xEF\xBB\xBF[411]\r\nen=Cheetah\r\n[N3]\r\n0=cheetah.dff");
    }

    // The body of header entry `number` of the package the manifest makes.
    Expected<std::vector<uint8_t>> body(std::string_view entries, uint32_t number) {
        // Wraps the entries and the shared description in one JSON object, so a bad entry fails
        // inside parse_manifest.
        const std::string json = "{" + std::string(kDescription) + ", " + std::string(entries) + "}";
        auto plan = parse_manifest(json, ManifestContext{fs_, std::u16string(kPresentationFolder)});
        // Parse and packing errors come back as the result, and that is how the refusal cases read
        // their messages.
        if (!plan) return std::move(plan).error();
        auto out = fs_.open(u"\\p.exe", FileAccess::ReadWrite, kShareNone, FileDisposition::CreateAlways);
        EXPECT_TRUE(out);
        // The summary's header list gives each placed entry's offset and body size within the
        // package.
        auto summary = write_package(**out, stub_image(), plan->header, plan->records);
        if (!summary) return std::move(summary).error();
        // Releases the handle, which was opened with no sharing, before the package is read back
        // whole.
        out->reset();
        const std::vector<uint8_t> package = file_bytes(fs_, u"\\p.exe");
        for (const auto& placed : summary->header) {
            // Each placed entry is read as one byte, then a 32-bit entry number, then the body, so
            // the number sits at offset + 1 and the body at offset + 5.
            if (load_u32(&package[placed.offset + 1]) == number) {
                const auto bytes = std::span(package).subspan(placed.offset + 5, placed.body_size);
                return std::vector<uint8_t>(bytes.begin(), bytes.end());
            }
        }
        // Reached when packing succeeded but made no entry with the requested number.
        return make_error("no such entry");
    }

    FakeFileSystem fs_;
};

// Entry 2 holds the screenshots, and the expected record pairs JPEG with 1, bitmap with 2, GIF
// with 3 and PNG with 4. A bare path, or an object without a format, is identified from its bytes.
// A named format must agree with those bytes, and format 0 stores the text file's bytes as they
// are.
TEST_F(PresentationManifest, ScreenshotsTakeTheirFormatFromTheFile) {
    const auto bytes = body(R"("screenshots": {"files": ["shots/a.jpg", "shots/b.png", {"file": "shots/c.gif"},
                                                          {"file": "shots/d.bmp", "format": "bitmap"},
                                                          {"file": "shots/notes.txt", "format": 0}]})",
                            2);
    ASSERT_TRUE(bytes) << bytes.error().message;
    ByteReader reader(*bytes);
    const auto record = ScrinRecord::decode(reader);
    ASSERT_TRUE(record);
    // The whole body must decode as one record, with no bytes left over.
    EXPECT_TRUE(reader.at_end());
    const std::vector<ScrinEntry> expected = {
        {1, test_pictures::jpeg()},
        {4, test_pictures::png()},
        {3, test_pictures::gif()},
        {2, test_pictures::bitmap()},
        {0, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
    };
    EXPECT_EQ(record->pictures, expected);
}

// Named tags come out ordered by tag number rather than by their order in the manifest.
// uploader_id and model_id become the ids of the uploader and model tags, and every other tag gets
// id 0; extra tags follow with the numbers given.
TEST_F(PresentationManifest, TagsInTheirOrderWithIds) {
    const auto bytes = body(R"("tags": {"author": "Автор", "author_site": "https://example.org", "uploader": "up7",
                                        "uploader_id": 51234, "model": "Infernus", "model_id": 411,
                                        "extra": [{"tag": 7, "value": "seven"}]})",
                            3);
    ASSERT_TRUE(bytes) << bytes.error().message;
    ByteReader reader(*bytes);
    const auto record = XTagRecord::decode(reader);
    ASSERT_TRUE(record);
    // Builds an expected tag from its number, id and the value's UTF-8 bytes, so the Cyrillic
    // author compares byte for byte.
    auto tag = [](uint32_t number, uint32_t id, std::string_view value) {
        return XTag{number, id, std::vector<uint8_t>(value.begin(), value.end())};
    };
    EXPECT_EQ(record->tags, (std::vector<XTag>{tag(1, 0, "https://example.org"), tag(3, 0, "Автор"),
                                               tag(4, 51234, "up7"), tag(10, 411, "Infernus"), tag(7, 0, "seven")}));
}

// Page one builds its caption and model text from names and sections; page two takes its caption
// as given and reads its model text from a file.
TEST_F(PresentationManifest, ModelsWithNamesSectionsAndWholeFragments) {
    const auto bytes = body(R"("models": {"pages": [
        {"kind": 1, "names": {"en": "All", "ru": "Все"}, "models": [
            {"id": 267, "picture": "models/267.png", "names": {"en": "Infernus"},
             "sections": {"N3": ["infernus.dff", "infernus.txd"], "N6": {"handling": "INFERNUS 1500"}}}]},
        {"kind": 2, "number": 7, "caption": "[7]\nen=Sports", "models": [
            {"id": 411, "picture": "models/267.png", "text_file": "models/411.ini"}]}]})",
                            6);
    ASSERT_TRUE(bytes) << bytes.error().message;
    ByteReader reader(*bytes);
    const auto record = ModelChoiceRecord::decode(reader);
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(record->marker, model_choice::kChoiceMarker);
    ASSERT_EQ(record->pages.size(), 2u);
    EXPECT_EQ(record->pages[0].kind, 1);
    // A caption built from names is a bracketed header line followed by one language=name line per
    // name, joined with CRLF.
    EXPECT_EQ(record->pages[0].caption, "[1]\r\nen=All\r\nru=Все");
    ASSERT_EQ(record->pages[0].pictures.size(), 1u);
    EXPECT_EQ(record->pages[0].pictures[0].model_id, 267u);
    EXPECT_EQ(record->pages[0].pictures[0].picture, test_pictures::png(4, 4));
    // Model text opens with the id in brackets and the English name. A list section numbers its
    // items from 0, while an object section keeps its own keys.
    EXPECT_EQ(record->pages[0].pictures[0].text,
              "[267]\r\nen=Infernus\r\n[N3]\r\n0=infernus.dff\r\n1=infernus.txd\r\n[N6]\r\nhandling=INFERNUS 1500");
    EXPECT_EQ(record->pages[1].kind, 2);
    // A caption given as text keeps its lone LF and is not rewritten to CRLF.
    EXPECT_EQ(record->pages[1].caption, "[7]\nen=Sports");
    // The text file comes back without its byte order mark and is otherwise unchanged.
    EXPECT_EQ(record->pages[1].pictures.at(0).text, "[411]\r\nen=Cheetah\r\n[N3]\r\n0=cheetah.dff");
}

// Each refused manifest must fail, and its message must contain the given words, which name the
// file, field or limit at fault. The entry number 0 plays no part, since every case must fail
// before any entry is looked up.
TEST_F(PresentationManifest, RefusedFieldsNameTheirPlace) {
    struct Case {
        const char* entries;
        const char* message;
    };
    // In order: no recognisable picture, a picture over the size limit, a declared format that
    // contradicts the file, a missing file named in the message, an unknown key, uploader_id
    // without uploader, a misspelt tag key, a non-PNG model picture, no English name, a name over
    // two lines, names together with text, a refused kind, and a page without models.
    const Case cases[] = {
        {R"("screenshots": {"files": ["shots/notes.txt"]})", "no PNG, JPEG, GIF or bitmap"},
        {R"("screenshots": {"files": ["shots/huge.png"]})", "at most 16384"},
        {R"("screenshots": {"files": [{"file": "shots/a.jpg", "format": "png"}]})", "holds a JPEG picture"},
        {R"("screenshots": {"files": ["shots/missing.png"]})", "missing.png"},
        {R"("screenshots": {"pictures": []})", "files"},
        {R"("tags": {"uploader_id": 5})", "given without uploader"},
        {R"("tags": {"autor": "x"})", "autor"},
        {R"("models": {"pages": [{"models": [{"id": 1, "picture": "shots/a.jpg", "names": {"en": "A"}}]}]})",
         "model pictures are PNG"},
        {R"("models": {"pages": [{"models": [{"id": 1, "picture": "models/267.png", "names": {"ru": "A"}}]}]})",
         "English name"},
        {R"("models": {"pages": [{"models": [{"id": 1, "picture": "models/267.png", "names": {"en": "A\nB"}}]}]})",
         "one line"},
        {R"("models": {"pages": [{"models": [{"id": 1, "picture": "models/267.png", "names": {"en": "A"},
                                               "text": "[1]"}]}]})",
         "not both"},
        {R"("models": {"pages": [{"kind": 40000, "models": []}]})", "kind"},
        {R"("models": {"pages": [{}]})", "models"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const auto bytes = body(c.entries, 0);
        ASSERT_FALSE(bytes);
        EXPECT_NE(bytes.error().message.find(c.message), std::string::npos) << bytes.error().message;
    }
}

}  // namespace
}  // namespace brindle::pack

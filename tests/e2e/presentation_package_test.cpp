// A package with every kind of header entry, end to end: packed from
// picture files and a manifest, inspected field by field (text, JSON and
// the pictures written out), extracted with its readme, installed, and its
// uninstaller inspected for the model it records.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/e2e_support.h"
#include "presentation/test_pictures.h"

namespace brindle::e2e {
namespace {

using nlohmann::json;

// Copies the bytes one for one into a std::string, because write_bytes takes and read_bytes
// returns std::string, so a picture's bytes can be written and later compared directly.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each test starts from car.exe, packed in SetUp from five screenshot files, two model pictures,
// one data file and a manifest that fills description, screenshots, tags, models and records; the
// tests then run the command line against that package.
class PresentationPackage : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        // Every path in the manifest below, such as shots/1.jpg or models/267.png, names a file
        // under one of these three folders.
        fs::create_directories(root_ / "shots");
        fs::create_directories(root_ / "models");
        fs::create_directories(root_ / "files");
        write_bytes(root_ / "shots" / "1.jpg", text(test_pictures::jpeg(6, 4)));
        write_bytes(root_ / "shots" / "2.png", text(test_pictures::png(3, 5)));
        write_bytes(root_ / "shots" / "3.gif", text(test_pictures::gif()));
        write_bytes(root_ / "shots" / "4.bmp", text(test_pictures::bitmap(2, 2)));
        // Not a picture: the manifest gives it format 0, and inspect reports it as stepped over
        // with a size of 9, the length of "odd bytes".
        write_bytes(root_ / "shots" / "odd.bin", "odd bytes");
        // The two 4 x 4 pictures differ only in the third argument, so InspectWritesThePicturesOut
        // can tell which model each written file belongs to.
        write_bytes(root_ / "models" / "267.png", text(test_pictures::png(4, 4, 1)));
        write_bytes(root_ / "models" / "411.png", text(test_pictures::png(4, 4, 2)));
        // ExtractWritesFilesAndReadme expects this text back under data\handling.cfg, the target
        // that record N1 gives it.
        write_bytes(root_ / "files" / "handling.cfg", "INFERNUS 1500");
        package_ = root_ / "car.exe";
        // The three description lines come back CRLF-joined in the readme, the tag model_id 267
        // matches the first model, and N1 copies a file while N2 only names a path.
        const ProgramRun packed = pack(R"({
          "description": {"name": "Машина", "game_id": 2, "mod_id": 17752, "type": 63,
                          "description": "Line one\nLine two\nLine three"},
          "screenshots": {"files": ["shots/1.jpg", "shots/2.png", "shots/3.gif", "shots/4.bmp",
                                   {"file": "shots/odd.bin", "format": 0}]},
          "tags": {"author": "Автор", "author_site": "https://example.org/autor", "uploader": "user7",
                   "uploader_id": 51234, "model": "Infernus", "model_id": 267},
          "models": {"pages": [
            {"kind": 1, "names": {"en": "All"}, "models": [
              {"id": 267, "picture": "models/267.png", "names": {"en": "Infernus", "ru": "Инфернус"},
               "sections": {"N3": ["infernus.dff", "infernus.txd"]}}]},
            {"kind": 2, "names": {"en": "Sports"}, "models": [
              {"id": 411, "picture": "models/411.png", "names": {"en": "Cheetah"}}]}]},
          "records": [
            {"id": "N1", "files": [{"source": "files/handling.cfg", "target": "data\\handling.cfg"}]},
            {"id": "N2", "paths": ["data\\old.cfg"]}
          ]})",
                                       package_);
        // A failed pack stops the test here, before any test body runs against a missing package.
        ASSERT_EQ(packed.exit_code, 0) << packed.err;
    }

    fs::path package_;
};

TEST_F(PresentationPackage, InspectDecodesEveryHeaderEntry) {
    const ProgramRun run = cli({"inspect", package_.string(), "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["verdict"], "intact");
    // Entries 1 to 3 must be V2, V3 and V6; the id of entry 0 is not checked.
    ASSERT_EQ(report["header"]["count"], 4);
    EXPECT_EQ(report["header"]["entries"][1]["id"], "V2");
    EXPECT_EQ(report["header"]["entries"][2]["id"], "V3");
    EXPECT_EQ(report["header"]["entries"][3]["id"], "V6");
    EXPECT_EQ(report["description"]["mod_name"], "Машина");

    const json& shots = report["screenshots"];
    ASSERT_EQ(shots.size(), 5u);
    // The format byte does not follow manifest order: the JPEG is 1, the PNG 4, the GIF 3 and the
    // bitmap 2. The GIF is expected at 1 x 1 because test_pictures::gif() takes no size.
    const struct {
        int format;
        const char* name;
        const char* picture;
        int width, height;
    } expected[] = {
        {1, "JPEG", "JPEG", 6, 4}, {4, "PNG", "PNG", 3, 5}, {3, "GIF", "GIF", 1, 1}, {2, "bitmap", "bitmap", 2, 2}};
    // Only the first four screenshots have a picture to decode; the format 0 entry is checked on
    // its own below.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i]["index"], i);
        EXPECT_EQ(shots[i]["format"], expected[i].format);
        EXPECT_EQ(shots[i]["format_name"], expected[i].name);
        EXPECT_EQ(shots[i]["picture"], expected[i].picture);
        EXPECT_EQ(shots[i]["width"], expected[i].width);
        EXPECT_EQ(shots[i]["height"], expected[i].height);
        EXPECT_EQ(shots[i]["problem"], "");
    }
    // The entry with no known format keeps its byte count, 9, and gets a null picture rather than
    // a name.
    EXPECT_EQ(shots[4]["format"], 0);
    EXPECT_EQ(shots[4]["size"], 9);
    EXPECT_TRUE(shots[4]["picture"].is_null());

    const json& tags = report["tags"];
    // The manifest's six tag fields make four entries: the site is tag 1, the author tag 3, the
    // uploader tag 4 carrying uploader_id 51234, and the model tag 10 carrying model_id 267.
    ASSERT_EQ(tags.size(), 4u);
    const struct {
        int tag, id;
        const char* name;
        const char* value;
    } tagExpected[] = {{1, 0, "author's web site", "https://example.org/autor"},
                       {3, 0, "author's name", "Автор"},
                       {4, 51234, "uploader's user name", "user7"},
                       {10, 267, "replaced model", "Infernus"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tags[i]["tag"], tagExpected[i].tag);
        EXPECT_EQ(tags[i]["id"], tagExpected[i].id);
        EXPECT_EQ(tags[i]["name"], tagExpected[i].name);
        EXPECT_EQ(tags[i]["value"], tagExpected[i].value);
    }

    const json& models = report["models"];
    // A packed package is expected to carry marker 216584 and a choice; the uninstaller test below
    // expects marker 0.
    EXPECT_EQ(models["marker"], 216584);
    EXPECT_EQ(models["choice"], true);
    ASSERT_EQ(models["pages"].size(), 2u);
    const json& all = models["pages"][0];
    EXPECT_EQ(all["kind"], 1);
    EXPECT_EQ(all["all_models"], true);
    // The caption is the page's names written as a section headed by the kind, [1], then one
    // lang=name line, with CRLF between lines.
    EXPECT_EQ(all["caption"], "[1]\r\nen=All");
    ASSERT_EQ(all["models"].size(), 1u);
    EXPECT_EQ(all["models"][0]["model_id"], 267);
    EXPECT_EQ(all["models"][0]["name"], "Infernus");
    EXPECT_EQ(all["models"][0]["picture"], "PNG");
    EXPECT_EQ(all["models"][0]["width"], 4);
    // After the [id] section with one line per name comes each named section, its files numbered
    // from 0.
    EXPECT_EQ(all["models"][0]["text"],
              "[267]\r\nen=Infernus\r\nru=Инфернус\r\n[N3]\r\n0=infernus.dff\r\n1=infernus.txd");
    EXPECT_EQ(models["pages"][1]["kind"], 2);
    EXPECT_EQ(models["pages"][1]["caption"], "[2]\r\nen=Sports");
    EXPECT_EQ(models["pages"][1]["models"][0]["name"], "Cheetah");

    // The text form says the same for a person.
    const ProgramRun plain = cli({"inspect", package_.string()});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    // In the text form the CRLF inside a caption shows as " | ", and the format 0 screenshot is
    // reported as stepped over with its size.
    for (const char* line :
         {"      screenshots    5", "        0. JPEG, JPEG 6 x 4, ", "        4. format 0 (stepped over), 9 bytes",
          "      tags           4", "        4 (uploader's user name) \"user7\", id 51234",
          "      models         marker 216584 (a choice), 2 pages",
          "        page 0, kind 1 (all models), caption \"[1] | en=All\"",
          "          model 267 \"Infernus\", picture PNG 4 x 4"}) {
        EXPECT_NE(plain.out.find(line), std::string::npos) << line << "\n" << plain.out;
    }
}

// Pictures are written as screenshot-<index>.<ext> and model-<page>-<index>-<id>.png, byte for
// byte as they were packed, while the JSON still goes to standard output.
TEST_F(PresentationPackage, InspectWritesThePicturesOut) {
    const fs::path pictures = root_ / "out" / "pictures";
    const ProgramRun run = cli({"inspect", package_.string(), "--json", "--screenshots", pictures.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(json::accept(run.out));
    EXPECT_EQ(read_bytes(pictures / "screenshot-0.jpg"), text(test_pictures::jpeg(6, 4)));
    EXPECT_EQ(read_bytes(pictures / "screenshot-1.png"), text(test_pictures::png(3, 5)));
    EXPECT_EQ(read_bytes(pictures / "screenshot-2.gif"), text(test_pictures::gif()));
    EXPECT_EQ(read_bytes(pictures / "screenshot-3.bmp"), text(test_pictures::bitmap(2, 2)));
    EXPECT_EQ(read_bytes(pictures / "model-0-0-267.png"), text(test_pictures::png(4, 4, 1)));
    EXPECT_EQ(read_bytes(pictures / "model-1-0-411.png"), text(test_pictures::png(4, 4, 2)));
    // The picture of an unknown format byte is not written.
    size_t count = 0;
    // Six files: four screenshots and two model pictures, with odd.bin left out.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(pictures)) ++count;
    EXPECT_EQ(count, 6u);
}

TEST_F(PresentationPackage, ExtractWritesFilesAndReadme) {
    // The missing folder is created by extract itself.
    const fs::path into = root_ / "manual" / "new";  // created when missing
    const ProgramRun run = cli({"extract", package_.string(), into.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
    // Extraction writes nothing into the game folder.
    EXPECT_TRUE(fs::is_empty(game_));
    // The output folder is named after the package's stem, car.
    const fs::path folder = into / "car";
    // The backslashed target data\handling.cfg becomes nested folders under the copy folder.
    EXPECT_EQ(read_bytes(folder / "To copy to game folder" / "data" / "handling.cfg"), "INFERNUS 1500");
    const std::string readme = read_bytes(folder / "readme.txt");
    // rfind with start 0 tests for a prefix: a UTF-8 byte order mark, the name, a rule of 61
    // dashes, then the description with CRLF line ends.
    EXPECT_EQ(readme.rfind("\xEF\xBB\xBF"
                           "Машина\r\n" +
                               std::string(61, '-') + "\r\nLine one\r\nLine two\r\nLine three\r\n",
                           0),
              0u)
        << readme;
    EXPECT_NE(readme.find("\r\n1) Copying files to the game folder:\r\n"), std::string::npos) << readme;
    EXPECT_NE(readme.find("\r\nAuthor:Автор\r\nauthor`s site:https://example.org/autor\r\n"
                          "Was added to the site by user:user7\r\n"),
              std::string::npos)
        << readme;
    EXPECT_TRUE(fs::exists(folder / "brindle.invalid.url"));
    EXPECT_NE(run.out.find("readme.txt"), std::string::npos) << run.out;
}

// A missing package and a missing argument both give exit code 2; a damaged package gives 3.
TEST_F(PresentationPackage, ExtractRefusesWhatItCannotExtract) {
    const ProgramRun missing = cli({"extract", (root_ / "none.exe").string(), (root_ / "x").string()});
    EXPECT_EQ(missing.exit_code, 2) << missing.err;
    const ProgramRun usage = cli({"extract", package_.string()});
    EXPECT_EQ(usage.exit_code, 2) << usage.err;

    std::string damaged = read_bytes(package_);
    // Cutting 20 bytes off the end damages the package; the refusal must come before the target
    // folder is made.
    damaged.resize(damaged.size() - 20);
    write_bytes(root_ / "damaged.exe", damaged);
    const ProgramRun refused = cli({"extract", (root_ / "damaged.exe").string(), (root_ / "y").string()});
    EXPECT_EQ(refused.exit_code, 3) << refused.err;
    EXPECT_FALSE(fs::exists(root_ / "y"));
}

// Installing without naming a model records 267 in the uninstaller: one page of kind 1 with an
// empty caption, with the tag and all five screenshots kept.
TEST_F(PresentationPackage, UninstallerRecordsTheChosenModel) {
    place_game();
    const fs::path uninstaller = root_ / "uninstall.exe";
    const ProgramRun installed =
        cli({"install", package_.string(), "--game", game_.string(), "--uninstaller", uninstaller.string()});
    ASSERT_EQ(installed.exit_code, 0) << installed.err << installed.out;

    const ProgramRun run = cli({"inspect", uninstaller.string(), "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["kind"], "uninstaller");
    const json& models = report["models"];
    EXPECT_EQ(models["marker"], 0);
    ASSERT_EQ(models["pages"].size(), 1u);
    EXPECT_EQ(models["pages"][0]["kind"], 1);
    EXPECT_EQ(models["pages"][0]["caption"], "");
    ASSERT_EQ(models["pages"][0]["models"].size(), 1u);
    EXPECT_EQ(models["pages"][0]["models"][0]["model_id"], 267);
    EXPECT_EQ(report["tags"][3]["id"], 267);
    EXPECT_EQ(report["screenshots"].size(), 5u);

    // The uninstaller just inspected must also undo the installation.
    const ProgramRun uninstalled = cli({"uninstall", uninstaller.string(), "--game", game_.string()});
    EXPECT_EQ(uninstalled.exit_code, 0) << uninstalled.err;
}

}  // namespace
}  // namespace brindle::e2e

namespace brindle::e2e {
namespace {

TEST_F(E2eTest, ModelCaptionThatIsNoUtf8ShowsAReplacementCharacter) {
    // One page whose caption is the byte 0xFF, which no UTF-8 text holds:
    // the caption reads as U+FFFD, as the description and the X-tags would,
    // and the package is sound.
    const fs::path package = root_ / "bad-caption.exe";
    // The models section is given as raw bytes rather than pages, so the caption can hold a byte
    // that the page form would not produce.
    const ProgramRun packed = pack(R"({"description": {"name": "Test mod", "game_id": 2},
                                       "models": {"raw_hex": "084E0300 0100 0100 00000000 01000000 FF"},
                                       "records": []})",
                                   package);
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    const ProgramRun inspected = cli({"inspect", package.string()});
    EXPECT_EQ(inspected.exit_code, 0) << inspected.out;
    // EF BF BD is U+FFFD encoded in UTF-8, so the text report stays valid UTF-8.
    EXPECT_NE(inspected.out.find("caption \"\xEF\xBF\xBD\""), std::string::npos) << inspected.out;
    EXPECT_NE(inspected.out.find("Verdict:         intact"), std::string::npos) << inspected.out;
    place_game();
    // The undecodable caption stops neither inspection nor installation.
    const ProgramRun installed = cli({"install", package.string(), "--game", game_.string()});
    EXPECT_EQ(installed.exit_code, 0) << installed.err;
}

}  // namespace
}  // namespace brindle::e2e

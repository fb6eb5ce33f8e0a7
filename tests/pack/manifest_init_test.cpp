/*
 * Tests run_init_job, which writes a JSON manifest listing every file of a mod folder, and
 * relative_path, which expresses one path relative to another. A fixture fills a FakeFileSystem
 * with a four-file mod folder and a stub image, and reads written manifests back as JSON. The
 * tests show that packing from a generated manifest gives the same bytes as packing a whole-folder
 * record. They check how source paths are written for several placements of the manifest, and that
 * refused jobs leave an existing file untouched. A table covers relative_path across drives, UNC
 * shares and dot segments.
 */
#include "brindle-pack/manifest_init.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/text.h"
#include "brindle-pack/pack_job.h"
#include "pack/pack_test_support.h"
#include "platform/win_error.h"

namespace brindle::pack {
namespace {

using pack_test::file_bytes;
using pack_test::put_file;
using pack_test::put_text;
using pack_test::stub_image;

class ManifestInitTest : public testing::Test {
protected:
    // "Models" and "models" differ only in case. The expected listing files both of their entries
    // under "Models", the spelling created first.
    void SetUp() override {
        put_text(fs_, u"\\work\\mods\\harbour\\readme.txt", "read me");
        put_text(fs_, u"\\work\\mods\\harbour\\data\\handling.cfg", "handling");
        put_text(fs_, u"\\work\\mods\\harbour\\Models\\Гавань.dff", "model");
        put_text(fs_, u"\\work\\mods\\harbour\\models\\b.txd", "texture");
        put_file(fs_, u"\\tools\\stub.exe", stub_image());
        // The output folder must exist before any pack job writes to it.
        ASSERT_TRUE(create_folders(fs_, u"\\out"));
    }

    // nlohmann::json::parse throws on text that is not JSON, which fails the test.
    nlohmann::json manifest(std::u16string_view path) {
        const auto bytes = file_bytes(fs_, path);
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    }

    // Reads only the first record's files, as (source, target) pairs in written order.
    std::vector<std::pair<std::string, std::string>> entries(std::u16string_view path) {
        std::vector<std::pair<std::string, std::string>> out;
        const nlohmann::json written = manifest(path);
        for (const auto& entry : written["records"][0]["files"]) out.emplace_back(entry["source"], entry["target"]);
        return out;
    }

    FakeFileSystem fs_;
};

// What the author gets packs to the same package as a record that takes
// the whole folder: every file, in the packing order, at its own place.
TEST_F(ManifestInitTest, PacksLikeTheWholeFolder) {
    // The third InitJob member acts as a force flag: false refuses an existing manifest, and true
    // overwrites it (see KeepsAnExistingManifestAndRefusesNoFiles).
    auto made = run_init_job(fs_, {u"\\work\\mods\\harbour", u"\\work\\mods\\harbour.json", false});
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_EQ(made->files, 4u);
    const nlohmann::json written = manifest(u"\\work\\mods\\harbour.json");
    EXPECT_EQ(written["description"]["name"], "harbour");
    EXPECT_EQ(written["description"]["game_id"], 2);

    // Only "records" is replaced, with one folder record whose source "harbour" is relative to the
    // manifest's folder. Identical outputs then show that the generated file order and targets
    // match folder packing.
    nlohmann::json whole = written;
    whole["records"] = nlohmann::json::parse(R"([{"id": "N1", "folders": [{"source": "harbour"}]}])");
    const std::string text = whole.dump();
    put_text(fs_, u"\\work\\mods\\whole.json", text);

    auto from_init = run_pack_job(fs_, {u"\\work\\mods\\harbour.json", u"\\tools\\stub.exe", u"\\out\\a.exe"});
    ASSERT_TRUE(from_init) << from_init.error().message;
    auto from_folder = run_pack_job(fs_, {u"\\work\\mods\\whole.json", u"\\tools\\stub.exe", u"\\out\\b.exe"});
    ASSERT_TRUE(from_folder) << from_folder.error().message;
    EXPECT_EQ(file_bytes(fs_, u"\\out\\a.exe"), file_bytes(fs_, u"\\out\\b.exe"));
}

TEST_F(ManifestInitTest, SourcesStartAtTheManifestsFolder) {
    struct Case {
        const char* what;
        std::u16string folder;
        std::u16string manifest;
        std::string readme;  // the source of readme.txt
        size_t files;
    };
    // The readme's source shows the rule: below the manifest's folder it is plain relative, under
    // a sibling it starts with "../", and when the two share only the root it is absolute with
    // forward slashes. readme.txt is expected last because "readme" sorts after "data" and
    // "Models".
    const Case cases[] = {
        {"beside the folder", u"\\work\\mods\\harbour", u"\\work\\mods\\m.json", "harbour/readme.txt", 4},
        {"above it", u"\\work\\mods\\harbour", u"\\work\\m.json", "mods/harbour/readme.txt", 4},
        {"elsewhere", u"\\work\\mods\\harbour", u"\\pack\\m.json", "/work/mods/harbour/readme.txt", 4},
        {"below a sibling", u"\\work\\mods\\harbour", u"\\work\\pack\\m.json", "../mods/harbour/readme.txt", 4},
        {"both relative to the current folder", u"harbour", u"m.json", "harbour/readme.txt", 4},
        // Not listing itself (last: it stays in the folder).
        {"inside it", u"\\work\\mods\\harbour", u"\\work\\mods\\harbour\\m.json", "readme.txt", 4},
    };
    ASSERT_TRUE(create_folders(fs_, u"\\pack"));
    ASSERT_TRUE(create_folders(fs_, u"\\work\\pack"));
    // The case with relative paths resolves both paths against this folder, so it writes the same
    // \work\mods\m.json as the first case.
    ASSERT_TRUE(fs_.set_current_folder(u"\\work\\mods"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Force is set because the relative case overwrites the manifest written by the first
        // case.
        auto made = run_init_job(fs_, {c.folder, c.manifest, true});
        ASSERT_TRUE(made) << made.error().message;
        EXPECT_EQ(made->files, c.files);
        const auto listed = entries(c.manifest);
        ASSERT_EQ(listed.size(), c.files);
        EXPECT_EQ(listed.back(), (std::pair<std::string, std::string>{c.readme, "readme.txt"}));
        // Each manifest must also pack. Every case writes to the same output file.
        auto packed = run_pack_job(fs_, {c.manifest, u"\\tools\\stub.exe", u"\\out\\m.exe"});
        EXPECT_TRUE(packed) << packed.error().message;
    }
    // Sources use forward slashes and targets backslashes. Within Models, "b.txd" comes before the
    // Cyrillic name, and names are compared without regard to case.
    const auto listed = entries(u"\\work\\mods\\m.json");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"harbour/data/handling.cfg", "data\\handling.cfg"},
        {"harbour/Models/b.txd", "Models\\b.txd"},  // one folder: names compare without case
        {"harbour/Models/Гавань.dff", "Models\\Гавань.dff"},
        {"harbour/readme.txt", "readme.txt"},
    };
    EXPECT_EQ(listed, expected);
}

TEST_F(ManifestInitTest, KeepsAnExistingManifestAndRefusesNoFiles) {
    // After each refused case this file must still hold exactly these bytes.
    put_text(fs_, u"\\work\\edited.json", "an author's edits");
    ASSERT_TRUE(create_folders(fs_, u"\\work\\empty\\sub"));
    struct Case {
        const char* what;
        InitJob job;
        uint32_t code;
        std::string message;
    };
    // The empty folder holds only a subfolder, so subfolders alone do not count as files. That
    // refusal carries code 0. A missing mod folder and a missing manifest folder both give
    // kPathNotFound, with different messages.
    const Case cases[] = {
        {"existing", {u"\\work\\mods\\harbour", u"\\work\\edited.json", false}, win_error::kFileExists, "--force"},
        {"no files", {u"\\work\\empty", u"\\work\\edited.json", true}, 0, "holds no files"},
        {"no folder", {u"\\work\\none", u"\\work\\edited.json", true}, win_error::kPathNotFound, "is not a folder"},
        {"manifest's folder missing", {u"\\work\\mods\\harbour", u"\\nowhere\\m.json", false},
         win_error::kPathNotFound, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = run_init_job(fs_, c.job);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().code, c.code);
        EXPECT_NE(made.error().message.find(c.message), std::string::npos) << made.error().message;
        EXPECT_EQ(file_bytes(fs_, u"\\work\\edited.json"), pack_test::bytes_of("an author's edits"));
    }
    // The same folder and manifest that were refused without force now overwrite the edited file.
    auto forced = run_init_job(fs_, {u"\\work\\mods\\harbour", u"\\work\\edited.json", true});
    ASSERT_TRUE(forced) << forced.error().message;
    EXPECT_EQ(entries(u"\\work\\edited.json").size(), 4u);
}

// Results use forward slashes, and drive letters match without regard to case. Dot segments are
// resolved first: "/a/./b/../c" becomes "/a/c", so "/a/c/d" gives "d". Different drives or UNC
// shares yield the target as an absolute path. Equal paths give ".".
TEST(RelativePath, Cases) {
    struct Case {
        std::u16string_view from;
        std::u16string_view to;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"/a/b", u"/a/b/c", u"c"},
        {u"/a/b", u"/a/d/e", u"../d/e"},
        {u"/a/b", u"/a/b", u"."},
        {u"/", u"/a", u"a"},
        {u"/a/b", u"/c/d", u"/c/d"},
        {u"/a/./b/../c", u"/a/c/d", u"d"},
        {u"C:\\x\\y", u"c:\\x\\z", u"../z"},
        {u"C:\\x", u"D:\\y", u"D:/y"},
        {u"\\\\srv\\s1\\x", u"\\\\srv\\s2\\y", u"//srv/s2/y"},
        {u"\\\\srv\\s1\\x", u"\\\\srv\\s1\\y", u"../y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16_to_utf8(relative_path(c.from, c.to)), utf16_to_utf8(c.expected))
            << utf16_to_utf8(c.from) << " -> " << utf16_to_utf8(c.to);
    }
}

}  // namespace
}  // namespace brindle::pack

// Packages of archive install ("N3") and archive delete ("N4") records
// through the programs, on a game folder from the fixture maker:
// brindle-pack builds them, brindle-cli installs them, `img` looks at the
// archive, and the uninstaller puts every entry back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "actions/img_archive.h"
#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "e2e/e2e_support.h"
#include "platform/native_file_system.h"

namespace brindle::e2e {
namespace {

using Content = std::vector<std::pair<std::string, std::string>>;

// Every entry's name and bytes, sorted by name.
Content archive_content(const fs::path& path) {
    // Unlike the crash harness's version, failures here are recorded as test failures. An
    // unreadable archive yields empty content, and a failed seek or short read leaves an entry
    // partly zero-filled.
    const auto files = make_native_file_system();
    Content content;
    auto archive = ImgArchive::OpenForReading(*files, utf8_to_utf16(path.string()));
    EXPECT_TRUE(archive);
    if (!archive) return content;
    for (size_t i = 0; i < (*archive)->Entries().size(); ++i) {
        const ImgEntry entry = (*archive)->Entries()[i];
        std::string data(static_cast<size_t>(entry.ByteSize()), '\0');
        auto file = (*archive)->SeekEntryData(i);
        EXPECT_TRUE(file);
        size_t filled = 0;
        while (file && filled < data.size()) {
            auto n = (*file)->read(std::span(reinterpret_cast<uint8_t*>(data.data()) + filled, data.size() - filled));
            if (!n || *n == 0) break;
            filled += *n;
        }
        content.emplace_back(entry.Name, std::move(data));
    }
    // Sorting by name lets the comparison at the end ignore where the uninstaller placed each
    // entry.
    std::sort(content.begin(), content.end());
    return content;
}

class ArchivePackage : public E2eTest {};

TEST_F(ArchivePackage, InstallLookAndUninstall) {
    const auto files = make_native_file_system();
    // Default options; the test relies on the folder holding models/gta3.img.
    ASSERT_TRUE(fixture::make_game_folder(*files, utf8_to_utf16(game_.string()), {}));
    const fs::path archive = game_ / "models" / "gta3.img";
    // Taken before anything is installed, so the check after uninstalling compares against the
    // fixture's own entries.
    const Content before = archive_content(archive);
    // At 70000 bytes the model is not a whole number of 2048-byte sectors, so the padding check
    // below means something.
    const std::string model = fixture::invented_bytes(7, 70000);
    write_bytes(root_ / "mod" / "hero.dff", model);
    write_bytes(root_ / "mod" / "model00003.col", "new collision");

    // The N3 record adds two files, naming the archive with both separator styles and giving the
    // second an explicit upper-case entry name; the N4 record deletes one entry.
    const fs::path package = make_package("archive mod.exe", {}, R"([
        {"id": "N3", "files": [{"source": "mod/hero.dff", "archive": "models\\gta3.img"},
                               {"source": "mod/model00003.col", "archive": "models/gta3.img", "name": "MODEL00003.COL"}]},
        {"id": "N4", "entries": [{"archive": "models\\gta3.img", "name": "model00010.ifp"}]}])");
    const ProgramRun inspected = cli({"inspect", package.string()});
    EXPECT_EQ(inspected.exit_code, 0) << inspected.out << inspected.err;

    // Without registration the game's archive gets no mark either, so it
    // reads exactly as before once the mod is uninstalled.
    const ProgramRun installed =
        cli({"install", package.string(), "--game", game_.string(), "--silent", "--no-register"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;

    const ProgramRun verified = cli({"img", "verify", archive.string()});
    EXPECT_EQ(verified.exit_code, 0) << verified.out << verified.err;
    const ProgramRun listed = cli({"img", "list", archive.string()});
    EXPECT_NE(listed.out.find("hero.dff"), std::string::npos);
    // The entry deleted by the N4 record must no longer be listed.
    EXPECT_EQ(listed.out.find("model00010.ifp"), std::string::npos);
    const ProgramRun extracted =
        cli({"img", "extract", archive.string(), "HERO.DFF", "--out", (root_ / "hero.out").string()});
    ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
    std::string padded = model;
    // Extraction yields whole sectors: (70000 + 2047) / 2048 = 35 sectors, so 71680 bytes with
    // zeros after the model.
    padded.resize((model.size() + 2047) / 2048 * 2048, '\0');
    EXPECT_EQ(read_bytes(root_ / "hero.out"), padded);

    // Manual mode: the files go into a folder named for the archive, and
    // the readme says where to import them.
    const ProgramRun unpacked = cli({"extract", package.string(), (root_ / "manual").string(), "--silent"});
    ASSERT_EQ(unpacked.exit_code, 0) << unpacked.out << unpacked.err;
    // The manual folder is named for the package without ".exe", and the file inside it keeps the
    // model's unpadded bytes.
    const fs::path manual = root_ / "manual" / "archive mod";
    EXPECT_EQ(read_bytes(manual / "To import to gta3.img" / "hero.dff"), model);
    const std::string readme = read_bytes(manual / "readme.txt");
    EXPECT_NE(readme.find("import files from the folder  \"To import to gta3.img\"  into the archive -  "
                          "[Game folder]\\models\\gta3.img"),
              std::string::npos)
        << readme;

    const fs::path uninstaller = game_ / "Tessaly" / "Uninstall archive mod.exe";
    ASSERT_TRUE(fs::is_regular_file(uninstaller));
    const ProgramRun uninstalled = cli({"uninstall", uninstaller.string(), "--game", game_.string()});
    ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    // Every entry, including the deleted one and any the mod replaced, must read exactly as before
    // the install.
    EXPECT_EQ(archive_content(archive), before);
}

TEST_F(ArchivePackage, ImgRefusesDamageAndBadUsage) {
    const auto files = make_native_file_system();
    fixture::GameFolderOptions options;
    options.entries = 3;
    ASSERT_TRUE(fixture::make_game_folder(*files, utf8_to_utf16(game_.string()), options));
    const fs::path archive = game_ / "models" / "gta3.img";
    std::string bytes = read_bytes(archive);
    bytes[8 + 32 + 4] = 100;  // the second entry now reaches past the end
    write_bytes(archive, bytes);
    const ProgramRun verified = cli({"img", "verify", archive.string()});
    // A damaged archive makes verify exit with 3 and name the problem.
    EXPECT_EQ(verified.exit_code, 3);
    EXPECT_NE(verified.out.find("past the end of the file"), std::string::npos) << verified.out;
    // A name from an archive is no path to write to.
    const std::vector<uint8_t> evil = fixture::img_bytes({{"..\\evil.dff", "evil"}});
    write_bytes(game_ / "evil.img", std::string(evil.begin(), evil.end()));
    // Extracting the "..\\evil.dff" entry without --out must fail with 1, pointing at --out, and
    // write nothing at either the parent path or the literal name.
    const ProgramRun escaped = cli({"img", "extract", (game_ / "evil.img").string(), "..\\evil.dff"});
    EXPECT_EQ(escaped.exit_code, 1);
    EXPECT_NE(escaped.err.find("--out"), std::string::npos) << escaped.err;
    EXPECT_FALSE(fs::exists(work_.parent_path() / "evil.dff"));
    EXPECT_FALSE(fs::exists(work_ / "..\\evil.dff"));
    // A missing archive, an extract that names no entry, and shrink all exit with 2.
    EXPECT_EQ(cli({"img", "list", (game_ / "none.img").string()}).exit_code, 2);
    EXPECT_EQ(cli({"img", "extract", archive.string()}).exit_code, 2);
    EXPECT_EQ(cli({"img", "shrink", archive.string()}).exit_code, 2);
}

}  // namespace
}  // namespace brindle::e2e

// What the programs write outside a package's records, where another
// program has put links in the game folder: the Tessaly folder and the
// uninstaller in it, the models folder and its archive (which gets the
// archive mark), the readme of an extraction with its temporary file and
// the shortcut beside it. Each is refused, never written through: what the
// link leads to stays as it was, and the link stays a link.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "actions/img_archive.h"
#include "base/md5.h"
#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "e2e/e2e_support.h"
#include "engine/distribution_site.h"
#include "platform/native_file_system.h"

namespace brindle::e2e {
namespace {

constexpr const char* kOwnWriteRecords = R"([
    {"id": "N1", "files": [{"source": "mod/new.txt", "target": "data\\new.txt"}]}
])";

// Each file below `folder` with its size and digest: short enough to show
// what changed in an archive.
std::map<std::string, std::string> digests(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& [path, bytes] : snapshot(folder)) {
        const auto digest = md5(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        found[path] = std::to_string(bytes.size()) + " bytes, MD5 " + hex_upper(digest);
    }
    return found;
}

class OwnWrites : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        write_bytes(root_ / "mod" / "new.txt", "a new file\r\n");
        package_ = make_package("mod.exe", {}, kOwnWriteRecords);
    }

    // A game folder from the fixture maker, and a folder outside it with a
    // copy of its archive (not yet marked) and a file. A game folder `seen`
    // before has the mark in its archive, so the installation keeps what its
    // Tessaly folder holds.
    void FreshFolders(bool seen) {
        std::error_code ignored;
        fs::remove_all(game_, ignored);
        fs::remove_all(outside(), ignored);
        fs::remove_all(root_ / "extracted", ignored);
        const auto files = make_native_file_system();
        ASSERT_TRUE(fixture::make_game_folder(*files, utf8_to_utf16(game_.string()), {}));
        fs::create_directories(outside());
        fs::copy_file(game_ / "models" / "gta3.img", outside() / "gta3.img");
        write_bytes(outside() / "victim.txt", "the user's own file\r\n");
        if (seen) {
            auto archive = ImgArchive::OpenForEditing(*files, utf8_to_utf16((game_ / "models" / "gta3.img").string()));
            ASSERT_TRUE(archive);
            ASSERT_TRUE((*archive)->WriteMetka());
        }
        fs::create_directories(root_ / "extracted" / "mod");
    }

    fs::path outside() const { return root_ / "outside"; }

    fs::path package_;
};

TEST_F(OwnWrites, LinksInTheGameFolderAreRefusedNotWrittenThrough) {
    struct Case {
        const char* what;
        bool extract;  // an extraction into root_/extracted, else an installation
        bool seen;     // the game folder has been installed into before
        // Puts the link in place; returns it.
        std::function<fs::path(const fs::path& game, const fs::path& extracted, const fs::path& outside)> plant;
    };
    const std::string shortcut = utf16_to_utf8(distribution_site::kDomain) + ".url";
    const Case cases[] = {
        {"the Tessaly folder is a link to a folder outside", false, true,
         [](const fs::path& game, const fs::path&, const fs::path& out) {
             fs::create_directory_symlink(out, game / "Tessaly");
             return game / "Tessaly";
         }},
        {"the uninstaller is a link to a file outside", false, true,
         [](const fs::path& game, const fs::path&, const fs::path& out) {
             fs::create_directories(game / "Tessaly");
             fs::create_symlink(out / "victim.txt", game / "Tessaly" / "Uninstall mod.exe");
             return game / "Tessaly" / "Uninstall mod.exe";
         }},
        {"the models folder is a link to a folder outside", false, false,
         [](const fs::path& game, const fs::path&, const fs::path& out) {
             fs::remove_all(game / "models");
             fs::create_directory_symlink(out, game / "models");
             return game / "models";
         }},
        {"models/gta3.img is a link to an archive outside", false, false,
         [](const fs::path& game, const fs::path&, const fs::path& out) {
             fs::remove(game / "models" / "gta3.img");
             fs::create_symlink(out / "gta3.img", game / "models" / "gta3.img");
             return game / "models" / "gta3.img";
         }},
        {"readme.txt is a link to a file outside", true, false,
         [](const fs::path&, const fs::path& extracted, const fs::path& out) {
             fs::create_symlink(out / "victim.txt", extracted / "readme.txt");
             return extracted / "readme.txt";
         }},
        {"the readme's temporary file is a link to a file not yet made outside", true, false,
         [](const fs::path&, const fs::path& extracted, const fs::path& out) {
             fs::create_symlink(out / "made.txt", extracted / "readme.txt.brindle-tmp");
             return extracted / "readme.txt.brindle-tmp";
         }},
        {"the shortcut is a link to a file outside", true, false,
         [&shortcut](const fs::path&, const fs::path& extracted, const fs::path& out) {
             fs::create_symlink(out / "victim.txt", extracted / shortcut);
             return extracted / shortcut;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFolders(c.seen);
        const fs::path link = c.plant(game_, root_ / "extracted" / "mod", outside());
        const fs::path target = fs::read_symlink(link);
        const auto before = digests(outside());

        const ProgramRun run = c.extract
                                   ? cli({"extract", package_.string(), (root_ / "extracted").string(), "--silent"})
                                   : cli({"install", package_.string(), "--game", game_.string(), "--silent"});

        EXPECT_EQ(digests(outside()), before) << run.out << run.err;
        EXPECT_TRUE(fs::is_symlink(link));
        if (fs::is_symlink(link)) {
            EXPECT_EQ(fs::read_symlink(link), target);
        }
    }
}

}  // namespace
}  // namespace brindle::e2e

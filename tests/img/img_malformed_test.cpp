// Archives the fuzz harness found trouble with (fuzz/malformed/img_directory/):
// each is read, judged and, when accepted for editing, takes an addition
// and the mark entry without growing past what the edit adds, and stays
// sound.

#include <gtest/gtest.h>

#include "base/malformed_inputs.h"
#include "img/img_test_support.h"
#include "platform/file_util.h"

namespace brindle::img_test {
namespace {

using engine_test::file_bytes;
using engine_test::put_file;

constexpr std::u16string_view kMalformedArchive = u"\\game\\models\\gta3.img";

TEST(ImgMalformed, FuzzFindingsAreReadAndEditedSafely) {
#ifndef BRINDLE_MALFORMED_DIR
    GTEST_SKIP() << "the findings are read from the source tree, which only the native build sees";
#else
    const auto inputs = malformed::inputs(BRINDLE_MALFORMED_DIR, "img_directory");
    ASSERT_FALSE(inputs.empty());
    for (const malformed::Input& input : inputs) {
        SCOPED_TRACE(input.name);
        engine_test::TestServices env;
        ASSERT_TRUE(create_folders(env.files, u"\\game\\models"));
        put_file(env.files, kMalformedArchive, input.bytes);
        auto archive = ImgArchive::OpenForEditing(env.files, std::u16string(kMalformedArchive));
        if (!archive) continue;  // refused: nothing to edit
        const std::string data(3000, 'm');
        ASSERT_TRUE((*archive)->Add("added.dff", data.size(), [&](File& out, uint64_t) {
            return out.write(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        }));
        ASSERT_TRUE((*archive)->Commit());
        ASSERT_TRUE((*archive)->WriteMetka());
        archive->reset();

        // The data goes after what the archive holds: the file grows by the
        // two sectors added, the mark's sector and at most a copy of the
        // old data moved to make room for the directory.
        const uint64_t before = img::sector_bytes(img::sectors_for(input.bytes.size()));
        const std::vector<uint8_t> after = file_bytes(env.files, kMalformedArchive);
        EXPECT_LE(after.size(), 2 * before + 3 * img::kSector);
        auto file = env.files.open(kMalformedArchive, FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
        ASSERT_TRUE(file);
        auto directory = read_img_directory(**file);
        ASSERT_TRUE(directory);
        EXPECT_EQ(img_directory_faults(*directory), std::vector<std::string>{});
    }
#endif
}

}  // namespace
}  // namespace brindle::img_test

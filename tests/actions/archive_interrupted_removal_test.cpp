// An archive removal moves the entries after the removed one up with one
// write; a kill or a power loss cuts such a write at a page or sector
// boundary, which always falls 24 bytes into an entry. The archive must
// stay editable, and the next edit finishes the removal, so that an
// uninstall can put the entry back.

#include <gtest/gtest.h>

#include <algorithm>

#include "actions/actions_test_support.h"
#include "actions/img_archive.h"
#include "img/img_test_support.h"

namespace brindle::actions_test {
namespace {

constexpr std::u16string_view kInterruptedArchive = u"\\game\\models\\gta3.img";

// Names of 20 bytes: a cut 24 bytes into an entry leaves 16 of them.
const std::vector<img_test::ImgItem> kItems = {{"first_long_entry.dff", "one"},
                                               {"removed_long_ent.dff", "two"},
                                               {"second_long_entr.txd", "three"},
                                               {"third_long_entry.col", "four"}};

// The archive of kItems with the removal of entry 1 cut off while slot
// `torn` was written: the slots before it hold their successors, slot
// `torn` only the first `written` bytes of its successor.
std::vector<uint8_t> cut_removal(size_t torn, size_t written) {
    std::vector<uint8_t> bytes = fixture::img_bytes(kItems);
    const auto slot = [&](size_t i) { return bytes.begin() + static_cast<std::ptrdiff_t>(img::entry_position(i)); };
    for (size_t i = 1; i < torn; ++i) std::copy(slot(i + 1), slot(i + 2), slot(i));
    std::copy(slot(torn + 1), slot(torn + 1) + static_cast<std::ptrdiff_t>(written), slot(torn));
    return bytes;
}

std::vector<std::string> names(FileSystem& files) {
    std::vector<std::string> listed;
    for (const auto& [name, data] : img_test::content_of(files, kInterruptedArchive)) listed.push_back(name);
    return listed;
}

TEST(ArchiveInterruptedRemoval, AnEntryCutAtABoundaryIsAcceptedAndTheRemovalFinished) {
    for (const size_t torn : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE("cut in slot " + std::to_string(torn));
        TestServices env;
        engine_test::put_file(env.files, kInterruptedArchive, cut_removal(torn, 24));
        auto archive = ImgArchive::OpenForEditing(env.files, std::u16string(kInterruptedArchive));
        ASSERT_TRUE(archive) << archive.error().message;
        archive->reset();
        EXPECT_EQ(names(env.files),
                  (std::vector<std::string>{"first_long_entry.dff", "second_long_entr.txd", "third_long_entry.col"}));
    }
}

TEST(ArchiveInterruptedRemoval, SharedSectorsThatNoCutLeavesAreKept) {
    // Cut 8 bytes in, the slot keeps its own name with another's place: no
    // boundary falls there, so this is no removal to finish but two entries
    // that share sectors, as other tools leave them. Opening changes
    // nothing and drops no entry.
    TestServices env;
    const std::vector<uint8_t> bytes = cut_removal(2, 8);
    engine_test::put_file(env.files, kInterruptedArchive, bytes);
    auto archive = ImgArchive::OpenForEditing(env.files, std::u16string(kInterruptedArchive));
    ASSERT_TRUE(archive) << archive.error().message;
    EXPECT_EQ((*archive)->Entries().size(), 4u);
    archive->reset();
    EXPECT_EQ(engine_test::file_bytes(env.files, kInterruptedArchive), bytes);
}

}  // namespace
}  // namespace brindle::actions_test

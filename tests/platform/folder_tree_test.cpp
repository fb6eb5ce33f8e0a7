// Folder trees through the file service: removal and subfolder listing.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fake/fake_file_system.h"
#include "platform/file_util.h"
#include "platform/folder_tree.h"
#include "sandbox.h"

namespace brindle {
namespace {

using test::Backend;

// The sandbox is built per backend from the parameter; with no SetUp, each test checks readiness
// itself.
class FolderTree : public testing::TestWithParam<Backend> {
protected:
    test::Sandbox box{GetParam()};
};

TEST_P(FolderTree, RemovesEverythingInsideReadOnlyFilesIncluded) {
    ASSERT_TRUE(box.ready());
    FileSystem& fs = box.fs();
    const std::u16string top = box.path("Tessaly");
    ASSERT_TRUE(create_folders(fs, box.path("Tessaly/GTA San Andreas/deep")));
    test::write_text(fs, box.path("Tessaly/GTA San Andreas/Uninstall.lnk"), "link");
    test::write_text(fs, box.path("Tessaly/GTA San Andreas/deep/x.txt"), "x");
    ASSERT_TRUE(fs.set_attributes(box.path("Tessaly/GTA San Andreas/deep/x.txt"), file_attr::kReadOnly));
    test::write_text(fs, box.path("keep.txt"), "keep");

    // Only folders are listed, so keep.txt is absent, and a missing folder yields an empty list
    // rather than an error.
    auto names = subfolder_names(fs, box.root());
    EXPECT_EQ(names, std::vector<std::u16string>{u"Tessaly"});
    EXPECT_TRUE(subfolder_names(fs, box.path("missing")).empty());

    ASSERT_TRUE(remove_folder_tree(fs, top));
    EXPECT_FALSE(folder_exists(fs, top));
    EXPECT_TRUE(file_exists(fs, box.path("keep.txt")));
    // Gone already: nothing to do.
    EXPECT_TRUE(remove_folder_tree(fs, top));
}

// Runs the tree tests once per backend, named after the backend.
INSTANTIATE_TEST_SUITE_P(Backends, FolderTree, testing::Values(Backend::Fake, Backend::Native),
                         [](const auto& info) { return test::backend_name(info.param); });

}  // namespace
}  // namespace brindle

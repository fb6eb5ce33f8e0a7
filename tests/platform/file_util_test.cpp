/*
 * Tests the file helpers (whole-file atomic writes, size-capped reads and nested folder creation)
 * once per backend through a shared sandbox, then runs a disk-full case on the fake alone. Each
 * test builds its paths relative to the sandbox root, and SetUp stops a test before its body if
 * the sandbox is not ready. The name-listing helper sorts what it returns, so comparisons do not
 * depend on the order a backend lists entries in.
 */
#include "platform/file_util.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "platform/fake/fake_file_system.h"
#include "platform/sandbox.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using test::Backend;
using test::bytes_of;
using test::error_code;
using test::read_text;
using test::write_text;

// Returns a folder's entry names in sorted order; a failed listing is recorded as a test failure
// and gives an empty list, so later size checks fail instead of indexing into nothing.
std::vector<std::u16string> names_in(FileSystem& fs, const std::u16string& folder) {
    std::vector<std::u16string> names;
    auto entries = fs.list_folder(folder);
    EXPECT_TRUE(entries);
    if (entries)
        for (const auto& entry : *entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

class FileUtil : public testing::TestWithParam<Backend> {
protected:
    // The sandbox is built from the backend parameter here, so it exists before SetUp checks it.
    FileUtil() : sandbox_(GetParam()) {}
    void SetUp() override { ASSERT_TRUE(sandbox_.ready()); }
    FileSystem& fs() { return sandbox_.fs(); }
    std::u16string at(std::string_view relative) const { return sandbox_.path(relative); }

    test::Sandbox sandbox_;
};

TEST_P(FileUtil, WriteFileAtomicCreatesAndReplacesWithoutLeftovers) {
    // The first content is longer than the later one, so a replacement that kept the old length
    // would leave trailing bytes in the read at the next check.
    ASSERT_TRUE(write_file_atomic(fs(), at("Settings.ini"), bytes_of("a much longer first content")));
    EXPECT_EQ(read_text(fs(), at("Settings.ini")), "a much longer first content");
    // The same name in another case must resolve to the existing file rather than create a second
    // one.
    ASSERT_TRUE(write_file_atomic(fs(), at("settings.INI"), bytes_of("short")));
    EXPECT_EQ(read_text(fs(), at("Settings.ini")), "short");
    // An empty buffer still creates the file, with zero bytes.
    ASSERT_TRUE(write_file_atomic(fs(), at("empty.txt"), {}));
    EXPECT_EQ(read_text(fs(), at("empty.txt")), "");
    // Replacing under another case may keep either case (Windows takes the
    // new one): only the count shows that no temporary file is left.
    const auto names = names_in(fs(), sandbox_.root());
    // Exactly two entries: the ini file under one of its cases and empty.txt, so a third entry
    // would be a leftover temporary.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(equals_ignore_case(names[0], u"empty.txt") || equals_ignore_case(names[1], u"empty.txt"));
}

TEST_P(FileUtil, WriteFileAtomicLeavesARefusedTargetAlone) {
    // A missing parent folder fails with path-not-found, before the read-only case below.
    EXPECT_EQ(error_code(write_file_atomic(fs(), at("none\\file.txt"), bytes_of("x"))),
              win_error::kPathNotFound);
    if (GetParam() == Backend::Native && test::running_under_wine())
        GTEST_SKIP() << "Wine leaves the read-only attribute to the host's permissions";

    // A read-only target cannot be replaced.
    write_text(fs(), at("locked.txt"), "old");
    ASSERT_TRUE(fs().set_attributes(at("locked.txt"), file_attr::kReadOnly));
    auto written = write_file_atomic(fs(), at("locked.txt"), bytes_of("new"));
    ASSERT_FALSE(written);
    EXPECT_EQ(error_code(written), win_error::kAccessDenied);
    EXPECT_EQ(read_text(fs(), at("locked.txt")), "old");
    // The old file is the only name left, so the refused write left no temporary behind.
    EXPECT_EQ(names_in(fs(), sandbox_.root()), std::vector<std::u16string>{u"locked.txt"});
}

TEST_P(FileUtil, ReadFileRefusesFilesAboveTheLimit) {
    write_text(fs(), at("ten.bin"), "0123456789");
    // A limit equal to the size is accepted; 9 for the same 10 bytes is refused as a whole rather
    // than cut short.
    auto all = read_file(fs(), at("ten.bin"), 10);
    ASSERT_TRUE(all);
    EXPECT_EQ(std::string(all->begin(), all->end()), "0123456789");
    auto refused = read_file(fs(), at("ten.bin"), 9);
    ASSERT_FALSE(refused);
    EXPECT_EQ(error_code(refused), win_error::kNotEnoughMemory);
    EXPECT_EQ(error_code(read_file(fs(), at("none.bin"), 10)), win_error::kFileNotFound);
}

TEST_P(FileUtil, CreateFoldersMakesEveryMissingLevel) {
    // Mixed separators and a trailing one are accepted, and each of the three levels is made.
    ASSERT_TRUE(create_folders(fs(), at("a\\B/c\\")));
    EXPECT_TRUE(folder_exists(fs(), at("A\\b\\C")));
    EXPECT_FALSE(file_exists(fs(), at("a\\b\\c")));
    // A tree that already exists is a success, not an error.
    ASSERT_TRUE(create_folders(fs(), at("a\\b\\c")));  // nothing to do
    ASSERT_TRUE(create_folders(fs(), at("a\\b\\d")));
    EXPECT_EQ(names_in(fs(), at("a\\b")), (std::vector<std::u16string>{u"c", u"d"}));

    // A file in the way.
    write_text(fs(), at("a\\file"), "x");
    // A file where a folder is needed fails the call, whether it sits midway or is the last name,
    // and the file is left in place.
    EXPECT_FALSE(create_folders(fs(), at("a\\file\\sub")));
    EXPECT_FALSE(create_folders(fs(), at("a\\file")));
    EXPECT_TRUE(file_exists(fs(), at("a\\file")));
}

// Runs every parameterized test once per backend, named after the backend.
INSTANTIATE_TEST_SUITE_P(Backends, FileUtil, testing::Values(Backend::Fake, Backend::Native),
                         [](const auto& info) { return test::backend_name(info.param); });

TEST(FileUtilFaults, WriteFileAtomicKeepsTheTargetWhenTheDiskIsFull) {
    FakeFileSystem fs;
    write_text(fs, u"\\game.ini", "old content");
    // Four bytes free: the 11 bytes of "new content" cannot be written beside the old file, but
    // the 3 bytes of "new" can.
    fs.set_capacity(fs.stored_bytes() + 4);

    auto written = write_file_atomic(fs, u"\\game.ini", bytes_of("new content"));
    ASSERT_FALSE(written);
    EXPECT_EQ(error_code(written), win_error::kDiskFull);
    EXPECT_EQ(read_text(fs, u"\\game.ini"), "old content");
    // After the failure no partial temporary file remains beside the target.
    EXPECT_EQ(names_in(fs, u"\\"), std::vector<std::u16string>{u"game.ini"});

    // Whatever fits still goes through.
    ASSERT_TRUE(write_file_atomic(fs, u"\\game.ini", bytes_of("new")));
    EXPECT_EQ(read_text(fs, u"\\game.ini"), "new");
}

}  // namespace
}  // namespace brindle

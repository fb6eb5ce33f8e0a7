// Files staged from the package in slices and published together: the
// content across slice boundaries, and the callbacks that let a window
// live through a long wait for the disk.

#include <gtest/gtest.h>

#include "actions/actions_test_support.h"
#include "actions/staged_file.h"
#include "engine/package_reader.h"
#include "platform/fake/fake_file_system.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;

constexpr uint64_t kSlice = kWriteOutSlice;

// A package holding `content` alone, read from its start.
PackageReader package_of(FileSystem& files, const std::string& content) {
    put_file(files, u"\\package.bin", content);
    auto file = files.open(u"\\package.bin", FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
    EXPECT_TRUE(file);
    PackageReader reader;
    EXPECT_TRUE(reader.Open(std::move(*file), 0, content.size()));
    return reader;
}

TEST(StagedFile, ContentSurvivesEverySliceBoundary) {
    // The last one also passes a flush of the whole file (every 32 MiB).
    const uint64_t sizes[] = {0, 1, kSlice - 1, kSlice, kSlice + 1, 2 * kSlice + 5, (uint64_t{32} << 20) + 3};
    for (const uint64_t size : sizes) {
        SCOPED_TRACE(size);
        FakeFileSystem files;
        ASSERT_TRUE(create_folders(files, u"\\game"));
        put_file(files, u"\\game\\x.bin", "old");
        const std::string content = pattern_text(static_cast<size_t>(size), 3) + "tail";
        PackageReader package = package_of(files, content);
        std::vector<uint8_t> buffer(1 << 20);
        uint64_t left = 99;
        ASSERT_TRUE(stage_from_package(files, package, u"\\game\\x.bin", size, buffer, left));
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(package.Position(), size);
        // Staged only: the target is untouched until it is published.
        EXPECT_EQ(file_text(files, u"\\game\\x.bin"), "old");

        const std::u16string target = u"\\game\\x.bin";
        size_t published = 0;
        ASSERT_TRUE(publish_staged(files, std::span(&target, 1), published));
        EXPECT_EQ(published, 1u);
        EXPECT_TRUE(file_text(files, target) == content.substr(0, static_cast<size_t>(size)));
        EXPECT_FALSE(file_exists(files, staged_name(target)));
    }
}

TEST(StagedFile, PublishingCallsBackWhileItWaitsAndRenames) {
    struct Case {
        const char* what;
        std::vector<uint64_t> sizes;
        int atLeast;
    };
    const Case cases[] = {
        // Two slices waited for, one call on each side of the flush, one
        // after the rename.
        {"one file of more than two slices", {2 * kSlice + 5}, 5},
        // Two while the files are waited for (every 64 files), two around
        // the flush, one after each rename.
        {"130 small files", std::vector<uint64_t>(130, 10), 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileSystem files;
        ASSERT_TRUE(create_folders(files, u"\\game"));
        std::string content;
        for (const uint64_t size : c.sizes) content += pattern_text(static_cast<size_t>(size), 5);
        PackageReader package = package_of(files, content);
        std::vector<uint8_t> buffer(1 << 20);
        std::vector<std::u16string> targets;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            targets.push_back(u"\\game\\f" + utf8_to_utf16(std::to_string(i)) + u".bin");
            uint64_t left = 0;
            ASSERT_TRUE(stage_from_package(files, package, targets.back(), c.sizes[i], buffer, left));
        }
        int calls = 0;
        size_t published = 0;
        ASSERT_TRUE(publish_staged(files, targets, published, [&] { ++calls; }));
        EXPECT_EQ(published, targets.size());
        EXPECT_GE(calls, c.atLeast);
        for (const std::u16string& target : targets) EXPECT_TRUE(file_exists(files, target));
    }
}

}  // namespace
}  // namespace brindle::actions_test

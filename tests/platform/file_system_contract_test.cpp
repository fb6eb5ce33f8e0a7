// The behaviour every file service backend shares, checked against the fake
// and against the backend of the system the tests run on (POSIX natively,
// Win32 under Windows or Wine).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "platform/file_util.h"
#include "platform/sandbox.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using test::Backend;
using test::bytes_of;
using test::error_code;
using test::read_text;
using test::write_text;

// Parameterised fixture: each test runs once for each backend, inside a sandbox built from
// GetParam(). at() turns a path relative to the sandbox into the full path the backend is given.
class FileSystemContract : public testing::TestWithParam<Backend> {
protected:
    FileSystemContract() : sandbox_(GetParam()) {}

    // A sandbox that failed to set up stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(sandbox_.ready()); }

    FileSystem& fs() { return sandbox_.fs(); }
    std::u16string at(std::string_view relative) const { return sandbox_.path(relative); }

    // Records a non-fatal failure carrying the backend's message and returns null on failure, so
    // callers ASSERT_TRUE on the pointer before using it.
    std::unique_ptr<File> open(std::string_view relative, FileAccess access, uint32_t share,
                               FileDisposition disposition = FileDisposition::OpenExisting) {
        auto file = fs().open(at(relative), access, share, disposition);
        EXPECT_TRUE(file) << file.error().message;
        return file ? std::move(file).value() : nullptr;
    }

    // Returns the names sorted, so comparisons do not depend on the order the backend lists
    // entries in. If the listing fails, the failure is recorded and an empty list is returned.
    std::vector<std::string> names_in(std::string_view relative) {
        auto entries = fs().list_folder(at(relative));
        EXPECT_TRUE(entries) << entries.error().message;
        std::vector<std::string> names;
        if (entries)
            for (const auto& entry : *entries) names.push_back(utf16_to_utf8(entry.name));
        std::sort(names.begin(), names.end());
        return names;
    }

    test::Sandbox sandbox_;
};

// Each row opens a file that either exists or not, with one disposition and access, and gives the
// expected error code (0 for success) and the size after a successful open.
TEST_P(FileSystemContract, DispositionsCreateOpenOrRefuse) {
    using D = FileDisposition;
    struct Case {
        D disposition;
        FileAccess access;
        bool exists;
        uint32_t code;
        uint64_t size;  // after a successful open; an existing file holds 3 bytes
    };
    const Case cases[] = {
        {D::CreateNew, FileAccess::ReadWrite, false, 0, 0},
        {D::CreateNew, FileAccess::ReadWrite, true, win_error::kFileExists, 0},
        {D::CreateAlways, FileAccess::ReadWrite, false, 0, 0},
        {D::CreateAlways, FileAccess::ReadWrite, true, 0, 0},
        {D::OpenExisting, FileAccess::Read, false, win_error::kFileNotFound, 0},
        {D::OpenExisting, FileAccess::Read, true, 0, 3},
        {D::OpenAlways, FileAccess::Write, false, 0, 0},
        {D::OpenAlways, FileAccess::Write, true, 0, 3},
        {D::TruncateExisting, FileAccess::Write, false, win_error::kFileNotFound, 0},
        {D::TruncateExisting, FileAccess::Write, true, 0, 0},
        {D::TruncateExisting, FileAccess::Read, true, win_error::kInvalidParameter, 0},
    };
    // Every case uses its own caseN.txt, so what one case creates or truncates cannot affect
    // another.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        const std::u16string path = at("case" + std::to_string(i) + ".txt");
        // An existing file holds "abc". That is why OpenExisting and OpenAlways expect 3 bytes
        // while CreateAlways and TruncateExisting expect 0.
        if (c.exists) write_text(fs(), path, "abc");
        auto file = fs().open(path, c.access, kShareNone, c.disposition);
        // error_code yields 0 for a success, which matches the table's 0 rows.
        ASSERT_EQ(error_code(file), c.code);
        if (c.code != 0) {
            // A refused open must neither create a missing file nor remove an existing one.
            EXPECT_EQ(file_exists(fs(), path), c.exists);
            continue;
        }
        auto size = (*file)->size();
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, c.size);
        EXPECT_TRUE(file_exists(fs(), path));
    }

    // A missing folder on the way, and a folder where a file is expected.
    EXPECT_EQ(error_code(fs().open(at("none\\a.txt"), FileAccess::Read, kShareRead, D::OpenExisting)),
              win_error::kPathNotFound);
    // CreateAlways creates only the last name, never a missing folder on the way.
    EXPECT_EQ(error_code(fs().open(at("none\\a.txt"), FileAccess::Write, kShareRead, D::CreateAlways)),
              win_error::kPathNotFound);
    ASSERT_TRUE(fs().create_folder(at("folder")));
    // Opening a folder as a file fails with access denied.
    EXPECT_EQ(error_code(fs().open(at("folder"), FileAccess::Read, kShareRead, D::OpenExisting)),
              win_error::kAccessDenied);
}

TEST_P(FileSystemContract, ReadWriteSeekAndSize) {
    auto file = open("data.bin", FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(bytes_of("hello world")));
    // Writing 11 bytes leaves the position at 11.
    EXPECT_EQ(file->position().value_or(0), 11u);

    std::string buffer(5, '\0');
    auto span = std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size());
    // seek returns the new position; value_or(99) keeps a failed seek from passing as 0.
    ASSERT_EQ(file->seek(0, SeekFrom::Begin).value_or(99), 0u);
    ASSERT_EQ(file->read(span).value_or(0), 5u);
    EXPECT_EQ(buffer, "hello");

    // A read past the end returns what there is, then nothing.
    std::string tail(100, '\0');
    auto tail_span = std::span(reinterpret_cast<uint8_t*>(tail.data()), tail.size());
    // 11 bytes minus 5 from the end gives position 6, the start of "world".
    ASSERT_EQ(file->seek(-5, SeekFrom::End).value_or(0), 6u);
    ASSERT_EQ(file->read(tail_span).value_or(0), 5u);
    EXPECT_EQ(tail.substr(0, 5), "world");
    // The position is now 11, the end, so the read returns 0; value_or(99) keeps a failure from
    // passing as 0.
    EXPECT_EQ(file->read(tail_span).value_or(99), 0u);

    // Both seeks would land at -1: 0 - 1 from the start, and 11 - 12 from the current position 11.
    EXPECT_EQ(error_code(file->seek(-1, SeekFrom::Begin)), win_error::kNegativeSeek);
    EXPECT_EQ(error_code(file->seek(-12, SeekFrom::Current)), win_error::kNegativeSeek);

    // Writing past the end fills the gap with zeros.
    ASSERT_EQ(file->seek(2, SeekFrom::End).value_or(0), 13u);
    ASSERT_TRUE(file->write(bytes_of("!")));
    EXPECT_EQ(file->size().value_or(0), 14u);

    // set_size truncates and extends without moving the position.
    ASSERT_TRUE(file->set_size(4));
    EXPECT_EQ(file->size().value_or(0), 4u);
    ASSERT_TRUE(file->set_size(6));
    EXPECT_EQ(file->position().value_or(0), 14u);
    ASSERT_TRUE(file->flush());
    file.reset();
    // The expected string is built with an explicit length of 6, so the two zero bytes count.
    EXPECT_EQ(read_text(fs(), at("data.bin")), std::string("hell\0\0", 6));

    // Each handle does only what it was opened for.
    auto reader = open("data.bin", FileAccess::Read, kShareRead | kShareWrite);
    ASSERT_TRUE(reader);
    EXPECT_EQ(error_code(reader->write(bytes_of("x"))), win_error::kAccessDenied);
    auto writer = open("data.bin", FileAccess::Write, kShareRead | kShareWrite);
    ASSERT_TRUE(writer);
    // span still points into the 5-byte buffer; a write-only handle refuses the read.
    EXPECT_EQ(error_code(writer->read(span)), win_error::kAccessDenied);
}

TEST_P(FileSystemContract, NamesMatchWithoutCaseAndKeepTheirCase) {
    ASSERT_TRUE(fs().create_folder(at("Data")));
    write_text(fs(), at("Data\\ReadMe.TXT"), "text");

    EXPECT_EQ(read_text(fs(), at("data/README.txt")), "text");
    EXPECT_EQ(read_text(fs(), at("DATA\\readme.txt")), "text");
    EXPECT_TRUE(file_exists(fs(), at("dAtA/rEaDmE.tXt")));
    EXPECT_TRUE(folder_exists(fs(), at("DATA")));

    // Creating under another case reuses the file and its stored name.
    write_text(fs(), at("DATA/README.TXT"), "new");
    // Writing under another case kept the first stored name, so the folder holds one entry.
    EXPECT_EQ(names_in("Data"), std::vector<std::string>{"ReadMe.TXT"});
    EXPECT_EQ(read_text(fs(), at("Data\\ReadMe.TXT")), "new");
    // create_folder sees "Data" as the same name and fails with already exists.
    EXPECT_EQ(error_code(fs().create_folder(at("dATA"))), win_error::kAlreadyExists);
}

TEST_P(FileSystemContract, ShareModesDecideWhetherASecondOpenSucceeds) {
    constexpr auto R = FileAccess::Read;
    constexpr auto W = FileAccess::Write;
    constexpr uint32_t kRW = kShareRead | kShareWrite;
    struct Case {
        FileAccess first_access;
        uint32_t first_share;
        FileAccess second_access;
        uint32_t second_share;
        uint32_t code;
    };
    // A second open succeeds only when the first open's share allows the second's access and the
    // second's share allows the first's access.
    const Case cases[] = {
        {W, kShareRead, W, kRW, win_error::kSharingViolation},  // a second writer
        {R, kShareNone, R, kRW, win_error::kSharingViolation},  // reading denied
        {R, kShareRead, W, kRW, win_error::kSharingViolation},  // writing denied
        {W, kRW, R, kShareRead, win_error::kSharingViolation},  // the second would deny the first's writing
        {R, kShareRead, R, kShareRead, 0},
        {W, kRW, W, kRW, 0},
        {R, kRW, W, kShareRead | kShareWrite | kShareDelete, 0},
        {W, kShareRead, R, kRW, 0},
    };
    write_text(fs(), at("shared.txt"), "abc");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        // Both handles go out of scope at the end of each pass, so every case starts with the file
        // closed.
        auto first = open("shared.txt", c.first_access, c.first_share);
        ASSERT_TRUE(first);
        auto second = fs().open(at("shared.txt"), c.second_access, c.second_share, FileDisposition::OpenExisting);
        EXPECT_EQ(error_code(second), c.code);
    }
    // Everything closed: any open works again.
    EXPECT_TRUE(open("shared.txt", FileAccess::ReadWrite, kShareNone));
}

TEST_P(FileSystemContract, DeleteAndMoveNeedTheShareDeleteFlag) {
    write_text(fs(), at("open.txt"), "abc");
    {
        auto file = open("open.txt", FileAccess::Read, kShareRead | kShareWrite);
        ASSERT_TRUE(file);
        // Sharing read and write without kShareDelete blocks both removal and rename.
        EXPECT_EQ(error_code(fs().remove_file(at("open.txt"))), win_error::kSharingViolation);
        EXPECT_EQ(error_code(fs().rename(at("open.txt"), at("moved.txt"), false)), win_error::kSharingViolation);
        EXPECT_TRUE(file_exists(fs(), at("open.txt")));
    }
    {
        auto file = open("open.txt", FileAccess::Read, kShareRead | kShareDelete);
        ASSERT_TRUE(file);
        // An open file is never replaced, whatever it shares.
        write_text(fs(), at("other.txt"), "xyz");
        // Even with replace set, an open file at the destination fails with access denied.
        EXPECT_EQ(error_code(fs().rename(at("other.txt"), at("open.txt"), true)), win_error::kAccessDenied);
        // With kShareDelete the open file can be moved; the next block reopens it under its new
        // name.
        EXPECT_TRUE(fs().rename(at("open.txt"), at("moved.txt"), false));
    }
    {
        auto file = open("moved.txt", FileAccess::Read, kShareRead | kShareDelete);
        ASSERT_TRUE(file);
        // Removal succeeds while the file is open with kShareDelete; once the handle closes, the
        // name is gone.
        EXPECT_TRUE(fs().remove_file(at("moved.txt")));
    }
    EXPECT_EQ(error_code(fs().attributes(at("moved.txt"))), win_error::kFileNotFound);
}

TEST_P(FileSystemContract, ReadOnlyFilesRefuseWritingAndDeleting) {
    write_text(fs(), at("locked.txt"), "abc");
    ASSERT_TRUE(fs().set_attributes(at("locked.txt"), file_attr::kReadOnly));
    auto attributes = fs().attributes(at("locked.txt"));
    ASSERT_TRUE(attributes);
    EXPECT_TRUE(*attributes & file_attr::kReadOnly);
    EXPECT_FALSE(*attributes & file_attr::kDirectory);

    EXPECT_EQ(error_code(fs().remove_file(at("locked.txt"))), win_error::kAccessDenied);
    // For a native backend under Wine, the open and replace checks below are skipped; they run on
    // the fake and on every other native run.
    if (GetParam() == Backend::Fake || !test::running_under_wine()) {
        // Each pair opens for writing, including CreateAlways, which would truncate.
        for (auto [access, disposition] : {std::pair{FileAccess::Write, FileDisposition::OpenExisting},
                                           std::pair{FileAccess::ReadWrite, FileDisposition::OpenAlways},
                                           std::pair{FileAccess::Write, FileDisposition::CreateAlways}}) {
            EXPECT_EQ(error_code(fs().open(at("locked.txt"), access, kShareRead, disposition)),
                      win_error::kAccessDenied);
        }
        write_text(fs(), at("new.txt"), "new");
        // A read-only file is not replaced by a rename, even with replace set.
        EXPECT_EQ(error_code(fs().rename(at("new.txt"), at("locked.txt"), true)), win_error::kAccessDenied);
    }
    // On every backend, the read-only file still holds its contents.
    EXPECT_EQ(read_text(fs(), at("locked.txt")), "abc");

    // Setting the attributes to 0 clears read-only, and then removal works.
    ASSERT_TRUE(fs().set_attributes(at("locked.txt"), 0));
    // value_or(kReadOnly) makes a failed query fail the check instead of passing.
    EXPECT_FALSE(fs().attributes(at("locked.txt")).value_or(file_attr::kReadOnly) & file_attr::kReadOnly);
    EXPECT_TRUE(fs().remove_file(at("locked.txt")));
}

TEST_P(FileSystemContract, MissingPathsReportFileOrPathNotFound) {
    write_text(fs(), at("file.txt"), "abc");
    ASSERT_TRUE(fs().create_folder(at("full")));
    write_text(fs(), at("full\\inner.txt"), "abc");
    using Operation = std::function<uint32_t(const std::u16string&)>;
    // Each operation is tried on a missing last name and on a name below a missing folder.
    const std::pair<const char*, Operation> operations[] = {
        {"attributes", [&](const auto& p) { return error_code(fs().attributes(p)); }},
        {"set_attributes", [&](const auto& p) { return error_code(fs().set_attributes(p, 0)); }},
        {"remove_file", [&](const auto& p) { return error_code(fs().remove_file(p)); }},
        {"remove_folder", [&](const auto& p) { return error_code(fs().remove_folder(p)); }},
        {"rename", [&](const auto& p) { return error_code(fs().rename(p, at("x"), false)); }},
        {"set_current_folder", [&](const auto& p) { return error_code(fs().set_current_folder(p)); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // A missing last name gives file not found; a missing folder on the way gives path not
        // found.
        EXPECT_EQ(operation(at("missing")), win_error::kFileNotFound);
        EXPECT_EQ(operation(at("missing\\child")), win_error::kPathNotFound);
    }
    // A file used as a folder on the way also gives path not found.
    EXPECT_EQ(error_code(fs().attributes(at("file.txt\\child"))), win_error::kPathNotFound);
    // list_folder gives path not found even when only the last name is missing.
    EXPECT_EQ(error_code(fs().list_folder(at("missing"))), win_error::kPathNotFound);
    EXPECT_EQ(error_code(fs().list_folder(at("missing\\child"))), win_error::kPathNotFound);

    // The wrong kind of entry.
    EXPECT_EQ(error_code(fs().remove_file(at("full"))), win_error::kAccessDenied);
    // Folder calls on a file fail with win_error::kDirectory.
    EXPECT_EQ(error_code(fs().remove_folder(at("file.txt"))), win_error::kDirectory);
    EXPECT_EQ(error_code(fs().set_current_folder(at("file.txt"))), win_error::kDirectory);
}

// Reduces an Expected<T> to a Status that keeps the error and drops the value, so the opens and
// remove_file can share one table.
template <class T>
Status status_of(const Expected<T>& result) {
    if (result) return {};
    return result.error();
}

// A folder where a file is expected fails with 5, as on Windows, but the
// message says it is a folder: "access denied" would send the player
// looking for a permission problem. The path reads with one kind of
// separator, the folder's own.
TEST_P(FileSystemContract, AFolderWhereAFileIsExpectedIsCalledAFolder) {
    ASSERT_TRUE(fs().create_folder(at("data")));
    ASSERT_TRUE(fs().create_folder(at("data\\gta.dat")));
    const std::u16string folder = at("data\\gta.dat");
    using Operation = std::function<Status()>;
    const std::pair<const char*, Operation> operations[] = {
        {"open to read", [&] { return status_of(fs().open(folder, FileAccess::Read, kShareRead, FileDisposition::OpenExisting)); }},
        {"open to write", [&] { return status_of(fs().open(folder, FileAccess::Write, 0, FileDisposition::CreateAlways)); }},
        {"open always", [&] { return status_of(fs().open(folder, FileAccess::ReadWrite, 0, FileDisposition::OpenAlways)); }},
        {"remove_file", [&] { return fs().remove_file(folder); }},
    };
    // The folder's path must appear in the message in quotes, in the form path_for_display gives
    // it.
    const std::string shown = utf16_to_utf8(path_for_display(folder));
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const Status failed = operation();
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, win_error::kAccessDenied);
        const std::string& message = failed.error().message;
        EXPECT_NE(message.find("it is a folder, not a file"), std::string::npos) << message;
        // Besides giving its own wording, the message must not contain the word "access" anywhere.
        EXPECT_EQ(message.find("access"), std::string::npos) << message;
        EXPECT_NE(message.find("\"" + shown + "\""), std::string::npos) << message;
    }
}

TEST_P(FileSystemContract, FoldersAreCreatedListedAndRemoved) {
    ASSERT_TRUE(fs().create_folder(at("Mods")));
    // A second create fails with already exists, and a missing parent gives path not found.
    EXPECT_EQ(error_code(fs().create_folder(at("Mods"))), win_error::kAlreadyExists);
    EXPECT_EQ(error_code(fs().create_folder(at("none\\Mods"))), win_error::kPathNotFound);
    EXPECT_TRUE(names_in("Mods").empty());

    write_text(fs(), at("Mods\\Plugin.dll"), "12345");
    ASSERT_TRUE(fs().create_folder(at("Mods/Textures")));
    // A file with the name also makes create_folder fail with already exists.
    EXPECT_EQ(error_code(fs().create_folder(at("Mods\\Plugin.dll"))), win_error::kAlreadyExists);

    auto entries = fs().list_folder(at("Mods"));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // The list is sorted by name, so the indexes below do not depend on listing order.
    std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ((*entries)[0].name, u"Plugin.dll");
    EXPECT_FALSE((*entries)[0].is_folder);
    // 5 is the length of "12345".
    EXPECT_EQ((*entries)[0].size, 5u);
    EXPECT_FALSE((*entries)[0].attributes & file_attr::kDirectory);
    EXPECT_EQ((*entries)[1].name, u"Textures");
    EXPECT_TRUE((*entries)[1].is_folder);
    EXPECT_TRUE((*entries)[1].attributes & file_attr::kDirectory);
    EXPECT_TRUE(fs().attributes(at("mods")).value_or(0) & file_attr::kDirectory);

    // Mods still holds a file and a folder, so it cannot be removed yet.
    EXPECT_EQ(error_code(fs().remove_folder(at("Mods"))), win_error::kDirNotEmpty);
    ASSERT_TRUE(fs().remove_folder(at("mods\\textures")));
    ASSERT_TRUE(fs().remove_file(at("MODS\\plugin.dll")));
    // Flushing an empty folder succeeds before the folder is removed.
    ASSERT_TRUE(fs().flush_folder(at("Mods")));
    EXPECT_TRUE(fs().remove_folder(at("Mods")));
    EXPECT_FALSE(folder_exists(fs(), at("Mods")));
}

TEST_P(FileSystemContract, FlushFilesAndFoldersFlushEachNamedEntryAndRefuseAMissingOne) {
    ASSERT_TRUE(fs().create_folder(at("a")));
    write_text(fs(), at("a\\one.txt"), "one");
    write_text(fs(), at("two.txt"), "two");
    // "A\\ONE.txt" differs from the stored name only in case, and still matches.
    const std::vector<std::u16string> both{at("A\\ONE.txt"), at("two.txt")};
    EXPECT_TRUE(fs().flush_files(both));
    // An empty list succeeds.
    EXPECT_TRUE(fs().flush_files({}));
    const std::vector<std::u16string> missing{at("two.txt"), at("three.txt")};
    // One missing name fails the whole call with file not found, even though two.txt exists.
    EXPECT_EQ(error_code(fs().flush_files(missing)), win_error::kFileNotFound);
    const std::vector<std::u16string> folder{at("a")};
    // flush_files refuses a folder; only the failure is checked, not its code.
    EXPECT_FALSE(fs().flush_files(folder));
    EXPECT_TRUE(fs().flush_folders(std::vector<std::u16string>{at("A"), at("")}));
    // flush_folders refuses names that are files.
    EXPECT_FALSE(fs().flush_folders(both));
}

TEST_P(FileSystemContract, RenameMovesAndReplacesOnlyWhenAsked) {
    ASSERT_TRUE(fs().create_folder(at("a")));
    ASSERT_TRUE(fs().create_folder(at("b")));
    write_text(fs(), at("a\\one.txt"), "one");
    write_text(fs(), at("b\\two.txt"), "two");

    ASSERT_TRUE(fs().rename(at("a\\one.txt"), at("b\\moved.txt"), false));
    EXPECT_FALSE(file_exists(fs(), at("a\\one.txt")));
    EXPECT_EQ(read_text(fs(), at("b\\moved.txt")), "one");

    // The destination exists under another case and replace is false, so the rename fails with
    // already exists and both files keep their contents.
    EXPECT_EQ(error_code(fs().rename(at("b\\moved.txt"), at("B\\TWO.txt"), false)), win_error::kAlreadyExists);
    EXPECT_EQ(read_text(fs(), at("b\\moved.txt")), "one");
    EXPECT_EQ(read_text(fs(), at("b\\two.txt")), "two");

    // With replace set, moved.txt takes the place of two.txt and its contents.
    ASSERT_TRUE(fs().rename(at("b\\moved.txt"), at("b\\two.txt"), true));
    EXPECT_FALSE(file_exists(fs(), at("b\\moved.txt")));
    EXPECT_EQ(read_text(fs(), at("b\\two.txt")), "one");

    // Only the case changes.
    ASSERT_TRUE(fs().rename(at("b\\two.txt"), at("b\\Two.TXT"), false));
    // For a native backend under Wine, the listed case is not checked.
    if (GetParam() == Backend::Fake || !test::running_under_wine()) {
        EXPECT_EQ(names_in("b"), std::vector<std::string>{"Two.TXT"});
    }

    // Folders move with what they hold; an existing folder is not replaced.
    EXPECT_EQ(error_code(fs().rename(at("b"), at("a"), false)), win_error::kAlreadyExists);
    ASSERT_TRUE(fs().rename(at("b"), at("a\\c"), false));
    EXPECT_EQ(read_text(fs(), at("a\\c\\two.txt")), "one");
    EXPECT_FALSE(folder_exists(fs(), at("b")));
    // A missing folder on the way to the destination gives path not found.
    EXPECT_EQ(error_code(fs().rename(at("a\\c\\two.txt"), at("none\\two.txt"), false)), win_error::kPathNotFound);
}

// Game folders and mod files may lie deeper than the 260 characters of the
// system's classic path limit: every operation works there as anywhere.
TEST_P(FileSystemContract, PathsLongerThanTheClassicLimitWorkLikeShortOnes) {
    // Five levels each add a separator, 60 characters and a digit, 62 in all, so "long" plus five
    // levels is 314 characters before the sandbox prefix and the file name.
    const std::string level(60, 'd');
    std::string deep = "long";
    ASSERT_TRUE(fs().create_folder(at(deep)));
    for (int i = 0; i < 5; ++i) {
        deep += "\\" + level + std::to_string(i);
        ASSERT_TRUE(fs().create_folder(at(deep))) << i;
    }
    const std::u16string file = at(deep + "\\mod file.txt");
    ASSERT_GT(file.size(), 300u);
    write_text(fs(), file, "deep");
    EXPECT_EQ(read_text(fs(), file), "deep");
    // Either separator and "." and ".." still mean what they mean.
    std::string slashed = deep + "/./x/../mod file.txt";
    // Turns every separator into a forward slash, including those inside deep.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    EXPECT_EQ(read_text(fs(), at(slashed)), "deep");
    EXPECT_EQ(names_in(deep), std::vector<std::string>{"mod file.txt"});
    ASSERT_TRUE(fs().set_attributes(file, 0));
    auto attributes = fs().attributes(file);
    ASSERT_TRUE(attributes);
    EXPECT_FALSE(*attributes & file_attr::kDirectory);
    EXPECT_TRUE(fs().attributes(at(deep)).value_or(0) & file_attr::kDirectory);
    EXPECT_TRUE(fs().flush_files(std::vector<std::u16string>{file}));
    EXPECT_TRUE(fs().flush_folder(at(deep)));
    const std::u16string moved = at(deep + "\\moved.txt");
    ASSERT_TRUE(fs().rename(file, moved, false));
    EXPECT_EQ(read_text(fs(), moved), "deep");
    ASSERT_TRUE(fs().remove_file(moved));
    EXPECT_FALSE(file_exists(fs(), moved));
    // Each pass removes the deepest folder, then cuts level.size() + 2 = 62 characters (separator,
    // 60 characters and digit) to get its parent.
    for (int i = 4; i >= 0; --i) {
        ASSERT_TRUE(fs().remove_folder(at(deep))) << i;
        deep.resize(deep.size() - level.size() - 2);
    }
    // Only "long" is left by now.
    EXPECT_TRUE(fs().remove_folder(at(deep)));
}

// Restores the current folder when a test ends, however it ends.
class CurrentFolderGuard {
public:
    // If the current folder cannot be read, saved_ stays empty and the destructor restores
    // nothing.
    explicit CurrentFolderGuard(FileSystem& fs) : fs_(fs), saved_(fs.current_folder().value_or(u"")) {}
    ~CurrentFolderGuard() {
        if (!saved_.empty()) {
            EXPECT_TRUE(fs_.set_current_folder(saved_));
        }
    }

private:
    FileSystem& fs_;
    std::u16string saved_;
};

TEST_P(FileSystemContract, RelativePathsStartAtTheCurrentFolder) {
    ASSERT_TRUE(fs().create_folder(at("Work")));
    write_text(fs(), at("top.txt"), "top");
    // The guard restores the sandbox's current folder when the test returns, even through a failed
    // ASSERT, so later tests see the folder it had before.
    CurrentFolderGuard guard(fs());

    ASSERT_TRUE(fs().set_current_folder(at("work")));
    auto current = fs().current_folder();
    ASSERT_TRUE(current);
    // Only the last name is compared, without case, so the check holds for whatever form of full
    // path the backend returns.
    EXPECT_TRUE(equals_ignore_case(path_file_name(path_without_trailing_separator(*current)), u"Work"));

    // A relative path resolves against Work, so the file appears inside it.
    write_text(fs(), u"rel.txt", "relative");
    EXPECT_EQ(read_text(fs(), at("Work\\rel.txt")), "relative");
    EXPECT_EQ(read_text(fs(), u"..\\top.txt"), "top");
    EXPECT_EQ(read_text(fs(), u".\\rel.txt"), "relative");
    // ".." takes the current folder back to the sandbox root, where "work" is found without
    // matching case.
    ASSERT_TRUE(fs().set_current_folder(u".."));
    EXPECT_EQ(read_text(fs(), u"work/rel.txt"), "relative");
}

// A folder open for a walk names its entries one name each, relative to
// itself; a name that is no single name is refused, whatever it holds.
TEST_P(FileSystemContract, AFolderOpenForAWalkTakesOneNameEach) {
    ASSERT_TRUE(create_folders(fs(), at("tree/sub")));
    write_text(fs(), at("tree/sub/deep.txt"), "deep");
    write_text(fs(), at("tree/file.txt"), "file");
    write_text(fs(), at("beside.txt"), "beside");
    // The read-only file checks that removal through an open folder is refused as it is through
    // the plain calls.
    ASSERT_TRUE(fs().set_attributes(at("tree/file.txt"), file_attr::kReadOnly));

    // A missing folder gives path not found here, not file not found.
    EXPECT_EQ(error_code(fs().open_folder(at("missing"))), win_error::kPathNotFound);
    // A file opened as a folder fails with win_error::kDirectory.
    EXPECT_EQ(error_code(fs().open_folder(at("beside.txt"))), win_error::kDirectory);
    auto opened = fs().open_folder(at("tree"));
    ASSERT_TRUE(opened) << opened.error().message;
    Folder& tree = **opened;
    auto listed = tree.list();
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const FolderEntry& entry : *listed) names.push_back(utf16_to_utf8(entry.name));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file.txt", "sub"}));

    // Each is empty, "." or "..", or holds a separator. Every call must refuse it with invalid
    // name, even when it would name a real entry such as sub\deep.txt or the file beside the tree.
    for (const std::u16string_view name : {u"", u".", u"..", u"..\\beside.txt", u"sub/deep.txt", u"sub\\deep.txt"}) {
        SCOPED_TRACE(utf16_to_utf8(name));
        EXPECT_EQ(error_code(tree.remove_file(name)), win_error::kInvalidName);
        EXPECT_EQ(error_code(tree.remove_folder(name)), win_error::kInvalidName);
        EXPECT_EQ(error_code(tree.open_folder(name)), win_error::kInvalidName);
        EXPECT_EQ(error_code(tree.set_attributes(name, 0)), win_error::kInvalidName);
    }
    EXPECT_EQ(error_code(tree.open_folder(u"missing")), win_error::kPathNotFound);
    EXPECT_EQ(error_code(tree.open_folder(u"file.txt")), win_error::kDirectory);
    // sub still holds deep.txt.
    EXPECT_EQ(error_code(tree.remove_folder(u"sub")), win_error::kDirNotEmpty);
    // Read-only refuses removal through the folder too.
    EXPECT_EQ(error_code(tree.remove_file(u"file.txt")), win_error::kAccessDenied);
    {
        // The scope closes sub's handle before sub itself is removed below.
        auto sub = tree.open_folder(u"sub");
        ASSERT_TRUE(sub) << sub.error().message;
        ASSERT_TRUE((*sub)->remove_file(u"deep.txt"));
    }
    ASSERT_TRUE(tree.remove_folder(u"sub"));
    // Read-only has to be cleared before the file can be removed.
    ASSERT_TRUE(tree.set_attributes(u"file.txt", 0));
    ASSERT_TRUE(tree.remove_file(u"file.txt"));
    EXPECT_EQ(names_in("tree"), std::vector<std::string>{});
    // The walk left the file beside the tree untouched.
    EXPECT_EQ(read_text(fs(), at("beside.txt")), "beside");
}

// Also with the test folder confined: the walk relative to open folders
// keeps every rule of the plain calls.
INSTANTIATE_TEST_SUITE_P(Backends, FileSystemContract,
                         testing::Values(Backend::Fake, Backend::Native, Backend::NativeConfined),
                         [](const auto& info) { return test::backend_name(info.param); });

}  // namespace
}  // namespace brindle

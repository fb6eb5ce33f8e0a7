/*
 * Runs the whole pack job over an in-memory file system and checks the package file it leaves
 * behind, and also how command lines are parsed into pack arguments. The fixture sets up a stub
 * program, a manifest and a 3 MiB data file, and `run()` packs them into `kOutput`. The job tests
 * check two things: a successful run replaces the old output, and any failed run leaves that
 * output untouched and removes the `.partial` file. The last test is a table of command lines with
 * the action and fields each should yield, or a failure.
 */
#include "brindle-pack/pack_job.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brindle-pack/pack_arguments.h"
#include "engine/data_offset_resource.h"
#include "pack/pack_test_support.h"
#include "platform/win_error.h"

namespace brindle::pack {
namespace {

using pack_test::file_bytes;
using pack_test::pattern;
using pack_test::put_file;
using pack_test::put_text;
using pack_test::stub_image;

constexpr std::u16string_view kOutput = u"\\dist\\mod.exe";
// The job opens this path while writing; the "output locked" case below fails the job by refusing
// to open it.
constexpr std::u16string_view kPartial = u"\\dist\\mod.exe.partial";

class PackJobTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(create_folders(fs_, u"\\src\\data"));
        ASSERT_TRUE(create_folders(fs_, u"\\dist"));
        put_file(fs_, u"\\tools\\stub.exe", stub_);
        // 3 MiB of content, so that a 1 MiB disk limit in the failure test runs out while this
        // file is being copied.
        put_file(fs_, u"\\src\\data\\big.bin", pattern(3 << 20));
        // One `N5` record from four hex bytes and one `N1` record streamed from `data/big.bin`, a
        // path relative to the manifest's folder.
        put_text(fs_, u"\\src\\mod.json", R"({"description": {"name": "M", "game_id": 2},
            "records": [{"id": "N5", "raw_hex": "00000000"}, {"id": "N1", "raw_file": "data/big.bin"}]})");
    }

    // Each call packs the same manifest and stub into `kOutput` and returns the job's summary or
    // its error.
    Expected<PackageSummary> run() { return run_pack_job(fs_, {u"\\src\\mod.json", u"\\tools\\stub.exe", std::u16string(kOutput)}); }

    FakeFileSystem fs_;
    const std::vector<uint8_t> stub_ = stub_image();
};

TEST_F(PackJobTest, WritesThePackageUnderItsNameOnly) {
    // An older file already sits at the output path, so the test proves it is replaced rather than
    // kept or appended to.
    put_text(fs_, kOutput, "an older build");
    auto summary = run();
    ASSERT_TRUE(summary) << summary.error().message;
    const std::vector<uint8_t> package = file_bytes(fs_, kOutput);
    EXPECT_EQ(package.size(), summary->size);
    // Layout sum: the stub image, a 4-byte header count, one header entry (5-byte id plus its
    // 3090-byte body), a 4-byte record count, `N5` (5-byte id plus 4 bytes), `N1` (5-byte id plus
    // the 3 MiB file) and a 4-byte payload end.
    EXPECT_EQ(package.size(), stub_.size() + 4 + (5 + 3090) + 4 + (5 + 4) + (5 + (3 << 20)) + 4);
    auto data_offset = read_data_offset(package);
    ASSERT_TRUE(data_offset) << data_offset.error().message;
    // The payload starts right after the stub image, and the engine's reader finds that offset in
    // the written package.
    EXPECT_EQ(*data_offset, stub_.size());
    // The job writes through `kPartial`, and no file is left at that path once the package is in
    // place.
    EXPECT_FALSE(file_exists(fs_, kPartial));
}

TEST_F(PackJobTest, FailureLeavesNeitherAPartialPackageNorAChangedOne) {
    put_text(fs_, kOutput, "an older build");
    constexpr std::u16string_view kBig = u"\\src\\data\\big.bin";
    struct Case {
        const char* what;
        std::function<void(FakeFileSystem&)> arrange;
        uint32_t code;
    };
    const Case cases[] = {
        {"disk full", [](FakeFileSystem& fs) { fs.set_capacity(fs.stored_bytes() + (1 << 20)); }, win_error::kDiskFull},
        // The manifest only checks that the file is there; it is opened
        // while the package is written.
        {"content unreadable", [&](FakeFileSystem& fs) { fs.fail_open(kBig, win_error::kAccessDenied); },
         win_error::kAccessDenied},
        {"output locked", [](FakeFileSystem& fs) { fs.fail_open(kPartial, win_error::kSharingViolation); },
         win_error::kSharingViolation},
    };
    // The cases share one file system, so each case must undo its own arrangement before the next
    // one runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(fs_);
        auto summary = run();
        ASSERT_FALSE(summary);
        EXPECT_EQ(summary.error().code, c.code) << summary.error().message;
        // Lift the limit and clear both open failures so the checks below can read the files and
        // the next case starts from a normal file system.
        fs_.set_capacity(UINT64_MAX);
        fs_.fail_open(kBig, 0);
        fs_.fail_open(kPartial, 0);
        // The older build is still byte for byte what it was before the failed run.
        EXPECT_EQ(file_bytes(fs_, kOutput), pack_test::bytes_of("an older build"));
        EXPECT_FALSE(file_exists(fs_, kPartial));
    }
}

TEST_F(PackJobTest, BadInputWritesNothing) {
    struct Case {
        const char* what;
        std::u16string manifest;
        std::u16string stub;
        std::string expected;
    };
    // A manifest that parses but has no `game_id`.
    put_text(fs_, u"\\src\\bad.json", R"({"description": {"name": "M"}})");
    const Case cases[] = {
        {"missing manifest", u"\\src\\none.json", u"\\tools\\stub.exe", "manifest: cannot"},
        {"bad manifest", u"\\src\\bad.json", u"\\tools\\stub.exe", "description.game_id: missing"},
        {"missing stub", u"\\src\\mod.json", u"\\tools\\none.exe", "stub: cannot"},
        {"stub not a program", u"\\src\\mod.json", u"\\src\\mod.json", "stub: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto summary = run_pack_job(fs_, {c.manifest, c.stub, std::u16string(kOutput)});
        ASSERT_FALSE(summary);
        // Only the start of each message is compared, which pins down the field or input named
        // without fixing the rest of the wording.
        EXPECT_EQ(summary.error().message.substr(0, c.expected.size()), c.expected) << summary.error().message;
        // No output existed before, and none is created when the input is bad.
        EXPECT_FALSE(file_exists(fs_, kOutput));
        EXPECT_FALSE(file_exists(fs_, kPartial));
    }
}

TEST(PackArguments, CommandLines) {
    using Action = PackArguments::Action;
    struct Case {
        std::vector<std::string_view> args;
        bool ok;
        // The defaults fill the fields a failing case leaves out; for passing cases an empty
        // string means the field was not set.
        Action action = Action::Pack;
        std::string manifest = {};
        std::string stub = {};
        std::string output = {};
        std::string folder = {};
        bool force = false;
    };
    const Case cases[] = {
        {{"m.json", "--stub", "s.exe", "-o", "o.exe"}, true, Action::Pack, "m.json", "s.exe", "o.exe"},
        {{"-o", "o.exe", "--stub=s.exe", "m.json"}, true, Action::Pack, "m.json", "s.exe", "o.exe"},
        {{"m.json", "--stub", "s.exe", "--output=o.exe"}, true, Action::Pack, "m.json", "s.exe", "o.exe"},
        {{"--help"}, true, Action::Help},
        {{"m.json", "--bogus", "-h"}, true, Action::Help},
        {{"--version"}, true, Action::Version},
        {{}, false},
        {{"m.json", "--stub", "s.exe"}, false},
        // The stub is looked for when not given.
        {{"m.json", "-o", "o.exe"}, true, Action::Pack, "m.json", "", "o.exe"},
        {{"init", "mod", "-o", "m.json"}, true, Action::Init, "m.json", "", "", "mod"},
        {{"init", "--output=m.json", "mod", "--force"}, true, Action::Init, "m.json", "", "", "mod", true},
        {{"init", "mod"}, false},
        {{"init", "-o", "m.json"}, false},
        {{"init", "mod", "other", "-o", "m.json"}, false},
        {{"init", "mod", "-o", "m.json", "--stub", "s.exe"}, false},
        {{"init", "mod", "-o", "m.json", "-o", "n.json"}, false},
        {{"--stub", "s.exe", "-o", "o.exe"}, false},
        {{"m.json", "--stub", "s.exe", "-o"}, false},
        {{"m.json", "--stub=", "-o", "o.exe"}, false},
        {{"m.json", "--stub", "s.exe", "-o", "o.exe", "--output", "p.exe"}, false},
        {{"m.json", "n.json", "--stub", "s.exe", "-o", "o.exe"}, false},
        {{"m.json", "--stub", "s.exe", "-o", "o.exe", "--force"}, false},
        {{"m.json", "--stubs", "s.exe", "-o", "o.exe"}, false},
    };
    for (const Case& c : cases) {
        std::string line;
        // Joins the arguments into one line so a failing case is named in the trace.
        for (const auto arg : c.args) line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        auto parsed = parse_pack_arguments(c.args);
        ASSERT_EQ(parsed.has_value(), c.ok) << (parsed ? "" : parsed.error().message);
        // Fields are compared only for command lines that should parse.
        if (!c.ok) continue;
        EXPECT_EQ(parsed->action, c.action);
        EXPECT_EQ(parsed->manifest, c.manifest);
        EXPECT_EQ(parsed->stub, c.stub);
        EXPECT_EQ(parsed->output, c.output);
        EXPECT_EQ(parsed->folder, c.folder);
        EXPECT_EQ(parsed->force, c.force);
    }
}

}  // namespace
}  // namespace brindle::pack

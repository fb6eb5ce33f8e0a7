// Malformed data records: each is refused with a message naming the entry
// and the field, no run starts, and PackageIni holds nothing the damaged
// entry would have published. Then the inputs the fuzz harnesses found
// (fuzz/malformed/), which must be refused without a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/text.h"
#include "engine/engine_test_support.h"
#include "presentation/model_choice_data.h"
#include "presentation/picture_decoder.h"
#include "presentation/screenshot_reader.h"
#include "presentation/test_pictures.h"
#include "presentation/xtag_data.h"

namespace brindle::engine_test {
namespace {

// Encodes the record with its own writer; a failed encode fails the test through EXPECT_TRUE but
// still returns whatever bytes were written.
std::vector<uint8_t> v1_body(const ModDescriptionRecord& record) {
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return out.take();
}

// Two X-tags, tag 3 with value "A" and tag 10 numbered 267 with value "C", so a V3 body is always
// at hand for the cases that damage another entry.
std::vector<uint8_t> typical_v3() {
    ByteWriter out;
    EXPECT_TRUE((XTagRecord{{XTag{3, 0, {'A'}}, XTag{10, 267, {'C'}}}}.encode(out)));
    return out.take();
}

std::vector<uint8_t> typical_v6() {
    ByteWriter out;
    const ModelChoiceRecord record{
        model_choice::kChoiceMarker,
        {ModelPage{1, "[1]\r\nen=All", {ModelPicture{267, test_pictures::png(), "[267]\r\nen=Car\r\n[N3]\r\n0=a"}}}}};
    EXPECT_TRUE(record.encode(out));
    return out.take();
}

// Every reader works over the same files. V2, V3 and V6 hang on the installer's manager, while
// autor and uploader read through V3. The members are built in declaration order, so installer
// exists before its manager's address is taken in the body.
struct AllRecords {
    explicit AllRecords(TestServices& env)
        : installer(env), v2(env.files), v3(env.files), autor(env.files), uploader(env.files), v6(env.files) {
        v2.SetActionManager(&installer.manager);
        v3.SetActionManager(&installer.manager);
        autor.SetXTAGData(&v3);
        uploader.SetXTAGData(&v3);
        v6.SetActionManager(&installer.manager);
    }
    Installer installer;
    TQXScrinsReader v2;
    TQXXTEGData v3;
    TQXCustomHeaderData autor;
    TQXUpploaderDescriptionData uploader;
    TQXReplaseModel v6;
};

TEST(MalformedEntries, AreRefusedAndLeaveNothingBehind) {
    ModDescriptionRecord description = PackagePlan::default_description();
    std::vector<uint8_t> noNul = v1_body(description);
    // Overwrites the whole name field with 'x', so no NUL is left inside it for the reader to stop
    // at.
    std::fill(noNul.begin() + mod_description::kModNameOffset,
              noNul.begin() + mod_description::kModNameOffset + mod_description::kTextFieldSize, uint8_t{'x'});
    std::vector<uint8_t> longDescription = v1_body(description);
    // A description length of 0xFFFFFFF0 claims about 4 GiB, far more than the body holds.
    store_u32(&longDescription[mod_description::kDescriptionLengthOffset], 0xFFFFFFF0);
    std::vector<uint8_t> shortV1 = v1_body(description);
    // Cuts the body at 100 bytes, inside the fixed V1 block.
    shortV1.resize(100);

    std::vector<uint8_t> v3CutValue = typical_v3();
    store_u32(&v3CutValue[4 + 8], 0x7FFFFFFF);  // the first value's length
    std::vector<uint8_t> v6PictureCount = typical_v6();
    // Bytes 8 to 11 are page 0's picture count (u32 marker, u16 page count, u16 kind, then the
    // count), so 0x10000000 asks for 268,435,456 pictures.
    store_u32(&v6PictureCount[8], 0x10000000);

    struct Case {
        const char* what;
        bool v1;  // the case replaces "V1"; else it follows V1 and V3
        // Which "V" entry the case damages; with v1 set it is always 1.
        uint32_t number;
        std::vector<uint8_t> body;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"V1 name field without its NUL", true, 1, noNul, "header entry V1: mod name: no NUL inside its 1024-byte"},
        {"V1 description length past the end", true, 1, longDescription, "header entry V1: description bytes"},
        {"V1 cut inside its block", true, 1, shortV1, "header entry V1: "},
        {"V2 count past the end", false, 2, {0xFF, 0xFF, 0xFF, 0x0F}, "header entry V2: pictures"},
        {"V2 size past the end", false, 2, {1, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x7F}, "header entry V2: picture 0 size"},
        {"V3 value length past the end", false, 3, v3CutValue, "header entry V3: X-tag 3 value length"},
        {"V3 count past the end", false, 3, {0xFF, 0xFF, 0xFF, 0x0F}, "header entry V3: X-tags"},
        {"V6 picture count past the end", false, 6, v6PictureCount, "header entry V6: model page 0 pictures"},
        {"V6 page count past the end", false, 6, {8, 0x4E, 3, 0, 0xFF, 0xFF}, "header entry V6: model pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServices env;
        PackagePlan plan;
        // The plan's own V1 is dropped so that the damaged body stands in its place.
        if (c.v1) {
            plan.include_v1 = false;
            plan.header.push_back(PackageRecord{'V', 1, c.body});
        } else {
            // V3 always comes first: damaged when it is the case's entry, else intact, so V2 and
            // V6 are read with X-tags present.
            plan.header.push_back(PackageRecord{'V', 3, c.number == 3 ? c.body : typical_v3()});
            if (c.number != 3) plan.header.push_back(PackageRecord{'V', c.number, c.body});
        }
        // One N9 record gives the package something to run; the changes count checked at the end
        // shows whether it ever ran.
        plan.records = {PackageRecord{'N', 9, n9_body({})}};
        put_file(env.files, kPackagePath, build_package(plan).bytes);

        // The readers are wired to the manager before LoadData, so each of them sees its entry
        // during the load.
        AllRecords x(env);
        const Status loaded = x.installer.manager.LoadData();
        ASSERT_FALSE(loaded);
        const std::string& message = loaded.error().message;
        // rfind at position 0 only matches when the message starts with the prefix.
        EXPECT_EQ(message.rfind(std::string("package damaged: ") + c.message, 0), 0u) << message;
        TRVMemIniFile& ini = x.installer.manager.PackageIni();
        if (c.v1) {
            EXPECT_FALSE(ini.SectionExists(u"MOD_DESCRIPTION"));
        }
        if (c.number == 3) {
            EXPECT_FALSE(ini.SectionExists(u"XTags"));
            EXPECT_FALSE(ini.SectionExists(u"AUTOR_DESCRIPTION"));
        }
        EXPECT_FALSE(ini.SectionExists(u"RPM"));
        EXPECT_FALSE(ini.SectionExists(u"N3"));
        EXPECT_FALSE(ini.SectionExists(u"DEFAULT_N3"));
        // V2 must hold no pictures, even in cases where only V1, V3 or V6 is damaged.
        EXPECT_TRUE(x.v2.Pictures().empty());
        // A package whose header was not read whole never runs.
        EXPECT_EQ(x.installer.manager.Start(), RunOutcome::NotStarted);
        // Zero changes means the N9 record was never carried out.
        EXPECT_EQ(x.installer.n9.changes, 0);
    }
}

// The inputs the fuzz harnesses found, one file each, named after the
// harness: "picture-" for the picture decoder, "v1-", "v2-", "v3-", "v6-"
// for the data records' entries.
TEST(MalformedEntries, FuzzFindingsAreHandled) {
#ifndef BRINDLE_MALFORMED_DIR
    // Without the folder macro there is no path to read the findings from, so the test is skipped
    // rather than failed.
    GTEST_SKIP() << "the findings are read from the source tree, which only the native build sees";
#else
    namespace fs = std::filesystem;
    const fs::path folder = BRINDLE_MALFORMED_DIR;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    size_t checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // Subfolders hold the findings of other readers' harnesses.
        if (entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the whole file as bytes; an empty file yields an empty body.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A picture finding must be refused with a message that is not empty.
        if (name.starts_with("picture-")) {
            const auto decoded = decode_picture(bytes);
            ASSERT_FALSE(decoded);
            EXPECT_FALSE(decoded.error().message.empty());
        } else if (name.size() > 3 && name[0] == 'v' && name[2] == '-') {
            // The digit character becomes the entry number, for example '6' gives 6.
            const uint32_t number = static_cast<uint32_t>(name[1] - '0');
            TestServices env;
            PackagePlan plan;
            // A V1 finding takes the place of the plan's own V1 rather than following it.
            plan.include_v1 = number != 1;
            plan.header.push_back(PackageRecord{'V', number, bytes});
            put_file(env.files, kPackagePath, build_package(plan).bytes);
            AllRecords x(env);
            // Refused, or read: never a crash. A screenshot finding is a
            // picture the decoder must not be handed: it is left out.
            if (x.installer.manager.LoadData()) {
                (void)x.v6.ApplyDefaultChoice();
                if (number == 2) {
                    // A V2 finding that loads must have logged the picture it left out.
                    EXPECT_FALSE(x.v2.Problems().empty());
                }
            }
        } else {
            ADD_FAILURE() << "a finding whose name says no harness";
        }
        // Counts findings of every kind, including any reported as failures above.
        ++checked;
    }
    // Guards against an empty folder letting the test pass with nothing checked.
    EXPECT_GT(checked, 0u);
#endif
}

}  // namespace
}  // namespace brindle::engine_test

// The package walk behind `brindle-cli inspect` and the check before a run,
// on packages built in memory: byte ranges chain up, every form of the
// payload end is recognised, and damage is told apart from an identifier
// this build cannot read.

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "common/known_layouts.h"
#include "engine/engine_test_support.h"
#include "engine/package_inspector.h"
#include "engine/pe_test_image.h"
#include "platform/file_util.h"

namespace brindle::engine_test {
namespace {

// The test action's layout: count, then per entry op (1), path length,
// path, data length, data.
Status scan_n9(BodyCursor& body) {
    // Each length read from the body is passed to skip, whose label names the field in a damage
    // message, as "record 1 (N9): path" below shows.
    BRINDLE_TRY(const uint32_t count, body.u32("entry count"));
    // 9 bytes is the smallest entry: an op byte and two 4-byte lengths, with empty path and data.
    // The count is checked before any entry is read; a count of 0x7FFFFFFF is reported as "entries
    // 2147483647".
    BRINDLE_CHECK(body.check_count(count, 9, "entries"));
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.skip(1, "op"));
        BRINDLE_TRY(const uint32_t path, body.u32("path length"));
        BRINDLE_CHECK(body.skip(path, "path"));
        BRINDLE_TRY(const uint32_t data, body.u32("data length"));
        BRINDLE_CHECK(body.skip(data, "data"));
    }
    return {};
}

BodyScanners scanners() {
    // Takes the packaged scanners and adds N9 for the test action.
    BodyScanners table = known_body_scanners();
    table.add(PackageEntryId{'N', 9}, scan_n9);
    return table;
}

// An inspection error fails the test and yields an empty inspection, so the checks after it fail
// instead of reading an error value.
PackageInspection inspect(const std::vector<uint8_t>& bytes, const BodyScanners& table = scanners()) {
    MemoryByteSource source(bytes);
    auto inspection = inspect_package(source, table);
    EXPECT_TRUE(inspection) << inspection.error().message;
    return inspection ? *inspection : PackageInspection{};
}

// Builds an N9 record whose body n9_body makes from the entries.
PackageRecord n9(std::vector<N9Entry> entries) { return PackageRecord{'N', 9, n9_body(entries)}; }

TEST(PackageInspector, RecordsChainFromTheCountToThePayloadEnd) {
    PackagePlan plan;
    plan.records = {n9({{N9Op::Write, "data\\a.txt", "12345"}, {N9Op::Delete, "b.txt", ""}}), n9({})};
    const BuiltPackage package = build_package(plan);
    const PackageInspection inspection = inspect(package.bytes);

    ASSERT_TRUE(inspection.intact()) << inspection.problem;
    EXPECT_EQ(inspection.data_offset, package.data_offset);
    ASSERT_EQ(inspection.header.size(), 1u);
    // The V1 header entry begins after the payload's 4-byte header count.
    EXPECT_EQ(inspection.header[0].offset, package.data_offset + 4u);
    ASSERT_EQ(inspection.records.size(), 2u);
    // The first record begins after the 4-byte record count.
    EXPECT_EQ(inspection.records[0].offset, inspection.record_count_offset + 4);
    EXPECT_EQ(inspection.records[0].entry_count, 2u);
    EXPECT_EQ(inspection.records[0].body_size, plan.records[0].body.size());
    // Records chain: the second begins where the first's body ends.
    EXPECT_EQ(inspection.records[1].offset, inspection.records[0].body_offset + *inspection.records[0].body_size);
    EXPECT_EQ(inspection.records[1].entry_count, 0u);
    // The second record, n9({}), has a body of just its 4-byte zero count, so the payload end
    // starts 4 bytes after that body begins.
    EXPECT_EQ(inspection.end->offset, inspection.records[1].body_offset + 4);
    EXPECT_EQ(inspection.end->form, PayloadEndForm::DataOffset);
    // The end marker reaches exactly to the file's last byte.
    EXPECT_EQ(inspection.end->offset + inspection.end->size, package.bytes.size());
}

TEST(PackageInspector, ASignedPackageEndsBeforeItsCertificateTable) {
    // Description lengths 0 to 4 shift the payload end a byte at a time, so the expected form
    // below has to allow both ends, with and without padding.
    for (const size_t description : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(description);
        PackagePlan plan;
        plan.description.description.assign(description, 'd');
        plan.certificate.assign(24, 0xCE);
        const PackageInspection inspection = inspect(build_package(plan).bytes);
        ASSERT_TRUE(inspection.intact()) << inspection.problem;
        // A signed package's payload ends where its certificate table starts.
        EXPECT_EQ(inspection.payload_end, inspection.certificates.address);
        // Signing pads to a multiple of 8 after DataOffset when needed.
        const PayloadEndForm expected =
            inspection.end->size == 4 ? PayloadEndForm::DataOffset : PayloadEndForm::SignedPackage;
        EXPECT_EQ(inspection.end->form, expected);
        EXPECT_EQ(inspection.payload_end % 8, 0u);
    }
}

TEST(PackageInspector, AnUninstallerOfASignedPackageListsItsUndoRecords) {
    TestServices env;
    PackagePlan plan;
    plan.certificate.assign(16, 0xCE);
    plan.records = {n9({{N9Op::Write, "new.txt", "new"}}), n9({{N9Op::Write, "other.txt", "other"}})};
    put_file(env.files, kPackagePath, build_package(plan).bytes);
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    {
        // The installer lives only in this block, so it is gone before the uninstaller file is
        // read.
        Installer installer(env);
        ASSERT_TRUE(installer.manager.LoadData());
        ASSERT_EQ(installer.manager.Start(), RunOutcome::Completed);
    }
    const PackageInspection inspection = inspect(file_bytes(env.files, kUninstaller));
    ASSERT_TRUE(inspection.intact()) << inspection.problem;
    // The uninstaller carries no certificate table, yet its end form is still the
    // signed-uninstaller one.
    EXPECT_EQ(inspection.certificates.address, 0u);
    // There is one undo record per installed record.
    EXPECT_EQ(inspection.records.size(), 2u);
    EXPECT_EQ(inspection.end->form, PayloadEndForm::SignedUninstaller);
}

TEST(PackageInspector, DamageIsToldApartFromAnIdentifierWithoutScanner) {
    const auto raw = [](char letter, uint32_t number, std::vector<uint8_t> body) {
        return PackageRecord{letter, number, std::move(body)};
    };
    // Count 1, op 1, then a path length of 0x0000FFFF = 65535, after which the body ends. Skipping
    // the path runs past the end.
    const std::vector<uint8_t> past_end = {1, 0, 0, 0, 1, 0xFF, 0xFF, 0, 0};  // one entry, a 64 KiB path
    // A little-endian count of 0x7FFFFFFF = 2147483647 with no entry bytes after it.
    const std::vector<uint8_t> huge_count = {0xFF, 0xFF, 0xFF, 0x7F};
    struct Case {
        const char* name;
        PackagePlan plan;
        WalkResult walk;
        const char* problem;
    };
    std::vector<Case> cases;
    {
        PackagePlan plan;
        plan.header = {raw('V', 5, {0, 0, 0, 0})};
        // An unknown header identifier stops the walk; it is not damage.
        cases.push_back({"header entry without scanner", plan, WalkResult::Stopped, "header entry V5"});
    }
    {
        PackagePlan plan;
        plan.records = {n9({}), raw('N', 8, {0, 0, 0, 0})};
        // Records are numbered from 1 in the problem, so the unscanned N8 after one N9 is record
        // 2.
        cases.push_back({"record without scanner", plan, WalkResult::Stopped, "record 2 (N8)"});
    }
    {
        PackagePlan plan;
        // This V1 comes on top of the one the package's description already produces, so V1
        // appears twice, which counts as damage.
        plan.header = {raw('V', 1, {})};
        cases.push_back({"repeated header identifier", plan, WalkResult::Damaged, "appears twice"});
    }
    {
        PackagePlan plan;
        plan.records = {raw('N', 9, past_end)};
        cases.push_back({"body past the end", plan, WalkResult::Damaged, "record 1 (N9): path"});
    }
    {
        PackagePlan plan;
        plan.records = {raw('N', 9, huge_count)};
        cases.push_back({"entry count past the end", plan, WalkResult::Damaged, "entries 2147483647"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PackageInspection inspection = inspect(build_package(c.plan).bytes);
        EXPECT_EQ(inspection.walk, c.walk);
        EXPECT_FALSE(inspection.intact());
        EXPECT_NE(inspection.problem.find(c.problem), std::string::npos) << inspection.problem;
    }
}

TEST(PackageInspector, TheRecordWithoutScannerStillShowsWhereItStartsAndItsEntryCount) {
    PackagePlan plan;
    // The body is a little-endian 7. The entry count is read from its first 4 bytes even without a
    // scanner.
    plan.records = {PackageRecord{'N', 5, {7, 0, 0, 0}}};
    const PackageInspection inspection = inspect(build_package(plan).bytes);
    ASSERT_EQ(inspection.records.size(), 1u);
    EXPECT_EQ(inspection.records[0].entry_count, 7u);
    // Without a scanner, the body size, and so the payload end, stay unknown.
    EXPECT_FALSE(inspection.records[0].body_size);
    EXPECT_FALSE(inspection.end);
}

TEST(PackageInspector, BytesAfterThePayloadEndAreNotAnEnd) {
    BuiltPackage package = build_package(PackagePlan{});
    // Two tails: 3 bytes, and 40 zero bytes. In both, the walk completes, but the bytes at the
    // file's end no longer form a recognised end.
    const std::vector<std::vector<uint8_t>> tails = {{1, 2, 3}, std::vector<uint8_t>(40, 0)};
    for (const auto& tail : tails) {
        std::vector<uint8_t> bytes = package.bytes;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        const PackageInspection inspection = inspect(bytes);
        EXPECT_EQ(inspection.walk, WalkResult::Complete);
        EXPECT_EQ(inspection.end->form, PayloadEndForm::Unrecognised);
        EXPECT_FALSE(inspection.intact());
    }
    package.bytes.resize(package.bytes.size() - 4);
    EXPECT_EQ(inspect(package.bytes).end->form, PayloadEndForm::Missing);
}

}  // namespace
}  // namespace brindle::engine_test

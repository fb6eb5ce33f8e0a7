// Loading packages: the header into the data records and PackageIni, and
// the refusal of damaged packages before anything is written.

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/text.h"
#include "engine/data_offset_resource.h"
#include "engine/engine_test_support.h"
#include "engine/package_writer.h"
#include "engine/pe_test_image.h"
#include "platform/file_util.h"

namespace brindle::engine_test {
namespace {

// Wraps the given entries into an 'N' 9 record body.
PackageRecord n9(std::vector<N9Entry> entries) { return PackageRecord{'N', 9, n9_body(entries)}; }

// Checks the default plan's description as it lands in PackageIni and in the manager. Keys are
// read with the default "<missing>", so an absent key is told apart from an empty one:
// UNINSTALL_PATH must exist and be empty. DESCRIPTION holds the hex form of the same text that
// Description() returns, and HeaderCount is 1 because the header holds only the "V1" entry.
void expect_description_loaded(Installer& installer, const ModDescriptionRecord& record) {
    TQXActionManager& manager = installer.manager;
    TRVMemIniFile& ini = manager.PackageIni();
    auto read = [&](std::u16string_view key) { return ini.ReadString(u"MOD_DESCRIPTION", key, u"<missing>"); };
    EXPECT_EQ(read(u"MOD_NAME"), utf8_to_utf16(record.mod_name));
    EXPECT_EQ(read(u"PUBLISH"), u"1");
    EXPECT_EQ(read(u"ID_GAME"), u"2");
    EXPECT_EQ(read(u"ID_MOD"), u"17752");
    EXPECT_EQ(read(u"TYPE_MOD"), u"63");
    EXPECT_EQ(read(u"DEFAULT_PATH"), u"\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas");
    EXPECT_EQ(read(u"UNINSTALL_PATH"), u"");
    EXPECT_EQ(read(u"DESCRIPTION"), u"46697273740D0A5365636F6E64");
    EXPECT_TRUE(manager.Installator());
    EXPECT_TRUE(manager.Publish());
    EXPECT_EQ(manager.IdMod(), 17752u);
    EXPECT_EQ(manager.IdGame(), 2u);
    EXPECT_EQ(manager.TypeMod(), 63u);
    EXPECT_EQ(manager.Description(), u"First\r\nSecond");
    EXPECT_EQ(manager.HeaderCount(), 1u);
}

// The parameter picks a PE32 (false) or PE32+ (true) stub for the built package.
class PackageLoad : public ::testing::TestWithParam<bool> {
protected:
    TestServices env;
};

TEST_P(PackageLoad, BuiltPackageLoadsAndRuns) {
    PackagePlan plan;
    plan.pe32_plus = GetParam();
    // Two records: one writes a.txt, and an empty one checks that a record with no entries loads
    // and runs.
    plan.records = {n9({N9Entry{N9Op::Write, "a.txt", "new"}}), n9({})};
    const BuiltPackage package = build_package(plan);
    put_file(env.files, kPackagePath, package.bytes);
    (void)create_folders(env.files, u"\\game\\Tessaly");

    Installer installer(env);
    ASSERT_TRUE(installer.manager.LoadData());
    expect_description_loaded(installer, plan.description);
    // DataOffset must be the offset where the builder placed the payload, and PackageSize the
    // length of the whole file.
    EXPECT_EQ(installer.manager.DataOffset(), package.data_offset);
    EXPECT_EQ(installer.manager.PackageSize(), package.bytes.size());
    EXPECT_EQ(installer.manager.RecordCount(), 2u);
    EXPECT_EQ(installer.manager.Start(), RunOutcome::Completed);
    EXPECT_EQ(file_text(env.files, u"\\game\\a.txt"), "new");
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PackageLoad, ::testing::Values(false, true));

// Writes the package with write_package over a stub image instead of build_package, then checks
// that the manager loads it in the same way.
TEST(PackageLoadRoundTrip, PackageFromThePackageWriterLoads) {
    TestServices env;
    const ModDescriptionRecord description = PackagePlan::default_description();
    const std::vector<uint8_t> record = n9_body({N9Entry{N9Op::Write, "b.txt", "packed"}});
    const std::vector<PackageEntry> header = {
        {PackageEntryId{'V', 1}, [&](RecordBodyWriter& out) -> Status {
             ByteWriter bytes;
             BRINDLE_CHECK(description.encode(bytes));
             return out.write(bytes.data());
         }}};
    const std::vector<PackageEntry> records = {
        {PackageEntryId{'N', 9}, [&](RecordBodyWriter& out) { return out.write(record); }}};
    {
        // The first open fails when \downloads does not exist yet. The folders are then created
        // and the file is opened again. The enclosing block ends the file's lifetime before the
        // installer reads it.
        auto file = env.files.open(kPackagePath, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
        if (!file) (void)create_folders(env.files, u"\\downloads");
        file = env.files.open(kPackagePath, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
        ASSERT_TRUE(file);
        const auto summary = write_package(**file, stub_image(), header, records);
        ASSERT_TRUE(summary) << summary.error().message;
    }
    (void)create_folders(env.files, u"\\game\\Tessaly");
    Installer installer(env);
    ASSERT_TRUE(installer.manager.LoadData());
    expect_description_loaded(installer, description);
    EXPECT_EQ(installer.manager.Start(), RunOutcome::Completed);
    EXPECT_EQ(file_text(env.files, u"\\game\\b.txt"), "packed");
}

// ---- Damaged packages -------------------------------------------------------

enum class Expect { Refused, RolledBack };

// One damaged package. The name becomes the test name, `expect` says at which step the damage must
// surface, and `make` builds the bytes.
struct Damage {
    const char* name;
    Expect expect;
    std::function<std::vector<uint8_t>()> make;
};

// Offsets in the package of a plan with "V1" first.
struct Layout {
    BuiltPackage package;
    size_t payload = 0;
    size_t v1_block = 0;
    size_t record_count = 0;
    std::vector<size_t> records;
};

// Derives offsets from the sizes of the plan. The payload begins at data_offset with a 4-byte
// header count, then a 5-byte entry prefix, so the V1 block starts at payload + 9. It is followed
// by its description bytes and any further header entries (5 + body each), a 4-byte record count,
// and then the records (5 + body each).
Layout layout_of(const PackagePlan& plan) {
    Layout layout;
    layout.package = build_package(plan);
    layout.payload = layout.package.data_offset;
    layout.v1_block = layout.payload + 4 + 5;
    size_t at = layout.v1_block + mod_description::kBlockSize + plan.description.description.size();
    for (const auto& entry : plan.header) at += 5 + entry.body.size();
    layout.record_count = at;
    at += 4;
    for (const auto& record : plan.records) {
        layout.records.push_back(at);
        at += 5 + record.body.size();
    }
    return layout;
}

// Two records, so damage can sit inside the second one after the first has already run. The
// 300-byte write targets the handling.cfg that the damage test places in the game folder
// beforehand.
PackagePlan good_plan() {
    PackagePlan plan;
    plan.records = {n9({N9Entry{N9Op::Write, "a.txt", "first"}}),
                    n9({N9Entry{N9Op::Write, "data\\handling.cfg", std::string(300, 'x')}})};
    return plan;
}

std::vector<Damage> damages() {
    using pe_test::put32;
    const Layout good = layout_of(good_plan());
    // `mutate` patches a copy of the good package at offsets from `good`. `with_plan` rebuilds
    // from a changed plan, so all lengths and offsets stay consistent except for the intended
    // damage.
    auto mutate = [good](std::function<void(std::vector<uint8_t>&)> change) {
        return [good, change] {
            std::vector<uint8_t> bytes = good.package.bytes;
            change(bytes);
            return bytes;
        };
    };
    auto with_plan = [](std::function<void(PackagePlan&)> change) {
        return [change] {
            PackagePlan plan = good_plan();
            change(plan);
            return build_package(plan).bytes;
        };
    };
    // "Refused" cases must fail in LoadData; "RolledBack" cases load, fail while Start runs the
    // records, and are undone.
    return {
        {"bad PE signature", Expect::Refused, mutate([](auto& b) { b[0] = 'X'; })},
        {"PE header offset past the end", Expect::Refused,
         mutate([](auto& b) { put32(b, 0x3C, 0x7FFFFFF0); })},
        {"no FILE resource", Expect::Refused,
         [good] {
             // The only resource is named "FILES", which is not the "FILE" name, so the image has
             // no data offset. The good payload is appended after this image.
             pe_test::PeTestOptions options;
             options.resources = {{10, u"FILES", 0x409, {0, 0, 0, 0}}};
             std::vector<uint8_t> bytes = pe_test::build_pe_image(options).bytes;
             bytes.insert(bytes.end(), good.package.bytes.begin() + good.payload, good.package.bytes.end());
             return bytes;
         }},
        {"DataOffset past the end", Expect::Refused,
         mutate([](auto& b) { (void)patch_data_offset(b, static_cast<uint32_t>(b.size() + 1)); })},
        {"DataOffset inside the program image", Expect::Refused,
         mutate([](auto& b) { (void)patch_data_offset(b, 0x200); })},
        {"huge header count", Expect::Refused, mutate([good](auto& b) { put32(b, good.payload, 0xFFFFFFFF); })},
        {"huge record count", Expect::Refused,
         mutate([good](auto& b) { put32(b, good.record_count, 0x7FFFFFFF); })},
        {"description length past the end", Expect::Refused,
         mutate([good](auto& b) { put32(b, good.v1_block + mod_description::kDescriptionLengthOffset, 0xFFFFFFF0); })},
        {"mod name without its NUL", Expect::Refused,
         mutate([good](auto& b) {
             std::fill_n(b.begin() + static_cast<ptrdiff_t>(good.v1_block + mod_description::kModNameOffset),
                         mod_description::kTextFieldSize, 'A');
         })},
        {"payload cut inside the header", Expect::Refused, mutate([good](auto& b) { b.resize(good.v1_block + 100); })},
        {"duplicate header identifier", Expect::Refused,
         with_plan([](PackagePlan& plan) {
             ByteWriter second;
             (void)plan.description.encode(second);
             plan.header.push_back(PackageRecord{'V', 1, second.take()});
         })},
        {"header identifier no data record claims", Expect::Refused,
         with_plan([](PackagePlan& plan) { plan.header.push_back(PackageRecord{'V', 5, {1, 2, 3}}); })},
        {"payload cut inside a record", Expect::RolledBack,
         mutate([good](auto& b) { b.resize(good.records[1] + 40); })},
        {"record identifier no action claims", Expect::RolledBack,
         with_plan([](PackagePlan& plan) {
             // The unclaimed 'N' 8 record sits after the first record, so a.txt has already been
             // written when the run fails, and the rollback must remove it.
             plan.records.insert(plan.records.begin() + 1, PackageRecord{'N', 8, n9_body({})});
         })},
        {"more records counted than written", Expect::RolledBack,
         mutate([good](auto& b) { put32(b, good.record_count, 3); })},
    };
}

class DamagedPackage : public ::testing::TestWithParam<Damage> {};

// The snapshot of the game folder is taken before the package is written, and the same snapshot
// must hold afterwards whichever way the damage surfaces.
TEST_P(DamagedPackage, IsRefusedOrRolledBackWithNothingWritten) {
    TestServices env;
    put_file(env.files, u"\\game\\data\\handling.cfg", "original handling");
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    const Snapshot before = snapshot(env.files, kGame);
    put_file(env.files, kPackagePath, GetParam().make());

    Installer installer(env);
    const Status loaded = installer.manager.LoadData();
    if (GetParam().expect == Expect::Refused) {
        ASSERT_FALSE(loaded);
        // rfind with position 0 returns 0 only when the message starts with the prefix.
        EXPECT_EQ(loaded.error().message.rfind("package damaged: ", 0), 0u) << loaded.error().message;
        EXPECT_EQ(installer.manager.Start(), RunOutcome::NotStarted);
    } else {
        ASSERT_TRUE(loaded) << loaded.error().message;
        EXPECT_EQ(installer.manager.Start(), RunOutcome::RolledBack);
        EXPECT_EQ(installer.manager.LastError().message.rfind("package damaged: ", 0), 0u)
            << installer.manager.LastError().message;
    }
    EXPECT_EQ(snapshot(env.files, kGame), before);
    EXPECT_FALSE(file_exists(env.files, kUninstaller));
}

// Test names may hold only letters, digits and underscores, so every other character of the damage
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Table, DamagedPackage, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// With no package file at all, the loader fails with error code 3, counts no headers, cannot
// start, and shows no dialog.
TEST(PackageLoadFailure, MissingPackageLoadsNothingAndCannotStart) {
    TestServices env;
    Installer installer(env);
    const Status loaded = installer.manager.LoadData();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, 3u);
    EXPECT_EQ(installer.manager.HeaderCount(), 0u);
    EXPECT_EQ(installer.manager.Start(), RunOutcome::NotStarted);
    EXPECT_TRUE(env.dialogs.shown().empty());
}

}  // namespace
}  // namespace brindle::engine_test

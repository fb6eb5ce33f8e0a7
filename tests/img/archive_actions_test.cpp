// Whole installations with the archive install ("N3") and delete ("N4")
// actions, each followed by the uninstaller it wrote: every archive must
// come back with the same names holding the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "actions/actions_test_support.h"
#include "base/text.h"
#include "img/img_test_support.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle::img_test {
namespace {

using actions_test::Installer;
using engine_test::file_bytes;
using engine_test::kPackagePath;
using engine_test::kUninstaller;
using engine_test::PackagePlan;
using engine_test::PackageRecord;
using engine_test::put_file;
using engine_test::TestServices;

// Paths are relative to the test file service's root and begin at the game folder, which is where
// the packages' "models\\..." archive paths resolve.
constexpr std::u16string_view kGta3 = u"\\game\\models\\gta3.img";
constexpr std::u16string_view kPlayer = u"\\game\\models\\player.img";
constexpr std::u16string_view kSkins = u"\\game\\cleo\\skin.img";

// Exactly one 2048-byte sector each, so p0.dff and p1.dff fill one sector with no padding.
const std::string kP0 = std::string(2048, '0');
const std::string kP1 = std::string(2048, '1');
// 3000 bytes spill into a second sector, so p2.txd occupies two sectors and has unused bytes at
// its end.
const std::string kP2 = std::string(3000, '2');

// gta3.img: five entries and the mark after them. player.img: a hole of
// three sectors after p0.dff, where an entry was removed, then the mark.
void make_world(TestServices& env) {
    // The game program and the Tessaly folder are the world the installer expects; only the two
    // archives are examined afterwards.
    put_file(env.files, u"\\game\\gta_sa.exe", "game program");
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    put_archive(env.files, kGta3,
                {{"a.dff", "model a"}, {"b.txd", "textures b"}, {"c.col", "collision c"}, {"d.dff", "model d"},
                 {"e.dff", "model e"}});
    // gap.tmp is put between p0.dff and p1.dff only so that removing it below leaves three free
    // sectors right after p0.dff; the "grow into the free sectors" cases depend on that hole.
    put_archive(env.files, kPlayer, {{"p0.dff", kP0}, {"gap.tmp", std::string(3 * 2048, 'g')}, {"p1.dff", kP1},
                                     {"p2.txd", kP2}});
    // gta3.img has no gap.tmp, so the lookup finds nothing there and only the mark is written.
    for (const auto path : {kGta3, kPlayer}) {
        auto archive = ImgArchive::OpenForEditing(env.files, std::u16string(path));
        ASSERT_TRUE(archive);
        // The exact-name search is used so that a differently cased name could never match; the
        // removal must come before WriteMetka so the mark follows the final directory.
        if (auto gap = (*archive)->FindLastExact("gap.tmp")) {
            ASSERT_TRUE((*archive)->Remove(*gap));
        }
        ASSERT_TRUE((*archive)->WriteMetka());
    }
}

// Both archives' contents as sorted (name, data) lists; the defaulted == lets a whole expected
// state be compared in one EXPECT_EQ.
struct Archives {
    Content gta3;
    Content player;
    bool operator==(const Archives&) const = default;
};

// Lets gtest print a failing Archives as names with data sizes instead of raw bytes, e.g. "gta3:
// a.dff(2048) ...".
void PrintTo(const Archives& a, std::ostream* out) {
    for (const auto* content : {&a.gta3, &a.player}) {
        *out << (content == &a.gta3 ? "gta3:" : " player:");
        for (const auto& [name, data] : *content) *out << " " << name << "(" << data.size() << ")";
    }
}

// Sorting makes the comparison independent of directory order, which installs and deletes may
// change.
Archives archives(FileSystem& files) {
    return {sorted(content_of(files, kGta3)), sorted(content_of(files, kPlayer))};
}

// An entry's expected state after the installation; nullopt: gone.
struct Change {
    std::u16string_view archive;
    std::string name;
    std::optional<std::string> data;
};

// Builds the expected state from a snapshot taken before installing: a nullopt data erases the
// name if present (absent names are ignored, as a delete of an unknown entry is), an existing name
// gets new data, an unknown name is appended.
Archives apply(Archives expected, const std::vector<Change>& changes) {
    for (const Change& change : changes) {
        // Any archive other than kGta3 is taken as player.img; only those two are ever named in
        // the cases.
        Content& content = change.archive == kGta3 ? expected.gta3 : expected.player;
        auto found = std::find_if(content.begin(), content.end(), [&](const auto& e) { return e.first == change.name; });
        if (!change.data) {
            if (found != content.end()) content.erase(found);
        } else if (found != content.end()) {
            // Data goes through padded() so it compares equal to what content_of reads back from
            // the archive.
            found->second = padded(*change.data);
        } else {
            content.emplace_back(change.name, padded(*change.data));
        }
    }
    // Re-sorted because appended entries land at the end; archives() returns sorted lists, so both
    // sides must be in the same order.
    expected.gta3 = sorted(std::move(expected.gta3));
    expected.player = sorted(std::move(expected.player));
    return expected;
}

// One install case: the package records to run and the resulting entry changes, checked against
// the real archives and then undone by the uninstaller.
struct EditCase {
    const char* name;
    std::vector<PackageRecord> records;
    std::vector<Change> installed;
    // Where the first changed entry's data must end up, in sectors: in its
    // own place, in the hole (2), at the end, or anywhere (0).
    uint32_t playerSector = 0;
};

// Prints only the case's sentence so a failure names the scenario, not the whole record list.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// The sector expectations follow from the player.img layout: p0.dff starts at 1, the three-sector
// hole is 2 to 4, p1.dff is at 5 and p2.txd at 6.
std::vector<EditCase> edit_cases() {
    // Two sectors: one more than p0.dff holds, still within the three free sectors after it.
    const std::string grown(2 * 2048, 'G');
    // One byte over five sectors needs six, more than any free run in either archive, so it cannot
    // stay in place.
    const std::string large(5 * 2048 + 1, 'L');
    // Cases with playerSector 0 either touch only gta3.img or, like "add a new entry", leave the
    // placement free.
    return {
        {"replace with the same size: in its own place",
         {archive_install_record({{"models\\player.img", "p1.dff", "new p1"}})}, {{kPlayer, "p1.dff", "new p1"}}, 5},
        {"grow into the free sectors after it", {archive_install_record({{"models\\player.img", "p0.dff", grown}})},
         {{kPlayer, "p0.dff", grown}}, 1},
        {"grow past any gap: the entry moves to the end",
         {archive_install_record({{"models\\player.img", "p2.txd", large}})}, {{kPlayer, "p2.txd", large}}, 9},
        {"add a new entry",
         {archive_install_record({{"models\\player.img", "new.dff", "new model"}, {"models\\gta3.img", "f.ifp", "f"}})},
         {{kPlayer, "new.dff", "new model"}, {kGta3, "f.ifp", "f"}}},
        {"remove entries, each from the archive it names",
         {archive_delete_record({{"models\\gta3.img", "c.col", ""}, {"models\\player.img", "p2.txd", ""},
                                 {"models\\gta3.img", "no such.dff", ""}})},
         {{kGta3, "c.col", std::nullopt}, {kPlayer, "p2.txd", std::nullopt}}},
        {"replace the mark's neighbour", {archive_install_record({{"models\\gta3.img", "e.dff", large}})},
         {{kGta3, "e.dff", large}}},
        {"install finds names without case, delete only exactly",
         {archive_install_record({{"models\\player.img", "P0.DFF", "upper"}}),
          archive_delete_record({{"models\\player.img", "P1.DFF", ""}})},
         {{kPlayer, "p0.dff", "upper"}}},
        {"the same entries touched again and again",
         {archive_install_record({{"models\\gta3.img", "x.dff", "first"}, {"models\\gta3.img", "a.dff", "new a"}}),
          archive_install_record({{"models\\gta3.img", "X.DFF", "second"}}),
          archive_delete_record({{"models\\gta3.img", "x.dff", ""}, {"models\\gta3.img", "a.dff", ""}}),
          archive_install_record({{"models\\gta3.img", "a.dff", "third a"}})},
         {{kGta3, "a.dff", "third a"}}},
    };
}

// Parameterised over edit_cases(); each instance builds its own world, so cases do not affect one
// another.
class ArchiveEdits : public ::testing::TestWithParam<EditCase> {};

// Install, compare with the expected state, check directory soundness and placement, then run the
// uninstaller the install wrote and require the exact pre-install contents.
TEST_P(ArchiveEdits, InstallAndTheUninstallerRestoresEveryEntry) {
    const EditCase& c = GetParam();
    TestServices env;
    make_world(env);
    const Archives before = archives(env.files);
    PackagePlan plan;
    // The package is rebuilt per case from its records and written where the installer looks for
    // it.
    plan.records = c.records;
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    {
        Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
        // No dialog may appear: even the delete of "no such.dff" must pass silently.
        EXPECT_TRUE(env.dialogs.shown().empty());
    }
    EXPECT_EQ(archives(env.files), apply(before, c.installed));
    for (const auto path : {kGta3, kPlayer}) {
        auto archive = ImgArchive::OpenForReading(env.files, std::u16string(path));
        ASSERT_TRUE(archive);
        // A sound directory is required for both archives, not just the one the case changed.
        EXPECT_TRUE(img_directory_faults((*archive)->Directory()).empty());
        if (path == kPlayer && c.playerSector != 0) {
            // The first listed change is the entry whose placement the case tracks, e.g. p2.txd
            // for the "moves to the end" case with expected sector 9.
            const auto found = (*archive)->FindLastExact(c.installed.front().name);
            ASSERT_TRUE(found);
            EXPECT_EQ((*archive)->Entries()[*found].Offset, c.playerSector);
        }
    }
    {
        // Runs the uninstaller file the installation left at kUninstaller, against the same world.
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
        // Completed alone is not enough; every reverse step must also have succeeded.
        EXPECT_TRUE(uninstaller.manager.Failures().empty());
    }
    EXPECT_EQ(archives(env.files), before);
}

// The generated test names keep only letters and digits of each case sentence, since gtest rejects
// spaces and punctuation in parameter names.
INSTANTIATE_TEST_SUITE_P(Edits, ArchiveEdits, ::testing::ValuesIn(edit_cases()),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             }
                             return name;
                         });

// Installing and uninstalling over and over costs nothing: the archive is
// byte for byte as before after each uninstall (space appended by the
// install is given back, the directory slot cleared, an entry that is
// there already replaced in its own place). Steps whose undo must move an
// entry change the archive once, and then no more.
struct CycleCase {
    // Used both for the generated test name and when printing the parameter.
    const char* name;
    PackageRecord record;
    // true: every uninstall must reproduce the archive files byte for byte as before the first
    // install.
    bool exact;  // false: the same bytes from the first uninstall on
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.name; }

// Each case repeats install and uninstall five times on one world.
class ArchiveCycles : public ::testing::TestWithParam<CycleCase> {};

// Compares raw file bytes, not just contents, so leftover appended sectors or stale directory
// slots show up as differences.
TEST_P(ArchiveCycles, InstallAndUninstallFiveTimesLeaveTheSameBytes) {
    const CycleCase& c = GetParam();
    TestServices env;
    make_world(env);
    PackagePlan plan;
    plan.records = {c.record};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    // Raw bytes of both archives before any install, the baseline for exact cases.
    const auto start = std::make_pair(file_bytes(env.files, kGta3), file_bytes(env.files, kPlayer));
    const Archives before = archives(env.files);
    // Holds the bytes after the first uninstall; non-exact cases must match these on every later
    // cycle.
    std::optional<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> first;
    for (int cycle = 1; cycle <= 5; ++cycle) {
        // Each failure is tagged with its cycle, so a drift that begins only at, say, cycle 3 is
        // visible.
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        {
            Installer installer(env);
            ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
        }
        {
            Installer uninstaller(env, kUninstaller);
            ASSERT_EQ(uninstaller.Run(), RunOutcome::Completed);
        }
        // Gone, as the uninstaller removes itself after its run.
        ASSERT_TRUE(env.files.remove_file(kUninstaller));
        const auto now = std::make_pair(file_bytes(env.files, kGta3), file_bytes(env.files, kPlayer));
        // Captured only on cycle 1; later cycles compare against it.
        if (!first) first = now;
        // Whatever the bytes, the contents must always equal the original ones.
        EXPECT_EQ(archives(env.files), before);
        if (c.exact) {
            // Sizes are checked separately so an unreleased appended sector fails with a readable
            // size difference.
            EXPECT_EQ(now.first.size(), start.first.size());
            EXPECT_EQ(now.second.size(), start.second.size());
            EXPECT_TRUE(now == start);
        } else {
            EXPECT_TRUE(now == *first);
        }
    }
}

// In the exact cases the undo can give appended space back or restore an entry in place; the three
// false cases move or remove an entry, which changes the layout once.
INSTANTIATE_TEST_SUITE_P(
    Cycles, ArchiveCycles,
    ::testing::Values(
        CycleCase{"NewEntryAtTheEnd", archive_install_record({{"models\\gta3.img", "f.ifp", std::string(5000, 'f')}}),
                  true},
        // Removed in the order they were added: the space goes back once
        // the last of them is gone.
        CycleCase{"NewEntriesAtTheEnd",
                  archive_install_record({{"models\\gta3.img", "n1.dff", "one"},
                                          {"models\\gta3.img", "n2.dff", std::string(3 * 2048, '2')}}),
                  true},
        CycleCase{"ExistingEntrySmallerData", archive_install_record({{"models\\gta3.img", "b.txd", "b"}}), true},
        CycleCase{"ExistingEntryGrownIntoTheFreeSectorsAfterIt",
                  archive_install_record({{"models\\player.img", "p0.dff", std::string(3 * 2048, 'G')}}), false},
        CycleCase{"ExistingEntryGrownAtTheEnd",
                  archive_install_record({{"models\\gta3.img", "tessaly.dff", std::string(3 * 2048, 'T')}}), true},
        CycleCase{"ExistingEntryGrownPastItsPlace",
                  archive_install_record({{"models\\player.img", "p2.txd", std::string(5 * 2048 + 1, 'L')}}), false},
        CycleCase{"EntryRemoved", archive_delete_record({{"models\\gta3.img", "c.col", ""}}), false}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

// Of two entries with one name the game reads the first; deleting removes
// the later, and the uninstall leaves the first as the game saw it.
TEST(ArchiveDelete, OfTwoEntriesWithOneNameTheGameSeesTheSameThroughout) {
    // make_world also provides the game folder and gta3.img; player.img is overwritten below.
    TestServices env;
    make_world(env);
    // Two entries named twin.dff with x.dff between them, so the test can tell which twin a step
    // removed.
    put_archive(env.files, kPlayer, {{"twin.dff", "first"}, {"x.dff", "x"}, {"twin.dff", "second"}});
    PackagePlan plan;
    plan.records = {archive_delete_record({{"models\\player.img", "twin.dff", ""}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    {
        Installer installer(env);
        // The delete must complete, not roll back, although the name is ambiguous.
        ASSERT_EQ(installer.Run(), RunOutcome::Completed);
    }
    // content_of is not sorted here: order matters, and the first twin must stay ahead of x.dff.
    EXPECT_EQ(content_of(env.files, kPlayer),
              (Content{{"twin.dff", padded("first")}, {"x.dff", padded("x")}}));
    {
        Installer uninstaller(env, kUninstaller);
        ASSERT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    // After the uninstall the archive is still first twin plus x.dff; the removed later twin is
    // not expected back.
    EXPECT_EQ(content_of(env.files, kPlayer), (Content{{"twin.dff", padded("first")}, {"x.dff", padded("x")}}));
}

// ---- Failures ----------------------------------------------------------------

// A file service whose archive files fail one read or write once a number
// of them have succeeded.
class FaultyArchiveFiles final : public FileSystem {
public:
    // Wraps the real file service; everything except opening is passed straight through.
    explicit FaultyArchiveFiles(FileSystem& inner) : inner_(inner) {}
    // Effectively unlimited counts; a test lowers one of them to n so that n operations pass and
    // the next one fails.
    int writesLeft = 1 << 30;
    int readsLeft = 1 << 30;

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override {
        BRINDLE_TRY(auto file, inner_.open(path, access, share, disposition));
        // Only files ending in ".img" are wrapped, so package, uninstaller and other files never
        // fail.
        if (!path.ends_with(u".img")) return file;
        // The wrapper shares the owner's counters, so counting spans all archive files opened
        // during the run.
        return std::unique_ptr<File>(new Faulty(std::move(file), *this));
    }
    Expected<uint32_t> attributes(std::u16string_view p) override { return inner_.attributes(p); }
    Status set_attributes(std::u16string_view p, uint32_t a) override { return inner_.set_attributes(p, a); }
    Status remove_file(std::u16string_view p) override { return inner_.remove_file(p); }
    Status rename(std::u16string_view f, std::u16string_view t, bool r) override { return inner_.rename(f, t, r); }
    Status create_folder(std::u16string_view p) override { return inner_.create_folder(p); }
    Status remove_folder(std::u16string_view p) override { return inner_.remove_folder(p); }
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view p) override { return inner_.list_folder(p); }
    Expected<std::u16string> current_folder() override { return inner_.current_folder(); }
    Status set_current_folder(std::u16string_view p) override { return inner_.set_current_folder(p); }
    Status flush_folder(std::u16string_view p) override { return inner_.flush_folder(p); }

private:
    struct Faulty final : File {
        Faulty(std::unique_ptr<File> inner, FaultyArchiveFiles& owner) : inner_(std::move(inner)), owner_(owner) {}
        Expected<size_t> read(std::span<uint8_t> buffer) override {
            // Post-decrement: with readsLeft at n, reads 0 to n-1 pass and read n fails; the
            // counter is then reset so only one fault is ever injected.
            if (owner_.readsLeft-- <= 0) {
                owner_.readsLeft = 1 << 30;
                return make_error("injected read fault", win_error::kReadFault);
            }
            return inner_->read(buffer);
        }
        Status write(std::span<const uint8_t> data) override {
            // Same rule for writes: one failure after n successful writes across all open archive
            // files.
            if (owner_.writesLeft-- <= 0) {
                owner_.writesLeft = 1 << 30;
                return make_error("injected write fault", win_error::kWriteFault);
            }
            return inner_->write(data);
        }
        Expected<uint64_t> seek(int64_t offset, SeekFrom from) override { return inner_->seek(offset, from); }
        Expected<uint64_t> size() override { return inner_->size(); }
        Status set_size(uint64_t size) override { return inner_->set_size(size); }
        Status flush() override { return inner_->flush(); }
        std::unique_ptr<File> inner_;
        FaultyArchiveFiles& owner_;
    };
    // Not owned; the wrapped service must outlive this object.
    FileSystem& inner_;
};

// Walks the fault through every archive read and write of the run, one position per iteration, and
// expects a clean rollback at each.
TEST(ArchiveFailure, AFailedReadOrWriteFailsTheStepAndRollsBack) {
    const std::vector<PackageRecord> records{
        archive_install_record({{"models\\player.img", "new.dff", "new"}, {"models\\player.img", "p0.dff", "p0 again"}}),
        archive_delete_record({{"models\\gta3.img", "a.dff", ""}})};
    // Every write and read of the archives in turn, until the run gets
    // through.
    for (const bool reads : {false, true}) {
        for (int n = 0;; ++n) {
            SCOPED_TRACE((reads ? "read " : "write ") + std::to_string(n));
            // A fresh world per attempt, because a failed attempt must be checked against its own
            // untouched starting state.
            TestServices env;
            make_world(env);
            const Archives before = archives(env.files);
            PackagePlan plan;
            plan.records = records;
            put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
            FaultyArchiveFiles faulty(env.files);
            (reads ? faulty.readsLeft : faulty.writesLeft) = n;
            // The installer sees the faulty service while env.files keeps direct access for
            // checking the result.
            Installer installer(EngineServices{faulty, env.dialogs, env.shell, env.selfDelete}, kPackagePath);
            const RunOutcome outcome = installer.Run();
            if (outcome == RunOutcome::Completed) break;
            // Any outcome other than Completed must be RolledBack; the message shows the last
            // recorded failure to help locate the step.
            ASSERT_EQ(outcome, RunOutcome::RolledBack)
                << utf16_to_utf8(installer.manager.Failures().empty() ? u"" : installer.manager.Failures().back());
            // The error reported must be the injected one, not some later failure caused by it.
            EXPECT_NE(installer.manager.LastError().message.find("injected"), std::string::npos);
            EXPECT_EQ(archives(env.files), before);
            // A safety bound: if the run kept failing the loop would otherwise never end.
            ASSERT_LT(n, 200);
        }
    }
}

// Each refused step follows a valid install into gta3.img, so the test also proves that earlier
// step is rolled back.
TEST(ArchiveFailure, RefusedStepsChangeNothing) {
    struct Refused {
        const char* name;
        PackageRecord record;
        const char* message;
        // true: player.img is damaged on disk before the run.
        bool damage = false;
    };
    // The name in the first case has 20 letters plus ".dff", 24 characters, one over the limit the
    // message quotes.
    const std::vector<Refused> cases{
        {"a name longer than an archive holds",
         archive_install_record({{"models\\player.img", "abcdefghijklmnopqrst.dff", "x"}}), "at most 23"},
        {"an archive path that leaves the game folder",
         archive_install_record({{"..\\outside.img", "x.dff", "x"}}), ".."},
        {"a missing archive", archive_install_record({{"models\\none.img", "x.dff", "x"}}), "none.img"},
        {"a damaged archive", archive_install_record({{"models\\player.img", "x.dff", "x"}}), "damaged", true},
        {"a damaged archive to delete from", archive_delete_record({{"models\\player.img", "p0.dff", ""}}),
         "damaged", true},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        TestServices env;
        make_world(env);
        if (c.damage) {
            auto bytes = file_bytes(env.files, kPlayer);
            // Overwrites four bytes of the directory so the archive no longer describes itself
            // soundly.
            store_u32(bytes.data() + 8, 1000);  // p0.dff now lies past the end of the file
            put_file(env.files, kPlayer, bytes);
        }
        // gta3.img is compared by content because the valid first step changes it and its rollback
        // may not restore identical bytes.
        const Content gta3 = sorted(content_of(env.files, kGta3));
        // player.img is compared byte for byte: the refused step must not write to it at all.
        const auto player = file_bytes(env.files, kPlayer);
        PackagePlan plan;
        plan.records = {archive_install_record({{"models\\gta3.img", "first.dff", "first"}}), c.record};
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        Installer installer(env);
        // A refusal rolls back the whole run rather than skipping the step.
        EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
        EXPECT_NE(installer.manager.LastError().message.find(c.message), std::string::npos)
            << installer.manager.LastError().message;
        // Exactly one dialog: the refusal is reported once.
        EXPECT_EQ(env.dialogs.shown().size(), 1u);
        EXPECT_EQ(file_bytes(env.files, kPlayer), player);
        // The step before was rolled back.
        EXPECT_EQ(sorted(content_of(env.files, kGta3)), gta3);
    }
}

// The install changes both archives; deleting player.img afterwards makes one reverse step
// impossible.
TEST(ArchiveFailure, AnUninstallerThatCannotOpenAnArchiveFailsAndIsKept) {
    TestServices env;
    make_world(env);
    PackagePlan plan;
    plan.records = {archive_install_record({{"models\\player.img", "new.dff", "new"}, {"models\\gta3.img", "a.dff", "A"}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    {
        Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed);
    }
    // Removes the archive the uninstaller needs, after the install completed and wrote its
    // uninstaller.
    ASSERT_TRUE(env.files.remove_file(kPlayer));
    {
        Installer uninstaller(env, kUninstaller);
        // The uninstall reports Failed rather than RolledBack, and records at least one failure.
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Failed);
        EXPECT_FALSE(uninstaller.manager.Failures().empty());
        // Once the run has ended, the manager is no longer in its reversing state.
        EXPECT_FALSE(uninstaller.manager.Reversing());
    }
    // The uninstaller stays on disk, so it can be run again once the archive is back.
    EXPECT_TRUE(file_exists(env.files, kUninstaller));
    // What could be restored was.
    EXPECT_EQ(content_of(env.files, kGta3)[0].second, padded("model a"));
}

// A file service that stops changing anything after a number of changes,
// as if the program had been killed there: every later write, rename,
// removal or truncation fails and leaves the disk as it is.
class CrashingFiles final : public FileSystem {
public:
    // changes is how many changing operations succeed; every one after that fails.
    CrashingFiles(FileSystem& inner, int changes) : inner_(inner), left_(changes) {}
    // True once any change was refused, i.e. the simulated kill point was reached.
    bool crashed() const { return left_ < 0; }

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override {
        // Opening for writing or with a creating or truncating disposition counts as a change; a
        // plain read open or opening an existing file does not.
        if (access != FileAccess::Read && disposition != FileDisposition::OpenExisting) BRINDLE_CHECK(Change());
        BRINDLE_TRY(auto file, inner_.open(path, access, share, disposition));
        // Every opened file is wrapped, so writes through any handle count against the same
        // budget.
        return std::unique_ptr<File>(new Crashing(std::move(file), *this));
    }
    Expected<uint32_t> attributes(std::u16string_view p) override { return inner_.attributes(p); }
    Status set_attributes(std::u16string_view p, uint32_t a) override {
        BRINDLE_CHECK(Change());
        return inner_.set_attributes(p, a);
    }
    Status remove_file(std::u16string_view p) override {
        BRINDLE_CHECK(Change());
        return inner_.remove_file(p);
    }
    Status rename(std::u16string_view f, std::u16string_view t, bool r) override {
        BRINDLE_CHECK(Change());
        return inner_.rename(f, t, r);
    }
    Status create_folder(std::u16string_view p) override {
        BRINDLE_CHECK(Change());
        return inner_.create_folder(p);
    }
    Status remove_folder(std::u16string_view p) override {
        BRINDLE_CHECK(Change());
        return inner_.remove_folder(p);
    }
    // Listing and querying never change the disk, so they pass through without counting.
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view p) override { return inner_.list_folder(p); }
    Expected<std::u16string> current_folder() override { return inner_.current_folder(); }
    Status set_current_folder(std::u16string_view p) override { return inner_.set_current_folder(p); }
    Status flush_folder(std::u16string_view p) override { return inner_.flush_folder(p); }

private:
    // Decrements first: with left_ at n, changes 0 to n-1 succeed; left_ stays negative
    // afterwards, so every later change fails too.
    Status Change() {
        if (--left_ < 0) return make_error("killed", win_error::kGenFailure);
        return {};
    }
    // Reads, seeks and flushes pass through; only write and set_size change the file and are
    // counted.
    struct Crashing final : File {
        Crashing(std::unique_ptr<File> inner, CrashingFiles& owner) : inner_(std::move(inner)), owner_(owner) {}
        Expected<size_t> read(std::span<uint8_t> buffer) override { return inner_->read(buffer); }
        Status write(std::span<const uint8_t> data) override {
            BRINDLE_CHECK(owner_.Change());
            return inner_->write(data);
        }
        Expected<uint64_t> seek(int64_t offset, SeekFrom from) override { return inner_->seek(offset, from); }
        Expected<uint64_t> size() override { return inner_->size(); }
        Status set_size(uint64_t size) override {
            BRINDLE_CHECK(owner_.Change());
            return inner_->set_size(size);
        }
        Status flush() override { return inner_->flush(); }
        std::unique_ptr<File> inner_;
        CrashingFiles& owner_;
    };
    FileSystem& inner_;
    int left_;
};

// Kills the install at each change point in turn, then checks that the archives stay readable and
// that the uninstaller left on disk restores them.
TEST(ArchiveCrash, AKillAtAnyChangeLeavesArchivesTheUninstallerOnDiskRestores) {
    // Installs, deletes and reinstalls across both archives, including an entry appended at the
    // end and one reused after deletion.
    const std::vector<PackageRecord> records{
        archive_install_record({{"models\\player.img", "new.dff", std::string(5000, 'n')},
                                {"models\\player.img", "p0.dff", "p0 again"},
                                {"models\\gta3.img", "b.txd", std::string(3000, 'b')}}),
        archive_delete_record({{"models\\gta3.img", "a.dff", ""}, {"models\\player.img", "p2.txd", ""}}),
        archive_install_record({{"models\\gta3.img", "a.dff", "a is back"}})};
    for (int n = 0;; ++n) {
        SCOPED_TRACE("killed after " + std::to_string(n) + " changes");
        TestServices env;
        make_world(env);
        const Archives before = archives(env.files);
        PackagePlan plan;
        plan.records = records;
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        // With n = 0 the very first change fails; each iteration moves the kill point one change
        // later.
        CrashingFiles crashing(env.files, n);
        {
            Installer installer(EngineServices{crashing, env.dialogs, env.shell, env.selfDelete}, kPackagePath);
            // Completed without a refused change means n exceeded the run's change count, so every
            // point has been tried.
            if (installer.Run() == RunOutcome::Completed && !crashing.crashed()) {
                // Every change point of the run was a kill point.
                EXPECT_GT(n, 30);
                break;
            }
        }
        // What the game reads is sound whatever the moment.
        for (const auto path : {kGta3, kPlayer}) {
            auto archive = ImgArchive::OpenForReading(env.files, std::u16string(path));
            ASSERT_TRUE(archive);
            EXPECT_TRUE(img_directory_faults((*archive)->Directory()).empty());
        }
        // The uninstaller may not exist yet if the kill came before it was written; then the
        // archives must already be untouched.
        if (file_exists(env.files, kUninstaller)) {
            Installer uninstaller(env, kUninstaller);
            // Runs with the working file service, as a later run after the kill would.
            EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
        }
        // Either way the contents must be those from before the install.
        EXPECT_EQ(archives(env.files), before);
        // A safety bound on the number of kill points tried.
        ASSERT_LT(n, 500);
    }
}

// ---- Model choice --------------------------------------------------------------

TEST(ArchiveModelChoice, RenamesWhileInstallingAndTheUninstallerRestoresUnderTheStoredName) {
    // The model choice routes the install into cleo\\skin.img instead of gta3.img, renaming
    // entries with the package's mod_id.
    TestServices env;
    make_world(env);
    ASSERT_TRUE(create_folders(env.files, u"\\game\\cleo"));
    PackagePlan plan;
    // The id becomes the name prefix seen below: hero.dff is stored as 12345_hero.dff.
    plan.description.mod_id = 12345;
    plan.records = {archive_install_record({{"models\\gta3.img", "hero.dff", "new hero"},
                                            {"models\\gta3.img", "hero.txd", "new textures"}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    // An existing 12345_hero.dff, so the install must replace it and the uninstall must bring the
    // old data back under the same stored name.
    put_archive(env.files, kSkins, {{"12345_hero.dff", "old hero"}});
    const Content skinsBefore = sorted(content_of(env.files, kSkins));
    const auto gta3 = file_bytes(env.files, kGta3);
    // Section lines handed to the package's ini after loading, replacing what LoadData read.
    const std::vector<std::u16string> choice{u"[N3]", u"0=null", u"[DEFAULT_N3]", u"0=null", u"[RPM]",
                                             u"REPLASE_MODEL=43948"};
    // LoadData must run before SetStrings, and Start after it, so the injected sections are what
    // the run sees.
    const auto run = [&](std::u16string_view package) {
        Installer installer(env, package);
        EXPECT_TRUE(installer.manager.LoadData());
        // What a model choice publishes; an uninstaller's own model record
        // would bring the same sections back.
        installer.manager.PackageIni().SetStrings(choice);
        return installer.manager.Start();
    };
    ASSERT_EQ(run(kPackagePath), RunOutcome::Completed);
    // hero.dff is replaced and hero.txd added, both under the prefixed names.
    EXPECT_EQ(sorted(content_of(env.files, kSkins)),
              sorted({{"12345_hero.dff", padded("new hero")}, {"12345_hero.txd", padded("new textures")}}));
    // gta3.img, the archive the records name, is left byte for byte as it was.
    EXPECT_EQ(file_bytes(env.files, kGta3), gta3);
    ASSERT_EQ(run(kUninstaller), RunOutcome::Completed);
    // The uninstaller gets the same sections, and the skin archive returns to its earlier
    // contents.
    EXPECT_EQ(sorted(content_of(env.files, kSkins)), skinsBefore);
}

// Unlike the test above, there is no [DEFAULT_N3] section and no cleo\\skin.img, and the run is
// rolled back.
TEST(ArchiveModelChoice, AMissingSkinSelectorStopsTheInstallation) {
    TestServices env;
    make_world(env);
    PackagePlan plan;
    plan.records = {archive_install_record({{"models\\gta3.img", "hero.dff", "new hero"}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    ASSERT_TRUE(installer.manager.LoadData());
    installer.manager.PackageIni().SetStrings({u"[N3]", u"0=null", u"[RPM]", u"REPLASE_MODEL=43948"});
    // Start rather than Run, so the sections set after LoadData are kept.
    EXPECT_EQ(installer.manager.Start(), RunOutcome::RolledBack);
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    // The one dialog must mention Skin Selector.
    EXPECT_NE(utf16_to_utf8(env.dialogs.shown()[0].text).find("Skin Selector"), std::string::npos);
}

// ---- Manual mode -----------------------------------------------------------------

TEST(ArchiveManualMode, ExtractsOneFolderPerArchiveAndWritesTheReadme) {
    // With automatic install off, archive entries are written as loose files for the user to
    // import by hand.
    TestServices env;
    make_world(env);
    PackagePlan plan;
    // Two different archives share the file name gta3.img, so their folders must differ; the
    // delete record is included to check it writes no readme lines.
    plan.records = {archive_install_record({{"models\\gta3.img", "a.dff", "new a"},
                                            {"other\\gta3.img", "b.dff", "new b"},
                                            {"models\\gta3.img", "c.dff", "new c"}}),
                    archive_delete_record({{"models\\gta3.img", "d.dff", ""}})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    const auto gta3 = file_bytes(env.files, kGta3);
    Installer installer(env);
    installer.manager.SetAutoInstall(false);
    ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    // Entries bound for one archive, here a.dff and c.dff, share one folder named after that
    // archive.
    EXPECT_EQ(engine_test::file_text(env.files, u"\\game\\mod\\To import to gta3.img\\a.dff"), "new a");
    EXPECT_EQ(engine_test::file_text(env.files, u"\\game\\mod\\To import to gta3.img\\c.dff"), "new c");
    // The second archive named gta3.img gets "(2)" appended to its folder name.
    EXPECT_EQ(engine_test::file_text(env.files, u"\\game\\mod\\To import to gta3.img(2)\\b.dff"), "new b");
    // Manual mode leaves the archive itself unchanged, the delete of d.dff included.
    EXPECT_EQ(file_bytes(env.files, kGta3), gta3);

    // Cleared so the lines counted next come only from the two WriteToReadme calls.
    installer.manager.ReadmeLines().clear();
    EXPECT_TRUE(installer.actions.ArchiveInstall().WriteToReadme());
    // The delete action writes nothing and returns false.
    EXPECT_FALSE(installer.actions.ArchiveDelete().WriteToReadme());
    const auto& lines = installer.manager.ReadmeLines();
    // Five lines in total; only the first two, one per archive, are checked word for word.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(utf16_to_utf8(lines[0]),
              "With the IMGTool 2.0 or Crazy IMG Editor program import files from the folder  \"To import to "
              "gta3.img\"  into the archive -  [Game folder]\\models\\gta3.img");
    EXPECT_EQ(utf16_to_utf8(lines[1]),
              "Files from the folder  \"To import to gta3.img(2)\" to be imported into the archive -  [Game "
              "folder]\\other\\gta3.img");
    EXPECT_EQ(utf16_to_utf8(installer.actions.ArchiveInstall().GetDiscriptionAction()),
              "Importing files into the game archive:");
}

}  // namespace
}  // namespace brindle::img_test

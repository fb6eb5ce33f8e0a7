// Whole runs of the action manager with the test action "N9": installing
// with an uninstaller, rolling back at a failure, uninstalling, and the
// guarantees around them (first touch, full disk, crash at any moment).

#include <gtest/gtest.h>

#include <algorithm>

#include "base/bytes.h"
#include "base/text.h"
#include "engine/byte_source.h"
#include "engine/engine_test_support.h"
#include "engine/manager_phrases.h"
#include "engine/pe_image.h"
#include "platform/file_util.h"

namespace brindle::engine_test {
namespace {

// Wraps entries into a record with letter 'N' and number 9, the record that N9Action reads.
PackageRecord n9(std::vector<N9Entry> entries) { return PackageRecord{'N', 9, n9_body(entries)}; }
N9Entry write(std::string path, std::string data) { return N9Entry{N9Op::Write, std::move(path), std::move(data)}; }
N9Entry remove(std::string path) { return N9Entry{N9Op::Delete, std::move(path), {}}; }
// The path text of the Fail entry ends up in the error box as "N9 step failed: failing entry".
N9Entry fail() { return N9Entry{N9Op::Fail, "failing entry", {}}; }
// Throws std::runtime_error("N9 threw") from inside the action.
N9Entry raise() { return N9Entry{N9Op::Throw, "throwing entry", {}}; }

bool contains(const std::vector<std::u16string>& lines, std::u16string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class InstallRun : public ::testing::Test {
protected:
    // The baseline includes the empty Tessaly folder (as "<dir>") and the models folder, so later
    // comparisons only need to drop the uninstaller file itself.
    void SetUp() override {
        put_file(env.files, u"\\game\\gta_sa.exe", "game program");
        put_file(env.files, u"\\game\\data\\handling.cfg", "original handling");
        put_file(env.files, u"\\game\\readme.txt", "original readme");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
        // N9 writes into existing folders only; undoing created folders is
        // the business of the real copy action.
        ASSERT_TRUE(create_folders(env.files, u"\\game\\models"));
        before = snapshot(env.files, kGame);
    }

    void WritePackage(const PackagePlan& plan, std::u16string_view path = kPackagePath) {
        put_file(env.files, path, build_package(plan).bytes);
    }

    // The game folder without the uninstaller, which an installation adds.
    Snapshot GameWithoutUninstaller() {
        // Only the uninstaller file is erased. Its folder Tessaly was already in the baseline.
        Snapshot snap = snapshot(env.files, kGame);
        snap.erase(u"Tessaly\\uninstall.exe");
        return snap;
    }

    // Loads the uninstaller from the given services. Installator() being false confirms the file
    // was recognised as an uninstaller and not as an install package.
    RunOutcome Uninstall(TestServices& services) {
        Installer uninstaller(services, kUninstaller);
        EXPECT_TRUE(uninstaller.manager.LoadData());
        EXPECT_FALSE(uninstaller.manager.Installator());
        return uninstaller.manager.Start();
    }

    TestServices env;
    Snapshot before;
};

TEST_F(InstallRun, InstallsWritesUninstallerAndUninstallRestoresTheFolder) {
    PackagePlan plan;
    // Three undo records are expected: handling.cfg (existing, saved), car.dff (created, to be
    // deleted), and readme.txt (saved before removal). The empty third record adds none. All
    // records share the name N9, so DoneActions lists it once.
    plan.records = {n9({write("data\\handling.cfg", "modded handling"), write("models\\car.dff", "car model")}),
                    n9({remove("readme.txt")}), n9({})};
    WritePackage(plan);
    {
        Installer installer(env);
        ASSERT_TRUE(installer.manager.LoadData());
        EXPECT_EQ(installer.manager.Start(), RunOutcome::Completed);
        EXPECT_EQ(installer.manager.UndoCount(), 3u);
        EXPECT_EQ(installer.manager.DoneActions(), std::vector<std::u16string>{u"N9"});
        EXPECT_EQ(installer.finished, 1);
        ASSERT_FALSE(installer.actions.empty());
        EXPECT_EQ(installer.actions.front(), u"Starting the Installation...");
        EXPECT_FALSE(installer.manager.Busy());
    }
    EXPECT_EQ(file_text(env.files, u"\\game\\data\\handling.cfg"), "modded handling");
    EXPECT_FALSE(file_exists(env.files, u"\\game\\readme.txt"));
    EXPECT_TRUE(env.selfDelete.requested().empty());

    {
        // The uninstaller reads its game folder from UNINSTALL_PATH, written with a trailing
        // backslash.
        Installer uninstaller(env, kUninstaller);
        ASSERT_TRUE(uninstaller.manager.LoadData());
        EXPECT_FALSE(uninstaller.manager.Installator());
        EXPECT_EQ(uninstaller.manager.PackageIni().ReadString(u"MOD_DESCRIPTION", u"UNINSTALL_PATH", u""), u"\\game\\");
        EXPECT_EQ(uninstaller.manager.Start(), RunOutcome::Completed);
        EXPECT_EQ(uninstaller.actions.front(), u"Starting uninstallation...");
        // An uninstall writes no further uninstaller.
        EXPECT_EQ(uninstaller.n9.undoRecords, 0);
    }
    // Uninstall puts back the modified, created and removed files. After a completed uninstall the
    // uninstaller asks to delete itself.
    EXPECT_EQ(GameWithoutUninstaller(), before);
    EXPECT_EQ(env.selfDelete.requested(), std::vector<std::u16string>{std::u16string(kUninstaller)});
}

class FailureAtEachPosition : public InstallRun, public ::testing::WithParamInterface<int> {};

// Every record overwrites handling.cfg and adds a new file, and record 1 also removes readme.txt.
// The failing record appends a Fail entry after its own changes, so rollback must also undo the
// partial changes of that record.
TEST_P(FailureAtEachPosition, RollsBackToTheFolderAsItWasAndRemovesTheSpentUninstaller) {
    const int failing = GetParam();
    PackagePlan plan;
    for (int i = 0; i < 3; ++i) {
        std::vector<N9Entry> entries = {write("data\\handling.cfg", "step " + std::to_string(i)),
                                        write("new" + std::to_string(i) + ".txt", "added")};
        if (i == 1) entries.push_back(remove("readme.txt"));
        // The failing record has changed files (and saved them) first.
        if (i == failing) entries.push_back(fail());
        plan.records.push_back(n9(entries));
    }
    WritePackage(plan);

    Installer installer(env);
    ASSERT_TRUE(installer.manager.LoadData());
    EXPECT_EQ(installer.manager.Start(), RunOutcome::RolledBack);

    EXPECT_EQ(snapshot(env.files, kGame), before);
    EXPECT_FALSE(file_exists(env.files, kUninstaller));
    const auto& lines = installer.actions;
    // The line right after "Rolling back changes..." is expected to be empty.
    const auto rolling = std::find(lines.begin(), lines.end(), u"Rolling back changes...");
    ASSERT_NE(rolling, lines.end());
    ASSERT_NE(rolling + 1, lines.end());
    EXPECT_EQ(*(rolling + 1), u"");
    EXPECT_EQ(installer.finished, 1);
    EXPECT_EQ(installer.manager.Failures().size(), 1u);
    // Exactly one error box, the one for the step failure; the rollback itself shows none.
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].text, u"N9 step failed: failing entry");
    EXPECT_FALSE(installer.manager.Installator());
    EXPECT_TRUE(installer.manager.Reversing());
    EXPECT_FALSE(installer.manager.SelfDelete());
}

// Positions 0, 1 and 2 put the failure in the first, middle and last record.
INSTANTIATE_TEST_SUITE_P(Positions, FailureAtEachPosition, ::testing::Values(0, 1, 2));

TEST_F(InstallRun, ExceptionEscapingAnActionIsItsFailure) {
    PackagePlan plan;
    // The exception is in the second record, so the third record never runs and only the first
    // record's change has to be rolled back.
    plan.records = {n9({write("data\\handling.cfg", "modded")}), n9({raise()}), n9({write("late.txt", "x")})};
    WritePackage(plan);
    Installer installer(env);
    ASSERT_TRUE(installer.manager.LoadData());
    EXPECT_EQ(installer.manager.Start(), RunOutcome::RolledBack);
    EXPECT_EQ(snapshot(env.files, kGame), before);
    ASSERT_EQ(installer.manager.Failures().size(), 1u);
    // The failure text contains the exception's message.
    EXPECT_NE(installer.manager.Failures()[0].find(u"N9 threw"), std::u16string::npos);
}

TEST_F(InstallRun, OnlyTheFirstTouchSavesSoUninstallRestoresTheOriginals) {
    PackagePlan plan;
    // The second record spells the same file with upper case and forward slashes. The third
    // removes readme.txt and then writes it again. The fourth writes, removes and rewrites a file
    // that did not exist. Only three first touches are expected (handling.cfg, readme.txt,
    // added.txt), and the final "second edit" shows both spellings reached one file.
    plan.records = {n9({write("data\\handling.cfg", "first edit")}),
                    n9({write("DATA/HANDLING.CFG", "second edit")}),
                    n9({remove("readme.txt"), write("readme.txt", "replacement readme")}),
                    n9({write("added.txt", "a"), remove("added.txt"), write("added.txt", "b")})};
    WritePackage(plan);
    {
        Installer installer(env);
        ASSERT_TRUE(installer.manager.LoadData());
        ASSERT_EQ(installer.manager.Start(), RunOutcome::Completed);
        EXPECT_EQ(installer.manager.UndoCount(), 3u);
        EXPECT_EQ(installer.manager.BackedUpFiles().size(), 3u);
    }
    EXPECT_EQ(file_text(env.files, u"\\game\\data\\handling.cfg"), "second edit");
    ASSERT_EQ(Uninstall(env), RunOutcome::Completed);
    // Uninstall writes back the first-touch originals and deletes added.txt, which did not exist
    // at its first touch.
    EXPECT_EQ(GameWithoutUninstaller(), before);
}

TEST_F(InstallRun, DiskFullWhileSavingTheOriginalFailsTheStepBeforeItsTargetIsTouched) {
    put_file(env.files, u"\\game\\data\\handling.cfg", std::string(4000, 'h'));
    before = snapshot(env.files, kGame);
    PackagePlan plan;
    plan.records = {n9({write("data\\handling.cfg", "modded")})};
    const BuiltPackage package = build_package(plan);
    put_file(env.files, kPackagePath, package.bytes);
    // Room for the uninstaller's frame (the package without its records)
    // but not for a saved original of 4000 bytes.
    env.files.set_capacity(env.files.stored_bytes() + package.bytes.size() + 100);

    Installer installer(env);
    ASSERT_TRUE(installer.manager.LoadData());
    EXPECT_EQ(installer.manager.Start(), RunOutcome::RolledBack);
    EXPECT_EQ(installer.n9.changes, 0);
    EXPECT_EQ(snapshot(env.files, kGame), before);
    EXPECT_FALSE(file_exists(env.files, kUninstaller));
}

TEST_F(InstallRun, KilledAtAnyMomentTheUninstallerOnDiskUndoesEverythingSoFar) {
    PackagePlan plan;
    plan.records = {n9({write("data\\handling.cfg", "one"), write("models\\a.dff", "a")}),
                    n9({remove("readme.txt"), write("data\\handling.cfg", "two")}),
                    n9({write("models\\b.dff", "b")})};
    WritePackage(plan);

    // What a kill would leave: the folder and the uninstaller as they are
    // on disk just before and just after every change.
    std::vector<Snapshot> moments;
    Installer installer(env);
    // The same lambda serves as both hooks, so each of the five changes (two writes, a remove, a
    // rewrite and a write) yields two moments, giving ten in all.
    installer.n9.beforeChange = [&] { moments.push_back(snapshot(env.files, kGame)); };
    installer.n9.afterChange = installer.n9.beforeChange;
    ASSERT_TRUE(installer.manager.LoadData());
    ASSERT_EQ(installer.manager.Start(), RunOutcome::Completed);
    ASSERT_EQ(moments.size(), 10u);

    for (size_t i = 0; i < moments.size(); ++i) {
        SCOPED_TRACE("moment " + std::to_string(i));
        TestServices crashed;
        // Each moment is replayed on a fresh file system holding only the game folder as it was
        // then. Even the first moment must already hold an uninstaller, because undo is written
        // before every change.
        restore_snapshot(crashed.files, kGame, moments[i]);
        ASSERT_TRUE(file_exists(crashed.files, kUninstaller));
        EXPECT_EQ(Uninstall(crashed), RunOutcome::Completed);
        Snapshot after = snapshot(crashed.files, kGame);
        after.erase(u"Tessaly\\uninstall.exe");
        EXPECT_EQ(after, before);
    }
}

TEST_F(InstallRun, UninstallStepFailureIsReportedAndNeverStartsARollback) {
    struct Case {
        const char* name;
        N9Entry failing;
        bool lastApplied;  // whether the run could go on after the failure
    };
    // A failed step lets the uninstall go on, so last.txt is written. An exception stops it, so
    // last.txt stays absent.
    const Case cases[] = {{"failed step", fail(), true}, {"exception", raise(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServices local;
        put_file(local.files, u"\\game\\first.txt", "changed");
        PackagePlan plan;
        // In uninstaller mode the records are themselves undo records. A failure leaves
        // RunOutcome::Failed with no rollback.
        plan.description.mode = mod_description::kModeUninstaller;
        plan.records = {n9({write("first.txt", "restored")}), n9({c.failing}), n9({write("last.txt", "restored")})};
        put_file(local.files, kUninstaller, build_package(plan).bytes);
        {
            Installer uninstaller(local, kUninstaller);
            ASSERT_TRUE(uninstaller.manager.LoadData());
            EXPECT_EQ(uninstaller.manager.Start(), RunOutcome::Failed);
            EXPECT_FALSE(contains(uninstaller.actions, u"Rolling back changes..."));
            EXPECT_EQ(uninstaller.manager.Failures().size(), 1u);
            EXPECT_EQ(uninstaller.finished, 1);
        }
        EXPECT_EQ(file_text(local.files, u"\\game\\first.txt"), "restored");
        EXPECT_EQ(file_exists(local.files, u"\\game\\last.txt"), c.lastApplied);
        // The uninstaller holds the only copies of the originals.
        EXPECT_TRUE(file_exists(local.files, kUninstaller));
        EXPECT_TRUE(local.selfDelete.requested().empty());
    }
}

TEST_F(InstallRun, ManualModeFailureExtractsIntoItsFolderWithoutRollback) {
    PackagePlan plan;
    plan.records = {n9({write("a.txt", "extracted")}), n9({fail()})};
    WritePackage(plan);
    Installer installer(env);
    // With automatic install off, the run extracts into the mod folder below the game folder
    // ("\game\mod\") and writes no uninstaller.
    installer.manager.SetAutoInstall(false);
    ASSERT_TRUE(installer.manager.LoadData());
    EXPECT_EQ(installer.manager.Start(), RunOutcome::Failed);
    EXPECT_EQ(installer.manager.GamePath(), u"\\game\\mod\\");
    EXPECT_EQ(file_text(env.files, u"\\game\\mod\\a.txt"), "extracted");
    EXPECT_FALSE(file_exists(env.files, kUninstaller));
    EXPECT_FALSE(contains(installer.actions, u"Rolling back changes..."));
}

TEST_F(InstallRun, AnExistingUninstallerIsReusedAndNeverTruncated) {
    // The earlier uninstaller's text must survive byte for byte. The run turns backup creation off
    // and saves no undo.
    put_file(env.files, kUninstaller, "uninstaller of the earlier installation");
    PackagePlan plan;
    plan.records = {n9({write("a.txt", "new")}), n9({fail()})};
    WritePackage(plan);
    Installer installer(env);
    ASSERT_TRUE(installer.manager.LoadData());
    // Without an uninstaller of its own this run has nothing to roll back.
    EXPECT_EQ(installer.manager.Start(), RunOutcome::Failed);
    EXPECT_FALSE(installer.manager.CreatingBacup());
    EXPECT_EQ(installer.n9.undoRecords, 0);
    EXPECT_EQ(file_text(env.files, kUninstaller), "uninstaller of the earlier installation");
    EXPECT_FALSE(contains(installer.actions, u"Rolling back changes..."));
}

TEST_F(InstallRun, UninstallerThatCannotBeCreatedStopsTheRunWithTheErrorBox) {
    // Without the Tessaly folder the uninstaller cannot be created, so the run stops before any
    // record runs and no finish event fires.
    ASSERT_TRUE(env.files.remove_folder(u"\\game\\Tessaly"));
    before = snapshot(env.files, kGame);
    PackagePlan plan;
    plan.records = {n9({write("a.txt", "new")})};
    WritePackage(plan);
    Installer installer(env);
    installer.manager.SetSilent(true);  // the box is shown all the same
    ASSERT_TRUE(installer.manager.LoadData());
    EXPECT_EQ(installer.manager.Start(), RunOutcome::NotStarted);
    EXPECT_FALSE(installer.manager.Busy());
    EXPECT_EQ(installer.finished, 0);
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].caption, u"Installation error!");
    // The whole message, including the error code, is compared verbatim.
    EXPECT_EQ(env.dialogs.shown()[0].text,
              u"Installation cannot be continued. Error creating uninstalling file! Error code - 3");
    EXPECT_EQ(env.dialogs.shown()[0].kind, DialogKind::Error);
    EXPECT_EQ(snapshot(env.files, kGame), before);
}

TEST_F(InstallRun, GameFolderTooLongForTheUninstallerIsRefusedNotCut) {
    PackagePlan plan;
    plan.records = {n9({write("a.txt", "new")})};
    WritePackage(plan);
    Installer installer(env);
    // A game folder of more than 1100 characters makes the run refuse to start, and no file in the
    // game folder changes.
    installer.manager.wGamePath(u"\\game\\" + std::u16string(1100, u'x'));
    ASSERT_TRUE(installer.manager.LoadData());
    EXPECT_EQ(installer.manager.Start(), RunOutcome::NotStarted);
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_NE(env.dialogs.shown()[0].text.find(u"the game folder cannot be recorded"), std::u16string::npos);
    EXPECT_EQ(snapshot(env.files, kGame), before);
}

TEST_F(InstallRun, UninstallerHeaderHoldsExactlyTheBytesGetDataGave) {
    PackagePlan plan;
    // The package's V7 body is {9, 9, 9}, but ShortDataRecord gives {1, 2, 3}. The uninstaller
    // must hold the latter, three bytes, and not the announced 100.
    plan.header = {PackageRecord{'V', 7, {9, 9, 9}}};
    plan.records = {n9({})};
    const BuiltPackage package = build_package(plan);
    put_file(env.files, kPackagePath, package.bytes);
    {
        Installer installer(env);
        // Registered with the same manager so the V7 header entry is handled by this record.
        ShortDataRecord v7(env.files);
        v7.SetActionManager(&installer.manager);
        ASSERT_TRUE(installer.manager.LoadData());
        ASSERT_EQ(installer.manager.Start(), RunOutcome::Completed);
    }
    const std::vector<uint8_t> written = file_bytes(env.files, kUninstaller);
    ByteReader reader(written);
    ASSERT_TRUE(reader.seek(package.data_offset, "payload"));
    EXPECT_EQ(reader.u32("header count").value_or(0), 2u);
    EXPECT_EQ(reader.u8("letter").value_or(0), 'V');
    EXPECT_EQ(reader.u32("number").value_or(0), 1u);
    // Skips the V1 body: a fixed block of kBlockSize bytes followed by the 13 description bytes of
    // the default plan.
    ASSERT_TRUE(reader.skip(mod_description::kBlockSize + plan.description.description.size(), "V1"));
    EXPECT_EQ(reader.u8("letter").value_or(0), 'V');
    EXPECT_EQ(reader.u32("number").value_or(0), 7u);
    const auto body = reader.bytes(3, "V7");
    ASSERT_TRUE(body);
    EXPECT_EQ(std::vector<uint8_t>(body->begin(), body->end()), (std::vector<uint8_t>{1, 2, 3}));
    // The single record is empty, so no undo records were stored. The next values are a count of 0
    // and then the trailer holding the stub length.
    EXPECT_EQ(reader.u32("undo count").value_or(99), 0u);
    EXPECT_EQ(reader.u32("trailer").value_or(0), package.data_offset);
    EXPECT_TRUE(reader.at_end());
}

TEST_F(InstallRun, RecordsWithNothingToDoRunToFinish) {
    PackagePlan plan;
    plan.records = {n9({})};
    WritePackage(plan);
    {
        Installer installer(env);
        ASSERT_TRUE(installer.manager.LoadData());
        EXPECT_EQ(installer.manager.Start(), RunOutcome::Completed);
        EXPECT_EQ(installer.manager.DoneActions(), std::vector<std::u16string>{u"N9"});
        EXPECT_EQ(installer.manager.UndoCount(), 0u);
    }
    // The uninstaller of such a run only raises its start and end.
    Installer uninstaller(env, kUninstaller);
    ASSERT_TRUE(uninstaller.manager.LoadData());
    // An install that saved nothing produces an uninstaller with zero records. Its only status
    // line is the start line, while the finish event still fires once.
    EXPECT_EQ(uninstaller.manager.RecordCount(), 0u);
    EXPECT_EQ(uninstaller.manager.Start(), RunOutcome::Completed);
    EXPECT_EQ(uninstaller.actions, std::vector<std::u16string>{u"Starting uninstallation..."});
    EXPECT_EQ(uninstaller.finished, 1);
}

TEST_F(InstallRun, ProgressCountsTheRecordStream) {
    PackagePlan plan;
    plan.records = {n9({write("a.txt", "aaaa")}), n9({write("b.txt", "bb")})};
    WritePackage(plan);
    uint64_t records = 0;
    // Each record takes 5 bytes of letter and number plus its body. For "a.txt"/"aaaa" the body is
    // 4+1+4+5+4+4 = 22 bytes, making 27. For "b.txt"/"bb" it is 20 bytes, making 25. The sum is
    // 52, the maximum is 56 counting the trailing u32, and progress stops at 52.
    for (const auto& record : plan.records) records += 5 + record.body.size();
    Installer installer(env);
    int events = 0;
    installer.manager.OnProgress = [&](TQXLangSource&) { ++events; };
    ASSERT_TRUE(installer.manager.LoadData());
    ASSERT_EQ(installer.manager.Start(), RunOutcome::Completed);
    // The stream ends with the DataOffset of the payload end.
    EXPECT_EQ(installer.manager.ProgressMax(), records + 4);
    EXPECT_EQ(installer.manager.Progress(), records);
    EXPECT_GT(events, 0);
}

TEST_F(InstallRun, SignedPackageGivesAnUninstallerWithoutCertificateEntryAndTheLongTrailer) {
    PackagePlan plan;
    // A 24-byte certificate table, whose size the loaded manager must report.
    plan.certificate = std::vector<uint8_t>(24, 0xCE);
    plan.records = {n9({write("data\\handling.cfg", "modded")})};
    const BuiltPackage package = build_package(plan);
    put_file(env.files, kPackagePath, package.bytes);
    {
        Installer installer(env);
        ASSERT_TRUE(installer.manager.LoadData());
        EXPECT_EQ(installer.manager.CertificateSize(), 24u);
        ASSERT_EQ(installer.manager.Start(), RunOutcome::Completed);
    }
    const std::vector<uint8_t> written = file_bytes(env.files, kUninstaller);
    MemoryByteSource source(written);
    const auto image = read_pe_image(source);
    ASSERT_TRUE(image) << image.error().message;
    // The uninstaller's certificate directory entry is cleared to address 0.
    EXPECT_EQ(image->certificates.address, 0u);
    // Zero padding, then DataOffset ending on a multiple of 8, then again.
    ASSERT_GE(written.size(), 8u);
    // A length of 8k+4 means the last u32 starts at 8k and the one before it ends at 8k. Both hold
    // data_offset.
    EXPECT_EQ(written.size() % 8, 4u);
    EXPECT_EQ(load_u32(&written[written.size() - 4]), package.data_offset);
    EXPECT_EQ(load_u32(&written[written.size() - 8]), package.data_offset);

    EXPECT_EQ(Uninstall(env), RunOutcome::Completed);
    EXPECT_EQ(GameWithoutUninstaller(), before);
}

TEST_F(InstallRun, UninstallerRemovesItselfOnlyAfterACompletedUninstall) {
    struct Case {
        const char* name;
        bool silent;
        bool selfDelete;
        bool start;
        bool removed;
    };
    // Only the case that is not silent, allows self-delete and actually runs to completion
    // requests removal. Silent mode, self-delete switched off, or never starting each leave the
    // file in place.
    const Case cases[] = {{"completed", false, true, true, true},
                          {"silent (the mod manager removes it)", true, true, true, false},
                          {"self-delete cleared by the window", false, false, true, false},
                          {"opened but never run", false, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServices local;
        PackagePlan plan;
        plan.description.mode = mod_description::kModeUninstaller;
        plan.records = {n9({})};
        put_file(local.files, kUninstaller, build_package(plan).bytes);
        {
            Installer uninstaller(local, kUninstaller);
            uninstaller.manager.SetSilent(c.silent);
            uninstaller.manager.SetSelfDelete(c.selfDelete);
            ASSERT_TRUE(uninstaller.manager.LoadData());
            if (c.start) {
                EXPECT_EQ(uninstaller.manager.Start(), RunOutcome::Completed);
            }
        }
        // Removal is observed as a request recorded by the fake self-delete service.
        EXPECT_EQ(!local.selfDelete.requested().empty(), c.removed);
    }
}

TEST_F(InstallRun, UninstallOfAResModsGameRemovesTextFoldersLeftEmpty) {
    // Two empty text folders and one text folder holding a file.
    ASSERT_TRUE(create_folders(env.files, u"\\game\\res_mods\\0.9.0\\text\\lc_messages"));
    ASSERT_TRUE(create_folders(env.files, u"\\game\\res_mods\\0.8.10\\text"));
    put_file(env.files, u"\\game\\res_mods\\0.8.4\\text\\lc_messages\\kept.mo", "kept");
    PackagePlan plan;
    plan.description.mode = mod_description::kModeUninstaller;
    // game_id 1 selects the game whose uninstall prunes empty res_mods text folders.
    plan.description.game_id = 1;
    plan.records = {n9({})};
    put_file(env.files, kUninstaller, build_package(plan).bytes);

    EXPECT_EQ(Uninstall(env), RunOutcome::Completed);
    EXPECT_FALSE(folder_exists(env.files, u"\\game\\res_mods\\0.9.0\\text"));
    // Only the empty text folders go away. The version folder above them stays, as does any text
    // folder that still holds a file.
    EXPECT_TRUE(folder_exists(env.files, u"\\game\\res_mods\\0.9.0"));
    EXPECT_FALSE(folder_exists(env.files, u"\\game\\res_mods\\0.8.10\\text"));
    EXPECT_EQ(file_text(env.files, u"\\game\\res_mods\\0.8.4\\text\\lc_messages\\kept.mo"), "kept");
}

}  // namespace
}  // namespace brindle::engine_test

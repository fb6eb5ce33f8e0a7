// One failing file call at every point of an installation: whatever call
// fails, the run either completes with the mod installed, or rolls back to
// the folder it started from, or says which files it could not restore. It
// never reports success with a wrong folder, and a completed run's
// uninstaller still restores the start.

#include <gtest/gtest.h>

#include "actions/actions_test_support.h"
#include "actions/faulty_file_system.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle::actions_test {
namespace {

using engine_test::put_file;

constexpr std::u16string_view kReadme = u"\\game\\readme.txt";

void make_fault_world(TestServices& env) {
    put_file(env.files, u"\\game\\gta_sa.exe", "game program");
    put_file(env.files, u"\\game\\data\\handling.cfg", "original handling");
    put_file(env.files, kReadme, "original readme");
    ASSERT_TRUE(env.files.set_attributes(kReadme, file_attr::kReadOnly));
    put_file(env.files, u"\\game\\models\\gta3.img", "archive");
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
}

std::vector<PackageRecord> fault_package() {
    return {copy_record({{"data\\handling.cfg", "modded handling", ""},
                         {"modloader\\cars\\car.dff", pattern_text(300 * 1024, 3), ""},
                         {"readme.txt", "modded readme", ""},
                         {"GTA San Andreas User Files\\gta_sa.set", "mod settings", "DOCUMENTS"}}),
            delete_record({{u"models\\gta3.img", u""}, {u"no such file.txt", u""}}),
            copy_record({{"DATA\\handling.cfg", "modded again", ""}, {"modloader\\cars\\car.txd", "textures", ""}})};
}

struct Outcome {
    RunOutcome outcome;
    bool fired;
    std::vector<std::u16string> failures;
    std::string error;
};

// One installation into a fresh world with call `n` failing with `code`.
Outcome install_failing_at(TestServices& env, uint64_t n, uint32_t code) {
    make_fault_world(env);
    PackagePlan plan;
    plan.records = fault_package();
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    FaultyFileSystem faulty(env.files);
    Installer installer(EngineServices{faulty, env.dialogs, env.shell, env.selfDelete}, kPackagePath);
    faulty.FailAt(n, code);
    RunOutcome outcome = RunOutcome::NotStarted;
    if (installer.manager.LoadData()) outcome = installer.manager.Start();
    return {outcome, faulty.Fired(), installer.manager.Failures(), installer.manager.LastError().message};
}

class InstallFaults : public ::testing::TestWithParam<uint32_t> {};

TEST_P(InstallFaults, EveryFailingCallEndsInstalledOrRestoredOrNamed) {
    const uint32_t code = GetParam();
    Snapshot start;
    Snapshot installed;
    {
        TestServices env;
        const Outcome clean = install_failing_at(env, 0, code);
        ASSERT_EQ(clean.outcome, RunOutcome::Completed);
        installed = world(env.files);
    }
    {
        TestServices env;
        make_fault_world(env);
        start = world(env.files);
    }
    uint64_t n = 1;
    for (;; ++n) {
        TestServices env;
        const Outcome run = install_failing_at(env, n, code);
        SCOPED_TRACE("call " + std::to_string(n) + ", outcome " + std::to_string(static_cast<int>(run.outcome)) +
                     ": " + run.error);
        if (!run.fired) {
            EXPECT_EQ(run.outcome, RunOutcome::Completed);
            break;
        }
        switch (run.outcome) {
            case RunOutcome::Completed: {
                // A failure the run could live with (a flush of a folder on
                // a system without one, say) must still leave the mod whole,
                // and its uninstaller must restore the start.
                EXPECT_EQ(world(env.files), installed);
                Installer uninstaller(env, kUninstaller);
                EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
                EXPECT_EQ(world(env.files), start);
                break;
            }
            case RunOutcome::NotStarted:
            case RunOutcome::RolledBack:
                EXPECT_EQ(world(env.files), start);
                EXPECT_FALSE(file_exists(env.files, kUninstaller));
                break;
            case RunOutcome::RollbackIncomplete:
            case RunOutcome::Failed:
                EXPECT_FALSE(run.failures.empty());
                break;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 50u);  // the walk went through a real installation
}

INSTANTIATE_TEST_SUITE_P(Codes, InstallFaults,
                         ::testing::Values(win_error::kDiskFull, win_error::kAccessDenied, win_error::kReadFault),
                         [](const ::testing::TestParamInfo<uint32_t>& info) { return "code" + std::to_string(info.param); });

}  // namespace
}  // namespace brindle::actions_test

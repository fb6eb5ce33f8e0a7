// The packer's syntax for archive install and delete records: files from
// disk go into the named archives, and names or paths the installer would
// refuse are refused when packing.

#include <gtest/gtest.h>

#include "actions/actions_test_support.h"
#include "brindle-pack/pack_manifest.h"
#include "img/img_test_support.h"
#include "platform/file_util.h"

namespace brindle::img_test {
namespace {

using engine_test::put_file;

// SetUp lays out a package source under \src\mod, a game folder with its program and a two-entry
// gta3.img, and an empty Tessaly folder.
class PackArchiveRecords : public ::testing::Test {
protected:
    void SetUp() override {
        put_file(env.files, u"\\src\\mod\\hero.dff", "new hero");
        put_file(env.files, u"\\src\\mod\\hero.txd", "new textures");
        put_file(env.files, u"\\game\\gta_sa.exe", "game program");
        put_archive(env.files, u"\\game\\models\\gta3.img", {{"hero.dff", "old hero"}, {"old.dff", "old"}});
        // A fatal assertion in SetUp skips the test body, so no test runs without the Tessaly
        // folder.
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    }

    // Wraps the records in a fixed description with game_id 2, and resolves each "source" relative
    // to \src.
    Expected<pack::PackPlan> Parse(std::string_view records) {
        const std::string manifest =
            R"({"description": {"name": "M", "game_id": 2}, "records": )" + std::string(records) + "}";
        return pack::parse_manifest(manifest, pack::ManifestContext{env.files, u"\\src"});
    }

    engine_test::TestServices env;
};

TEST_F(PackArchiveRecords, FilesGoIntoArchivesAndComeOutAgain) {
    // N3 writes hero.dff under its own name, which replaces the old hero, and writes hero.txd as
    // villain.txd, naming the archive once with a forward slash and once with a backslash; N4
    // deletes old.dff.
    auto plan = Parse(R"([
        {"id": "N3", "files": [{"source": "mod/hero.dff", "archive": "models/gta3.img"},
                               {"source": "mod/hero.txd", "archive": "models\\gta3.img", "name": "villain.txd"}]},
        {"id": "N4", "entries": [{"archive": "models\\gta3.img", "name": "old.dff"}]}])");
    ASSERT_TRUE(plan) << plan.error().message;
    {
        ASSERT_TRUE(create_folders(env.files, u"\\downloads"));
        // The inner scope drops the open file, so the package is complete on disk before the
        // installer reads it.
        auto out = env.files.open(engine_test::kPackagePath, FileAccess::Write, kShareNone,
                                  FileDisposition::CreateAlways);
        ASSERT_TRUE(out);
        ASSERT_TRUE(write_package(**out, engine_test::stub_image(), plan->header, plan->records));
    }
    // The snapshot is sorted so that the final comparison ignores entry order, which the installer
    // and uninstaller may change.
    const Content before = sorted(content_of(env.files, u"\\game\\models\\gta3.img"));
    {
        actions_test::Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    }
    // Contents are compared padded, since archive data fills whole sectors.
    EXPECT_EQ(sorted(content_of(env.files, u"\\game\\models\\gta3.img")),
              sorted({{"hero.dff", padded("new hero")}, {"villain.txd", padded("new textures")}}));
    {
        actions_test::Installer uninstaller(env, engine_test::kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    // The uninstaller must bring back both the replaced hero.dff and the deleted old.dff, and
    // remove villain.txd.
    EXPECT_EQ(sorted(content_of(env.files, u"\\game\\models\\gta3.img")), before);
}

TEST_F(PackArchiveRecords, RefusesWhatTheInstallerWouldRefuse) {
    // Each pair holds the records and a fragment of the expected error: a path leaving the game
    // folder, a 24-character name, a missing source file, a missing archive, a missing name, and
    // an entry with a size field.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"([{"id": "N3", "files": [{"source": "mod/hero.dff", "archive": "..\\x.img"}]}])", "records[0].files[0].archive"},
        {R"([{"id": "N3", "files": [{"source": "mod/hero.dff", "archive": "a.img", "name": "abcdefghijklmnopqrst.dff"}]}])",
         "at most 23"},
        {R"([{"id": "N3", "files": [{"source": "mod/none.dff", "archive": "a.img"}]}])", "is not a file"},
        {R"([{"id": "N3", "files": [{"source": "mod/hero.dff"}]}])", "archive: missing"},
        {R"([{"id": "N4", "entries": [{"archive": "a.img"}]}])", "name: missing"},
        {R"([{"id": "N4", "entries": [{"archive": "a.img", "name": "x.dff", "size": 1}]}])", "size"},
    };
    for (const auto& [records, message] : cases) {
        SCOPED_TRACE(records);
        auto plan = Parse(records);
        ASSERT_FALSE(plan);
        // The fragment is searched for, not matched whole, so each message can add context around
        // it.
        EXPECT_NE(plan.error().message.find(message), std::string::npos) << plan.error().message;
    }
}

}  // namespace
}  // namespace brindle::img_test

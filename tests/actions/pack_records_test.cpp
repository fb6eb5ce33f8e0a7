// The packer's syntax for copy and delete records: files and folders from
// disk become records the installer carries out, and paths the installer
// would refuse are refused when packing.

#include <gtest/gtest.h>

#include "actions/actions_test_support.h"
#include "base/text.h"
#include "brindle-pack/pack_manifest.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;

// Sources named in a manifest are resolved relative to this folder in the test's file system.
constexpr std::u16string_view kSources = u"\\src";

class PackRecords : public ::testing::Test {
protected:
    // Sources are laid out under \src, including a zero-byte file and a folder with a non-ASCII
    // name. A game folder under \game holds files the package will replace or delete.
    void SetUp() override {
        put_file(env.files, u"\\src\\files\\handling.cfg", "modded handling");
        put_file(env.files, u"\\src\\files\\gta_sa.set", "mod settings");
        put_file(env.files, u"\\src\\mod\\b.dff", "b");
        put_file(env.files, u"\\src\\mod\\A.txd", "a");
        put_file(env.files, u"\\src\\mod\\Новое\\c.txt", "c");
        put_file(env.files, u"\\src\\mod\\empty.dat", "");
        put_file(env.files, u"\\game\\readme.txt", "original readme");
        put_file(env.files, u"\\game\\data\\handling.cfg", "original handling");
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    }

    // Each test writes only the records array. Parse wraps it in a manifest with a fixed
    // description and parses it against the test's files and source root, returning either the
    // plan or an error.
    Expected<pack::PackPlan> Parse(std::string_view records) {
        const std::string manifest =
            R"({"description": {"name": "M", "game_id": 2}, "records": )" + std::string(records) + "}";
        return pack::parse_manifest(manifest, pack::ManifestContext{env.files, std::u16string(kSources)});
    }

    TestServices env;
};

TEST_F(PackRecords, FilesAndFoldersFromDiskInstallAndUninstall) {
    // A file entry with no target lands at the game root under its source's file name, as
    // \game\handling.cfg below shows. The folder "mod" is copied twice, once to modloader/car and
    // once to the root. The N2 record also deletes a missing file in Documents, which must not
    // stop the install.
    auto plan = Parse(R"([
        {"id": "N1",
         "files": [{"source": "files/handling.cfg", "target": "data\\handling.cfg"},
                   {"source": "files/gta_sa.set", "target": "GTA San Andreas User Files/gta_sa.set",
                    "environment": "DOCUMENTS"},
                   {"source": "files/handling.cfg"}],
         "folders": [{"source": "mod", "target": "modloader/car"}, {"source": "mod"}]},
        {"id": "N2", "paths": ["readme.txt", {"path": "no such.txt", "environment": "DOCUMENTS"}]}])");
    ASSERT_TRUE(plan) << plan.error().message;
    {
        ASSERT_TRUE(create_folders(env.files, u"\\downloads"));
        // The package is written where the installer looks for it: a stub image followed by the
        // plan's header and records.
        auto out = env.files.open(kPackagePath, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
        ASSERT_TRUE(out);
        const std::vector<uint8_t> stub = engine_test::stub_image();
        auto written = write_package(**out, stub, plan->header, plan->records);
        ASSERT_TRUE(written) << written.error().message;
    }
    // The snapshot is taken after the package is written, so the package and the Tessaly folder
    // are part of the state the uninstall must restore.
    const Snapshot before = world(env.files);
    {
        Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    }
    EXPECT_EQ(file_text(env.files, u"\\game\\data\\handling.cfg"), "modded handling");
    EXPECT_EQ(file_text(env.files, u"\\game\\handling.cfg"), "modded handling");
    EXPECT_EQ(file_text(env.files, u"\\users\\player\\Documents\\GTA San Andreas User Files\\gta_sa.set"),
              "mod settings");
    // Each base ends in a backslash so that appending a name gives a full path. Both folder
    // targets must hold the same four files.
    for (const std::u16string_view folder : {u"\\game\\modloader\\car\\", u"\\game\\"}) {
        const std::u16string base(folder);
        EXPECT_EQ(file_text(env.files, base + u"A.txd"), "a");
        EXPECT_EQ(file_text(env.files, base + u"b.dff"), "b");
        EXPECT_EQ(file_text(env.files, base + u"Новое\\c.txt"), "c");
        EXPECT_TRUE(file_exists(env.files, base + u"empty.dat"));
    }
    EXPECT_FALSE(file_exists(env.files, u"\\game\\readme.txt"));
    {
        // This run uses the uninstaller file produced by the install above.
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    EXPECT_EQ(world(env.files), before);
}

// Every manifest in the table must fail to parse, with a message that starts with the expected
// text. The cases cover parent steps, drive and rooted targets, missing or wrong-kind sources, an
// environment name too long for its field, wrong JSON types, unknown fields, and a delete path
// ending in a separator.
TEST_F(PackRecords, RefusesWhatTheInstallerWouldRefuse) {
    struct Case {
        const char* records;
        const char* expected;  // the start of the error
    };
    const Case cases[] = {
        {R"([{"id": "N1", "files": [{"source": "files/handling.cfg", "target": "..\\x.cfg"}]}])",
         "records[0].files[0].target: path from the package refused"},
        {R"([{"id": "N1", "files": [{"source": "files/handling.cfg", "target": "C:\\x.cfg"}]}])",
         "records[0].files[0].target: path from the package refused"},
        {R"([{"id": "N1", "folders": [{"source": "mod", "target": "\\abs"}]}])",
         "records[0].folders[0].target: path from the package refused"},
        {R"([{"id": "N1", "files": [{"source": "files/gone.cfg"}]}])",
         "records[0].files[0].source: \"files/gone.cfg\" is not a file"},
        {R"([{"id": "N1", "files": [{"target": "x"}]}])", "records[0].files[0].source: missing"},
        {R"([{"id": "N1", "folders": [{"source": "files/handling.cfg"}]}])",
         "records[0].folders[0].source: \"files/handling.cfg\" is not a folder"},
        {R"([{"id": "N1", "files": [{"source": "files/handling.cfg", "environment": "DOCUMENTS_DOCUMENTS_DOCUMENTS_DOCUMENTS_DOCUMENTS_"}]}])",
         "records[0].files[0].environment: entry environment folder of 50 bytes does not fit"},
        {R"([{"id": "N1", "files": {}}])", "records[0].files: expected an array"},
        {R"([{"id": "N1", "file": []}])", "records[0].file: unknown field"},
        {R"([{"id": "N1", "files": [{"source": "files/handling.cfg", "size": 1}]}])",
         "records[0].files[0].size: unknown field"},
        {R"([{"id": "N2"}])", "records[0].paths: missing"},
        {R"([{"id": "N2", "paths": ["a\\..\\..\\b"]}])", "records[0].paths[0]: path from the package refused"},
        {R"([{"id": "N2", "paths": ["modloader\\"]}])", "records[0].paths[0]: \"modloader\\\" ends with a separator"},
        {R"([{"id": "N2", "paths": [{"file": "x"}]}])", "records[0].paths[0].path: missing"},
        {R"([{"id": "N2", "paths": [5]}])", "records[0].paths[0]: expected an object"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's records text to any failure inside this iteration.
        SCOPED_TRACE(c.records);
        auto plan = Parse(c.records);
        // ASSERT ends the test at the first case that parses, so error() is never read from a plan
        // that holds a value.
        ASSERT_FALSE(plan);
        // Only the start of each message is fixed, so any detail after it may change without
        // breaking the test.
        EXPECT_TRUE(plan.error().message.starts_with(c.expected)) << plan.error().message;
    }
}

}  // namespace
}  // namespace brindle::actions_test

// The packer's syntax for settings, replace-string and registry records:
// what a manifest describes is what the installer carries out, and edits
// the installer would refuse are refused when packing.

#include <gtest/gtest.h>

#include "actions/actions_test_support.h"
#include "base/md5.h"
#include "base/text.h"
#include "brindle-pack/pack_manifest.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;

// This fixture resolves manifest sources from \src, as the copy-record tests do, but runs with a
// fake registry that the test adds itself.
class PackTextRegistryRecords : public ::testing::Test {
protected:
    Expected<pack::PackPlan> Parse(std::string_view records) {
        const std::string manifest =
            R"({"description": {"name": "M", "game_id": 2}, "records": )" + std::string(records) + "}";
        return pack::parse_manifest(manifest, pack::ManifestContext{env.files, u"\\src"});
    }

    TestServices env;
};

TEST_F(PackTextRegistryRecords, WhatTheManifestSaysIsWhatIsInstalled) {
    // The settings file uses CR LF lines, which the expected result below keeps.
    put_file(env.files, u"\\game\\data\\handling.cfg", "INFERNUS 1\r\nBMX 2\r\n");
    put_file(env.files, u"\\users\\player\\Documents\\user.txt", "lang=ru\r\n");
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    // The two N6 settings name the same file with a forward slash and with backslashes. The N5
    // edits put "; bikes" before the BMX line, replace "lang=" in a file under Documents, and then
    // add "x" after the line equal to "; bikes" without taking the whole line. The N7 record
    // registers model 411.
    auto plan = Parse(R"([
        {"id": "N6", "settings": [{"file": "data/handling.cfg", "key": "INFERNUS", "value": "5 6"},
                                  {"file": "data\\handling.cfg", "key": "BMX", "value": "7", "index": 2}]},
        {"id": "N5", "edits": [{"file": "data\\handling.cfg", "search": "BMX", "action": "insert before",
                                "replace": "; bikes"},
                               {"file": "user.txt", "environment": "DOCUMENTS", "search": "lang=", "replace": "lang=en"},
                               {"file": "data\\handling.cfg", "search": "; bikes", "match": "equals",
                                "action": "insert after", "replace": "x", "whole_line": false}]},
        {"id": "N7", "models": [{"model": 411, "mod_id": 9, "name": "Мод"}]}])");
    ASSERT_TRUE(plan) << plan.error().message;
    {
        ASSERT_TRUE(create_folders(env.files, u"\\downloads"));
        auto out = env.files.open(kPackagePath, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
        ASSERT_TRUE(out);
        auto written = write_package(**out, engine_test::stub_image(), plan->header, plan->records);
        ASSERT_TRUE(written) << written.error().message;
    }
    FakeRegistry registry;
    // The services are copied from the test environment and given the fake registry, so the model
    // record writes somewhere the test can read back.
    EngineServices services = env.services();
    services.registry = &registry;
    const Snapshot before = world(env.files);
    {
        Installer installer(services, kPackagePath);
        // The entry is written into the package's ini section N6 before Run, so the installer
        // starts with key "2" already set to BMX.
        ASSERT_TRUE(installer.manager.PackageIni().WriteString(u"N6", u"2", u"BMX"));
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    }
    // Both values start at column 13: "INFERNUS" is 8 characters plus 5 spaces, and "BMX" is 3
    // characters plus 10 spaces. Because whole_line was false, "x" is appended to the "; bikes"
    // line instead of added as a new line.
    EXPECT_EQ(file_text(env.files, u"\\game\\data\\handling.cfg"),
              "INFERNUS     5 6\r\n; bikesx\r\nBMX          7\r\n");
    EXPECT_EQ(file_text(env.files, u"\\users\\player\\Documents\\user.txt"), "lang=en\r\n");
    // The models key is placed under a hash of the game path with its trailing backslash,
    // "\\game\\". Its subkeys are the model numbers that were registered.
    auto models = registry.subkeys(RegistryRoot::LocalMachine,
                                   u"SOFTWARE\\Tessaly\\GTA San Andreas\\" + utf8_to_utf16(PathHash(u"\\game\\")) +
                                       u"\\Models");
    ASSERT_TRUE(models) << models.error().message;
    EXPECT_EQ(*models, std::vector<std::u16string>{u"411"});
    {
        Installer uninstaller(services, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    // Only the file system is compared after the uninstall; the registry is not checked again.
    EXPECT_EQ(world(env.files), before);
}

// Each case must fail with a message beginning with the expected text. Some cases pin only the
// field name, such as index 256 or model -1, so the wording of a range error stays free. An index
// of 2, as in the test above, is accepted.
TEST_F(PackTextRegistryRecords, RefusesWhatTheInstallerWouldRefuse) {
    struct Case {
        const char* records;
        const char* expected;  // the start of the error
    };
    const Case cases[] = {
        {R"([{"id": "N6", "settings": [{"file": "..\\x.cfg", "key": "A", "value": "1"}]}])",
         "records[0].settings[0].file: path from the package refused"},
        {R"([{"id": "N6", "settings": [{"file": "x.cfg", "key": "  ", "value": "1"}]}])",
         "records[0].settings[0].key: an empty key"},
        {R"([{"id": "N6", "settings": [{"file": "x.cfg", "key": "A"}]}])", "records[0].settings[0].value: missing"},
        {R"([{"id": "N6", "settings": [{"file": "x.cfg", "key": "A", "value": "1", "index": 256}]}])",
         "records[0].settings[0].index"},
        {R"([{"id": "N6"}])", "records[0].settings: missing"},
        {R"([{"id": "N5", "edits": [{"file": "x", "search": "", "replace": "b"}]}])",
         "records[0].edits[0].search: an empty search text"},
        {R"([{"id": "N5", "edits": [{"file": "x", "search": "a", "match": "starts", "replace": "b"}]}])",
         "records[0].edits[0].match: \"starts\" is none of"},
        {R"([{"id": "N5", "edits": [{"file": "x", "search": "a", "action": "insert"}]}])",
         "records[0].edits[0].action: \"insert\" is none of"},
        {R"([{"id": "N5", "edits": [{"file": "x", "search": "a"}]}])", "records[0].edits[0].replace: missing"},
        {R"([{"id": "N5", "edits": [{"file": "x", "search": "a", "replace": "b", "whole_line": 1}]}])",
         "records[0].edits[0].whole_line: expected true or false"},
        {R"([{"id": "N5", "edits": [{"file": "C:\\x", "search": "a", "replace": "b"}]}])",
         "records[0].edits[0].file: path from the package refused"},
        {R"([{"id": "N7", "models": [{"model": 1, "mod_id": 2}]}])", "records[0].models[0].name: missing"},
        {R"([{"id": "N7", "models": [{"model": -1, "mod_id": 2, "name": "x"}]}])", "records[0].models[0].model"},
        {R"([{"id": "N7", "models": {}}])", "records[0].models: expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        auto plan = Parse(c.records);
        ASSERT_FALSE(plan);
        EXPECT_TRUE(plan.error().message.starts_with(c.expected)) << plan.error().message;
    }
    // A text longer than its field.
    const std::string longKey = R"([{"id": "N6", "settings": [{"file": "x", "key": ")" + std::string(1024, 'k') +
                                R"(", "value": "1"}]}])";
    auto plan = Parse(longKey);
    ASSERT_FALSE(plan);
    EXPECT_NE(plan.error().message.find("does not fit"), std::string::npos) << plan.error().message;
}

}  // namespace
}  // namespace brindle::actions_test

// Whole installations with the copy and delete actions, each followed by
// the uninstaller it wrote: the game folder and the documents folder must
// come back exactly as they were.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "actions/actions_test_support.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;

// Absolute paths into the fake file system. The package's records name files relative to the game
// folder, and the world snapshot keys them the same way, as in "data\\handling.cfg".
constexpr std::u16string_view kHandling = u"\\game\\data\\handling.cfg";
constexpr std::u16string_view kReadme = u"\\game\\readme.txt";
// Reached by records whose third field is "DOCUMENTS". The snapshot and the expected table key
// such files with a "DOCUMENTS:" prefix rather than this full path.
constexpr std::u16string_view kSettings = u"\\users\\player\\Documents\\GTA San Andreas User Files\\gta_sa.set";

// A game folder with a read-only file and a non-ASCII name, and a
// documents folder with the game's settings.
void make_world(TestServices& env) {
    put_file(env.files, u"\\game\\gta_sa.exe", "game program");
    put_file(env.files, kHandling, "original handling");
    put_file(env.files, kReadme, "original readme");
    // Set after the content is written, so the overwrite and delete cases both meet a read-only
    // target, and the uninstaller has to bring that file back as it was.
    ASSERT_TRUE(env.files.set_attributes(kReadme, file_attr::kReadOnly));
    put_file(env.files, u"\\game\\data\\Übersicht.txt", "original overview");
    put_file(env.files, u"\\game\\models\\gta3.img", "archive");
    put_file(env.files, kSettings, "original settings");
    // Made before the snapshot is taken, so it counts as part of the world the uninstaller must
    // leave behind.
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
}

struct PackageCase {
    const char* name;
    std::vector<PackageRecord> records;
    // Files (world keys) and their content after the installation;
    // nullopt: the file must be gone.
    std::map<std::u16string, std::optional<std::string>> installed;
    // The number of undo records the installer's manager reports after the run, compared against
    // UndoCount().
    uint32_t undoRecords;
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const PackageCase& c, std::ostream* out) { *out << c.name; }

std::vector<PackageCase> package_cases() {
    // 2*1024*1024+12345 = 2,109,497 bytes. It is built once and used both in the record and in the
    // expected content, so both sides hold the same bytes.
    const std::string big = pattern_text(2 * 1024 * 1024 + 12345, 7);
    // Paths in the records differ from the files they hit in case and slash ("DATA/HANDLING.CFG",
    // "DATA\\übersicht.TXT"). The expected results show them landing on the existing file, so the
    // installer matches names without case and treats "/" as "\\".
    return {
        {"new files in new nested folders",
         {copy_record({{"modloader\\cars\\car.dff", "car model", ""},
                       {"modloader\\cars\\wheels\\wheel.txd", "wheel textures", ""}})},
         {{u"modloader\\cars\\car.dff", "car model"}, {u"modloader\\cars\\wheels\\wheel.txd", "wheel textures"}},
         // One delete record for the new files and the folders they need.
         1},
        {"overwrite existing files, one of them read-only",
         {copy_record({{"data\\handling.cfg", "modded handling", ""}, {"readme.txt", "modded readme", ""}})},
         {{u"data\\handling.cfg", "modded handling"}, {u"readme.txt", "modded readme"}},
         // Both originals in one restore record.
         1},
        {"delete files, one of them missing",
         {delete_record({{u"readme.txt", u""}, {u"data\\no such file.txt", u""}, {u"models\\gta3.img", u""}})},
         {{u"readme.txt", std::nullopt}, {u"models\\gta3.img", std::nullopt}},
         2},
        {"documents folder",
         {copy_record({{"GTA San Andreas User Files\\gta_sa.set", "mod settings", "DOCUMENTS"},
                       {"GTA San Andreas User Files\\Gallery\\shot.jpg", "picture", "DOCUMENTS"}})},
         {{u"DOCUMENTS:GTA San Andreas User Files\\gta_sa.set", "mod settings"},
          {u"DOCUMENTS:GTA San Andreas User Files\\Gallery\\shot.jpg", "picture"}},
         2},
        {"non-ASCII names",
         {copy_record({{"Машины\\Новая машина.dff", "машина", ""}, {"data\\Übersicht.txt", "Überblick", ""}}),
          delete_record({{u"DATA\\übersicht.TXT", u""}})},
         {{u"Машины\\Новая машина.dff", "машина"}, {u"data\\Übersicht.txt", std::nullopt}},
         2},
        {"the same files touched again and again",
         {copy_record({{"data\\handling.cfg", "first edit", ""}, {"new.txt", "a", ""}}),
          copy_record({{"DATA/HANDLING.CFG", "second edit", ""}}), delete_record({{u"new.txt", u""}}),
          copy_record({{"new.txt", "b", ""}}), delete_record({{u"data\\handling.cfg", u""}}),
          copy_record({{"data\\handling.cfg", "third edit", ""}})},
         {{u"data\\handling.cfg", "third edit"}, {u"new.txt", "b"}},
         // Only the first touch of each file saves anything.
         2},
        {"an empty file and one of several chunks",
         {copy_record({{"empty.txt", "", ""}, {"models\\big.img", big, ""}, {"data\\handling.cfg", "", ""}})},
         {{u"empty.txt", ""}, {u"models\\big.img", big}, {u"data\\handling.cfg", ""}},
         2},
    };
}

class PackageTable : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageTable, InstallsAndTheUninstallerRestoresEverything) {
    const PackageCase& c = GetParam();
    TestServices env;
    make_world(env);
    // Taken before the package file is added, and compared with the world after uninstalling.
    const Snapshot before = world(env.files);
    PackagePlan plan;
    plan.records = c.records;
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    {
        // Kept in its own scope so the installer is destroyed before the world is read and before
        // the uninstaller it wrote is started.
        Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
        EXPECT_EQ(installer.manager.UndoCount(), c.undoRecords);
        // A clean installation must finish without showing the user any dialog.
        EXPECT_TRUE(env.dialogs.shown().empty());
    }
    const Snapshot after = world(env.files);
    // A nullopt entry means the file must be absent. Otherwise the file must exist with exactly
    // that content.
    for (const auto& [path, content] : c.installed) {
        SCOPED_TRACE(utf16_to_utf8(path));
        const auto found = after.find(path);
        if (!content) {
            EXPECT_EQ(found, after.end());
        } else {
            ASSERT_NE(found, after.end());
            // Tested as a boolean so that a mismatch in the multi-megabyte case is not printed
            // byte by byte.
            EXPECT_TRUE(found->second == *content);
        }
    }
    {
        // Runs the uninstaller the installation wrote at kUninstaller, against the same fake
        // services.
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
        EXPECT_TRUE(uninstaller.manager.Failures().empty());
    }
    // The whole world must match the first snapshot, documents folder included; checking only the
    // touched files would miss strays.
    EXPECT_EQ(world(env.files), before);
    EXPECT_TRUE(env.dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageTable, ::testing::ValuesIn(package_cases()),
                         [](const ::testing::TestParamInfo<PackageCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 // gtest accepts only letters, digits and underscores in test
                                 // names, so spaces, commas and hyphens are dropped: "delete
                                 // files, one of them missing" becomes
                                 // "deletefilesoneofthemmissing". The cast avoids passing a
                                 // negative char to isalnum.
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace brindle::actions_test

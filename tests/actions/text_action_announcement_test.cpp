// The text-file actions (settings "N6", replace-string "N5") name a file in
// the status lines once per run, however many entries edit it and whether
// or not an uninstaller is written.

#include <gtest/gtest.h>

#include <algorithm>

#include "actions/actions_test_support.h"
#include "actions/replace_string_record.h"
#include "actions/settings_record.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::put_file;

// Builds an "N6" record. If encoding fails, EXPECT_TRUE marks the test failed and an empty body
// goes into the package instead.
PackageRecord announced_settings_record(const std::vector<SettingsEntry>& entries) {
    auto body = encode_settings_record(entries);
    EXPECT_TRUE(body);
    return PackageRecord{'N', 6, body ? std::move(*body) : std::vector<uint8_t>{}};
}

// The same for the replace-string action's "N5" record.
PackageRecord announced_replace_record(const std::vector<ReplaceStringEdit>& edits) {
    auto body = encode_replace_string_record(edits);
    EXPECT_TRUE(body);
    return PackageRecord{'N', 5, body ? std::move(*body) : std::vector<uint8_t>{}};
}

SettingsEntry setting(std::u16string key, std::u16string value) {
    // Every entry edits the one file the test puts in the game folder.
    return SettingsEntry{u"data\\handling.cfg", 0, std::move(key), std::move(value)};
}

ReplaceStringEdit insertion(std::u16string after, std::u16string line) {
    // An Equals search with InsertAfter: the line is inserted after a line equal to `after`.
    return ReplaceStringEdit{static_cast<uint32_t>(TSearchType::Equals), static_cast<uint32_t>(TReplaseType::InsertAfter),
                             u"data\\handling.cfg", std::move(after), std::move(line), true, u""};
}

// `phrase` must occur in exactly one status line of the run.
struct AnnouncementCase {
    const char* name;
    std::vector<PackageRecord> records;
    const char16_t* phrase;
};

// Lets gtest show a failing case by its name instead of by its bytes.
void PrintTo(const AnnouncementCase& c, std::ostream* out) { *out << c.name; }

class Announcement : public ::testing::TestWithParam<std::tuple<AnnouncementCase, bool>> {};

TEST_P(Announcement, AFileIsNamedOncePerRun) {
    // The bool turns the uninstaller on or off through SetCreatingBacup, so each case runs both
    // ways.
    const auto& [c, uninstaller] = GetParam();
    TestServices env;
    // The file has INFERNUS and BMX lines but no CHEETAH or NONE, so the first entry of each
    // case's first record finds nothing to change.
    put_file(env.files, u"\\game\\data\\handling.cfg", "INFERNUS 1\r\nBMX 1\r\n");
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    PackagePlan plan;
    plan.records = c.records;
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    installer.manager.SetCreatingBacup(uninstaller);
    ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    const std::u16string& phrase = c.phrase;
    // Counts every status line holding the phrase, however many records and entries touched the
    // file.
    const auto named = std::count_if(installer.lines.begin(), installer.lines.end(), [&](const std::u16string& line) {
        return line.find(phrase) != std::u16string::npos;
    });
    EXPECT_EQ(named, 1) << "uninstaller: " << uninstaller;
}

// Two cases combined with both uninstaller settings give four runs.
INSTANTIATE_TEST_SUITE_P(
    Runs, Announcement,
    ::testing::Combine(
        ::testing::Values(
            AnnouncementCase{"settings, the first entry changing nothing",
                             {announced_settings_record({setting(u"CHEETAH", u"2"), setting(u"INFERNUS", u"2")}),
                              announced_settings_record({setting(u"BMX", u"3")})},
                             u"Changing the settings:"},
            AnnouncementCase{"replace-string, the first edit changing nothing",
                             {announced_replace_record({insertion(u"NONE", u"x"), insertion(u"BMX 1", u"; a")}),
                              announced_replace_record({insertion(u"INFERNUS 1", u"; b")})},
                             u"Changing file:"}),
        ::testing::Bool()),
    [](const auto& info) {
        // Runs are named by index because case names contain spaces, which gtest does not allow in
        // test names.
        return "Case" + std::to_string(info.index);
    });

}  // namespace
}  // namespace brindle::actions_test

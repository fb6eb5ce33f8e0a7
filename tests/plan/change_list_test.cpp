// What a trial run changed, read from the overlays: files by content, text
// files line by line, registry values; the room it needs against the room
// there is.

#include "plan/change_list.h"

#include <gtest/gtest.h>

#include "brindle-cli/plan_command.h"
#include "plan/disk_space.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_registry.h"
#include "platform/sandbox.h"

namespace brindle {
namespace {

using test::write_text;

// One diff_lines case. Each expected change holds the kind, old line number, new line number, old
// text and new text, with 0 for the side the line is missing from.
struct LineCase {
    const char* name;
    std::u16string before;
    std::u16string after;
    std::vector<std::tuple<ChangeKind, size_t, size_t, std::u16string, std::u16string>> expected;
};

// Line numbers count from 1, and CRLF and LF breaks compare equal. A line whose first word matches
// is Changed even with other spacing and extra fields, and a key before '=' pairs lines the same
// way. Lines with no match are Added or Removed.
TEST(DiffLines, PairsLinesByTheirFirstWord) {
    const std::vector<LineCase> cases = {
        {"same", u"a\r\nb\r\n", u"a\nb\n", {}},
        {"value changed, line inserted before it",
         u"; handling\r\nLANDSTAL 1700.0\r\n",
         u"; handling\r\n; retuned\r\nLANDSTAL     2000.0 3.3\r\n",
         {{ChangeKind::Added, 0, 2, u"", u"; retuned"},
          {ChangeKind::Changed, 2, 3, u"LANDSTAL 1700.0", u"LANDSTAL     2000.0 3.3"}}},
        {"removed in the middle", u"a\nb\nc\n", u"a\nc\n", {{ChangeKind::Removed, 2, 0, u"b", u""}}},
        {"added at the end, no final break", u"a", u"a\nb", {{ChangeKind::Added, 0, 2, u"", u"b"}}},
        {"key=value", u"x=1\ny=2\n", u"x=1\ny=3\n", {{ChangeKind::Changed, 2, 2, u"y=2", u"y=3"}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto changes = diff_lines(u"f", c.before, c.after);
        ASSERT_EQ(changes.size(), c.expected.size());
        for (size_t i = 0; i < changes.size(); ++i) {
            const auto& [kind, oldLine, newLine, oldText, newText] = c.expected[i];
            EXPECT_EQ(changes[i].kind, kind);
            EXPECT_EQ(changes[i].old_line, oldLine);
            EXPECT_EQ(changes[i].new_line, newLine);
            EXPECT_EQ(changes[i].old_text, oldText);
            EXPECT_EQ(changes[i].new_text, newText);
        }
    }
}

// The overlay gets one file rewritten with its old bytes, one edited, one added and one removed,
// plus one registry value rewritten unchanged and one added.
TEST(ListChanges, ListsFilesAndValuesAndCountsTheRoomNeeded) {
    FakeFileSystem real;
    ASSERT_TRUE(real.create_folder(u"\\g"));
    write_text(real, u"\\g\\same.txt", "same\n");
    write_text(real, u"\\g\\edit.cfg", "a 1\nb 2\n");
    write_text(real, u"\\g\\gone.bin", std::string(300, 'x'));
    FakeRegistry realRegistry;
    ASSERT_TRUE(realRegistry.write_value(RegistryRoot::LocalMachine, u"K", u"kept", RegistryValue::String(u"v")));

    OverlayFileSystem files(real);
    OverlayRegistry registry(&realRegistry);
    // Writing identical bytes still counts: bytes_needed adds every written file's full size, here
    // 5 + 8 + 1000 = 1013.
    write_text(files, u"\\g\\same.txt", "same\n");                   // written, unchanged: 5 bytes
    write_text(files, u"\\g\\edit.cfg", "a 1\nb 3\n");               // replaced whole: 8 bytes
    write_text(files, u"\\g\\new.bin", std::string(1000, 'n'));     // added: 1000 bytes
    // The removal is listed as Removed but leaves bytes_needed unchanged.
    ASSERT_TRUE(files.remove_file(u"\\g\\gone.bin"));               // frees nothing meanwhile
    ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, u"K", u"kept", RegistryValue::String(u"v")));
    ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, u"K", u"n", RegistryValue::Dword(7)));

    auto list = list_changes(files, registry);
    ASSERT_TRUE(list) << list.error().message;
    std::map<std::u16string, ChangeKind> kinds;
    for (const FileChange& file : list->files) kinds[file.path] = file.kind;
    EXPECT_EQ(kinds, (std::map<std::u16string, ChangeKind>{{u"\\g\\same.txt", ChangeKind::Unchanged},
                                                            {u"\\g\\edit.cfg", ChangeKind::Changed},
                                                            {u"\\g\\new.bin", ChangeKind::Added},
                                                            {u"\\g\\gone.bin", ChangeKind::Removed}}));
    // Only edit.cfg differs line by line, so its one changed line is the only line change.
    ASSERT_EQ(list->lines.size(), 1u);
    EXPECT_EQ(list->lines[0].new_text, u"b 3");
    ASSERT_EQ(list->registry.size(), 2u);
    // The value rewritten with its old data lists as Unchanged, and the new value lists as Added.
    EXPECT_EQ(list->registry[0].kind, ChangeKind::Unchanged);
    EXPECT_EQ(list->registry[1].kind, ChangeKind::Added);
    EXPECT_EQ(list->bytes_needed, 5u + 8u + 1000u);
}

// DiskSpace holds the bytes needed and an optional count of bytes free. Unknown free space counts
// as enough, and the shortfall is needed minus free, which is 0 when the two are equal.
TEST(DiskSpace, FlagsAPlanThatNeedsMoreThanIsFree) {
    EXPECT_TRUE((DiskSpace{1000, std::nullopt}.Enough()));
    EXPECT_TRUE((DiskSpace{1000, 1000}.Enough()));
    EXPECT_EQ((DiskSpace{1000, 1000}.Shortfall()), 0u);
    EXPECT_FALSE((DiskSpace{1001, 1000}.Enough()));
    EXPECT_EQ((DiskSpace{1001, 1000}.Shortfall()), 1u);

    InstallPlan plan;
    plan.run.outcome = RunOutcome::Completed;
    // A 5000-byte added file against 1200 bytes free: 5000 / 1024 shows as 4.88 KiB, 1200 shows as
    // 1.17 KiB, and the 3800-byte shortfall shows as 3.71 KiB.
    plan.changes.files.push_back({u"/g/new.bin", false, ChangeKind::Added, 0, 5000});
    plan.space = DiskSpace{5000, 1200};
    // Paths are shown relative to the folder given, so /g/new.bin prints as new.bin.
    const std::u16string text = plan_text(plan, u"/g/");
    EXPECT_NE(text.find(u"+ new.bin (added, 4.88 KiB)"), std::u16string::npos);
    EXPECT_NE(text.find(u"4.88 KiB needed, 1.17 KiB free -- NOT ENOUGH: 3.71 KiB more are needed"),
              std::u16string::npos);
    EXPECT_NE(plan_json(plan, u"/g/").find("\"enough\": false"), std::string::npos);
}

}  // namespace
}  // namespace brindle

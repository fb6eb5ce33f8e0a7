// The folder chooser drawn with our toolkit, driven headless: browsing a
// made-up folder tree with clicks, keys and buttons, the check that enables
// OK, and the status line.

#include "gui/folder_chooser.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"

namespace brindle::gui {
namespace {

// Halves with integer division, so the point can sit one pixel left of or above the exact middle.
// For example, left 10 and width 21 gives x = 10 + 10 = 20. Aiming at the middle keeps a click
// inside the row or button even if its edges shift by a pixel.
Point ChooserCentre(Rect r) { return {r.left + r.Width() / 2, r.top + r.Height() / 2}; }

// Each test builds a fresh chooser whose lister reads `tree`. A test may add or replace folders in
// `tree` before calling Browse and the chooser will see them.
class FolderChooserTest : public ::testing::Test {
public:
    // Folders and their subfolders; a missing folder lists as empty.
    std::map<std::u16string, std::vector<std::u16string>> tree{
        {u"/", {u"home", u"games", u"Apps"}},
        {u"/games", {u"sa", u"San Andreas", u"other"}},
        {u"/games/San Andreas", {u"models", u"data"}},
    };
    FakeClock clock;
    TimerQueue timers{clock};
    std::unique_ptr<Typeface> face = Typeface::BuiltIn();
    // `tree` is declared before the chooser, and `timers` and `face` feed its GuiContext, so all
    // three are built before the chooser needs them. The lister returns a copy of the listed
    // subfolders, or an empty list for a folder the map lacks.
    FolderChooser chooser{GuiContext{timers, *face}, [this](std::u16string_view folder) {
                              auto found = tree.find(std::u16string(folder));
                              return found == tree.end() ? std::vector<std::u16string>{} : found->second;
                          }};
    // Holds one entry for each answer the chooser gives: the chosen folder, or nullopt when the
    // dialog was dismissed.
    std::vector<std::optional<std::u16string>> answers;

    // Every answer callback appends to `answers`, so a test counts answers by its size. The
    // default check is used by the first test, where OK accepts the selected folder.
    void Browse(std::u16string start, FolderChooser::FolderCheck check = {}) {
        chooser.Browse(u"Select folder with the installed game:", std::move(start), std::move(check),
                       [this](std::optional<std::u16string> folder) { answers.push_back(std::move(folder)); });
    }
    void Send(InputEvent e) { chooser.HandleInput(e); }
    // Moves the pointer before pressing so the target is hovered first, the way a real click
    // arrives.
    void Click(Point p) {
        Send({InputKind::MouseMove, p.x, p.y});
        Send({InputKind::MouseDown, p.x, p.y});
        Send({InputKind::MouseUp, p.x, p.y});
    }
    void Key(uint16_t key) {
        InputEvent e{InputKind::KeyDown};
        e.key = key;
        Send(e);
    }
};

TEST_F(FolderChooserTest, BrowsesDownAndUpAndTakesTheSelectedFolder) {
    // Browsing "/games/" shows as current folder "/games"; the status line adds the separator
    // back.
    Browse(u"/games/");
    EXPECT_TRUE(chooser.Visible());
    EXPECT_EQ(chooser.CurrentFolder(), u"/games");
    // Sorted without regard to case.
    EXPECT_EQ(chooser.Entries(), (std::vector<std::u16string>{u"other", u"sa", u"San Andreas"}));
    EXPECT_EQ(chooser.StatusText(), u"/games/");

    // Row 2 of the sorted list {other, sa, San Andreas} is "San Andreas".
    Click(ChooserCentre(chooser.RowRect(2)));
    EXPECT_EQ(chooser.SelectedFolder(), u"/games/San Andreas");
    EXPECT_EQ(chooser.StatusText(), u"/games/San Andreas/");

    // A double click opens the folder.
    const Point row = ChooserCentre(chooser.RowRect(2));
    // The fake clock is not advanced between these two clicks, so they fall inside the
    // double-click time and count as a double click.
    Click(row);
    Click(row);
    EXPECT_EQ(chooser.CurrentFolder(), u"/games/San Andreas");
    // Opening a folder leaves no row selected; -1 stands for no selection.
    EXPECT_EQ(chooser.SelectedIndex(), -1);

    // Up comes back with the folder it left selected.
    Click(ChooserCentre(chooser.UpRect()));
    EXPECT_EQ(chooser.CurrentFolder(), u"/games");
    EXPECT_EQ(chooser.SelectedFolder(), u"/games/San Andreas");
    Click(ChooserCentre(chooser.UpRect()));
    // This second click at the root changes nothing.
    Click(ChooserCentre(chooser.UpRect()));  // the root has no parent
    EXPECT_EQ(chooser.CurrentFolder(), u"/");
    EXPECT_FALSE(chooser.UpEnabled());
    EXPECT_EQ(chooser.SelectedFolder(), u"/games");

    // At the root the sorted list is Apps, games, home, so Down moves from "games" to "home".
    Key(vk::Down);
    EXPECT_EQ(chooser.SelectedFolder(), u"/home");
    Key(vk::Up);
    EXPECT_EQ(chooser.SelectedFolder(), u"/games");
    Click(ChooserCentre(chooser.OkRect()));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], u"/games");
    EXPECT_FALSE(chooser.Visible());
    // Once answered, nothing answers again.
    Key(vk::Return);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(FolderChooserTest, OkFollowsTheCheckForTheSelectedFolder) {
    // "sa" is given an empty listing here; the check below accepts only "/games/San Andreas".
    tree[u"/games/sa"] = {};
    std::vector<std::u16string> asked;
    Browse(u"/games", [&](std::u16string_view folder) {
        asked.emplace_back(folder);
        return folder == u"/games/San Andreas";
    });
    // With no row selected, the check is asked about the current folder "/games" and refuses it.
    // So Return and OK both do nothing.
    EXPECT_FALSE(chooser.OkEnabled());
    Key(vk::Return);
    Click(ChooserCentre(chooser.OkRect()));
    EXPECT_TRUE(answers.empty());

    chooser.Select(2);
    EXPECT_TRUE(chooser.OkEnabled());
    chooser.Select(1);
    EXPECT_FALSE(chooser.OkEnabled());
    // The check receives the full path of the selected folder, not only its name.
    EXPECT_EQ(asked.back(), u"/games/sa");
    chooser.Select(2);
    Key(vk::Return);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], u"/games/San Andreas");
}

TEST_F(FolderChooserTest, CancelEscapeAndClosingTheWindowAnswerNothing) {
    Browse(u"/");
    Click(ChooserCentre(chooser.CancelRect()));
    Browse(u"/");
    Key(vk::Escape);
    Browse(u"/");
    Send({InputKind::CloseRequest});
    // Each of the three ways to dismiss the dialog gives one nullopt answer.
    EXPECT_EQ(answers, (std::vector<std::optional<std::u16string>>{std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(FolderChooserTest, LongFoldersAreCutInTheStatusLine) {
    // `deep` is 61 characters, 62 with the trailing separator, which is over 52. So it is cut to
    // its first 52 characters plus "...". `exact` is 51 characters and 52 with its separator,
    // which fits uncut.
    const std::u16string deep = u"/" + std::u16string(60, u'x');
    Browse(deep);
    EXPECT_EQ(chooser.StatusText(), deep.substr(0, 52) + u"...");
    const std::u16string exact = u"/" + std::u16string(50, u'y');  // 52 with its separator
    Browse(exact);
    EXPECT_EQ(chooser.StatusText(), exact + u"/");
}

TEST_F(FolderChooserTest, TheListScrollsAndKeepsTheSelectionInView) {
    std::vector<std::u16string> many;
    // Builds names folderA0 … folderJ9, 100 in all, whose order already matches the chooser's
    // sort.
    for (int i = 0; i < 100; ++i) many.push_back(u"folder" + std::u16string(1, static_cast<char16_t>(u'A' + i / 10)) +
                                                 std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    tree[u"/many"] = many;
    Browse(u"/many");
    const int rows = chooser.VisibleRows();
    ASSERT_LT(rows, 100);
    InputEvent wheel{InputKind::Wheel, ChooserCentre(chooser.ListRect()).x, ChooserCentre(chooser.ListRect()).y};
    // A negative delta scrolls down by kWheelRows. The two positive steps that follow bring the
    // list back to the top, and it stays at 0 after that.
    wheel.wheelDelta = -120;
    Send(wheel);
    EXPECT_EQ(chooser.TopIndex(), FolderChooser::kWheelRows);
    wheel.wheelDelta = 120;
    Send(wheel);
    Send(wheel);
    EXPECT_EQ(chooser.TopIndex(), 0);

    // Selecting the last folder scrolls just enough to show it on the bottom row. So the top
    // becomes 100 - rows.
    chooser.Select(99);
    EXPECT_EQ(chooser.TopIndex(), 100 - rows);
    Click(ChooserCentre(chooser.RowRect(99)));
    EXPECT_EQ(chooser.SelectedIndex(), 99);
    // A click below the rows of a short list clears the selection.
    Browse(u"/games");
    chooser.Select(0);
    // "/games" has three entries, so a point 3 px above the list's bottom edge lies below every
    // row.
    Click({chooser.ListRect().left + 5, chooser.ListRect().bottom - 3});
    EXPECT_EQ(chooser.SelectedIndex(), -1);
    // With nothing selected, the selected folder falls back to the current one.
    EXPECT_EQ(chooser.SelectedFolder(), u"/games");
}

TEST_F(FolderChooserTest, PaintsWithoutAWindow) {
    Browse(u"/games");
    chooser.Select(1);
    // Draws into the chooser's own frame; no back end or window is attached.
    chooser.RenderAll();
    EXPECT_EQ(chooser.Frame().Width(), FolderChooser::kWidth);
}

}  // namespace
}  // namespace brindle::gui

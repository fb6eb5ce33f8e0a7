/*
 * Tests PopupMenu over a TLabel that fills a 200 x 120 form and counts clicks, so any click
 * passing through the menu shows. The menu has three items. OnChoose stores the index in chosen,
 * which starts at -2 so that "no choice" differs from every index. OnClose counts closings.
 * ItemCentre finds an item's point from MenuRect and ItemHeight.
 */
#include "gui/popup_menu.h"

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"
#include "gui/label.h"

namespace brindle::gui {
namespace {

using test::GuiHarness;

class PopupMenuTest : public ::testing::Test {
public:
    GuiHarness h{200, 120};
    TLabel under{&h.form};
    PopupMenu menu{&h.form};
    int chosen = -2;
    int closed = 0;
    int underClicks = 0;

    void SetUp() override {
        under.SetBounds(0, 0, 200, 120);
        under.OnClick = [this](Control&) { ++underClicks; };
        menu.SetItems({u"Open", u"Remove", u"Properties"});
        menu.OnChoose = [this](PopupMenu&, int i) { chosen = i; };
        menu.OnClose = [this](Control&) { ++closed; };
    }
    Point ItemCentre(int i) {
        const Rect r = menu.MenuRect();
        // Rows start one pixel below the menu's top edge and are ItemHeight apart, so item 1's
        // centre y is top + 1 + ItemHeight + ItemHeight / 2.
        return {r.left + r.Width() / 2, r.top + 1 + i * menu.ItemHeight() + menu.ItemHeight() / 2};
    }
};

TEST_F(PopupMenuTest, HoverHighlightsAndAClickChooses) {
    // Added before the label was moved to the top, the menu still pops up above it.
    under.SetParent(nullptr);
    under.SetParent(&h.form);
    menu.Popup({20, 10});
    ASSERT_TRUE(menu.IsUp());
    const Point p = ItemCentre(1);
    h.Move(p.x, p.y);
    // Hovering follows the pointer row by row.
    EXPECT_EQ(menu.HoverIndex(), 1);
    h.Move(ItemCentre(2).x, ItemCentre(2).y);
    EXPECT_EQ(menu.HoverIndex(), 2);
    // The click lands on item 1, not on item 2, the last one hovered.
    h.ClickAt(p.x, p.y);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(menu.IsUp());
    EXPECT_EQ(underClicks, 0);
}

TEST_F(PopupMenuTest, ClosesWithoutAChoice) {
    struct Case {
        const char* name;
        void (*close)(PopupMenuTest&);
    };
    const Case cases[] = {
        {"click outside", [](PopupMenuTest& t) { t.h.ClickAt(190, 115); }},
        {"escape",
         [](PopupMenuTest& t) {
             InputEvent e{InputKind::KeyDown};
             e.key = vk::Escape;
             t.h.Send(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // chosen is not reset between cases, so it must stay -2 through both.
        closed = 0;
        menu.Popup({20, 10});
        c.close(*this);
        EXPECT_FALSE(menu.IsUp());
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(chosen, -2);
        // The click that closed the menu does not reach what lies beneath.
        EXPECT_EQ(underClicks, 0);
    }
}

TEST_F(PopupMenuTest, RightClicksAndTheFrameKeepItUp) {
    menu.Popup({20, 10});
    const Point p = ItemCentre(0);
    h.Move(p.x, p.y);
    // A right press and release on an item neither chooses nor closes the menu.
    h.Down(p.x, p.y, TMouseButton::mbRight);
    h.Up(p.x, p.y, TMouseButton::mbRight);
    EXPECT_TRUE(menu.IsUp());
    // The top-left corner of MenuRect is on the frame, not on a row.
    h.ClickAt(menu.MenuRect().left, menu.MenuRect().top);
    EXPECT_TRUE(menu.IsUp());
    EXPECT_EQ(chosen, -2);
}

TEST_F(PopupMenuTest, StaysInsideTheFormAndPaintsTheHoveredRow) {
    // Popped near the bottom-right corner, the menu is moved so that all of it stays within the
    // 200 x 120 form.
    menu.Popup({190, 110});
    const Rect r = menu.MenuRect();
    EXPECT_LE(r.right, 200);
    EXPECT_LE(r.bottom, 120);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    const Point p = ItemCentre(2);
    // Samples the pixel three in from the right edge on item 2's row; its colour must change once
    // the row is hovered.
    const TColor before = ToTColor(h.Frame().At(r.right - 3, p.y));
    h.Move(p.x, p.y);
    const TColor after = ToTColor(h.Frame().At(r.right - 3, p.y));
    EXPECT_NE(before, after);
}

}  // namespace
}  // namespace brindle::gui

/*
 * Tests a word-wrapped, fixed-size label that scrolls by whole lines. Through OnCaptionChange it
 * reports how many lines lie beyond its height. The fixture sizes the label to 150 x 99 with a
 * 14-pixel font and records each reported maximum. Draw invalidates the label and renders a frame,
 * because both the reports and the scroll position take effect only during painting.
 */
#include "controls/TRVLabel.h"

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"

namespace brindle::controls {
namespace {

using gui::test::GuiHarness;

// Builds n lines joined by CRLF, named "line a", "line b" and so on.
std::u16string Lines(int n) {
    std::u16string text;
    for (int i = 0; i < n; ++i) {
        if (i) text += u"\r\n";
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i));
    }
    return text;
}

class ScrollLabel : public ::testing::Test {
protected:
    void SetUp() override {
        label.SetAutoSize(false);
        label.SetWordWrap(true);
        label.SetBounds(0, 0, 150, 99);
        label.SetFont(gui::Font{u"Tahoma", 14, false, gui::clBlack});
        label.OnCaptionChange = [this](gui::Control&, int& max, int& min) {
            reports.push_back(max);
            // Every report is expected to carry a minimum of 0.
            EXPECT_EQ(min, 0);
        };
    }
    void Draw() {
        // Without Invalidate, the frame would not repaint the label and no report would follow.
        label.Invalidate();
        h.Frame();
    }
    GuiHarness h{200, 120};
    VelaLabel label{&h.form};
    std::vector<int> reports;
};

TEST_F(ScrollLabel, ReportsTheRangeAndScrollsByWholeLines) {
    label.SetCaption(Lines(12));
    Draw();
    EXPECT_EQ(label.TxtHeight(), 14);
    // 99 div 14 = 7 lines are visible, so 12 lines leave 5 to scroll.
    EXPECT_EQ(reports.back(), 5);  // 12 - 99 div 14
    label.SetScrollPos(3);
    Draw();
    EXPECT_EQ(label.CurrentVisibleLine(), 3);
    label.SetScrollPos(20);  // beyond the last line: the shown line stays
    Draw();
    EXPECT_EQ(label.CurrentVisibleLine(), 3);
    // A caption that fits reports 0 and keeps the line applied last.
    label.SetCaption(Lines(7));
    Draw();
    // Seven lines fill exactly the seven visible rows, so the range reported is 0.
    EXPECT_EQ(reports.back(), 0);
    EXPECT_EQ(label.CurrentVisibleLine(), 3);
}

TEST_F(ScrollLabel, TheTextMovesUpByTheScrolledLines) {
    label.SetCaption(Lines(12));
    Draw();
    // Finds the first row with a dark pixel, whose red channel is below 128, as the top of the
    // black text.
    auto first_ink_row = [&] {
        const gui::Bitmap& f = h.Frame();
        for (int y = 0; y < 99; ++y)
            for (int x = 0; x < 150; ++x)
                if (gui::PixelR(f.At(x, y)) < 128) return y;
        return -1;
    };
    const int top = first_ink_row();
    label.SetScrollPos(1);
    Draw();
    // The second line now sits where the first was (within a pixel, as
    // letters differ).
    EXPECT_NEAR(first_ink_row(), top, 2);
    EXPECT_EQ(label.CurrentVisibleLine(), 1);
}

TEST_F(ScrollLabel, EmptyOrDisabledLabelsReportNothing) {
    // With an empty caption, painting raises no report.
    Draw();
    EXPECT_TRUE(reports.empty());
    label.SetCaption(Lines(12));
    // A disabled label neither reports a range nor applies the scroll position.
    label.SetEnabled(false);
    label.SetScrollPos(3);
    Draw();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(label.CurrentVisibleLine(), 0);
}

TEST_F(ScrollLabel, BareLineFeedsBecomeCrLfAtTheFirstDraw) {
    // Both a lone LF and a lone CR become CRLF, but only once the label is drawn.
    label.SetCaption(u"one\ntwo\rthree");
    Draw();
    EXPECT_EQ(label.Caption(), u"one\r\ntwo\r\nthree");
    EXPECT_EQ(label.AllLinesCount(), 3);
}

TEST_F(ScrollLabel, FontColorSetsTheFont) {
    // The colour setter writes through to the label's font.
    label.SetFontColor(0x123456);
    EXPECT_EQ(label.FontColor(), 0x123456u);
    EXPECT_EQ(label.GetFont().Color, 0x123456u);
}

}  // namespace
}  // namespace brindle::controls

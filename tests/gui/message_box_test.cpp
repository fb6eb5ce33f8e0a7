/*
 * Drives a MessageBox and a LinkDialog on a GuiHarness form. Each test shows a box over a TLabel
 * that fills the 400 x 300 form. It answers the box by clicking a button's centre or by sending a
 * key, then checks what reaches the callback. The label counts its clicks, so any click that gets
 * past a box shows up as a nonzero underClicks.
 */
#include "gui/message_box.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/edit_box.h"
#include "gui/gui_test_support.h"
#include "gui/label.h"
#include "gui/link_dialog.h"

namespace brindle::gui {
namespace {

using test::GuiHarness;

Point Centre(Rect r) { return {r.left + r.Width() / 2, r.top + r.Height() / 2}; }

class MessageBoxTest : public ::testing::Test {
public:
    GuiHarness h{400, 300};
    // Its bounds are set to the whole form in SetUp, so it lies under every box and catches any
    // click the box lets through.
    TLabel under{&h.form};
    MessageBox box{&h.form};
    // Gets one entry per callback call, so the size checks show how many answers were given.
    std::vector<TModalResult> results;
    int underClicks = 0;

    void SetUp() override {
        under.SetBounds(0, 0, 400, 300);
        under.OnClick = [this](Control&) { ++underClicks; };
    }
    void Show(TMsgButtons buttons) {
        box.Show(u"Brindle", u"Remove the selected modification?", buttons,
                 [this](TModalResult r) { results.push_back(r); });
    }
    void Key(uint16_t key) {
        InputEvent e{InputKind::KeyDown};
        e.key = key;
        h.Send(e);
    }
    void ClickButton(size_t i) {
        const Point p = Centre(box.ButtonRect(i));
        h.ClickAt(p.x, p.y);
    }
};

TEST_F(MessageBoxTest, ButtonsKeysAndTheirResults) {
    struct Case {
        const char* name;
        TMsgButtons buttons;
        std::optional<size_t> button;  // clicked; otherwise `key` is pressed
        uint16_t key;
        TModalResult expected;
    };
    // Escape gives each set's cancelling answer: mrOk when OK is the only button, mrCancel for
    // OK/Cancel and mrNo for Yes/No. Return gives mrOk.
    const Case cases[] = {
        {"OK clicked", TMsgButtons::OK, 0, 0, TModalResult::mrOk},
        {"OK by Escape", TMsgButtons::OK, {}, vk::Escape, TModalResult::mrOk},
        {"OK of OK/Cancel", TMsgButtons::OKCancel, 0, 0, TModalResult::mrOk},
        {"Cancel clicked", TMsgButtons::OKCancel, 1, 0, TModalResult::mrCancel},
        {"Return is OK", TMsgButtons::OKCancel, {}, vk::Return, TModalResult::mrOk},
        {"Escape is Cancel", TMsgButtons::OKCancel, {}, vk::Escape, TModalResult::mrCancel},
        {"Yes clicked", TMsgButtons::YesNo, 0, 0, TModalResult::mrYes},
        {"No clicked", TMsgButtons::YesNo, 1, 0, TModalResult::mrNo},
        {"Escape is No", TMsgButtons::YesNo, {}, vk::Escape, TModalResult::mrNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the size check below sees only this case's answer.
        results.clear();
        Show(c.buttons);
        ASSERT_TRUE(box.IsUp());
        if (c.button) {
            ClickButton(*c.button);
        } else {
            Key(c.key);
        }
        // Answering takes the box down and calls the callback exactly once.
        EXPECT_FALSE(box.IsUp());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected);
        h.clock.Advance(1000);  // no double clicks across cases
    }
    EXPECT_EQ(underClicks, 0);
}

TEST_F(MessageBoxTest, IsModalOverTheRestOfTheForm) {
    EditBox edit{&h.form};
    edit.SetBounds(10, 10, 100, 20);
    edit.Focus();
    Show(TMsgButtons::OKCancel);
    // Clicks beside the panel reach nothing and close nothing.
    h.ClickAt(2, 2);
    EXPECT_TRUE(box.IsUp());
    EXPECT_EQ(underClicks, 0);
    // Showing the box takes focus from the edit control that was focused just before.
    EXPECT_EQ(h.form.Focused(), &box);
    // Keys go to the box, not to the edit control that had them.
    Key(vk::Delete);
    Key(vk::Return);
    // Only Return produced an answer; Delete added nothing to the result list.
    EXPECT_EQ(results, std::vector<TModalResult>{TModalResult::mrOk});
}

TEST_F(MessageBoxTest, ACallbackMayShowTheBoxAgain) {
    // The first callback drops its result and shows the box again with two buttons. The checks
    // after Return confirm that closing the first showing does not undo the second.
    box.Show(u"First", u"One", TMsgButtons::OK, [this](TModalResult) {
        box.Show(u"Second", u"Two", TMsgButtons::YesNo, [this](TModalResult r) { results.push_back(r); });
    });
    Key(vk::Return);
    ASSERT_TRUE(box.IsUp());
    EXPECT_EQ(box.ButtonCount(), 2u);
    Key(vk::Escape);
    EXPECT_EQ(results, std::vector<TModalResult>{TModalResult::mrNo});
}

TEST_F(MessageBoxTest, LongTextWrapsInsideThePanel) {
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"modification ";
    // A null callback is accepted when nobody needs the answer.
    box.Show(u"Brindle", text, TMsgButtons::OK, nullptr);
    EXPECT_GT(box.TextLines().size(), 2u);
    const Rect panel = box.PanelRect();
    EXPECT_LE(panel.Width(), MessageBox::kMaxWidth);
    for (const auto& line : box.TextLines()) {
        // Each wrapped line must fit the panel less a margin on each side, measured with the
        // label's font.
        EXPECT_LE(under.TextWidth(line), panel.Width() - 2 * MessageBox::kMargin);
    }
    // The first button's bottom-left pixel lies inside the panel.
    EXPECT_TRUE(panel.Contains({box.ButtonRect(0).left, box.ButtonRect(0).bottom - 1}));
    // The text lies above the buttons.
    EXPECT_LE(panel.top + under.TextHeight() * static_cast<int>(box.TextLines().size()), box.ButtonRect(0).top);
}

TEST_F(MessageBoxTest, LinkDialogOpensOnlyItsAddressAndOnlyOnTheLink) {
    LinkDialog dialog{&h.form};
    std::vector<std::u16string> opened;
    dialog.OnOpenLink = [&](const std::u16string& address) { opened.push_back(address); };
    dialog.Show(u"Update", u"A newer version is out.", u"Download page", u"https://example.org/brindle; rm -rf /",
                [this](TModalResult r) { results.push_back(r); });
    const Rect link = dialog.LinkRect();
    ASSERT_GT(link.Width(), 0);
    // Hovering over the link's centre turns the dialog's cursor into the hand.
    h.Move(Centre(link).x, Centre(link).y);
    EXPECT_EQ(dialog.Cursor(), TCursor::crHandPoint);
    // Beside the link's words nothing opens.
    h.ClickAt(link.right + 5, link.top + link.Height() / 2);
    EXPECT_TRUE(opened.empty());
    const Point p = Centre(link);
    // The click beside the link was recent, so the clock moves on to keep this click from counting
    // as a double click.
    h.clock.Advance(1000);
    h.ClickAt(p.x, p.y);
    // The address goes out exactly as given, for the caller to open as a URL.
    EXPECT_EQ(opened, std::vector<std::u16string>{u"https://example.org/brindle; rm -rf /"});
    EXPECT_TRUE(dialog.IsUp());  // following the link does not answer the box
    const Point ok = Centre(dialog.ButtonRect(0));
    h.clock.Advance(1000);
    h.ClickAt(ok.x, ok.y);
    EXPECT_EQ(results, std::vector<TModalResult>{TModalResult::mrOk});
    // The link is drawn in its own colour.
    dialog.Show(u"Update", u"Text", u"", u"https://example.org", nullptr);
    const Rect l2 = dialog.LinkRect();
    const Bitmap& frame = h.Frame();
    EXPECT_EQ(ToTColor(frame.At(l2.left + 1, l2.bottom - 1)), LinkDialog::kLinkColor);
}

}  // namespace
}  // namespace brindle::gui

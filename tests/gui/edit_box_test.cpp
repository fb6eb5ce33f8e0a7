/*
 * Drives an EditBox through a GuiHarness with synthetic key, character and mouse events and a test
 * clock, checking its text, caret, selection, scrolling, caret blink, painting and clipboard
 * commands. Key presses travel through the harness as KeyDown and KeyUp events, so a modifier is
 * held by sending its down event on its own before the key and its up event after; typed text goes
 * straight to the box through TypeUtf8 or TypeChar. The fixture focuses the box in SetUp so that
 * keys reach it, and the clipboard fixture also attaches a MemoryClipboard to the form.
 */
#include "gui/edit_box.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"
#include "gui/memory_clipboard.h"

namespace brindle::gui {
namespace {

using test::GuiHarness;

// One step of a key sequence: a key pressed and released, a shift or ctrl
// press or release on its own, or typed text.
struct Step {
    // Shift and Ctrl have separate down and up steps so that a sequence can hold one across
    // several keys.
    enum Kind { Key, ShiftDown, ShiftUp, CtrlDown, CtrlUp, Type } kind;
    uint16_t key = 0;
    std::string text;
};

// A Key step always sends the down and the up event of the key together.
Step K(uint16_t key) { return {Step::Key, key, {}}; }
Step T(std::string text) { return {Step::Type, 0, std::move(text)}; }
const Step kShiftDown{Step::ShiftDown, 0, {}};
const Step kShiftUp{Step::ShiftUp, 0, {}};
const Step kCtrlDown{Step::CtrlDown, 0, {}};
const Step kCtrlUp{Step::CtrlUp, 0, {}};

// After the steps run, text, caret, selStart and selLength are compared with what the box reports.
struct KeyCase {
    const char* name;
    std::u16string start;
    // Applied only after the start text is set; the cases with 0 type with no cap.
    size_t maxLength;
    std::vector<Step> steps;
    std::u16string text;
    size_t caret;
    size_t selStart;
    size_t selLength;
};

class EditBoxTest : public ::testing::Test {
protected:
    // A 200 by 40 form; SetUp places the box at (10,10), 100 wide and 20 high.
    GuiHarness h{200, 40};
    EditBox edit{&h.form};

    void SetUp() override {
        edit.SetBounds(10, 10, 100, 20);
        edit.Focus();
    }

    // Both events go through the harness, so the key reaches whichever control has the focus.
    void Press(uint16_t key) {
        InputEvent down{InputKind::KeyDown};
        down.key = key;
        h.Send(down);
        InputEvent up{InputKind::KeyUp};
        up.key = key;
        h.Send(up);
    }
    void SendKey(InputKind kind, uint16_t key) {
        InputEvent e{kind};
        e.key = key;
        h.Send(e);
    }
    // Type steps call the box directly instead of going through the harness.
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.kind) {
                case Step::Key: Press(s.key); break;
                case Step::ShiftDown: SendKey(InputKind::KeyDown, vk::Shift); break;
                case Step::ShiftUp: SendKey(InputKind::KeyUp, vk::Shift); break;
                case Step::CtrlDown: SendKey(InputKind::KeyDown, vk::Ctrl); break;
                case Step::CtrlUp: SendKey(InputKind::KeyUp, vk::Ctrl); break;
                case Step::Type: edit.TypeUtf8(s.text); break;
            }
        }
    }
};

TEST_F(EditBoxTest, KeySequences) {
    // Worked case: "abcd" with a limit of 4 and "d" selected, typing "xy" first removes "d",
    // leaving room for one character, so only "x" goes in. With a limit of 2 and "a" already in
    // the box, one UTF-16 unit is free and the emoji needs two, so none of it goes in.
    const std::vector<KeyCase> cases = {
        {"typing appends at the caret", u"", 0, {T("ab"), T("c")}, u"abc", 3, 3, 0},
        {"typing in the middle", u"ac", 0, {K(vk::Left), T("b")}, u"abc", 2, 2, 0},
        {"backspace at the start does nothing", u"ab", 0, {K(vk::Home), K(vk::Back)}, u"ab", 0, 0, 0},
        {"delete at the end does nothing", u"ab", 0, {K(vk::Delete)}, u"ab", 2, 2, 0},
        {"backspace and delete around the caret", u"abcd", 0,
         {K(vk::Left), K(vk::Left), K(vk::Back), K(vk::Delete)}, u"ad", 1, 1, 0},
        {"left at the start and right at the end stay", u"ab", 0,
         {K(vk::Right), K(vk::Home), K(vk::Left)}, u"ab", 0, 0, 0},
        {"shift+left selects backwards", u"abcd", 0,
         {kShiftDown, K(vk::Left), K(vk::Left), kShiftUp}, u"abcd", 2, 2, 2},
        {"shift+home selects to the start", u"abcd", 0,
         {K(vk::Left), kShiftDown, K(vk::Home), kShiftUp}, u"abcd", 0, 0, 3},
        {"typing replaces the selection", u"abcd", 0,
         {kShiftDown, K(vk::Left), K(vk::Left), kShiftUp, T("X")}, u"abX", 3, 3, 0},
        {"backspace removes only the selection", u"abcd", 0,
         {K(vk::Home), kShiftDown, K(vk::Right), K(vk::Right), kShiftUp, K(vk::Back)}, u"cd", 0, 0, 0},
        {"left collapses a selection to its start", u"abcd", 0,
         {kShiftDown, K(vk::Home), kShiftUp, K(vk::End), kShiftDown, K(vk::Left), kShiftUp, K(vk::Left)},
         u"abcd", 3, 3, 0},
        {"right collapses a selection to its end", u"abcd", 0,
         {kShiftDown, K(vk::Home), kShiftUp, K(vk::Right)}, u"abcd", 4, 4, 0},
        {"the limit cuts typed text", u"ab", 4, {T("cdef")}, u"abcd", 4, 4, 0},
        {"a full box ignores typing", u"abcd", 4, {T("x")}, u"abcd", 4, 4, 0},
        {"replacing a selection makes room under the limit", u"abcd", 4,
         {kShiftDown, K(vk::Left), kShiftUp, T("xy")}, u"abcx", 4, 4, 0},
        {"control characters are not typed", u"", 0, {T("a\tb\x7f" "c")}, u"abc", 3, 3, 0},
        {"UTF-8 becomes UTF-16", u"", 0, {T("\xc3\xa9\xe2\x82\xac")}, u"\u00e9\u20ac", 2, 2, 0},
        {"broken UTF-8 shows a replacement character", u"", 0, {T("a\xc3")}, u"a\ufffd", 2, 2, 0},
        {"a surrogate pair is one step for the caret", u"a\U0001F600", 0, {K(vk::Left)}, u"a\U0001F600", 1, 1, 0},
        {"backspace removes a whole surrogate pair", u"a\U0001F600", 0, {K(vk::Back)}, u"a", 1, 1, 0},
        {"the limit never splits a surrogate pair", u"a", 2, {T("\xf0\x9f\x98\x80")}, u"a", 1, 1, 0},
        {"ctrl+A selects the whole text", u"C:\\Games\\", 0, {K(vk::Home), kCtrlDown, K('A'), kCtrlUp},
         u"C:\\Games\\", 9, 0, 9},
        {"typing after ctrl+A replaces the old path", u"/old/path/", 0, {kCtrlDown, K('A'), kCtrlUp, T("/new/")},
         u"/new/", 5, 5, 0},
        {"A without ctrl is no command", u"ab", 0, {K(vk::Home), K('A')}, u"ab", 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the limit first keeps the previous case's limit from cutting this case's start
        // text.
        edit.SetMaxLength(0);
        // The cases rely on SetText leaving the caret after the last character with nothing
        // selected, as "delete at the end does nothing" shows.
        edit.SetText(c.start);
        edit.SetMaxLength(c.maxLength);
        Run(c.steps);
        EXPECT_EQ(edit.Text(), c.text);
        EXPECT_EQ(edit.CaretPos(), c.caret);
        EXPECT_EQ(edit.SelStart(), c.selStart);
        EXPECT_EQ(edit.SelLength(), c.selLength);
    }
}

TEST_F(EditBoxTest, SetTextKeepsToTheLimitAndReportsChangesOnce) {
    int changes = 0;
    edit.OnChange = [&](Control&) { ++changes; };
    edit.SetMaxLength(3);
    // The limit of 3 cuts the text to "abc"; setting the same text again is not a change, so the
    // count stays at 1.
    edit.SetText(u"abcdef");
    EXPECT_EQ(edit.Text(), u"abc");
    edit.SetText(u"abc");
    EXPECT_EQ(changes, 1);
    Press(vk::Left);  // moving the caret changes nothing
    EXPECT_EQ(changes, 1);
    // Left moved the caret to 2, so Back removes "b", which counts as the second change.
    Press(vk::Back);
    EXPECT_EQ(changes, 2);
}

TEST_F(EditBoxTest, MouseDragSelectsAndAClickPlacesTheCaret) {
    edit.SetText(u"abcdef");
    // The x where the text starts, past the box's inner padding.
    const int left = edit.Left() + EditBox::kPadding;
    const int y = edit.Top() + 5;
    // Before the first character's middle goes to 0, past the end to the end.
    h.Move(left, y);
    h.Down(left, y);
    // x = Left + 99 lies beyond the end of "abcdef", so the drag selects all six characters.
    h.Move(edit.Left() + 99, y);
    h.Up(edit.Left() + 99, y);
    EXPECT_EQ(edit.SelStart(), 0u);
    EXPECT_EQ(edit.SelLength(), 6u);
    EXPECT_EQ(edit.CaretPos(), 6u);

    // The x just after "ab", so a click there lands between the second and third characters.
    const int after_two = left + edit.TextWidth(u"ab");
    h.ClickAt(after_two, y);
    EXPECT_EQ(edit.CaretPos(), 2u);
    EXPECT_EQ(edit.SelLength(), 0u);
    // The pointer leaving the box during a drag keeps selecting.
    h.Down(after_two, y);
    // x = 0 lies left of the box; the drag began at 2, so the selection runs from 0 up to 2.
    h.Move(0, y);
    h.Up(0, y);
    EXPECT_EQ(edit.SelStart(), 0u);
    EXPECT_EQ(edit.SelLength(), 2u);
    // Shift+click stretches the selection from where it began.
    SendKey(InputKind::KeyDown, vk::Shift);
    h.clock.Advance(1000);
    h.ClickAt(edit.Left() + 99, y);
    SendKey(InputKind::KeyUp, vk::Shift);
    // The anchor stays at 2, where the last drag began, so the shift-click at the end selects 2 to
    // 6.
    EXPECT_EQ(edit.SelStart(), 2u);
    EXPECT_EQ(edit.SelLength(), 4u);
}

TEST_F(EditBoxTest, CharactersFromTheBackEndReachTheFocusedBox) {
    // The emoji arrives as two Char events, one for each UTF-16 unit, and ends up as one character
    // in the text.
    for (char16_t unit : std::u16string(u"Hé\U0001F600")) SendKey(InputKind::Char, unit);
    EXPECT_EQ(edit.Text(), u"Hé\U0001F600");
    h.form.SetFocus(nullptr);
    // With no focused control the character goes nowhere.
    SendKey(InputKind::Char, u'x');
    EXPECT_EQ(edit.Text(), u"Hé\U0001F600");
}

TEST_F(EditBoxTest, ADisabledBoxTakesNoTypingOrKeys) {
    edit.SetText(u"abc");
    edit.SetEnabled(false);
    edit.TypeChar(u'x');
    edit.TypeUtf8("y");
    Press(vk::Back);
    Press(vk::Home);
    EXPECT_EQ(edit.Text(), u"abc");
    // The caret stays at 3, where SetText left it, since Home was ignored too.
    EXPECT_EQ(edit.CaretPos(), 3u);
}

TEST_F(EditBoxTest, TheCaretBlinksOnTheClockAndShowsAtOnceAfterAMove) {
    // Right after the focus the caret is shown; each kBlinkMs on the clock flips it.
    EXPECT_TRUE(edit.CaretShown());
    h.RunFor(EditBox::kBlinkMs);
    EXPECT_FALSE(edit.CaretShown());
    h.RunFor(EditBox::kBlinkMs);
    EXPECT_TRUE(edit.CaretShown());
    h.RunFor(EditBox::kBlinkMs);
    EXPECT_FALSE(edit.CaretShown());
    // Typing shows the caret at once, even in the middle of a hidden phase.
    edit.TypeUtf8("x");
    EXPECT_TRUE(edit.CaretShown());
    // Losing the focus hides the caret at the next tick and keeps it hidden.
    h.form.SetFocus(nullptr);
    h.RunFor(EditBox::kBlinkMs * 3);
    EXPECT_FALSE(edit.CaretShown());
}

TEST_F(EditBoxTest, AHiddenCaretStaysHiddenUntilTheFocusComesBack) {
    edit.SetText(u"abc");
    edit.HideCaret();
    EXPECT_TRUE(edit.CaretHidden());
    EXPECT_FALSE(edit.CaretShown());
    // Neither the blink, nor typing, nor a click in the box brings it back.
    h.RunFor(EditBox::kBlinkMs * 3);
    EXPECT_FALSE(edit.CaretShown());
    edit.TypeUtf8("x");
    EXPECT_EQ(edit.Text(), u"abcx");
    EXPECT_FALSE(edit.CaretShown());
    // (20,20) lies inside the box, which spans x 10 to 110 and y 10 to 30.
    h.ClickAt(20, 20);
    EXPECT_FALSE(edit.CaretShown());
    // The frame with the hidden caret, compared below with the frame once the focus comes back.
    const Bitmap hidden = h.Frame();
    // The focus goes elsewhere and comes back: a new caret, shown.
    h.form.SetFocus(nullptr);
    // Refocusing through a click gives a fresh caret, shown, which starts a new blink cycle.
    h.ClickAt(20, 20);
    EXPECT_FALSE(edit.CaretHidden());
    EXPECT_TRUE(edit.CaretShown());
    EXPECT_FALSE(h.Frame() == hidden);
    h.RunFor(EditBox::kBlinkMs);
    EXPECT_FALSE(edit.CaretShown());
    h.RunFor(EditBox::kBlinkMs);
    EXPECT_TRUE(edit.CaretShown());
}

TEST_F(EditBoxTest, TheTextScrollsToKeepTheCaretInside) {
    edit.SetText(u"");
    // Forty W's are wider than the 100-pixel box, so the text has to scroll to keep the caret
    // visible.
    for (int i = 0; i < 40; ++i) edit.TypeChar(u'W');
    EXPECT_GT(edit.ScrollX(), 0);
    EXPECT_GE(edit.CaretX(), EditBox::kPadding);
    EXPECT_LT(edit.CaretX(), edit.Width() - EditBox::kPadding);
    Press(vk::Home);
    EXPECT_EQ(edit.ScrollX(), 0);
    EXPECT_EQ(edit.CaretX(), EditBox::kPadding);
    Press(vk::End);
    EXPECT_LT(edit.CaretX(), edit.Width() - EditBox::kPadding);
    // Deleting until it fits scrolls back to the start.
    edit.SelectAll();
    // A single "a" fits inside the box, so the scroll returns to 0.
    edit.TypeChar(u'a');
    EXPECT_EQ(edit.ScrollX(), 0);
}

TEST_F(EditBoxTest, PaintsItsBackgroundPictureSelectionAndCaret) {
    const Picture back = test::Solid(100, 20, 0x00FF00);
    edit.SetBackground(&back);
    edit.SetText(u"");
    const Bitmap& plain = h.Frame();
    // The green picture fills the box, so its middle shows the background colour.
    EXPECT_EQ(ToTColor(plain.At(edit.Left() + 50, edit.Top() + 10)), 0x00FF00u);
    // The caret column is drawn in the font's colour while shown.
    const int cx = edit.Left() + edit.CaretX();
    // After one blink period the caret is hidden and its column shows the green background again.
    EXPECT_EQ(ToTColor(h.Frame().At(cx, edit.Top() + 10)), clBlack);
    h.RunFor(EditBox::kBlinkMs);
    EXPECT_EQ(ToTColor(h.Frame().At(cx, edit.Top() + 10)), 0x00FF00u);
}

// Ctrl held while a letter key goes down, as the back ends report it.
class EditBoxClipboardTest : public EditBoxTest {
protected:
    MemoryClipboard clipboard;

    void SetUp() override {
        EditBoxTest::SetUp();
        h.form.SetClipboard(&clipboard);
    }
    // Ctrl is held across both the down and the up of the letter, the way a user's keypress would
    // arrive.
    void Ctrl(char letter) {
        SendKey(InputKind::KeyDown, vk::Ctrl);
        Press(static_cast<uint16_t>(letter));
        SendKey(InputKind::KeyUp, vk::Ctrl);
    }
};

TEST_F(EditBoxClipboardTest, CopyCutAndPasteGoThroughTheFormsClipboard) {
    edit.SetText(u"install here");
    // SetSelection takes a start and a length: (0,7) is "install".
    edit.SetSelection(0, 7);
    Ctrl('C');
    EXPECT_EQ(clipboard.GetText(), u"install");
    EXPECT_EQ(edit.Text(), u"install here");

    edit.SetSelection(7, 5);
    Ctrl('X');
    EXPECT_EQ(clipboard.GetText(), u" here");
    EXPECT_EQ(edit.Text(), u"install");

    edit.SetSelection(0, 0);
    Ctrl('V');
    // Pasting at position 0 inserts " here" before the text and leaves the caret after the five
    // pasted characters.
    EXPECT_EQ(edit.Text(), u" hereinstall");
    EXPECT_EQ(edit.CaretPos(), 5u);

    // The letters alone, without Ctrl, are no commands.
    edit.SetSelection(0, 3);
    // Plain letter presses neither copy nor paste, and they type nothing either: only Char events
    // and TypeUtf8 or TypeChar add text.
    Press('C');
    Press('V');
    EXPECT_EQ(clipboard.GetText(), u" here");
    EXPECT_EQ(edit.Text(), u" hereinstall");
}

TEST_F(EditBoxClipboardTest, PasteTakesTheFirstLineWithinTheLimit) {
    edit.SetMaxLength(8);
    edit.SetText(u"ab");
    clipboard.SetText(u"C:\\Games\r\nsecond line");
    Ctrl('V');
    // Only the first line of the clipboard is used, and the limit of 8 leaves room for six of its
    // characters after "ab".
    EXPECT_EQ(edit.Text(), u"abC:\\Gam");
    // An empty selection copies and cuts nothing.
    clipboard.SetText(u"kept");
    // After the paste nothing is selected, so the copy and the cut leave the clipboard and the
    // text alone.
    Ctrl('C');
    Ctrl('X');
    EXPECT_EQ(clipboard.GetText(), u"kept");
    EXPECT_EQ(edit.Text(), u"abC:\\Gam");
}

TEST_F(EditBoxClipboardTest, NothingHappensWithoutAClipboardOrWhenDisabled) {
    edit.SetText(u"abc");
    edit.SelectAll();
    h.form.SetClipboard(nullptr);
    // With no clipboard the cut removes nothing, even though the whole text is selected.
    Ctrl('X');
    EXPECT_EQ(edit.Text(), u"abc");
    h.form.SetClipboard(&clipboard);
    clipboard.SetText(u"xyz");
    edit.SetEnabled(false);
    Ctrl('V');
    Ctrl('X');
    EXPECT_EQ(edit.Text(), u"abc");
    EXPECT_EQ(clipboard.GetText(), u"xyz");
}

}  // namespace
}  // namespace brindle::gui

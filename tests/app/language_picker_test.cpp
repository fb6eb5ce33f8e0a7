// The language picker, driven headless: its rows, choosing each language
// by flag or by label, and closing it without a choice.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TfrmLanguage.h"
#include "app/TzuLangManager.h"
#include "app/window_languages.h"
#include "gui/clock.h"
#include "gui/headless_backend.h"
#include "gui/message_loop.h"
#include "gui/timer.h"
#include "gui/typeface.h"

namespace brindle {
namespace {

using gui::InputEvent;
using gui::InputKind;

// Fixture that builds the picker on the window's manager and languages, draws it into a headless
// backend, and drives its timers with a fake clock.
class LanguagePickerTest : public ::testing::Test {
protected:
    LanguagePickerTest() {
        manager.OnLangChange = [this](std::u16string_view name) { changes.emplace_back(name); };
        // The backend is attached before any test shows the picker.
        picker.SetBackend(&backend);
    }

    // Sends a move and then a press and release at the same point, as a real click would.
    void ClickAt(gui::Point p) {
        picker.HandleInput({InputKind::MouseMove, p.x, p.y});
        picker.HandleInput({InputKind::MouseDown, p.x, p.y});
        picker.HandleInput({InputKind::MouseUp, p.x, p.y});
    }
    static gui::Point CentreOf(gui::Control& c) {
        const gui::Rect r = c.AbsoluteRect();
        // Integer centre: a flag at (8,4) to (34,28) gives (21,16).
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Show() {
        // The close callback counts how many times the picker closes.
        picker.ShowModal([this] { ++closedCount; });
    }

    gui::FakeClock clock;
    gui::TimerQueue timers{clock};
    std::unique_ptr<gui::Typeface> face = gui::Typeface::BuiltIn();
    gui::HeadlessBackend backend;
    TzuLangManager manager;
    WindowLanguages languages{manager};
    // Declared after languages, so the rows are built from all three registered languages.
    TfrmLanguage picker{gui::GuiContext{timers, *face}, manager};
    std::vector<std::u16string> changes;
    int closedCount = 0;
};

TEST_F(LanguagePickerTest, OneRowPerLanguageInRegistrationOrder) {
    ASSERT_EQ(picker.RowCount(), 3u);
    const char16_t* labels[] = {u"Русский", u"English", u"Deutsch"};
    int label_width = 0;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Row tops are 4 + 24i: 4, 28 and 52.
        const int top = 4 + 24 * static_cast<int>(i);
        auto& flag = picker.RowFlag(i);
        auto& label = picker.RowLabel(i);
        EXPECT_EQ(flag.BoundsRect(), gui::Rect::FromSize(8, top, 26, 24));
        EXPECT_EQ(flag.Cursor(), gui::TCursor::crHandPoint);
        EXPECT_EQ(flag.Picture(), manager.Languages()[i].lang->LangImage());
        // The label starts 8 pixels past the flag's right edge: 8 + 26 + 8 = 42.
        EXPECT_EQ(label.Left(), 8 + 26 + 8);
        EXPECT_EQ(label.Top(), top);
        EXPECT_EQ(label.Height(), 24);
        EXPECT_EQ(label.Caption(), labels[i]);
        EXPECT_EQ(label.GetFont().Color, 0xF6F6F6u);
        EXPECT_TRUE(label.GetFont().Bold);
        EXPECT_EQ(label.Alignment(), gui::TAlignment::taCenter);
        EXPECT_EQ(label.Layout(), gui::TTextLayout::tlCenter);
        EXPECT_EQ(label.Cursor(), gui::TCursor::crHandPoint);
        EXPECT_GT(label.Width(), 0);
        label_width = label.Width();
    }
    // 28 pixels a row, and the background 4 taller and 8 wider than the rows.
    EXPECT_EQ(picker.Height(), 3 * 28 + 4);
    // Left margin 8, flag 26, gap 8, the label's width, and a right margin of 8.
    EXPECT_EQ(picker.Width(), 8 + 26 + 8 + label_width + 8);
    EXPECT_EQ(picker.Image1().BoundsRect(), picker.ClientRect());
    EXPECT_EQ(picker.Color(), 0x373737u);
    EXPECT_TRUE(TfrmLanguage::StaysOnTop());
}

TEST_F(LanguagePickerTest, FlagKeepsItsShapeCentredInItsPlace) {
    // The flags are 24 x 16: 26 wide they are 17 high, 3 from the top.
    EXPECT_EQ(picker.RowFlag(0).PictureRect(), gui::Rect::FromSize(0, 3, 26, 17));

    // A standalone flag with no owner, used to test scaling on its own.
    LangFlagImage tall(nullptr);
    tall.SetBounds(0, 0, 26, 24);
    tall.SetPicture(gui::Picture(gui::Bitmap(10, 40)));
    // A 10 x 40 picture fitted into 26 x 24 is scaled to the height, 24/40, which gives width 6,
    // centred at (26 - 6) / 2 = 10.
    EXPECT_EQ(tall.PictureRect(), gui::Rect::FromSize(10, 0, 6, 24));
    tall.SetPicture(gui::Picture());
    EXPECT_TRUE(tall.PictureRect().Empty());
}

TEST_F(LanguagePickerTest, ShowingSetsTheCaptionAndPaintsTwoFrames) {
    picker.SetFrameColor(0x00FF00);
    Show();
    EXPECT_TRUE(backend.IsVisible());
    EXPECT_EQ(picker.Caption(), u"Brindle 3.0");

    // Renders explicitly, so LastFrame holds the shown window.
    picker.Render();
    const gui::Bitmap& frame = backend.LastFrame();
    const gui::Pixel green = gui::FromTColor(0x00FF00);
    const gui::Pixel back = gui::FromTColor(TfrmLanguage::kBackColor);
    const int right = picker.Width() - 1;
    const int bottom = picker.Height() - 1;
    // The outer two pixels on each edge take the frame colour, and the background starts two
    // pixels in.
    EXPECT_EQ(frame.At(0, 0), green);
    EXPECT_EQ(frame.At(1, 1), green);
    EXPECT_EQ(frame.At(right, bottom), green);
    EXPECT_EQ(frame.At(right - 1, bottom / 2), green);
    EXPECT_EQ(frame.At(2, 2), back);
    EXPECT_EQ(frame.At(right - 2, bottom - 2), back);
}

TEST_F(LanguagePickerTest, ChoosingByFlagOrLabelSelectsAndCloses) {
    struct Choice {
        size_t row;
        bool byFlag;
        const char16_t* name;
    };
    // Every row is chosen, both by flag and by label, and some choices repeat.
    const Choice choices[] = {{1, true, u"EN"}, {2, false, u"DE"}, {0, true, u"RU"}, {1, false, u"EN"}, {2, true, u"DE"}};
    int shown = 0;
    for (const auto& c : choices) {
        SCOPED_TRACE(c.row);
        Show();
        ++shown;
        // The cast gives both branches of the conditional the same Control type.
        ClickAt(CentreOf(c.byFlag ? static_cast<gui::Control&>(picker.RowFlag(c.row)) : picker.RowLabel(c.row)));
        EXPECT_EQ(manager.rDefaultLanguage(), c.name);
        EXPECT_EQ(manager.CurrentLang(), manager.Languages()[c.row].lang);
        EXPECT_EQ(changes.back(), c.name);
        EXPECT_EQ(picker.Chosen(), c.row);
        EXPECT_FALSE(picker.Visible());
        EXPECT_FALSE(backend.IsVisible());
        EXPECT_FALSE(picker.ModalUp());
        EXPECT_EQ(closedCount, shown) << "the caller hears of each closing once";
    }
    EXPECT_EQ(changes.size(), std::size(choices));
}

TEST_F(LanguagePickerTest, ClosingWithoutAChoiceKeepsTheLanguage) {
    ASSERT_TRUE(manager.ChangeLanguage(u"EN"));
    changes.clear();

    // Two ways to close: a close request and the Escape key.
    for (const InputEvent& close : {InputEvent{InputKind::CloseRequest}, InputEvent{InputKind::KeyDown, 0, 0,
                                                                                      gui::TMouseButton::mbLeft, 0,
                                                                                      gui::vk::Escape}}) {
        Show();
        // A click between the rows' flags and the frame chooses nothing.
        ClickAt({2, picker.Height() - 3});
        EXPECT_TRUE(picker.Visible());
        picker.HandleInput(close);
        EXPECT_FALSE(picker.Visible());
        EXPECT_FALSE(picker.Chosen());
    }
    // The callback heard each of the two closings exactly once.
    EXPECT_EQ(closedCount, 2);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(manager.rDefaultLanguage(), u"EN");
    EXPECT_EQ(manager.CurrentLang(), &languages.LangENG);
}

TEST_F(LanguagePickerTest, CallerMayShowThePickerAgainWhenItCloses) {
    // As at a first start that insists on an answer: closed without one,
    // the picker comes back at once.
    int rounds = 0;
    std::function<void()> again = [&] {
        // Shows the picker again from inside its own close callback until the second closing.
        if (++rounds < 2) picker.ShowModal(again);
    };
    picker.ShowModal(again);
    // The first closing sets rounds to 1, so the picker reopens at once.
    picker.HandleInput({InputKind::CloseRequest});
    EXPECT_TRUE(picker.Visible());
    EXPECT_TRUE(picker.ModalUp());
    // Choosing closes it a second time; rounds reaches 2 and it stays shut.
    ClickAt(CentreOf(picker.RowLabel(2)));
    EXPECT_EQ(rounds, 2);
    EXPECT_FALSE(picker.Visible());
    EXPECT_EQ(manager.rDefaultLanguage(), u"DE");
}

TEST_F(LanguagePickerTest, RunModalReturnsOnceTheAnswerIsIn) {
    gui::MessageLoop loop(timers);
    const gui::Point p = CentreOf(picker.RowFlag(2));
    // The click is queued in the backend before RunModal, which reads it from the loop.
    backend.Push({InputKind::MouseMove, p.x, p.y});
    backend.Push({InputKind::MouseDown, p.x, p.y});
    backend.Push({InputKind::MouseUp, p.x, p.y});
    // Blocks, pumping the loop, until a choice closes the picker.
    picker.RunModal(loop);
    EXPECT_EQ(manager.rDefaultLanguage(), u"DE");
    EXPECT_FALSE(picker.Visible());
    EXPECT_FALSE(picker.ModalUp());
    EXPECT_GT(backend.PresentCount(), 0) << "painted while it was up";
}

}  // namespace
}  // namespace brindle

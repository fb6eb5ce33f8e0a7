/*
 * Drives a headless Form with logging Probe controls and checks which events reach which control.
 * It covers hover, capture, click and double click timed by the fake clock, disabled controls,
 * wheel and key routing, cursor and hint, and repaints limited to dirty rectangles. It also covers
 * clipping to parents and forgetting destroyed controls. Standalone tests check the dirty-region
 * merging, timers changed during their own ticks, and a message loop that ends when its only form
 * is freed.
 */
#include "gui/form.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/dirty_region.h"
#include "gui/gui_test_support.h"
#include "gui/message_loop.h"

namespace brindle::gui {
namespace {

using test::GuiHarness;

// A control that writes down every event it gets.
class Probe : public Control {
public:
    // Logs "name event" strings into a vector the test owns. Coordinates are local to the control:
    // `a` sits at 10,10, so a press at 15,15 logs "5,5".
    Probe(Control* parent, std::vector<std::string>& log, std::string name)
        : Control(parent), log_(log), name_(std::move(name)) {}
    void MouseEnter() override { Note("enter"); }
    void MouseLeave() override { Note("leave"); }
    void MouseDown(TMouseButton, int x, int y) override { Note("down " + Pos(x, y)); }
    void MouseMove(int x, int y) override { Note("move " + Pos(x, y)); }
    void MouseUp(TMouseButton, int x, int y) override { Note("up " + Pos(x, y)); }
    void Click() override { Note("click"); }
    void DblClick() override { Note("double"); }
    // Passes to the base class's result. In the disabled-controls test that result lets the wheel
    // go on to the form.
    bool MouseWheel(int delta, Point p) override {
        Note("wheel " + std::to_string(delta));
        return Control::MouseWheel(delta, p);
    }
    void KeyDown(uint16_t& key) override { Note("key " + std::to_string(key)); }
    int paints = 0;

protected:
    // `paints` counts how often the control was drawn, so a test can tell which controls a repaint
    // touched.
    void Paint(Canvas& canvas) override {
        ++paints;
        canvas.FillRect(ClientRect(), FromTColor(0x00FF00));
    }

private:
    void Note(const std::string& what) { log_.push_back(name_ + " " + what); }
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::vector<std::string>& log_;
    std::string name_;
};

class FormEvents : public ::testing::Test {
protected:
    GuiHarness h;
    std::vector<std::string> log;
    // Both probes are children of the harness form and are declared after it, so they are
    // destroyed before it.
    Probe a{&h.form, log, "a"};
    Probe b{&h.form, log, "b"};
    void SetUp() override {
        // `a` covers x 10–30 and `b` covers x 50–70, both on y 10–30, with a gap between them.
        a.SetBounds(10, 10, 20, 20);
        b.SetBounds(50, 10, 20, 20);
    }
};

struct EventCase {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<std::string> expected;
};

TEST_F(FormEvents, PointerSequences) {
    using enum InputKind;
    const std::vector<EventCase> cases = {
        {"hover in and out", {{MouseMove, 15, 15}, {MouseMove, 16, 15}, {MouseMove, 40, 40}},
         {"a enter", "a move 5,5", "a move 6,5", "a leave"}},
        {"hover from one to the other", {{MouseMove, 15, 15}, {MouseMove, 55, 15}},
         {"a enter", "a move 5,5", "a leave", "b enter", "b move 5,5"}},
        {"press and release inside clicks", {{MouseMove, 15, 15}, {MouseDown, 15, 15}, {MouseUp, 16, 16}},
         {"a enter", "a move 5,5", "a down 5,5", "a click", "a up 6,6"}},
        {"release outside: no click, the pressed control keeps the pointer",
         {{MouseDown, 15, 15}, {MouseMove, 55, 15}, {MouseUp, 55, 15}},
         {"a enter", "a down 5,5", "a move 45,5", "a up 45,5", "a leave", "b enter"}},
        {"the right button does not click", {{MouseDown, 15, 15, TMouseButton::mbRight}, {MouseUp, 15, 15, TMouseButton::mbRight}},
         {"a enter", "a down 5,5", "a up 5,5"}},
        {"leaving the window", {{MouseMove, 15, 15}, {MouseLeaveWindow}}, {"a enter", "a move 5,5", "a leave"}},
    };
    for (const auto& c : cases) {
        // One second between cases keeps a click at the end of one case from pairing with a press
        // in the next.
        h.clock.Advance(1000);  // no double clicks across cases
        // The point 0,99 lies outside both probes, so each case starts with nothing hovered. The
        // release at the end of the loop ends any capture a case left behind.
        h.Send({InputKind::MouseMove, 0, 99});  // start from nowhere
        log.clear();
        for (const auto& e : c.events) h.Send(e);
        EXPECT_EQ(log, c.expected) << c.name;
        h.Send({InputKind::MouseUp, 0, 99});
    }
}

// A click handler that pumps the loop (a long run) sees the pointer leave
// the window; when it returns, the clicked control must not light up again
// from the stale release position.
TEST_F(FormEvents, PointerThatLeftDuringAClickHandlerLeavesNoHighlight) {
    // Runs `during` after logging the click, standing in for a click handler that processes other
    // input before it returns.
    struct Pumping : Probe {
        using Probe::Probe;
        std::function<void()> during;
        void Click() override {
            Probe::Click();
            if (during) during();
        }
    } c{&h.form, log, "c"};
    c.SetBounds(90, 10, 20, 20);
    c.during = [&] { h.Send({InputKind::MouseLeaveWindow}); };
    h.Send({InputKind::MouseMove, 95, 15});
    h.Send({InputKind::MouseDown, 95, 15});
    log.clear();
    h.Send({InputKind::MouseUp, 95, 15});
    // The leave comes before the release is delivered. The release at 95,15 must not make `c`
    // hovered again.
    EXPECT_EQ(log, (std::vector<std::string>{"c click", "c leave", "c up 5,5"}));
    // Moving back in highlights it as usual.
    log.clear();
    c.during = nullptr;
    h.Send({InputKind::MouseMove, 96, 15});
    EXPECT_EQ(log, (std::vector<std::string>{"c enter", "c move 6,5"}));
}

TEST_F(FormEvents, DoubleClicksOnTheFakeClock) {
    // The second press comes 100 ms after the first click, so "a double" is logged before that
    // press's down.
    h.ClickAt(15, 15);
    h.clock.Advance(100);
    h.Down(15, 15);
    h.Up(15, 15);
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a move 5,5", "a down 5,5", "a click", "a up 5,5",
                                             "a double", "a down 5,5", "a up 5,5"}));
    log.clear();
    // At 600 ms after the last release the press is a plain click again, so the double-click time
    // is between 100 and 600 ms.
    h.clock.Advance(600);  // too late: a plain click
    h.Down(15, 15);
    h.Up(15, 15);
    EXPECT_EQ(log, (std::vector<std::string>{"a down 5,5", "a click", "a up 5,5"}));
}

TEST_F(FormEvents, DisabledControlsGetNoButtonsAndWheelAndKeysFindTheirWay) {
    b.SetEnabled(false);
    // The disabled `b` still gets enter, but no down, click or up.
    h.ClickAt(55, 15);
    EXPECT_EQ(log, (std::vector<std::string>{"b enter"}));
    log.clear();
    bool handled_by_form = false;
    h.form.OnMouseWheelDown = [&](Control&, Point, bool& handled) { handled_by_form = handled = true; };
    h.Wheel(15, 15, -120);
    // The wheel event first moves the pointer from `b` to `a`. `a` does not handle the wheel, so
    // the form's handler gets it.
    EXPECT_EQ(log, (std::vector<std::string>{"b leave", "a enter", "a wheel -120"}));
    EXPECT_TRUE(handled_by_form);  // a did not handle it, so it reached the form
    log.clear();
    h.form.SetFocus(&a);
    h.Send({InputKind::KeyDown, 0, 0, TMouseButton::mbLeft, 0, vk::Return});
    EXPECT_EQ(log, (std::vector<std::string>{"a key 13"}));
}

TEST_F(FormEvents, CursorAndHintFollowThePointer) {
    a.SetCursor(TCursor::crHandPoint);
    a.SetHint(u"about a");
    a.SetShowHint(true);
    h.Move(15, 15);
    EXPECT_EQ(h.backend.CurrentCursor(), TCursor::crHandPoint);
    EXPECT_EQ(h.backend.HintText(), u"about a");
    h.Move(55, 15);
    EXPECT_EQ(h.backend.CurrentCursor(), TCursor::crDefault);
    EXPECT_EQ(h.backend.HintText(), u"");
}

TEST_F(FormEvents, InvalidatingOneControlRepaintsOnlyItsRectangle) {
    // This first full frame clears all dirty areas, so the Render below paints only what `a`
    // invalidated.
    h.Frame();
    const int a_paints = a.paints, b_paints = b.paints;
    a.Invalidate();
    const auto painted = h.form.Render();
    ASSERT_EQ(painted.size(), 1u);
    // The dirty rectangle is `a`'s bounds given as left, top, right, bottom.
    EXPECT_EQ(painted[0], (Rect{10, 10, 30, 30}));
    EXPECT_EQ(h.backend.LastDirty(), painted);
    EXPECT_EQ(a.paints, a_paints + 1);
    EXPECT_EQ(b.paints, b_paints);
    EXPECT_EQ(h.backend.LastFrame().At(15, 15), FromTColor(0x00FF00));
    // Hidden controls do not paint and leave their place to the form.
    a.SetVisible(false);
    h.Frame();
    // With `a` hidden, the repaint shows the form's own colour at `a`'s old place.
    EXPECT_EQ(h.backend.LastFrame().At(15, 15), FromTColor(h.form.Color()));
}

TEST_F(FormEvents, ChildrenAreClippedToTheirParents) {
    Probe inner(&a, log, "inner");
    // `inner` runs to absolute 45,45, but `a` ends at 30,30. So 35,35 shows the form's colour,
    // while 27,27 lies in both and hovers `inner`.
    inner.SetBounds(15, 15, 20, 20);  // sticks out of a (20 x 20)
    h.Frame();
    EXPECT_EQ(inner.AbsoluteRect(), (Rect{25, 25, 45, 45}));
    EXPECT_EQ(h.form.Frame().At(35, 35), FromTColor(h.form.Color()));
    h.Move(27, 27);
    EXPECT_EQ(h.form.Hovered(), &inner);
}

TEST_F(FormEvents, DestroyedControlsAreForgotten) {
    {
        // `gone` is hovered and captured when its scope ends; its destruction must clear both
        // pointers in the form.
        Probe gone(&h.form, log, "gone");
        gone.SetBounds(100, 50, 10, 10);
        gone.OnClick = [](Control&) {};
        h.Move(105, 55);
        h.Down(105, 55);
        EXPECT_EQ(h.form.Captured(), &gone);
    }
    EXPECT_EQ(h.form.Hovered(), nullptr);
    EXPECT_EQ(h.form.Captured(), nullptr);
    h.Up(105, 55);  // nothing to deliver to, nothing breaks
}

TEST(DirtyRegion, MergesTouchingRectanglesAndCapsTheirNumber) {
    DirtyRegion r;
    // The first two rectangles touch at x = 10 and merge into 0–20. The empty rectangle adds
    // nothing, and the far one stays apart, giving two.
    r.Add({0, 0, 10, 10});
    r.Add({10, 0, 20, 10});
    r.Add({50, 50, 60, 60});
    r.Add({});
    ASSERT_EQ(r.Rects().size(), 2u);
    EXPECT_EQ(r.Rects()[0], (Rect{0, 0, 20, 10}));
    // Twenty separate rectangles, 15 px apart, must not raise the count above kMaxRects.
    for (int i = 0; i < 20; ++i) r.Add(Rect::FromSize(100 + i * 20, 0, 5, 5));
    EXPECT_LE(r.Rects().size(), DirtyRegion::kMaxRects);
}

TEST(Timers, FireOnTheFakeClockAndSurviveChangesDuringTicks) {
    FakeClock clock;
    TimerQueue queue(clock);
    Timer fast(queue, 10, true);
    auto slow = std::make_unique<Timer>(queue, 25, true);
    int fast_ticks = 0, slow_ticks = 0;
    fast.OnTimer = [&](Timer& t) {
        // `fast` ticks at 10, 20, 30, 40 and 50 ms and then disables itself. On its tick at 40 it
        // destroys `slow`, so `slow` fired only at 25 ms.
        if (++fast_ticks == 5) t.SetEnabled(false);
        // The slow timer is destroyed from inside another timer's tick.
        if (fast_ticks == 4) slow.reset();
    };
    slow->OnTimer = [&](Timer&) { ++slow_ticks; };
    queue.RunFor(clock, 100);
    EXPECT_EQ(fast_ticks, 5);
    EXPECT_EQ(slow_ticks, 1);  // at 25 ms; gone before 50
    EXPECT_EQ(clock.NowMs(), 100u);
    // Nothing is due: `fast` is disabled and `slow` is gone.
    EXPECT_FALSE(queue.NextDue());

    // A late loop fires once, and the next tick is one interval later.
    Timer late(queue, 10, true);
    int late_ticks = 0;
    late.OnTimer = [&](Timer&) { ++late_ticks; };
    // Five intervals pass unrun, yet RunDue fires the timer once and schedules the next tick 10 ms
    // from now.
    clock.Advance(55);
    EXPECT_EQ(queue.RunDue(), 1);
    EXPECT_EQ(*queue.NextDue(), clock.NowMs() + 10);
}

TEST(MessageLoop, DeliversInputRunsTimersAndRepaints) {
    GuiHarness h;
    MessageLoop loop(h.timers);
    loop.Add(h.form);
    int clicks = 0, ticks = 0;
    Control c(&h.form);
    c.SetBounds(0, 0, 10, 10);
    c.OnClick = [&](Control&) { ++clicks; };
    Timer t(h.timers, 5, true);
    t.OnTimer = [&](Timer&) { ++ticks; };
    // Events queued on the back end are drained by ProcessMessages. That call also runs the timer
    // due after 5 ms and presents one frame.
    h.backend.Push({InputKind::MouseDown, 1, 1});
    h.backend.Push({InputKind::MouseUp, 1, 1});
    h.clock.Advance(5);
    const int presents = h.backend.PresentCount();
    EXPECT_TRUE(loop.ProcessMessages());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(h.backend.PresentCount(), presents + 1);
    // caFree makes the close request free the form, and Run returns once no form is left.
    h.form.OnClose = [](Form&, TCloseAction& action) { action = TCloseAction::caFree; };
    h.backend.Push({InputKind::CloseRequest});
    loop.Run();  // ends: the only form is freed
    EXPECT_TRUE(h.form.Freed());
    EXPECT_FALSE(h.backend.IsVisible());
}

}  // namespace
}  // namespace brindle::gui

// A form's place and size on the screen: the window follows the form's
// bounds, a form can centre itself on the screen's work area, and a modal
// form keeps its owner quiet while it shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/form.h"
#include "gui/gui_test_support.h"

namespace brindle::gui {
namespace {

using test::GuiHarness;

TEST(FormPlacement, EveryChangeOfTheBoundsReachesTheWindow) {
    GuiHarness h(200, 100);
    h.form.SetBackend(&h.backend);
    // Attaching gives the window the form's size.
    EXPECT_EQ(h.backend.Size(), (Point{200, 100}));

    const struct {
        const char* what;
        void (*change)(Form&);
        Point position;
        Point size;
    } cases[] = {
        {"SetBounds", [](Form& f) { f.SetBounds(30, 40, 200, 100); }, {30, 40}, {200, 100}},
        {"SetLeft", [](Form& f) { f.SetLeft(-15); }, {-15, 40}, {200, 100}},
        {"SetTop", [](Form& f) { f.SetTop(7); }, {-15, 7}, {200, 100}},
        {"MoveWindowBy", [](Form& f) { f.MoveWindowBy(5, -3); }, {-10, 4}, {200, 100}},
        {"SetWidth", [](Form& f) { f.SetWidth(320); }, {-10, 4}, {320, 100}},
        {"SetHeight", [](Form& f) { f.SetHeight(240); }, {-10, 4}, {320, 240}},
        {"move and size at once", [](Form& f) { f.SetBounds(100, 50, 64, 48); }, {100, 50}, {64, 48}},
    };
    for (const auto& c : cases) {
        c.change(h.form);
        EXPECT_EQ(h.backend.Position(), c.position) << c.what;
        EXPECT_EQ(h.backend.Size(), c.size) << c.what;
        EXPECT_EQ(h.form.Left(), c.position.x) << c.what;
        EXPECT_EQ(h.form.Top(), c.position.y) << c.what;
    }
    // The frame has the new size too, so the window gets whole frames.
    h.form.Show();
    h.form.Render();
    EXPECT_EQ(h.backend.LastFrame().Width(), 64);
    EXPECT_EQ(h.backend.LastFrame().Height(), 48);

    // A move alone does not resize the window.
    const int resizes = h.backend.ResizeCount();
    h.form.MoveWindowBy(1, 1);
    EXPECT_EQ(h.backend.ResizeCount(), resizes);
    // A change that went round the form's setters reaches the window with
    // the next frame.
    static_cast<Control&>(h.form).SetBounds(0, 0, 64, 48);
    h.form.Render();
    EXPECT_EQ(h.backend.Position(), (Point{0, 0}));
    h.form.SetBackend(nullptr);
}

TEST(FormPlacement, AFormTakesTheWindowsPlaceWhenAttached) {
    GuiHarness h(120, 80);
    // The system opened the window somewhere: the form learns that place
    // rather than moving the window to its own default corner.
    h.backend.MoveTo({333, 222});
    h.form.SetBackend(&h.backend);
    EXPECT_EQ(h.form.Left(), 333);
    EXPECT_EQ(h.form.Top(), 222);
    EXPECT_EQ(h.backend.Position(), (Point{333, 222}));
    EXPECT_EQ(h.backend.Size(), (Point{120, 80}));
    h.form.SetBackend(nullptr);
    // Without a window the bounds change alone.
    h.form.SetBounds(1, 2, 120, 80);
    EXPECT_EQ(h.backend.Position(), (Point{333, 222}));
}

TEST(FormPlacement, CentredInAWorkArea) {
    const struct {
        Rect area;
        int width, height;
        Point expected;
    } cases[] = {
        {{0, 0, 1920, 1040}, 1095, 601, {412, 219}},
        // A task bar on the left or at the top moves the work area.
        {{64, 0, 1280, 1024}, 200, 100, {572, 462}},
        {{0, 40, 1024, 768}, 1024, 728, {0, 40}},
        // Larger than the area: the top-left corner stays on it, where the
        // window can be grabbed.
        {{0, 0, 1024, 600}, 1095, 601, {0, 0}},
        {{100, 50, 900, 650}, 1095, 601, {100, 50}},
        // Odd remainders round toward the top-left.
        {{0, 0, 11, 11}, 4, 4, {3, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Form::CentredIn(c.area, c.width, c.height), c.expected)
            << c.area.left << "," << c.area.top << " " << c.width << "x" << c.height;
    }
}

TEST(FormPlacement, ScreenCentredFormsCentreOnTheirFirstShowOnly) {
    GuiHarness h(200, 100);
    h.backend.SetWorkArea({40, 0, 1240, 1000});
    h.form.SetBackend(&h.backend);
    h.form.SetPosition(TPosition::poScreenCenter);
    h.form.Show();
    EXPECT_EQ(h.backend.Position(), (Point{540, 450}));
    EXPECT_TRUE(h.backend.IsVisible());
    // Dragged away, hidden and shown again: it stays where it was put.
    h.form.MoveWindowBy(-100, 20);
    h.form.Hide();
    h.form.Show();
    EXPECT_EQ(h.backend.Position(), (Point{440, 470}));

    // A designed position leaves the window alone.
    GuiHarness designed(200, 100);
    designed.backend.MoveTo({7, 8});
    designed.form.SetBackend(&designed.backend);
    designed.form.Show();
    EXPECT_EQ(designed.backend.Position(), (Point{7, 8}));
    h.form.SetBackend(nullptr);
    designed.form.SetBackend(nullptr);
}

// A control that counts what reaches it.
class Counter : public Control {
public:
    using Control::Control;
    void MouseDown(TMouseButton, int, int) override { ++downs; }
    void KeyDown(uint16_t&) override { ++keys; }
    void MouseLeave() override { ++leaves; }
    bool MouseWheel(int, Point) override { return ++wheels > 0; }
    int downs = 0, keys = 0, leaves = 0, wheels = 0;
};

TEST(FormModality, AModalFormKeepsItsOwnerQuietWhileItShows) {
    GuiHarness owner(200, 100);
    GuiHarness modal(80, 60);
    owner.form.SetBackend(&owner.backend);
    modal.form.SetBackend(&modal.backend);
    Counter button(&owner.form);
    button.SetBounds(10, 10, 50, 50);
    owner.form.SetFocus(&button);
    owner.form.Show();
    modal.form.Hide();
    modal.form.SetModalOwner(&owner.form);
    EXPECT_EQ(owner.form.BlockedBy(), nullptr);
    owner.Move(20, 20);
    EXPECT_EQ(owner.form.Hovered(), &button);
    // The press that shows the modal form (its release comes after).
    owner.Down(20, 20);
    EXPECT_EQ(owner.form.Captured(), &button);

    modal.form.Show();
    EXPECT_EQ(owner.form.BlockedBy(), &modal.form);
    EXPECT_EQ(modal.backend.RaiseCount(), 1);
    owner.Up(20, 20);
    EXPECT_EQ(owner.form.Captured(), nullptr);
    // The pointer leaves the owner's controls; presses, keys and the wheel
    // do not reach them, and a press raises the modal form.
    owner.Move(21, 21);
    EXPECT_EQ(button.leaves, 1);
    EXPECT_EQ(owner.form.Hovered(), nullptr);
    owner.ClickAt(20, 20);
    owner.Wheel(20, 20, 120);
    owner.Send({InputKind::KeyDown, 0, 0, TMouseButton::mbLeft, 0, vk::Return});
    EXPECT_EQ(button.downs, 1);
    EXPECT_EQ(button.wheels, 0);
    EXPECT_EQ(button.keys, 0);
    EXPECT_EQ(modal.backend.RaiseCount(), 2);
    // A request to close the owner still reaches it.
    bool closing = false;
    owner.form.OnClose = [&](Form&, TCloseAction& action) {
        closing = true;
        action = TCloseAction::caNone;
    };
    owner.Send({InputKind::CloseRequest});
    EXPECT_TRUE(closing);

    // Hidden (or closed), the modal form lets the owner go.
    modal.form.Close();
    EXPECT_EQ(owner.form.BlockedBy(), nullptr);
    owner.ClickAt(20, 20);
    EXPECT_EQ(button.downs, 2);
    owner.form.SetBackend(nullptr);
    modal.form.SetBackend(nullptr);
}

TEST(FormModality, ALinkOutlivesNeitherForm) {
    GuiHarness owner(200, 100);
    Counter button(&owner.form);
    button.SetBounds(0, 0, 50, 50);
    {
        GuiHarness modal(80, 60);
        modal.form.SetModalOwner(&owner.form);
        modal.form.Show();
        EXPECT_EQ(owner.form.BlockedBy(), &modal.form);
    }
    // The modal form is gone: the owner works again.
    EXPECT_EQ(owner.form.BlockedBy(), nullptr);
    owner.ClickAt(10, 10);
    EXPECT_EQ(button.downs, 1);

    // Unlinking while it shows frees the owner too; a form is never its
    // own owner.
    GuiHarness modal(80, 60);
    modal.form.SetModalOwner(&owner.form);
    modal.form.Show();
    modal.form.SetModalOwner(nullptr);
    EXPECT_EQ(owner.form.BlockedBy(), nullptr);
    modal.form.SetModalOwner(&modal.form);
    EXPECT_EQ(modal.form.ModalOwner(), nullptr);
}

}  // namespace
}  // namespace brindle::gui

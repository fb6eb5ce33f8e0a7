// The SDL window back end on SDL's window-less video driver: frames are
// accepted, SDL's input comes out as the toolkit's events, and a form runs
// on it.
#include "gui/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gui/form.h"
#include "gui/gui_test_support.h"
#include "gui/edit_box.h"
#include "gui/hint_window.h"
#include "gui/sdl/sdl_clipboard.h"

namespace brindle::gui {
namespace {

// Each test runs on a real SdlBackend window of 64 x 32, made in SetUp.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is made, so SDL picks its window-less driver; the 1 overwrites any
        // value already there.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto created = SdlBackend::Create("test", 64, 32);
        // If SDL cannot make even this window, the test is skipped rather than failed.
        if (!created) GTEST_SKIP() << created.error().message;
        backend = std::move(*created);
    }
    // SDL_PushEvent returns 1 when the event went into the queue.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    std::unique_ptr<SdlBackend> backend;
};

TEST_F(SdlBackendTest, TranslatesInputForItsWindow) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = backend->WindowId();
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 5;
    e.button.y = 6;
    Push(e);
    SDL_Event other = e;
    // This press names a window id that no backend here owns, so this backend never returns it:
    // the next poll after the first press yields the key.
    other.button.windowID = backend->WindowId() + 100;  // another window's
    Push(other);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = backend->WindowId();
    key.key.keysym.sym = SDLK_RETURN;
    Push(key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);

    auto down = backend->PollEvent();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, InputKind::MouseDown);
    EXPECT_EQ(down->button, TMouseButton::mbRight);
    EXPECT_EQ(down->x, 5);
    auto k = backend->PollEvent();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->kind, InputKind::KeyDown);
    EXPECT_EQ(k->key, vk::Return);
    // Waiting with a zero timeout must neither lose nor reorder the queued quit event.
    backend->WaitEvent(0);
    auto close = backend->PollEvent();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->kind, InputKind::CloseRequest);
    // The queue is empty once the three events for this window have been read.
    EXPECT_FALSE(backend->PollEvent());
}

// Has no checks. It passes if presenting a half-transparent form, moving it and setting the cursor
// all run on the dummy driver without failing.
TEST_F(SdlBackendTest, AFormPresentsItsFramesOnIt) {
    test::GuiHarness h(64, 32);
    h.form.SetBackend(backend.get());
    h.form.SetAlphaBlend(true);
    h.form.SetAlphaBlendValue(128);
    h.form.Show();
    h.form.RenderAll();
    h.form.MoveWindowBy(3, 4);
    backend->SetCursor(TCursor::crHandPoint);
    h.form.Hide();
    h.form.SetBackend(nullptr);
}

TEST_F(SdlBackendTest, TypedTextComesOutAsCharactersAndModifiersAsKeys) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = backend->WindowId();
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "\xC3\xA9\xF0\x9F\x98\x80");  // é, then a pair
    Push(text);
    SDL_Event ctrl{};
    ctrl.type = SDL_KEYDOWN;
    ctrl.key.windowID = backend->WindowId();
    ctrl.key.keysym.sym = SDLK_LCTRL;
    Push(ctrl);

    backend->WaitEvent(0);  // the waiting path keeps the order too
    std::u16string typed;
    // The second character needs a surrogate pair, so the text arrives as three Char events, one
    // per UTF-16 unit.
    for (int i = 0; i < 3; ++i) {
        auto c = backend->PollEvent();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->kind, InputKind::Char);
        typed += static_cast<char16_t>(c->key);
    }
    EXPECT_EQ(typed, u"\u00E9\U0001F600");
    auto k = backend->PollEvent();
    ASSERT_TRUE(k);
    // A modifier pressed on its own comes out as the key vk::Ctrl, not as a character.
    EXPECT_EQ(k->key, vk::Ctrl);
}

TEST_F(SdlBackendTest, TheHintIsDrawnOverTheFrameInsideTheWindow) {
    backend->ShowHint(u"A hint", {10, 5});
    const Rect box = backend->HintRect();
    EXPECT_FALSE(box.Empty());
    // The hint sits at the anchor plus kOffset, pulled left so it fits inside the 64-pixel-wide
    // window, but never left of x = 0.
    EXPECT_EQ(box.left, std::max(0, std::min(10 + HintWindow::kOffset.x, 64 - box.Width())));
    EXPECT_GE(box.top, 0);
    EXPECT_EQ(backend->HintText(), u"A hint");
    backend->HideHint();
    EXPECT_TRUE(backend->HintRect().Empty());
    // Hiding clears both the box and the text.
    EXPECT_TRUE(backend->HintText().empty());
}

TEST_F(SdlBackendTest, PlacesAndResizesTheWindowOnTheDisplay) {
    // Positions off the display's left edge are kept exactly as given.
    for (const Point at : {Point{120, 80}, Point{0, 0}, Point{-30, 15}}) {
        backend->MoveTo(at);
        EXPECT_EQ(backend->Position(), at);
    }
    backend->MoveBy(5, 5);
    // MoveBy is relative to the last position: -30 + 5 and 15 + 5.
    EXPECT_EQ(backend->Position(), (Point{-25, 20}));
    const Rect work = backend->WorkArea();
    EXPECT_FALSE(work.Empty());

    // A form that takes another size: the window and its picture follow,
    // so the form's frames show again.
    test::GuiHarness h(64, 32);
    h.form.SetBackend(backend.get());
    // The form's bounds move the window and resize it from 64 x 32 to 90 x 50, checked through
    // SDL's own window size.
    h.form.SetBounds(10, 20, 90, 50);
    EXPECT_EQ(backend->Position(), (Point{10, 20}));
    int width = 0, height = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(backend->WindowId()), &width, &height);
    EXPECT_EQ(width, 90);
    EXPECT_EQ(height, 50);
    h.form.Show();
    h.form.RenderAll();
    backend->BringToFront();
    h.form.Hide();
    h.form.SetBackend(nullptr);
}

TEST_F(SdlBackendTest, EachWindowGetsItsOwnEventsWhicheverAsksFirst) {
    // A second window, made with the first as its owner.
    auto created = SdlBackend::Create("viewer", 40, 30, backend.get());
    ASSERT_TRUE(created);
    SdlBackend& viewer = **created;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = viewer.WindowId();
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 7;
    Push(down);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = backend->WindowId();
    key.key.keysym.sym = SDLK_ESCAPE;
    Push(key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);

    // The main window takes the viewer's press from the queue and keeps it
    // for the viewer; the end of the program is the oldest window's.
    auto mine = backend->PollEvent();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->kind, InputKind::KeyDown);
    EXPECT_EQ(mine->key, vk::Escape);
    auto close = backend->PollEvent();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->kind, InputKind::CloseRequest);
    auto theirs = viewer.PollEvent();
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->kind, InputKind::MouseDown);
    EXPECT_EQ(theirs->x, 7);
    // The viewer had only its press; the key and the quit went to the main window.
    EXPECT_FALSE(viewer.PollEvent());

    // Waiting in one window passes the other's event on too.
    Push(down);
    backend->WaitEvent(0);
    // The main window itself has nothing to return.
    EXPECT_FALSE(backend->PollEvent());
    ASSERT_TRUE(viewer.PollEvent());
}

TEST_F(SdlBackendTest, ClipboardTextRoundTrips) {
    SdlClipboard clipboard;
    // Skipped where the driver offers no clipboard. The text mixes Cyrillic letters with a
    // character outside the Basic Multilingual Plane, so it must survive the trip through SDL's
    // UTF-8 text and back to UTF-16.
    if (!clipboard.SetText(u"Пример \U0001F600")) GTEST_SKIP() << "no clipboard on this video driver";
    EXPECT_EQ(clipboard.GetText(), u"Пример \U0001F600");
}

}  // namespace
}  // namespace brindle::gui

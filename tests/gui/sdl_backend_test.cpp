// The SDL window back end on SDL's window-less video driver: frames are
// accepted, SDL's input comes out as the toolkit's events, and a form runs
// on it.
#include "gui/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/form.h"
#include "gui/gui_test_support.h"

namespace brindle::gui {
namespace {

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto created = SdlBackend::Create("test", 64, 32);
        if (!created) GTEST_SKIP() << created.error().message;
        backend = std::move(*created);
    }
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
    backend->WaitEvent(0);
    auto close = backend->PollEvent();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->kind, InputKind::CloseRequest);
    EXPECT_FALSE(backend->PollEvent());
}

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

}  // namespace
}  // namespace brindle::gui

// The Win32 window back end on a real (hidden) layered window: the
// system's messages come out as the toolkit's events, the frame reaches
// the window's 32-bit premultiplied picture, and the clipboard keeps text.
#include "gui/win32/win32_backend.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "gui/edit_box.h"
#include "gui/hint_window.h"
#include "gui/win32/win32_clipboard.h"
#include "gui/win32/win32_taskbar_progress.h"

namespace brindle::gui {
namespace {

class Win32BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = Win32Backend::Create(u"test", 64, 32);
        if (!created) GTEST_SKIP() << "no window system: " << created.error().message;
        backend = std::move(*created);
        window = static_cast<HWND>(backend->Handle());
    }
    void Post(UINT message, WPARAM w, LPARAM l) { ASSERT_TRUE(PostMessageW(window, message, w, l)); }
    InputEvent Next() {
        auto e = backend->PollEvent();
        EXPECT_TRUE(e);
        return e.value_or(InputEvent{});
    }

    std::unique_ptr<Win32Backend> backend;
    HWND window = nullptr;
};

TEST_F(Win32BackendTest, TranslatesTheSystemsMessages) {
    Post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-3), 7));  // released outside, left of the window
    Post(WM_KEYDOWN, VK_CONTROL, 0);
    Post(WM_CHAR, 0x00E9, 0);
    const Rect r = backend->ScreenRect();
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(r.left + 10, r.top + 11));
    Post(WM_CLOSE, 0, 0);

    InputEvent e = Next();
    EXPECT_EQ(e.kind, InputKind::MouseDown);
    EXPECT_EQ(e.button, TMouseButton::mbRight);
    EXPECT_EQ(e.x, 5);
    EXPECT_EQ(e.y, 6);
    e = Next();
    EXPECT_EQ(e.kind, InputKind::MouseUp);
    EXPECT_EQ(e.x, -3);
    e = Next();
    EXPECT_EQ(e.kind, InputKind::KeyDown);
    EXPECT_EQ(e.key, vk::Ctrl);
    e = Next();
    EXPECT_EQ(e.kind, InputKind::Char);
    EXPECT_EQ(e.key, 0x00E9);
    e = Next();
    EXPECT_EQ(e.kind, InputKind::Wheel);
    EXPECT_EQ(e.wheelDelta, -120);
    EXPECT_EQ(e.x, 10);  // the system gives screen coordinates here
    EXPECT_EQ(e.y, 11);
    e = Next();
    EXPECT_EQ(e.kind, InputKind::CloseRequest);
    // The form decides what a close request does: the window stays.
    EXPECT_TRUE(IsWindow(window));
    backend->WaitEvent(0);
    EXPECT_FALSE(backend->PollEvent());
}

TEST_F(Win32BackendTest, TheFrameBecomesThePremultipliedPictureOfTheWindow) {
    Bitmap frame(64, 32, MakePixel(10, 20, 30));
    frame.Set(1, 1, Premultiply(200, 100, 50, 128));  // half transparent
    frame.Set(2, 1, 0);                               // a hole in the shape
    backend->Present(frame, std::vector<Rect>{frame.Bounds()});
    // Only the dirty part is copied on the next present.
    Bitmap next = frame;
    next.Set(3, 3, MakePixel(255, 0, 0));
    next.Set(40, 20, MakePixel(0, 255, 0));
    backend->Present(next, std::vector<Rect>{{0, 0, 8, 8}});

    // The window hands its picture to WM_PRINTCLIENT: read it into a DIB.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    auto at = [&](int x, int y) { return px[y * 64 + x]; };
    EXPECT_EQ(at(0, 0), 0xFF0A141Eu);  // A, R, G, B in a DWORD
    const Pixel half = Premultiply(200, 100, 50, 128);
    EXPECT_EQ(at(1, 1), (uint32_t{PixelA(half)} << 24) | (uint32_t{PixelR(half)} << 16) |
                            (uint32_t{PixelG(half)} << 8) | PixelB(half));
    EXPECT_EQ(at(2, 1), 0u);
    EXPECT_EQ(at(3, 3), 0xFFFF0000u);
    EXPECT_EQ(at(40, 20), 0xFF0A141Eu);  // outside the dirty rectangle
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);

    backend->SetOpacity(128);
    backend->SetCursor(TCursor::crHandPoint);
    // A form that changed its size: the window follows.
    const Bitmap larger(70, 40, MakePixel(1, 2, 3));
    backend->Present(larger, std::vector<Rect>{{0, 0, 1, 1}});
    EXPECT_EQ(backend->ScreenRect().Width(), 70);
    EXPECT_EQ(backend->ScreenRect().Height(), 40);
    const Rect before = backend->ScreenRect();
    backend->MoveBy(5, -2);
    EXPECT_EQ(backend->ScreenRect().left, before.left + 5);
    EXPECT_EQ(backend->ScreenRect().top, before.top - 2);
}

TEST_F(Win32BackendTest, ShowsHidesAndMinimisesTheWindowAndItsHint) {
    backend->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(window));
    // The hint is a window of its own, below and right of the pointer.
    backend->ShowHint(u"A hint", {3, 4});
    HWND hint = FindWindowExW(nullptr, nullptr, L"BrindleHintWindow", nullptr);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(IsWindowVisible(hint));
    RECT box{};
    GetWindowRect(hint, &box);
    const Rect w = backend->ScreenRect();
    EXPECT_EQ(box.top, w.top + 4 + HintWindow::kOffset.y);
    EXPECT_GT(box.right - box.left, 20);
    backend->HideHint();
    EXPECT_FALSE(IsWindowVisible(hint));
    backend->ShowHint(u"Again", {3, 4});
    backend->Minimize();
    EXPECT_TRUE(IsIconic(window));
    EXPECT_FALSE(IsWindowVisible(hint));
    backend->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Win32BackendTest, PlacesResizesAndRaisesTheWindow) {
    // Absolute places, the screen's edges included.
    for (const Point at : {Point{120, 80}, Point{0, 0}, Point{-30, 15}}) {
        backend->MoveTo(at);
        EXPECT_EQ(backend->Position(), at);
        EXPECT_EQ(backend->ScreenRect().left, at.x);
        EXPECT_EQ(backend->ScreenRect().top, at.y);
    }
    // A new size at once, and the next frame of that size fills it.
    backend->Resize(90, 50);
    EXPECT_EQ(backend->ScreenRect().Width(), 90);
    EXPECT_EQ(backend->ScreenRect().Height(), 50);
    backend->SetVisible(true);
    EXPECT_EQ(backend->ScreenRect().Width(), 90);
    const Bitmap frame(90, 50, MakePixel(1, 2, 3));
    backend->Present(frame, std::vector<Rect>{frame.Bounds()});
    EXPECT_EQ(backend->ScreenRect().Height(), 50);
    EXPECT_EQ(backend->Position(), (Point{-30, 15}));

    // The work area lies on the screen.
    const Rect work = backend->WorkArea();
    EXPECT_FALSE(work.Empty());
    EXPECT_LE(work.Width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));

    // Raising puts the window above another shown after it.
    auto other = Win32Backend::Create(u"other", 40, 30);
    ASSERT_TRUE(other);
    (*other)->SetVisible(true);
    HWND otherWindow = static_cast<HWND>((*other)->Handle());
    auto above = [](HWND upper, HWND lower) {
        for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w == lower) return true;
        return false;
    };
    (*other)->BringToFront();
    EXPECT_TRUE(above(otherWindow, window));
    backend->BringToFront();
    EXPECT_TRUE(above(window, otherWindow));
    // A minimised window comes back when raised.
    backend->Minimize();
    backend->BringToFront();
    EXPECT_FALSE(IsIconic(window));
}

TEST_F(Win32BackendTest, AnOwnedWindowHasNoTaskbarButtonOfItsOwn) {
    auto owned = Win32Backend::Create(u"viewer", 40, 30, backend->Handle());
    ASSERT_TRUE(owned);
    HWND ownedWindow = static_cast<HWND>((*owned)->Handle());
    EXPECT_EQ(GetWindow(ownedWindow, GW_OWNER), window);
    EXPECT_EQ(GetWindowLongPtrW(ownedWindow, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
}

TEST_F(Win32BackendTest, ClipboardTextRoundTripsAndTaskbarCallsAreSafe) {
    Win32Clipboard clipboard(backend->Handle());
    if (!clipboard.SetText(u"Пример \U0001F600")) GTEST_SKIP() << "the clipboard is not available";
    EXPECT_EQ(clipboard.GetText(), u"Пример \U0001F600");
    EXPECT_TRUE(clipboard.SetText(u""));
    EXPECT_EQ(clipboard.GetText(), u"");

    // Without the shell's interface the calls do nothing.
    Win32TaskbarProgress taskbar(backend->Handle());
    taskbar.SetState(TaskbarState::Normal);
    taskbar.SetValue(150, 100);
    taskbar.SetState(TaskbarState::None);
}

}  // namespace
}  // namespace brindle::gui

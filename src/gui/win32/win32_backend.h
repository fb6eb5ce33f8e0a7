#pragma once
// A real window on Windows: a borderless top-level layered window whose
// picture is the form's frame, handed to the system as a premultiplied
// 32-bit DIB through UpdateLayeredWindow. Per-pixel alpha gives shaped
// skins; the blend's constant alpha gives the whole-window fades. Hints are
// a second small layered window showing the toolkit's own hint box.
//
// windows.h stays out of this header: it would bring the MessageBox macro
// into every file that shows our own message box.

#include <deque>
#include <memory>
#include <string>

#include "base/expected.h"
#include "gui/typeface.h"
#include "gui/window_backend.h"

namespace brindle::gui {

class Win32Backend final : public WindowBackend {
public:
    // Opens a hidden window of the given size, centred on the screen. An
    // owned window (`owner`: the owner's HWND) has no taskbar button and
    // stays above its owner; the owner must outlive it.
    static Expected<std::unique_ptr<Win32Backend>> Create(const std::u16string& title, int width, int height,
                                                          void* owner = nullptr);
    ~Win32Backend() override;

    void Present(const Bitmap& frame, std::span<const Rect> dirty) override;
    void SetVisible(bool visible) override;
    void SetOpacity(uint8_t alpha) override;
    void Minimize() override;
    void SetCursor(TCursor cursor) override;
    void ShowHint(std::u16string_view text, Point at) override;
    void HideHint() override;
    void MoveTo(Point top_left) override;
    Point Position() const override;
    void Resize(int width, int height) override;
    Rect WorkArea() const override;
    void BringToFront() override;
    void SetTitle(std::u16string_view title) override;
    std::optional<InputEvent> PollEvent() override;
    void WaitEvent(uint32_t ms) override;

    // The window's handle (HWND), for the clipboard and the taskbar.
    void* Handle() const;
    // The window's place on the screen.
    Rect ScreenRect() const;
    // What the screen shows where the window is (the window as the user
    // sees it, blended with the desktop), read back from the screen.
    Expected<Bitmap> CaptureScreenArea() const;

    // Called by the window procedure.
    struct Impl;

private:
    Win32Backend();
    std::unique_ptr<Impl> impl_;
};

}  // namespace brindle::gui

#pragma once
// TfrmScrinShot (frmScrinShot): a borderless window that shows one
// screenshot of the mod enlarged inside a frame of 16 skin pieces. It
// fades in when shown and out when closed, can be dragged by the picture
// or the frame, and steps to the previous or next screenshot of the main
// window's strip. The main window owns two viewers and alternates between
// them, so a new screenshot fades in over the old one; the viewer that
// finished fading in hides the other (their Tags differ).
//
// The viewer reaches the main window only through Host. Its native window
// is owned by the main window (no taskbar button, kept above it): that is
// the window back end's business.

#include <array>
#include <functional>
#include <memory>

#include "app/image_control.h"
#include "controls/VelaImageButton.h"
#include "gui/form.h"
#include "gui/timer.h"

namespace brindle {

class TfrmScrinShot : public gui::Form {
public:
    static constexpr gui::TColor kColor = 11921371;
    static constexpr uint8_t kFadeStep = 15;
    static constexpr uint16_t kKeyLeft = 37;
    static constexpr uint16_t kKeyRight = 39;

    // What the viewer needs of the main window and its screenshot strip.
    struct Host {
        // The strip: its selected index, its picture count, and selecting
        // a picture (which makes the main window show it in the other
        // viewer).
        std::function<int()> SelectedShot;
        std::function<int()> ShotCount;
        std::function<void(int index)> SelectShot;
        // The viewer was closed: no screenshot is shown.
        std::function<void()> ShotClosed;
        // The viewer was dragged; its centre is where the next one appears.
        std::function<void(gui::Point centre)> ViewerMoved;
        // The viewer finished fading in: hide every viewer whose Tag
        // differs from this one's.
        std::function<void(TfrmScrinShot& shown)> FadedIn;
    };

    explicit TfrmScrinShot(gui::GuiContext context, Host host = {});
    ~TfrmScrinShot() override;

    void SetHost(Host host) { host_ = std::move(host); }

    // Which viewer of the main window it is (1, 2 or 3).
    int Tag = 0;
    // A fade-out is running.
    bool Closing = false;
    int ShotIndex = 0;
    gui::Point DragStart{0, 0};

    // Shows `picture` enlarged: imgScreen takes its size, the frame is laid
    // around it and the window takes the size of both.
    void LoadPicture(const gui::Picture& picture);
    // Moves the window on the screen so that its centre is `centre`.
    void CentreOn(gui::Point centre);
    gui::Point Centre() const { return {Left() + Width() / 2, Top() + Height() / 2}; }
    // Moves the window on the screen (its bounds are its place there).
    void MoveTo(int left, int top);

    void LayoutFrame();
    void PlaceCloseButton();

    // Handlers of the design.
    void FormShow();
    void Timer1Timer();
    void btnExitClick();
    void prewClick();
    void nextClick();
    void FormKeyDown(uint16_t& key);
    void FormMouseDown(gui::TMouseButton button, int x, int y);
    void imgBackMouseMove(int x, int y);
    void imgScreenMouseLeave();
    void FormResize();

    TImage& Image(int n) { return *pieces_.at(static_cast<size_t>(n - 1)); }
    TImage imgScreen;
    controls::VelaImageButton btnExit;
    controls::VelaImageButton prew;
    controls::VelaImageButton next;
    gui::Timer Timer1;

    void KeyDown(uint16_t& key) override;

protected:
    void Resize() override;
    void Paint(gui::Canvas& canvas) override;

private:
    void HookDrag(gui::Control& control);
    bool Fading() const { return Timer1.Enabled(); }

    Host host_;
    std::array<std::unique_ptr<TImage>, 16> pieces_;
    bool dragging_ = false;
};

}  // namespace brindle

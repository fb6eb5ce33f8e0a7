/*
 * Shows one screenshot in a fading, draggable window framed by sixteen picture pieces. LoadPicture
 * sizes the screenshot, lays the pieces out around it and fits the window to both. Which
 * screenshot is shown, how many there are, and what happens when the viewer moves, fades in or is
 * closed are left to optional `host_` callbacks, each checked before use. A single timer serves
 * both fades, and `Closing` picks the direction.
 */
#include "app/frm_scrin_shot.h"

#include <algorithm>

#include "app/window_design.h"
#include "gui/canvas.h"

namespace brindle {

TfrmScrinShot::TfrmScrinShot(gui::GuiContext context, Host host)
    : gui::Form(context, 200, 200),
      imgScreen(this),
      btnExit(this),
      prew(this),
      next(this),
      Timer1(context.timers, 1, false),
      host_(std::move(host)) {
    // The viewer starts fully transparent and hidden, and FormShow starts the fade in.
    SetColor(kColor);
    SetAlphaBlend(true);
    SetAlphaBlendValue(0);
    SetVisible(false);
    for (auto& piece : pieces_) {
        piece = std::make_unique<TImage>(this);
        // Every frame piece, the screenshot and the form itself take the same drag handlers, so
        // the window can be dragged from anywhere except the buttons.
        HookDrag(*piece);
    }
    imgScreen.Center = true;
    imgScreen.SetAutoSize(true);
    HookDrag(imgScreen);
    HookDrag(*this);
    imgScreen.OnMouseLeave = [this](gui::Control&) { imgScreenMouseLeave(); };

    btnExit.SetBounds(0, 0, 34, 32);
    btnExit.SetCursor(gui::TCursor::crHandPoint);
    btnExit.OnClick = [this](gui::Control&) { btnExitClick(); };
    for (controls::VelaImageButton* button : {&prew, &next}) {
        button->SetBounds(0, 0, 100, 89);
        button->SetVisible(false);
        button->SetCursor(gui::TCursor::crHandPoint);
    }
    prew.OnClick = [this](gui::Control&) { prewClick(); };
    next.OnClick = [this](gui::Control&) { nextClick(); };
    Timer1.OnTimer = [this](gui::Timer&) { Timer1Timer(); };
    OnShow = [this](gui::Control&) { FormShow(); };
    // The design hides the viewer on close; it is never destroyed.
    OnClose = [](gui::Form&, gui::TCloseAction& action) { action = gui::TCloseAction::caHide; };
    // The frame pieces take their sizes from their pictures.
    window_design::DesignShotViewer(*this);
}

TfrmScrinShot::~TfrmScrinShot() = default;

void TfrmScrinShot::HookDrag(gui::Control& control) {
    control.OnMouseDown = [this](gui::Control&, gui::TMouseButton button, int x, int y) {
        FormMouseDown(button, x, y);
    };
    control.OnMouseMove = [this](gui::Control&, int x, int y) { imgBackMouseMove(x, y); };
    control.OnMouseUp = [this](gui::Control&, gui::TMouseButton button, int, int) {
        // Only a left-button release ends the drag, matching FormMouseDown, which starts one only
        // for the left button.
        if (button == gui::TMouseButton::mbLeft) dragging_ = false;
    };
}

void TfrmScrinShot::LoadPicture(const gui::Picture& picture) {
    // Off and on again: the picture control takes the new picture's size.
    imgScreen.SetAutoSize(false);
    imgScreen.SetPicture(picture);
    imgScreen.SetAutoSize(true);
    // The frame is laid out before the window is sized, because the window size is read from the
    // pieces' new sizes.
    LayoutFrame();
    SetBounds(Left(), Top(), imgScreen.Width() + Image(8).Width() + Image(9).Width(),
              imgScreen.Height() + Image(3).Height() + Image(14).Height());
    // The screenshot sits right of the top-left corner piece and below the fourth top-row piece.
    imgScreen.SetBounds(Image(1).Width(), Image(4).Height(), imgScreen.Width(), imgScreen.Height());
    FormResize();
}

void TfrmScrinShot::MoveTo(int left, int top) {
    // The window follows the form's bounds.
    SetBounds(left, top, Width(), Height());
}

void TfrmScrinShot::CentreOn(gui::Point centre) { MoveTo(centre.x - Width() / 2, centre.y - Height() / 2); }

void TfrmScrinShot::LayoutFrame() {
    auto place = [](TImage& image, int left, int top) {
        image.SetBounds(left, top, image.Width(), image.Height());
    };
    auto right_of = [](const TImage& image) { return image.Left() + image.Width(); };
    auto below = [](const TImage& image) { return image.Top() + image.Height(); };
    const int screenWidth = imgScreen.Width();
    const int screenHeight = imgScreen.Height();
    // Top row.
    place(Image(1), 0, 0);
    place(Image(2), right_of(Image(1)), 0);
    // The middle top piece stretches to fill what the screenshot's width leaves past pieces 2 and
    // 4: an 800-wide shot with two 40-wide pieces gives 720. It never goes below zero.
    Image(3).SetBounds(right_of(Image(2)), 0, std::max(0, screenWidth - Image(2).Width() - Image(4).Width()),
                       Image(3).Height());
    place(Image(4), right_of(Image(3)), 0);
    place(Image(5), right_of(Image(4)), 0);
    // Below the corners.
    place(Image(6), 0, Image(1).Height());
    place(Image(7), Image(5).Left(), Image(5).Height());
    // The sides.
    Image(8).SetBounds(Image(1).Width() - Image(8).Width(), below(Image(6)), Image(8).Width(),
                       std::max(0, screenHeight - Image(6).Height() - Image(10).Height()));
    Image(9).SetBounds(Image(7).Left(), below(Image(7)), Image(9).Width(), Image(8).Height());
    place(Image(10), 0, below(Image(8)));
    place(Image(11), Image(9).Left(), below(Image(9)));
    // Bottom row.
    place(Image(12), 0, below(Image(10)));
    place(Image(13), right_of(Image(12)), Image(12).Top());
    // The bottom middle piece is as wide as the top one, so both rows have the same length.
    Image(14).SetBounds(right_of(Image(13)), Image(12).Top(), Image(3).Width(), Image(14).Height());
    place(Image(15), right_of(Image(14)), Image(12).Top());
    place(Image(16), right_of(Image(15)), Image(12).Top());
}

void TfrmScrinShot::PlaceCloseButton() {
    // Example: an 800-wide screenshot and the 34-wide button give a left edge of 800 − 34 + 4 =
    // 770.
    btnExit.SetBounds(imgScreen.Width() - btnExit.Width() + 4, imgScreen.Top() + 4, btnExit.Width(),
                      btnExit.Height());
}

void TfrmScrinShot::FormShow() {
    Closing = false;
    SetAlphaBlendValue(0);
    Timer1.SetEnabled(true);
    ShotIndex = host_.SelectedShot ? host_.SelectedShot() : 0;
    const int count = host_.ShotCount ? host_.ShotCount() : 0;
    prew.SetVisible(ShotIndex > 0);
    // Example: the third of three shots (index 2) shows only the previous button.
    next.SetVisible(ShotIndex + 1 < count);
}

void TfrmScrinShot::Timer1Timer() {
    const uint8_t alpha = AlphaBlendValue();
    if (!Closing) {
        // Below 245 the fade in keeps stepping, and then it snaps to 255 so it ends on full
        // opacity before the host hears FadedIn.
        if (alpha < 245) {
            SetAlphaBlendValue(static_cast<uint8_t>(alpha + kFadeStep));
            return;
        }
        SetAlphaBlendValue(255);
        Timer1.SetEnabled(false);
        if (host_.FadedIn) host_.FadedIn(*this);
        return;
    }
    // The fade out steps down until 10 or less, then snaps to 0 before the window hides.
    if (alpha > 10) {
        SetAlphaBlendValue(static_cast<uint8_t>(alpha - kFadeStep));
        return;
    }
    SetAlphaBlendValue(0);
    Timer1.SetEnabled(false);
    Closing = false;
    Hide();
}

void TfrmScrinShot::btnExitClick() {
    // The host hears of the close at once, while the window fades out and hides only when the
    // timer reaches zero.
    if (host_.ShotClosed) host_.ShotClosed();
    Closing = true;
    Timer1.SetEnabled(true);
}

void TfrmScrinShot::prewClick() {
    // Stepping is ignored while Fading() reports true, and at the first shot.
    if (Fading() || ShotIndex <= 0) return;
    --ShotIndex;
    if (host_.SelectShot) host_.SelectShot(ShotIndex);
}

void TfrmScrinShot::nextClick() {
    if (Fading()) return;
    const int count = host_.ShotCount ? host_.ShotCount() : 0;
    // A count of zero (no ShotCount callback) never allows a step forward.
    if (ShotIndex + 1 >= count) return;
    ++ShotIndex;
    if (host_.SelectShot) host_.SelectShot(ShotIndex);
}

void TfrmScrinShot::FormKeyDown(uint16_t& key) {
    if (key == kKeyLeft) prewClick();
    if (key == kKeyRight) nextClick();
}

void TfrmScrinShot::KeyDown(uint16_t& key) {
    // The base handling runs first, and the key is passed on unchanged.
    gui::Form::KeyDown(key);
    FormKeyDown(key);
}

void TfrmScrinShot::FormMouseDown(gui::TMouseButton button, int x, int y) {
    if (button != gui::TMouseButton::mbLeft) return;
    DragStart = {x, y};
    dragging_ = true;
}

void TfrmScrinShot::imgBackMouseMove(int x, int y) {
    if (dragging_) {
        // Drag coordinates are relative to the control under the pointer, which moves with the
        // window, so the grab point stays under the pointer.
        MoveTo(Left() + x - DragStart.x, Top() + y - DragStart.y);
        if (host_.ViewerMoved) host_.ViewerMoved(Centre());
        return;
    }
    // Which half of the screenshot the pointer is over says which way a
    // click would step: that button lights up.
    const gui::Point p = imgScreen.ScreenToClient(CursorPos());
    if (p.x < 0 || p.y < 0 || p.x >= imgScreen.Width() || p.y >= imgScreen.Height()) return;
    // Example: on an 800-wide shot, x = 399 lights the previous button and x = 400 the next one.
    const bool left = p.x < imgScreen.Width() / 2;
    (left ? prew : next).MouseEnter();
    (left ? next : prew).MouseLeave();
}

void TfrmScrinShot::imgScreenMouseLeave() {
    prew.MouseLeave();
    next.MouseLeave();
}

void TfrmScrinShot::FormResize() {
    const int top = imgScreen.Height() / 2;
    prew.SetBounds(imgScreen.Left(), top - prew.Height() / 2, prew.Width(), prew.Height());
    // Both buttons are centred on half the screenshot's height: a 600-high shot and 89-high
    // buttons put their tops at 300 − 44 = 256.
    next.SetBounds(imgScreen.Width() - next.Width(), top - next.Height() / 2, next.Width(), next.Height());
}

void TfrmScrinShot::Resize() {
    gui::Form::Resize();
    FormResize();
}

// Clears the client area to the form's own colour, kColor, set in the constructor.
void TfrmScrinShot::Paint(gui::Canvas& canvas) { canvas.FillRect(ClientRect(), gui::FromTColor(Color())); }

}  // namespace brindle

#pragma once
// The installer's own design: the pictures, fonts and colours of the main
// window, the screenshot viewer and the model chooser, all drawn in code.
// One function per window gives its controls their look; the windows call
// it while they are created, so the program, the walk-through and the
// tests all see the same design. Places and sizes stay those of the
// window's layout: every picture is drawn at the size of its control.
//
// Large pictures (the backgrounds) are drawn once, here, and kept by the
// picture controls: a repaint only copies them.

#include <string>

#include "gui/color.h"
#include "gui/geometry.h"
#include "gui/picture.h"
#include "gui/typeface.h"

namespace brindle {

class TfrmMain;
class TfrmScrinShot;
class TfrmRPM;

namespace window_design {

constexpr gui::TColor Rgb(int r, int g, int b) {
    return static_cast<gui::TColor>(r) | (static_cast<gui::TColor>(g) << 8) | (static_cast<gui::TColor>(b) << 16);
}

// Text colours of the main window, chosen to read on its dark background.
inline constexpr gui::TColor kText = Rgb(222, 228, 236);
inline constexpr gui::TColor kTextDim = Rgb(150, 163, 178);
inline constexpr gui::TColor kAccent = Rgb(98, 196, 184);
inline constexpr gui::TColor kAccentLight = Rgb(160, 232, 222);
inline constexpr gui::TColor kLink = Rgb(122, 184, 236);
inline constexpr gui::TColor kLinkHover = Rgb(184, 220, 250);
inline constexpr gui::TColor kWarning = Rgb(240, 182, 84);
inline constexpr gui::TColor kButtonText = Rgb(232, 236, 242);
inline constexpr gui::TColor kButtonTextHover = Rgb(255, 255, 255);

// What the open middle of the main window shows of the mod: in the wide
// window one of its screenshots, large and dimmed into the background; in
// the narrow one (a package without screenshots) its name and type in
// large type.
struct MainBackdrop {
    const gui::Picture* shot = nullptr;
    std::u16string name;
    std::u16string kind;
};

// The part of the wide window the screenshot covers: everything left of
// the strip's band.
inline constexpr gui::Rect kBackdropArea{0, 0, 866, 601};

// The main window's background for a client area of width x height: a
// dark gradient, the backdrop, a panel behind the left column and, when
// the window is wide enough to hold the screenshot strip, a darker band
// behind it reaching the window's right edge. `face` draws the narrow
// window's name and type (none: no text).
gui::Picture MainBackground(int width, int height, const MainBackdrop& backdrop = {},
                            gui::Typeface* face = nullptr);

// `picture` scaled to cover width x height with its aspect ratio kept,
// what overflows cut off equally on both sides.
gui::Bitmap CoverFit(const gui::Bitmap& picture, int width, int height);

// The line under the narrow window's name: the mod's type number in the
// language `language` ("EN", "RU", "DE"); empty for type 0 (none given).
std::u16string ModKindText(uint32_t type, std::u16string_view language);

// A check box skin of the design: six frames of size x size stacked (see
// VelaCheckBox), for boxes of the main window and those made at run time.
gui::Picture CheckBoxSkin(int size);

// Gives the main window its pictures, fonts and colours. Called once, at
// the start of the window's start-up, before the records measure texts.
void DesignMainWindow(TfrmMain& window);
// Puts the background that fits the window's present width behind the
// controls: the wide window keeps the screenshot it shows (a new size
// starts plain), the narrow one shows the mod's name and type in the
// window's language (drawn again on every call: a language change calls
// it).
void FitMainBackground(TfrmMain& window);
// Shows `shot` behind the open middle of the wide window: scaled, dimmed
// and drawn into the background once, here; repaints copy the result.
void ShowShotBehind(TfrmMain& window, const gui::Picture& shot);
// The frame pieces, the close button and the step buttons of a viewer.
void DesignShotViewer(TfrmScrinShot& viewer);
// The chooser's shape, tabs, model cards, slider and close button.
void DesignModelChooser(TfrmRPM& chooser);

}  // namespace window_design
}  // namespace brindle

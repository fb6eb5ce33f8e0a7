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

#include "gui/color.h"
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

// The main window's background for a client area of width x height: a
// dark gradient, a panel behind the left column and, when the window is
// wide enough to hold the screenshot strip, a darker band behind it.
gui::Picture MainBackground(int width, int height);

// A check box skin of the design: six frames of size x size stacked (see
// VelaCheckBox), for boxes of the main window and those made at run time.
gui::Picture CheckBoxSkin(int size);

// Gives the main window its pictures, fonts and colours. Called once, at
// the start of the window's start-up, before the records measure texts.
void DesignMainWindow(TfrmMain& window);
// Puts the background that fits the window's present width (the narrow
// window has no screenshot strip) behind the controls.
void FitMainBackground(TfrmMain& window);
// The frame pieces, the close button and the step buttons of a viewer.
void DesignShotViewer(TfrmScrinShot& viewer);
// The chooser's shape, tabs, model cards, slider and close button.
void DesignModelChooser(TfrmRPM& chooser);

}  // namespace window_design
}  // namespace brindle

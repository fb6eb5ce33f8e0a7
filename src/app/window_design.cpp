#include "app/window_design.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "app/frm_rpm.h"
#include "app/frm_scrin_shot.h"
#include "controls/skin_pictures.h"
#include "gui/canvas.h"

namespace brindle::window_design {

namespace {

using gui::Bitmap;
using gui::Picture;
using gui::Pixel;

// ---- Drawing: shapes are painted by their signed distance, so their
// edges are smooth without a separate anti-aliasing pass.

struct Colour {
    int r = 0, g = 0, b = 0, a = 255;
};

Colour Mix(Colour from, Colour to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

Pixel ToPixel(Colour c, double cover = 1.0) {
    const double a = std::clamp(c.a * cover, 0.0, 255.0);
    return gui::Premultiply(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b),
                            static_cast<uint8_t>(std::lround(a)));
}

void BlendAt(Bitmap& b, int x, int y, Pixel p) {
    if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return;
    b.Set(x, y, gui::BlendOver(b.At(x, y), p));
}

// std::hypot guards against overflow that these small values never meet,
// at many times the cost.
double Length(double x, double y) { return std::sqrt(x * x + y * y); }

// Distance from a pixel centre to the outline of a rounded rectangle:
// negative inside.
double RoundRectDistance(double x, double y, const gui::Rect& r, double radius) {
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double qx = std::abs(x - cx) - (r.Width() / 2.0 - radius);
    const double qy = std::abs(y - cy) - (r.Height() / 2.0 - radius);
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double Cover(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

// A rounded box with a vertical gradient and an optional border inside
// its edge. `hard` edges are all or nothing, for shapes that a colour key
// cuts out later.
struct Box {
    gui::Rect rect;
    double radius = 0;
    Colour top, bottom;
    Colour border{0, 0, 0, 0};
    double borderWidth = 1;
    bool hard = false;
};

void PaintBox(Bitmap& b, const Box& box) {
    const gui::Rect& r = box.rect;
    const double radius = std::min({box.radius, r.Width() / 2.0, r.Height() / 2.0});
    for (int y = std::max(0, r.top); y < std::min(b.Height(), r.bottom); ++y) {
        const double t = r.Height() > 1 ? (y - r.top) / static_cast<double>(r.Height() - 1) : 0;
        const Colour fill = Mix(box.top, box.bottom, t);
        const Pixel solid = ToPixel(fill);
        for (int x = std::max(0, r.left); x < std::min(b.Width(), r.right); ++x) {
            const double d = RoundRectDistance(x + 0.5, y + 0.5, r, radius);
            // Without a border the fill reaches the edge.
            const double ring = box.border.a > 0 ? box.borderWidth : 0;
            double outer = Cover(d);
            double inner = Cover(d + ring);
            if (box.hard) {
                outer = d <= 0 ? 1 : 0;
                inner = d + ring <= 0 ? 1 : 0;
            }
            if (outer <= 0) continue;
            BlendAt(b, x, y, inner >= 1 ? solid : ToPixel(fill, inner));
            if (box.border.a > 0 && outer > inner) BlendAt(b, x, y, ToPixel(box.border, outer - inner));
        }
    }
}

// A straight stroke with round ends.
void PaintStroke(Bitmap& b, double x0, double y0, double x1, double y1, double width, Colour c) {
    const double half = width / 2;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
            const double d = Length(px - t * dx, py - t * dy) - half;
            const double cover = Cover(d);
            if (cover > 0) BlendAt(b, x, y, ToPixel(c, cover));
        }
}

// A chevron pointing `dir` (0 up, 1 right, 2 down, 3 left) centred on
// (cx, cy), `size` from its tip to its arms' ends.
void PaintChevron(Bitmap& b, double cx, double cy, double size, int dir, double width, Colour c) {
    const double half = size / 2;
    double tipX = cx, tipY = cy, ax = 0, ay = 0, bx = 0, by = 0;
    switch (dir) {
        case 0: tipY = cy - half / 2; ax = cx - size; bx = cx + size; ay = by = cy + half / 2; break;
        case 2: tipY = cy + half / 2; ax = cx - size; bx = cx + size; ay = by = cy - half / 2; break;
        case 1: tipX = cx + half / 2; ay = cy - size; by = cy + size; ax = bx = cx - half / 2; break;
        default: tipX = cx - half / 2; ay = cy - size; by = cy + size; ax = bx = cx + half / 2; break;
    }
    PaintStroke(b, ax, ay, tipX, tipY, width, c);
    PaintStroke(b, bx, by, tipX, tipY, width, c);
}

Bitmap Crop(const Bitmap& src, gui::Rect r) {
    Bitmap out(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) out.Set(x, y, src.At(r.left + x, r.top + y));
    return out;
}

// ---- The palette.

constexpr Colour kBackTop{33, 40, 50};
constexpr Colour kBackBottom{17, 20, 26};
constexpr Colour kPanelTop{33, 39, 48};
constexpr Colour kPanelBottom{26, 31, 38};
constexpr Colour kEdge{66, 78, 94};
constexpr Colour kWell{15, 18, 23};
constexpr Colour kStripTop{13, 15, 20};
constexpr Colour kStripBottom{9, 11, 14};
constexpr Colour kAccentTop{88, 178, 166};
constexpr Colour kAccentBottom{44, 116, 108};

struct ButtonLook {
    Colour top, bottom, border;
};
constexpr ButtonLook kPlain{{70, 82, 99}, {45, 53, 65}, {96, 110, 128}};
constexpr ButtonLook kPlainHover{{72, 140, 134}, {45, 98, 94}, {110, 196, 186}};
constexpr ButtonLook kMain{{82, 170, 158}, {40, 110, 102}, {118, 206, 194}};
constexpr ButtonLook kMainHover{{110, 204, 190}, {54, 138, 128}, {170, 236, 226}};

// ---- Pictures of the main window.

// A text button's three pieces: caps 8 wide and a middle 2 wide, the pill
// `pill` high centred in the button's `height` (the rest is see-through).
controls::skins::StechButtonSkin ButtonSkin(int height, int pill, ButtonLook normal, ButtonLook mouse) {
    auto draw = [&](const ButtonLook& look) {
        Bitmap b(18, height);
        const int top = (height - pill) / 2;
        PaintBox(b, Box{{1, top, 17, top + pill}, 6, look.top, look.bottom, look.border});
        // A faint light along the top edge gives the face some depth.
        PaintStroke(b, 5, top + 1.5, 13, top + 1.5, 1, {255, 255, 255, 28});
        return b;
    };
    const Bitmap n = draw(normal), m = draw(mouse);
    controls::skins::StechButtonSkin s;
    s.left = Picture(Crop(n, {0, 0, 8, height}));
    s.center = Picture(Crop(n, {8, 0, 10, height}));
    s.right = Picture(Crop(n, {10, 0, 18, height}));
    s.leftMouse = Picture(Crop(m, {0, 0, 8, height}));
    s.centerMouse = Picture(Crop(m, {8, 0, 10, height}));
    s.rightMouse = Picture(Crop(m, {10, 0, 18, height}));
    return s;
}

void GiveSkin(controls::VelaStechButton& button, const controls::skins::StechButtonSkin& s) {
    button.SetLeftPartButton(s.left);
    button.SetCenterPartButton(s.center);
    button.SetRightPartButton(s.right);
    button.SetLeftPartButtonMouse(s.leftMouse);
    button.SetCenterPartButtonMouse(s.centerMouse);
    button.SetRightPartButtonMouse(s.rightMouse);
    button.SetFont(gui::Font{u"Tahoma", 11, false, kButtonText});
    button.SetFontColorNormal(kButtonText);
    button.SetFontColorMouse(kButtonTextHover);
}

// The install-type switch's caps: a small key with an arrow pointing
// outwards on either side of the text. The switch writes its text at its
// top, so the keys sit at the top too, level with the text.
Picture SwitchCap(int height, bool left, bool mouse) {
    Bitmap b(18, height);
    const ButtonLook& look = mouse ? kPlainHover : kPlain;
    PaintBox(b, Box{{1, 0, 17, 15}, 4, look.top, look.bottom, look.border});
    PaintChevron(b, 9, 7.5, 3.5, left ? 3 : 1, 1.6, {236, 242, 248});
    return Picture(std::move(b));
}

// Four frames side by side (normal, hover, pressed, disabled) of a
// rounded key with a chevron: the strip's scroll buttons.
Picture StripArrowSkin(int width, int height, bool up) {
    Bitmap b(width * 4, height);
    const ButtonLook looks[4] = {kPlain, kPlainHover, {{40, 96, 92}, {30, 70, 66}, {96, 170, 160}},
                                 {{52, 56, 62}, {40, 43, 48}, {70, 74, 80}}};
    for (int f = 0; f < 4; ++f) {
        const int left = f * width;
        PaintBox(b, Box{{left + 1, 1, left + width - 1, height - 1}, 6, looks[f].top, looks[f].bottom,
                        looks[f].border});
        const Colour ink = f == 3 ? Colour{120, 124, 130} : Colour{236, 242, 248};
        PaintChevron(b, left + width / 2.0, height / 2.0, 7, up ? 0 : 2, 2, ink);
    }
    return Picture(std::move(b));
}

// Four frames of a round close button: a cross on a dark disc.
Picture CloseSkin(int width, int height) {
    Bitmap b(width * 4, height);
    const Colour discs[4] = {{24, 28, 35, 225}, {60, 150, 140, 240}, {36, 100, 94, 240}, {60, 62, 66, 200}};
    const double r = std::min(width, height) / 2.0 - 3;
    for (int f = 0; f < 4; ++f) {
        const double cx = f * width + width / 2.0, cy = height / 2.0;
        PaintBox(b, Box{{static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(cx + r),
                         static_cast<int>(cy + r)},
                        r, discs[f], discs[f], {230, 236, 242, 150}, 1.2});
        const Colour ink = f == 3 ? Colour{140, 144, 150} : Colour{244, 248, 252};
        const double arm = r * 0.42;
        PaintStroke(b, cx - arm, cy - arm, cx + arm, cy + arm, 2, ink);
        PaintStroke(b, cx - arm, cy + arm, cx + arm, cy - arm, 2, ink);
    }
    return Picture(std::move(b));
}

Picture SliderTrack(int width, int groove) {
    Bitmap b(width, 16);
    const int left = (width - groove) / 2;
    PaintBox(b, Box{{left, 0, left + groove, 16}, 0, {52, 62, 76}, {52, 62, 76}});
    return Picture(std::move(b));
}

// Two frames side by side: normal and highlighted.
Picture SliderThumb(int frame, int height) {
    Bitmap b(frame * 2, height);
    PaintBox(b, Box{{1, 0, frame - 1, height}, frame / 2.0, {138, 152, 170}, {104, 118, 136}, {70, 82, 98}});
    PaintBox(b, Box{{frame + 1, 0, 2 * frame - 1, height}, frame / 2.0, kAccentTop, kAccentBottom, {150, 226, 216}});
    return Picture(std::move(b));
}

Picture ProgressTrough(int width, int height) {
    Bitmap b(width, height);
    const int top = (height - 16) / 2;
    PaintBox(b, Box{{0, top, width, top + 16}, 6, kWell, {22, 26, 33}, kEdge});
    return Picture(std::move(b));
}

Picture ProgressFill() {
    Bitmap b(4, 10);
    PaintBox(b, Box{{0, 0, 4, 10}, 0, {120, 214, 200}, {50, 140, 128}});
    return Picture(std::move(b));
}

// The plate under the mod's name: a raised strip underlined in the
// accent colour.
Picture NamePlate(int width, int height) {
    Bitmap b(width, height);
    PaintBox(b, Box{{0, 0, width, height}, 5, {52, 62, 76}, {40, 48, 59}, {78, 92, 110}});
    for (int x = 6; x < width - 6; ++x) {
        const double fade = std::clamp(std::min(x - 6, width - 7 - x) / 30.0, 0.0, 1.0);
        BlendAt(b, x, height - 2, ToPixel(kAccentTop, fade));
    }
    return Picture(std::move(b));
}

// The credits' frame: a faint, borderless shade, stretched to whatever
// height the credits need. Without an outline it does not seem to box in
// the install-type switch, which lies over its right part.
Picture QuietFrame(int width, int height) {
    Bitmap b(width, height);
    PaintBox(b, Box{{0, 0, width, height}, 4, {255, 255, 255, 9}, {255, 255, 255, 5}});
    return Picture(std::move(b));
}

// A separator that fades out towards both ends.
Picture Separator(int width, int height) {
    Bitmap b(width, height);
    for (int x = 0; x < width; ++x) {
        const double edge = std::min(x, width - 1 - x) / 40.0;
        const double fade = std::clamp(edge, 0.0, 1.0);
        for (int y = 0; y < height; ++y) {
            const bool middle = y == height / 2;
            const Colour c = middle ? Colour{98, 196, 184, 200} : Colour{98, 196, 184, 50};
            b.Set(x, y, ToPixel(c, fade));
        }
    }
    return Picture(std::move(b));
}

// The sunken backing of the folder box, and the picture behind its text.
Picture FolderWell(int width, int height) {
    Bitmap b(width, height);
    PaintBox(b, Box{{0, 0, width, height}, 5, kWell, {20, 24, 30}, kEdge});
    return Picture(std::move(b));
}

Picture FolderInner(int width, int height) { return Picture(Bitmap(width, height, ToPixel({18, 21, 27}))); }

// ---- Main window controls.

gui::Font TextFont(gui::TColor colour, bool bold = false) { return gui::Font{u"Tahoma", 11, bold, colour}; }

void Tint(controls::VelaLabelColor& label, gui::TColor normal, gui::TColor mouse, bool bold = false) {
    label.SetTransparent(true);
    label.SetFont(TextFont(normal, bold));
    label.SetFontColor(normal);
    label.SetFontColorMouse(mouse);
}

void Tint(controls::VelaLabel& label, gui::TColor colour) {
    label.SetTransparent(true);
    label.SetFont(TextFont(colour));
    label.SetFontColor(colour);
}

// A label that holds several lines keeps the size of its place and wraps
// its text inside it.
void WrapInPlace(gui::TLabel& label) {
    label.SetAutoSize(false);
    label.SetWordWrap(true);
}

void DesignLabels(TfrmMain& w) {
    for (controls::VelaLabelColor* label :
         {&w.lblNameReplaseModel, &w.lblCustomInstall, &w.lblUserInstall, &w.lblAutorName, &w.lblSave,
          &w.lblSelectFolder, &w.lblToolBar, &w.lblFavorite, &w.lblShorcut, &w.VelaLabelColor1})
        Tint(*label, kText, kText);
    for (controls::VelaLabelColor* label : {&w.lblAutorNameCaption, &w.lblEmailCaption, &w.lblWebCaption,
                                            &w.lblUploaderCaption, &w.lblTypeInstall, &w.lblVersion})
        Tint(*label, kTextDim, kTextDim);
    for (controls::VelaLabelColor* label : {&w.Label1, &w.lblAdminLink, &w.lblForumLink, &w.lblUploaderText,
                                            &w.lblEmailText, &w.lblWebText, &w.lblToolBarAbout})
        Tint(*label, kLink, kLinkHover);
    Tint(w.lblReplaseModelText, kAccentLight, kAccentLight);
    Tint(w.lblModName, kAccentLight, kAccentLight, true);
    Tint(w.lblAchtung, kWarning, kWarning, true);
    Tint(w.lblBublished, kWarning, kWarning);
    WrapInPlace(w.lblBublished);
    // The status line: bold and centred; a failed run turns it red.
    Tint(w.lblStatus, kText, kText, true);
    w.lblStatus.SetAlignment(gui::TAlignment::taCenter);
    WrapInPlace(w.lblStatus);
    Tint(w.lblDescription, kText);
    WrapInPlace(w.lblDescription);
    Tint(w.lblInfo, kText);
    WrapInPlace(w.lblInfo);
}

void DesignButtons(TfrmMain& w) {
    const auto tall = ButtonSkin(42, 30, kPlain, kPlainHover);
    GiveSkin(w.imgLang, tall);
    GiveSkin(w.btnExit, tall);
    GiveSkin(w.btnOpen, ButtonSkin(28, 26, kPlain, kPlainHover));
    GiveSkin(w.btnInstall, ButtonSkin(28, 28, kMain, kMainHover));
    GiveSkin(w.btnRPM, ButtonSkin(21, 21, kPlain, kPlainHover));

    auto& type = w.btnTypeInstall;
    type.SetFont(TextFont(kText));
    type.SetLeftSkinButton(SwitchCap(21, true, false));
    type.SetRightSkinButton(SwitchCap(21, false, false));
    type.SetLeftSkinButtonMouse(SwitchCap(21, true, true));
    type.SetRightSkinButtonMouse(SwitchCap(21, false, true));
    type.SetFontColorNormal(kText);
    type.SetFontColorMouse(kAccentLight);
    type.SetTextMargin(6);

    w.btnUp.SetSkinImage(StripArrowSkin(94, 23, true));
    w.btnUp.SetSkinEnable(true);
    w.btnDwn.SetSkinImage(StripArrowSkin(94, 23, false));
    w.btnDwn.SetSkinEnable(true);

    // A box takes the size of its skin: these are the layout's sizes (a
    // box without a skin is 20 x 20 whatever its place said).
    for (controls::VelaCheckBox* box : {&w.chkCustomInstall, &w.chkUserInstall}) box->SetSkin(CheckBoxSkin(16));
    for (controls::VelaCheckBox* box : {&w.chkSave, &w.chkToolBar, &w.chkFavorite, &w.chkShorcut})
        box->SetSkin(CheckBoxSkin(13));
}

void DesignFrames(TfrmMain& w) {
    auto frame = [](TImage& image, Picture picture) {
        image.Stretch = true;
        image.SetPicture(picture);
    };
    frame(w.imgModFrame, NamePlate(w.imgModFrame.Width(), w.imgModFrame.Height()));
    frame(w.imgAutorFrame, QuietFrame(w.imgAutorFrame.Width(), w.imgAutorFrame.Height()));
    frame(w.imgFinishFrame, QuietFrame(343, 60));
    frame(w.imgLine, Separator(w.imgLine.Width(), w.imgLine.Height()));
    frame(w.imgPodlojkaEdt, FolderWell(w.imgPodlojkaEdt.Width(), w.imgPodlojkaEdt.Height()));
    frame(w.GamePathInner, FolderInner(w.edtPath.Width(), w.edtPath.Height()));
    // The folder box shows the backing's inner picture behind its text.
    w.edtPath.SetBackground(&w.GamePathInner.Picture());
    w.edtPath.SetFont(TextFont(kText));
    w.edtPath.SetColor(Rgb(18, 21, 27));

    w.VelaSlider1.SetSliderImage(SliderTrack(8, 2));
    w.VelaSlider1.SetSliderButton(SliderThumb(8, 22));
    w.Progress.SetBackgroundImage(ProgressTrough(w.Progress.Width(), w.Progress.Height()));
    w.Progress.SetProgressImage(ProgressFill());
    w.Progress.SetTopBottomMargin((w.Progress.Height() - 10) / 2);
    w.Progress.SetLeftRightMargin(4);
}

// ---- The viewer's frame: sixteen pieces around the screenshot.

constexpr Colour kFrameFill{30, 35, 43};
constexpr Colour kFrameOuter{84, 98, 116};
constexpr Colour kFrameInner{10, 12, 15};

// A piece of the frame: `sides` tells which of its edges lie on the
// window's outline (left, top, right, bottom) and which on the picture's
// (the inner edge is the opposite side); an inner corner piece touches the
// picture only at one corner.
Picture FramePiece(int width, int height, bool outerLeft, bool outerTop, bool outerRight, bool outerBottom) {
    Bitmap b(width, height, ToPixel(kFrameFill));
    const bool corner = (outerLeft || outerRight) && (outerTop || outerBottom);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool outer = (outerLeft && x == 0) || (outerTop && y == 0) || (outerRight && x == width - 1) ||
                               (outerBottom && y == height - 1);
            // The inner line runs along the edge facing the picture; a
            // corner piece meets the picture only at its inner corner.
            const bool innerX = (outerLeft && x == width - 1) || (outerRight && x == 0);
            const bool innerY = (outerTop && y == height - 1) || (outerBottom && y == 0);
            const bool inner = corner ? innerX && innerY : innerX || innerY;
            if (outer) {
                b.Set(x, y, ToPixel(kFrameOuter));
            } else if (inner) {
                b.Set(x, y, ToPixel(kFrameInner));
            }
        }
    return Picture(std::move(b));
}

// The chooser's pictures.

constexpr int kChooserPanelWidth = 652;
constexpr int kChooserHeaderBottom = 145;

Picture ChooserBackground(int width, int height) {
    Bitmap b(width, height);
    // The window's shape: a panel with its top corners rounded; its bottom
    // edge continues in the decoration below the grid. Hard edges, since
    // whatever lies outside is cut out of the window.
    PaintBox(b, Box{{0, 0, kChooserPanelWidth, height + 12}, 10, {30, 36, 45}, {19, 22, 28}, kEdge, 1, true});
    // The header with the tabs.
    PaintBox(b, Box{{1, 1, kChooserPanelWidth - 1, kChooserHeaderBottom}, 9, {44, 52, 64}, {34, 40, 50}});
    PaintBox(b, Box{{1, kChooserHeaderBottom - 1, kChooserPanelWidth - 1, kChooserHeaderBottom + 1}, 0,
                    kAccentTop, kAccentBottom});
    // The slider's column.
    PaintBox(b, Box{{604, 152, 648, height}, 0, kWell, kWell});
    return Picture(std::move(b));
}

// The decoration under the grid: the panel's rounded bottom edge.
Picture ChooserFoot(int width, int height) {
    Bitmap b(width, height);
    PaintBox(b, Box{{0, -20, kChooserPanelWidth, height}, 10, {19, 22, 28}, {19, 22, 28}, kEdge, 1, true});
    PaintBox(b, Box{{604, -20, 648, height - 1}, 0, kWell, kWell, {0, 0, 0, 0}, 1, true});
    return Picture(std::move(b));
}

// A tab: rounded top corners; what lies outside is the tab strip's key
// colour, so it is cut out when the tab is drawn.
Picture Tab(int width, int height, Colour top, Colour bottom, gui::TColor key) {
    Bitmap b(width, height, gui::FromTColor(key));
    Bitmap shape(width, height);
    PaintBox(shape, Box{{0, 0, width, height + 8}, 6, top, bottom, {255, 255, 255, 90}, 1, true});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (gui::PixelA(shape.At(x, y)) != 0) b.Set(x, y, shape.At(x, y));
    return Picture(std::move(b));
}

Picture ModelCard(int width, int height, Colour top, Colour bottom, Colour border) {
    Bitmap b(width, height);
    PaintBox(b, Box{{0, 0, width, height}, 6, top, bottom, border});
    return Picture(std::move(b));
}

// The "replaced" badge: a band across the card where the grid writes its
// label (the text's top is `textTop`, its height about 13).
Picture ReplacedBadge(int width, int height, int textTop) {
    Bitmap b(width, height);
    PaintBox(b, Box{{6, textTop - 3, width - 20, textTop + 15}, 4, {246, 196, 98}, {222, 160, 62}, {120, 80, 20}});
    return Picture(std::move(b));
}

// ---- The backdrop: the mod shown in the open middle of the window.

// The band behind the strip begins here; windows this wide hold a strip.
constexpr int kStripBandLeft = kBackdropArea.right;
constexpr int kWideFrom = 1032;

// One axis of a scaling: `from` pixels become `to`, each output pixel
// covering 1 / scale source pixels from `offset` on.
struct Axis {
    int from, to;
    double scale, offset;
};

// The source pixels and their weights that make each output pixel of an
// axis: shrinking averages the source pixels an output pixel covers (no
// aliasing); growing interpolates linearly.
struct Tap {
    int index;
    float weight;
};
using Taps = std::vector<std::vector<Tap>>;

Taps TapsFor(Axis axis) {
    Taps taps(static_cast<size_t>(axis.to));
    for (int i = 0; i < axis.to; ++i) {
        std::vector<Tap>& t = taps[static_cast<size_t>(i)];
        if (axis.scale <= 1) {
            const double a = axis.offset + i / axis.scale, b = axis.offset + (i + 1) / axis.scale;
            double total = 0;
            for (int j = static_cast<int>(std::floor(a)); j < static_cast<int>(std::ceil(b)); ++j) {
                const double cover = std::min<double>(b, j + 1) - std::max<double>(a, j);
                if (cover <= 0) continue;
                t.push_back({std::clamp(j, 0, axis.from - 1), static_cast<float>(cover)});
                total += cover;
            }
            for (Tap& tap : t) tap.weight = static_cast<float>(tap.weight / total);
        } else {
            const double c = axis.offset + (i + 0.5) / axis.scale - 0.5;
            const int j = static_cast<int>(std::floor(c));
            const float f = static_cast<float>(c - j);
            t.push_back({std::clamp(j, 0, axis.from - 1), 1 - f});
            t.push_back({std::clamp(j + 1, 0, axis.from - 1), f});
        }
    }
    return taps;
}

// Scales one line of 4-channel pixels.
void ResampleLine(const float* src, float* dst, const Taps& taps) {
    for (size_t i = 0; i < taps.size(); ++i) {
        float sum[4] = {0, 0, 0, 0};
        for (const Tap& tap : taps[i]) {
            const float* p = src + static_cast<size_t>(tap.index) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += p[c] * tap.weight;
        }
        std::copy(sum, sum + 4, dst + i * 4);
    }
}

// A box blur of `radius` along rows and then columns: softens the
// screenshot so that it reads as a backdrop, not as a second picture.
void Soften(Bitmap& b, int radius) {
    const int w = b.Width(), h = b.Height();
    std::vector<Pixel> line(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](int count, int length, auto at) {
        for (int k = 0; k < count; ++k) {
            for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(k, i);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](int i, int sign) {
                const Pixel p = line[static_cast<size_t>(std::clamp(i, 0, length - 1))];
                sum[0] += sign * gui::PixelR(p), sum[1] += sign * gui::PixelG(p);
                sum[2] += sign * gui::PixelB(p), sum[3] += sign * gui::PixelA(p);
            };
            for (int i = -radius; i <= radius; ++i) add(i, 1);
            const int n = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                at(k, i) = gui::MakePixel(static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                                          static_cast<uint8_t>(sum[2] / n), static_cast<uint8_t>(sum[3] / n));
                add(i + radius + 1, 1);
                add(i - radius, -1);
            }
        }
    };
    pass(h, w, [&](int y, int x) -> Pixel& { return b.Row(y)[x]; });
    pass(w, h, [&](int x, int y) -> Pixel& { return b.Row(y)[x]; });
}

double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// How much of the screenshot shows at (x, y): across(x) * down(y); most in
// the open middle, less behind the left column, fading out towards the
// footer (whose texts lie on the plain background) and a little towards
// the top and the strip's band.
double BackdropAcross(int x) {
    return 0.9 * (0.55 + 0.45 * Smooth(0, 430, x)) * (1 - 0.45 * Smooth(kStripBandLeft - 140, kStripBandLeft, x));
}
double BackdropDown(int y) { return (0.8 + 0.2 * Smooth(0, 90, y)) * (1 - Smooth(420, 568, y)); }

// The screenshot at its brightest is this share of itself: dark enough
// that light text keeps its contrast wherever it lies over it. Its colours
// are muted by kBackdropGrey towards grey, so that it stays behind the
// window's own colours.
constexpr float kBackdropDim = 0.38f;
constexpr float kBackdropGrey = 0.3f;

void PaintShot(Bitmap& b, const Picture& shot) {
    const gui::Rect area = kBackdropArea.Intersect(b.Bounds());
    if (area.Empty()) return;
    Bitmap fitted = CoverFit(shot.Pixels(), area.Width(), area.Height());
    Soften(fitted, 2);
    std::vector<float> across(static_cast<size_t>(area.Width()));
    for (int x = area.left; x < area.right; ++x)
        across[static_cast<size_t>(x - area.left)] = static_cast<float>(BackdropAcross(x));
    for (int y = area.top; y < area.bottom; ++y) {
        Pixel* row = b.Row(y);
        const Pixel* shotRow = fitted.Row(y - area.top);
        const float down = static_cast<float>(BackdropDown(y));
        for (int x = area.left; x < area.right; ++x) {
            const Pixel back = row[x];
            // The screenshot over the background (it may be see-through),
            // muted and dimmed, then mixed into the background by its share.
            const Pixel over = gui::BlendOver(back, shotRow[x - area.left]);
            const float share = across[static_cast<size_t>(x - area.left)] * down;
            const float grey = gui::PixelR(over) * 0.3f + gui::PixelG(over) * 0.59f + gui::PixelB(over) * 0.11f;
            auto channel = [&](uint8_t from, uint8_t shotValue) {
                const float muted = (shotValue + (grey - shotValue) * kBackdropGrey) * kBackdropDim;
                return static_cast<uint8_t>(std::clamp(static_cast<int>(from + (muted - from) * share + 0.5f), 0, 255));
            };
            row[x] = gui::MakePixel(channel(gui::PixelR(back), gui::PixelR(over)),
                                    channel(gui::PixelG(back), gui::PixelG(over)),
                                    channel(gui::PixelB(back), gui::PixelB(over)), 255);
        }
    }
}

// The narrow window's title: the mod's name in large type, wrapped to at
// most three lines, a short accent line and the type under it, centred in
// the open area right of the left column.
void PaintTitle(Bitmap& b, gui::Typeface& face, std::u16string_view name, std::u16string_view kind) {
    constexpr int kLeft = 412, kTop = 64, kBottom = 564;
    const int right = b.Width() - 12;
    const int width = right - kLeft - 40;
    if (width <= 0) return;
    const gui::Font big{u"Tahoma", 30, true, kText};
    const gui::Font small{u"Tahoma", 14, false, kTextDim};
    std::vector<std::u16string> lines = face.Wrap(big, name, width);
    if (lines.size() > 3) {
        std::u16string rest = lines[2];
        for (size_t i = 3; i < lines.size(); ++i) rest += u" " + lines[i];
        lines.resize(3);
        lines[2] = face.Ellipsis(big, rest, width);
    }
    const int lineHeight = face.TextHeight(big);
    const int rule = 18;  // the gap, the accent line and the gap below it
    const int block = static_cast<int>(lines.size()) * lineHeight + (kind.empty() ? 0 : rule + face.TextHeight(small));
    const int centre = (kLeft + right) / 2;
    int y = std::max(kTop, std::min(kBottom - block, 300 - block / 2));
    gui::Canvas canvas(b, &face);
    for (const std::u16string& line : lines) {
        canvas.TextOut(big, centre - face.TextWidth(big, line) / 2, y, line);
        y += lineHeight;
    }
    if (kind.empty()) return;
    for (int x = centre - 32; x < centre + 32; ++x) {
        const double fade = std::clamp(std::min(x - (centre - 32), centre + 31 - x) / 10.0, 0.0, 1.0);
        for (int row : {y + 7, y + 8}) BlendAt(b, x, row, ToPixel(kAccentTop, fade));
    }
    y += rule;
    canvas.TextOut(small, centre - face.TextWidth(small, kind) / 2, y, kind);
}

}  // namespace

Bitmap CoverFit(const Bitmap& picture, int width, int height) {
    if (picture.Empty() || width <= 0 || height <= 0) return Bitmap(width, height);
    const int w = picture.Width(), h = picture.Height();
    const double scale = std::max(width / static_cast<double>(w), height / static_cast<double>(h));
    // Premultiplied channels in floats, so the two passes lose nothing;
    // one source row at a time, so a large screenshot is not copied whole.
    std::vector<float> row(static_cast<size_t>(w) * 4);
    std::vector<float> across(static_cast<size_t>(width) * h * 4);
    const Taps alongRows = TapsFor({w, width, scale, (w - width / scale) / 2});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel p = picture.At(x, y);
            float* d = &row[static_cast<size_t>(x) * 4];
            d[0] = gui::PixelR(p), d[1] = gui::PixelG(p), d[2] = gui::PixelB(p), d[3] = gui::PixelA(p);
        }
        ResampleLine(row.data(), &across[static_cast<size_t>(y) * width * 4], alongRows);
    }
    // Then down the columns, a whole row at a time: each output row is
    // the weighted sum of a few source rows, read in memory order.
    const size_t rowFloats = static_cast<size_t>(width) * 4;
    std::vector<float> out(rowFloats * height);
    const Taps down = TapsFor({h, height, scale, (h - height / scale) / 2});
    for (int y = 0; y < height; ++y) {
        float* target = &out[static_cast<size_t>(y) * rowFloats];
        for (const Tap& tap : down[static_cast<size_t>(y)]) {
            const float* source = &across[static_cast<size_t>(tap.index) * rowFloats];
            for (size_t i = 0; i < rowFloats; ++i) target[i] += source[i] * tap.weight;
        }
    }
    Bitmap result(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float* c = &out[(static_cast<size_t>(y) * width + x) * 4];
            auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v + 0.5f), 0, 255)); };
            result.Set(x, y, gui::MakePixel(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])));
        }
    return result;
}

std::u16string ModKindText(uint32_t type, std::u16string_view language) {
    if (type == 0) return {};
    // Words of the design's own: the window's phrase lists hold none for
    // the mod's type.
    std::u16string word = u"Mod type ";
    if (language == u"RU") word = u"\u0422\u0438\u043f \u043c\u043e\u0434\u0430 ";
    if (language == u"DE") word = u"Mod-Typ ";
    for (char c : std::to_string(type)) word += static_cast<char16_t>(c);
    return word;
}

Picture MainBackground(int width, int height, const MainBackdrop& backdrop, gui::Typeface* face) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        const Pixel row = ToPixel(Mix(kBackTop, kBackBottom, y / static_cast<double>(std::max(1, height - 1))));
        std::fill(b.Row(y), b.Row(y) + width, row);
    }
    const bool wide = width >= kWideFrom;
    if (wide && backdrop.shot && !backdrop.shot->Empty()) PaintShot(b, *backdrop.shot);
    // A wide, soft light over the right side of the left column and the
    // open middle of the window.
    constexpr int kGlow = 24;
    Pixel glows[kGlow + 1];
    for (int a = 0; a <= kGlow; ++a) glows[a] = ToPixel({98, 196, 184, a});
    const double gx = 560, gy = 250, reach = 460;
    for (int y = 0; y < height; ++y) {
        Pixel* row = b.Row(y);
        for (int x = 0; x < std::min(width, 860); ++x) {
            const double d2 = ((x - gx) * (x - gx) * 0.64 + (y - gy) * (y - gy)) / (reach * reach);
            if (d2 >= 1) continue;
            const double fall = 1 - std::sqrt(d2);
            row[x] = gui::BlendOver(row[x], glows[static_cast<int>(kGlow * fall * fall + 0.5)]);
        }
    }
    // The panel behind the left column.
    PaintBox(b, Box{{24, 182, 400, 522}, 8, {kPanelTop.r, kPanelTop.g, kPanelTop.b, 240},
                    {kPanelBottom.r, kPanelBottom.g, kPanelBottom.b, 240}, kEdge});
    // A line over the footer with the version and the site.
    const int footerRight = wide ? 852 : width - 24;
    for (int x = 420; x < footerRight; ++x) {
        const double fade = std::clamp(std::min(x - 420, footerRight - 1 - x) / 60.0, 0.0, 1.0);
        BlendAt(b, x, 571, ToPixel({kEdge.r, kEdge.g, kEdge.b, 200}, fade));
    }
    // The band behind the screenshot strip, when the window holds one; it
    // runs on to the window's right edge, its outline outside it there.
    if (wide) {
        PaintBox(b, Box{{kStripBandLeft, -1, width + 1, height + 1}, 0, kStripTop, kStripBottom, {48, 56, 68}});
    }
    if (!wide && face && !backdrop.name.empty()) PaintTitle(b, *face, backdrop.name, backdrop.kind);
    return Picture(std::move(b));
}

Picture CheckBoxSkin(int size) {
    size = std::max(size, 8);
    Bitmap b(size, size * 6);
    for (int frame = 0; frame < 6; ++frame) {
        const int top = frame * size;
        const bool checked = frame % 2 == 1;
        const bool hover = frame / 2 == 1;
        const bool disabled = frame / 2 == 2;
        Colour faceTop{22, 26, 33}, faceBottom{30, 35, 43}, border{112, 128, 148};
        if (checked) {
            faceTop = kAccentTop;
            faceBottom = kAccentBottom;
            border = {150, 226, 216};
        }
        if (hover) border = {170, 236, 226};
        if (disabled) {
            faceTop = faceBottom = {44, 47, 52};
            border = {80, 85, 92};
        }
        PaintBox(b, Box{{0, top, size, top + size}, size / 5.0, faceTop, faceBottom, border});
        if (checked) {
            const Colour ink = disabled ? Colour{130, 134, 140} : Colour{250, 252, 255};
            const double s = size;
            const double w = std::max(1.4, s / 8);
            PaintStroke(b, s * 0.26, top + s * 0.52, s * 0.43, top + s * 0.70, w, ink);
            PaintStroke(b, s * 0.43, top + s * 0.70, s * 0.75, top + s * 0.30, w, ink);
        }
    }
    return Picture(std::move(b));
}

void DesignMainWindow(TfrmMain& w) {
    w.SetColor(Rgb(kBackBottom.r, kBackBottom.g, kBackBottom.b));
    FitMainBackground(w);
    DesignFrames(w);
    DesignButtons(w);
    DesignLabels(w);
}

void FitMainBackground(TfrmMain& w) {
    if (w.Width() < kWideFrom) {
        MainBackdrop title;
        title.name = w.ApplicationTitle();
        title.kind = ModKindText(w.zuActionManager.TypeMod(), w.zuActionManager.CurrentLanguage());
        w.imgBack.SetPicture(MainBackground(w.Width(), w.Height(), title, &w.Context().typeface));
        return;
    }
    if (w.imgBack.Picture().Width() == w.Width() && w.imgBack.Picture().Height() == w.Height()) return;
    w.imgBack.SetPicture(MainBackground(w.Width(), w.Height()));
}

void ShowShotBehind(TfrmMain& w, const gui::Picture& shot) {
    if (w.Width() < kWideFrom) return;
    MainBackdrop backdrop;
    backdrop.shot = &shot;
    w.imgBack.SetPicture(MainBackground(w.Width(), w.Height(), backdrop));
}

void DesignShotViewer(TfrmScrinShot& v) {
    // Pieces 1 to 16 of the frame; the right-hand column is 11 wide, as
    // its long side is, so that the frame closes flush at the window's
    // right edge.
    struct Piece {
        int width, height;
        bool left, top, right, bottom;
    };
    const Piece pieces[16] = {
        {9, 9, true, true, false, false},    {9, 9, false, true, false, false},  // 1, 2
        {9, 9, false, true, false, false},   {9, 9, false, true, false, false},  // 3, 4
        {11, 9, false, true, true, false},   {9, 9, true, false, false, false},  // 5, 6
        {11, 9, false, false, true, false},  {9, 447, true, false, false, false},  // 7, 8
        {11, 447, false, false, true, false}, {9, 9, true, false, false, false},  // 9, 10
        {11, 9, false, false, true, false},  {9, 9, true, false, false, true},  // 11, 12
        {9, 9, false, false, false, true},   {9, 9, false, false, false, true},  // 13, 14
        {9, 9, false, false, false, true},   {11, 9, false, false, true, true},  // 15, 16
    };
    for (int n = 1; n <= 16; ++n) {
        const Piece& p = pieces[n - 1];
        TImage& image = v.Image(n);
        image.Stretch = true;
        image.SetPicture(FramePiece(p.width, p.height, p.left, p.top, p.right, p.bottom));
        image.SetBounds(image.Left(), image.Top(), p.width, p.height);
    }
    v.btnExit.SetSkinImage(CloseSkin(34, 32));
    v.btnExit.SetSkinEnable(true);
    // The step buttons lie over the screenshot: see-through until the
    // pointer is over their half of it.
    for (auto [button, dir] : {std::pair{&v.prew, 3}, std::pair{&v.next, 1}}) {
        const int w = button->Width(), h = button->Height();
        Bitmap skin(w * 4, h);
        const Colour backs[4] = {{0, 0, 0, 0}, {12, 15, 20, 150}, {40, 110, 102, 180}, {0, 0, 0, 0}};
        const Colour inks[4] = {{255, 255, 255, 90}, {255, 255, 255, 240}, {255, 255, 255, 255}, {0, 0, 0, 0}};
        for (int f = 0; f < 4; ++f) {
            const int left = f * w;
            if (backs[f].a > 0) PaintBox(skin, Box{{left + 22, 16, left + w - 22, h - 16}, 10, backs[f], backs[f]});
            if (inks[f].a > 0) PaintChevron(skin, left + w / 2.0, h / 2.0, 14, dir, 4, inks[f]);
        }
        button->SetSkinImage(Picture(std::move(skin)));
        button->SetSkinEnable(true);
    }
}

void DesignModelChooser(TfrmRPM& c) {
    auto& grid = c.VelaPageGraphicControl1;
    grid.SetBackgroundImage(ChooserBackground(grid.Width(), grid.Height()));
    const gui::TColor key = grid.TabTransparentColor;
    grid.SetTabSkin(Tab(20, 24, {150, 162, 178}, {120, 132, 148}, key));
    grid.SetTabSkinMouse(Tab(20, 24, {186, 198, 212}, {150, 162, 178}, key));
    grid.SetActiveTabSkin(Tab(20, 28, {196, 236, 230}, {140, 206, 196}, key));
    constexpr int kCardWidth = 128, kCardHeight = 115;
    c.SetModelBackgrounds(ModelCard(kCardWidth, kCardHeight, {50, 60, 74}, {38, 45, 56}, {84, 100, 120}),
                          ModelCard(kCardWidth, kCardHeight, {78, 46, 50}, {58, 34, 38}, {150, 84, 90}));
    grid.SetPictureLabel(ReplacedBadge(kCardWidth, kCardHeight, grid.LabelDisableDeltaTop));
    c.Image3.Stretch = false;
    c.Image3.SetPicture(ChooserFoot(c.Image3.Width(), c.Image3.Height()));
    c.VelaSlider1.SetSliderImage(SliderTrack(16, 4));
    c.VelaSlider1.SetSliderButton(SliderThumb(16, 44));
    c.VelaImageButton1.SetSkinImage(CloseSkin(34, 32));
    c.VelaImageButton1.SetSkinEnable(true);
}

}  // namespace brindle::window_design

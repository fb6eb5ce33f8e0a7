/*
 * Shows the skinned controls one page at a time in a single form, with every picture made in code.
 * Gallery owns each control created through Add, keeping it in controls_ until Clear destroys them
 * all, newest first. ShowPage clears, builds the chosen page and repaints. The "Next page" button
 * only enables a one-shot timer, and the timer's handler turns the page, so Clear does not destroy
 * the button while its own OnClick runs.
 */
#include "gallery.h"

#include "controls/TRVImageScroll.h"
#include "controls/TRVLabel.h"
#include "controls/VelaCheckBox.h"
#include "controls/VelaCheckSlider.h"
#include "controls/VelaImageButton.h"
#include "controls/VelaLabelButton.h"
#include "controls/VelaLabelColor.h"
#include "controls/VelaPageGraphicControl.h"
#include "controls/VelaProgressBar.h"
#include "controls/VelaProgressPng.h"
#include "controls/VelaSlider.h"
#include "controls/VelaStechButton.h"
#include "controls/skin_pictures.h"
#include "gui/edit_box.h"
#include "gui/hint_picture.h"
#include "gui/label.h"
#include "gui/link_dialog.h"
#include "gui/message_box.h"
#include "gui/popup_menu.h"
#include "picture_view.h"

namespace brindle::gallery {

namespace {

using namespace controls;

// Colours shared by all pages: form background, text, and the mouse-over accent.
constexpr gui::TColor kBackground = 0x302820;
constexpr gui::TColor kText = 0xE8E8E8;
constexpr gui::TColor kAccent = 0x40FFFF;

// A w x h picture in one colour.
gui::Picture Solid(int w, int h, gui::TColor color) { return gui::Picture(gui::Bitmap(w, h, gui::FromTColor(color))); }

// Frames of one colour each, side by side.
gui::Picture Frames(int w, int h, std::initializer_list<gui::TColor> colors) {
    // Frame i fills columns i*w to i*w+w-1, so Frames(80, 60, {a, b}) is 160 x 60.
    gui::Bitmap b(w * static_cast<int>(colors.size()), h);
    int i = 0;
    for (gui::TColor c : colors) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.Set(i * w + x, y, gui::FromTColor(c));
        ++i;
    }
    return gui::Picture(std::move(b));
}

gui::Font TextFont(int size = 11, bool bold = false) { return gui::Font{u"Tahoma", size, bold, kText}; }

// Gives a text button the code-made skin, with normal and mouse pictures for each of its three
// parts.
void Skin(VelaStechButton& b) {
    const auto skin = skins::StechButton();
    b.SetLeftPartButton(skin.left);
    b.SetCenterPartButton(skin.center);
    b.SetRightPartButton(skin.right);
    b.SetLeftPartButtonMouse(skin.leftMouse);
    b.SetCenterPartButtonMouse(skin.centerMouse);
    b.SetRightPartButtonMouse(skin.rightMouse);
    b.SetFont(TextFont(12, true));
    b.SetFontColorNormal(0xE0E0E0);
    b.SetFontColorMouse(kAccent);
}

}  // namespace

Gallery::Gallery(gui::Form& form) : form_(form) {
    form_.SetColor(kBackground);
    turn_ = std::make_unique<gui::Timer>(form_.Context().timers, 1);
    // The handler disables its timer first, so each enabling turns exactly one page.
    turn_->OnTimer = [this](gui::Timer& t) {
        t.SetEnabled(false);
        ShowPage(page_ + 1);
    };
    // Built last, once the colour, the timer and its handler are in place.
    ShowPage(0);
}

// std::vector does not fix the order in which it destroys its elements, so Clear runs here to keep
// newest-first.
Gallery::~Gallery() { Clear(); }

template <class T>
T& Gallery::Add() {
    return Add<T>(&form_);
}

template <class T>
T& Gallery::Add(gui::Control* parent) {
    auto owned = std::make_unique<T>(parent);
    T& control = *owned;
    controls_.push_back(std::move(owned));
    return control;
}

void Gallery::Clear() {
    // Last made, first gone: dialogs and menus sit above what they cover.
    while (!controls_.empty()) controls_.pop_back();
}

void Gallery::ShowPage(int index) {
    Clear();
    // The double remainder wraps any index, negatives included, into 0..kPageCount-1, so the
    // timer's page_ + 1 after the last page gives 0.
    page_ = ((index % kPageCount) + kPageCount) % kPageCount;
    switch (page_) {
        case 0: BuildButtons(); break;
        case 1: BuildValues(); break;
        case 2: BuildEditing(); break;
        case 3: BuildMessageBox(); break;
        default: BuildLinkDialog(); break;
    }
    // Repaints the whole client area so nothing of the old page remains.
    form_.InvalidateRect(form_.ClientRect());
}

// Every page gets its title and, in the bottom-right corner, the button that turns to the next
// page.
void Gallery::AddHeader(const char16_t* title) {
    auto& header = Add<gui::TLabel>();
    header.SetFont(TextFont(14, true));
    header.SetTransparent(true);
    header.SetBounds(16, 10, 400, 20);
    header.SetCaption(title);

    auto& next = Add<VelaStechButton>();
    Skin(next);
    next.SetBounds(kWidth - 130, kHeight - 40, 110, 24);
    next.SetCaption(u"Next page");
    // Only enables the timer; the page changes when it fires.
    next.OnClick = [this](gui::Control&) { turn_->SetEnabled(true); };
}

void Gallery::BuildButtons() {
    AddHeader(u"Buttons, check boxes, switches");

    // Text buttons: wide, self-sizing, disabled.
    int x = 16;
    // The buttons sit 112 pixels apart, at 16, 128 and 240; the autosized one follows at 352.
    for (const char16_t* caption : {u"Install", u"Open...", u"Exit"}) {
        auto& b = Add<VelaStechButton>();
        Skin(b);
        b.SetBounds(x, 44, 100, 24);
        b.SetCaption(caption);
        x += 112;
    }
    auto& sized = Add<VelaStechButton>();
    Skin(sized);
    sized.SetAlignPosition(TAligmentPosition::apRight);
    sized.SetAutoSize(true);
    sized.SetTextMargin(30);
    sized.SetBounds(x, 44, 60, 24);
    sized.SetCaption(u"Autosized caption");

    // Picture buttons: skin frames, disabled, bitmaps, see-through.
    auto label = [this](int left, int top, const char16_t* text) {
        auto& l = Add<gui::TLabel>();
        l.SetFont(TextFont(10));
        l.SetTransparent(true);
        l.SetBounds(left, top, 100, 14);
        l.SetCaption(text);
    };
    label(16, 82, u"Picture buttons");
    x = 16;
    // i % 2 picks one of the two arrow skins; the third button is disabled and the fourth is drawn
    // with alpha value 128.
    for (int i = 0; i < 4; ++i) {
        auto& b = Add<VelaImageButton>();
        b.SetSkinEnable(true);
        b.SetSkinImage(skins::ArrowButton(i % 2 == 0));
        b.SetBounds(x, 100, 22, 22);
        if (i == 2) b.SetEnabled(false);
        if (i == 3) {
            b.SetAlpha(true);
            b.SetAlphaBlendValue(128);
        }
        x += 32;
    }
    // After the loop x is 16 + 4 x 32 = 144. The bitmap button takes its state pictures from
    // solids, and the placeholder beside it gets none.
    auto& bitmap = Add<VelaImageButton>();
    bitmap.SetBitmapDisable(Solid(40, 22, 0x6A4A2A));
    bitmap.SetBitmapMove(Solid(40, 22, 0x8A6A4A));
    bitmap.SetBitmapDown(Solid(40, 22, 0x4A2A0A));
    bitmap.SetBitmapEnabledFalse(Solid(40, 22, 0x505050));
    bitmap.SetFont(TextFont(10, true));
    bitmap.SetCaption(u"OK");
    bitmap.SetBounds(x, 100, 40, 22);
    auto& placeholder = Add<VelaImageButton>();
    placeholder.SetBounds(x + 52, 96, 30, 30);

    // Check boxes with their labels.
    label(16, 140, u"Check boxes");
    const gui::Picture box = skins::CheckBox();
    const char16_t* captions[3] = {u"Unchecked", u"Checked", u"Disabled"};
    // Checked for i > 0, so the disabled box is shown checked, with its label drawn in grey.
    for (int i = 0; i < 3; ++i) {
        auto& c = Add<VelaCheckBox>();
        c.SetSkin(box);
        c.SetBounds(16, 160 + i * 22, 0, 0);
        c.SetChecked(i > 0);
        if (i == 2) c.SetEnabled(false);
        auto& text = Add<VelaLabelColor>();
        text.SetFont(TextFont());
        text.SetTransparent(true);
        text.SetFontColor(i == 2 ? 0x909090 : kText);
        text.SetFontColorMouse(kAccent);
        text.SetBounds(36, 158 + i * 22, 120, 16);
        text.SetCaption(captions[i]);
    }

    // The install-type switch and the two-position slider.
    label(200, 140, u"Item switch");
    auto& kind = Add<VelaLabelButton>();
    const auto skin = skins::StechButton();
    kind.SetLeftSkinButton(skin.left);
    kind.SetRightSkinButton(skin.right);
    kind.SetLeftSkinButtonMouse(skin.leftMouse);
    kind.SetRightSkinButtonMouse(skin.rightMouse);
    kind.SetFont(TextFont(11, true));
    kind.SetFontColorNormal(kText);
    kind.SetFontColorMouse(kAccent);
    kind.SetTextMargin(6);
    kind.SetBounds(200, 160, 100, 24);
    kind.SetCaptionList({u"Automatic", u"Manual"});

    label(360, 140, u"Two-position switch");
    auto& two = Add<VelaCheckSlider>();
    // Three 6-pixel solids fill the slider's slots: one for the enabled pieces, one for the
    // disabled ones, one for the hovered ones.
    const gui::Picture on = Solid(6, 22, 0x2A8A2A), off = Solid(6, 22, 0x505050), hover = Solid(6, 22, 0x707070);
    for (gui::Picture* p : {&two.LEnabled1, &two.LEnabled2, &two.LEnabledCenter, &two.REnabled1, &two.REnabled2,
                            &two.REnabledCenter})
        *p = on;
    for (gui::Picture* p : {&two.LDisable2, &two.RDisable1, &two.DisableCenter}) *p = off;
    for (gui::Picture* p : {&two.LDisableMouse2, &two.RDisableMouse1, &two.DisableCenterMouse,
                            &two.LEnabledCenterMouse, &two.REnabledCenterMouse})
        *p = hover;
    two.SetFont(TextFont(11, true));
    two.SetTextMargin(6);
    two.SetBounds(360, 160, 100, 22);
    two.SetCaptionLeft(u"On");
    two.SetCaptionRight(u"Off");

    // The language picker's flags.
    label(16, 240, u"Flags");
    x = 16;
    // Each flag and its code label take 64 pixels across.
    for (const char16_t* lang : {u"RU", u"EN", u"DE"}) {
        auto& flag = Add<PictureView>();
        flag.SetPicture(skins::MakeFlagPicture(lang));
        flag.SetBounds(x, 258, skins::kFlagWidth, skins::kFlagHeight);
        auto& code = Add<gui::TLabel>();
        code.SetFont(TextFont(10));
        code.SetTransparent(true);
        code.SetBounds(x + skins::kFlagWidth + 4, 259, 30, 14);
        code.SetCaption(lang);
        x += 64;
    }
}

void Gallery::BuildValues() {
    AddHeader(u"Slider, progress bars, label, strip, chooser");

    auto& slider = Add<VelaSlider>();
    slider.SetBounds(16, 44, 0, 150);
    slider.SetSliderImage(skins::SliderTrack());
    slider.SetSliderButton(skins::SliderThumb());
    slider.SetPosition(30);

    auto& text = Add<VelaLabel>();
    text.SetFont(TextFont());
    text.SetTransparent(true);
    text.SetWordWrap(true);
    text.SetAutoSize(false);
    text.SetBounds(40, 44, 200, 150);
    text.SetCaption(
        u"A description long enough to need the slider beside it: the label wraps its words at its width and "
        u"shows the lines from its scroll position on. Pictures, tabs and captions below are drawn from skins "
        u"made in code.");

    auto& progress = Add<VelaProgressPng>();
    progress.SetBounds(16, 210, 0, 0);
    progress.SetBackgroundImage(skins::ProgressBackground(241));
    progress.SetProgressImage(skins::ProgressFill());
    progress.SetLeftRightMargin(2);
    progress.SetTopBottomMargin(2);
    progress.Loaded();
    progress.SetPosition(60);

    auto& bar = Add<VelaProgressBar>();
    bar.SetBounds(16, 236, 241, 14);
    // The background picture is made for the bar's 241-pixel width.
    bar.SetBackgroundImage(skins::ProgressBackground(241));
    bar.SetProgressImage(skins::ProgressFill());
    bar.SetTopBottomMargin(2);
    bar.SetLeftRightMargin(4);
    bar.SetPosition(35);

    auto& strip = Add<TRVImageScroll>();
    strip.SetBounds(270, 44, 0, 330);
    strip.SetMaxImageHeight(100);
    strip.SetSpaceImages(4);
    strip.SetMargin(4);
    strip.SetDrawShadow(true);
    // Three pictures of 160 x 60, 30 x 60 and 120 x 40 pixels.
    strip.AddPicture(Frames(80, 60, {0x3060C0, 0x60C030}));
    strip.AddPicture(Frames(30, 60, {0xC03060}));
    strip.AddPicture(Frames(40, 40, {0x20A0E0, 0xE0A020, 0x808080}));

    auto& page = Add<VelaPageGraphicControl>();
    page.SetBounds(390, 44, 236, 320);
    page.SetTabSkin(Solid(16, 16, 0x505050));
    page.SetActiveTabSkin(Solid(16, 20, 0x2080E0));
    page.SetPictureBack(Solid(48, 36, 0x806040));
    page.SetPictureBackDisable(Solid(48, 36, 0x404040));
    page.TabsTop = 2;
    page.TabBufferHeight = 0;
    page.TransparentColor = page.TabTransparentColor;
    page.SetTopFirstImageMargin(4);
    page.SetTopImageMargin(22);
    page.SetLeftFirstImageMargin(12);
    page.SetImageMargin(20);
    page.LabelDisableDeltaTop = 10;
    page.LabelDisableDeltaWidth = 0;
    page.FontLabels.Size = 10;
    page.LabelFontDisable.Size = 10;
    page.Langs = u"[en]\r\n0=Replaced by <model>\r\n1=Taken";
    page.AddPage(u"[1]\r\nen=Cars", 1, u"en");
    page.AddPage(u"[2]\r\nen=Bikes", 2, u"en");
    const gui::TColor colors[] = {0x00C0FF, 0xFFC000, 0x40FF40, 0xC040C0, 0x4040FF, 0x40C0C0};
    const char16_t* names[] = {u"Stallion", u"Bravura", u"Landstalker", u"Sentinel", u"Perennial", u"Admiral"};
    for (int i = 0; i < 6; ++i) {
        // Builds "[0]\r\nen=Stallion" through "[5]\r\nen=Admiral"; u'0' + i gives one digit only
        // for i below 10.
        const std::u16string id = std::u16string(u"[") + static_cast<char16_t>(u'0' + i) + u"]\r\nen=" + names[i];
        page.AddImage(u"", 0, Solid(48, 36, colors[i]), true, u"", id, i);
    }
    page.SetLanguage(u"en");
    // Gives the image with index 1 a disabling name, so the page shows one disabled entry.
    page.SetDisabledNames({{1, u"Another mod"}});
}

void Gallery::BuildEditing() {
    AddHeader(u"Edit box, menu, hint");

    auto& edit = Add<gui::EditBox>();
    edit.SetFont(gui::Font{u"Tahoma", 11, false, gui::clBlack});
    edit.SetBounds(16, 50, 260, 22);
    edit.SetText(u"C:\\Games\\GTA San Andreas");
    edit.SetSelection(3, 5);
    edit.Focus();

    auto& hint = Add<PictureView>();
    // The hint is rendered once into a bitmap, and the view is sized to that bitmap.
    const gui::Bitmap box = gui::RenderHintPicture(form_.Context().typeface, u"Click to change the language");
    hint.SetBounds(16, 100, box.Width(), box.Height());
    hint.SetPicture(gui::Picture(box));

    auto& menu = Add<gui::PopupMenu>();
    menu.SetItems({u"Copy to clipboard", u"Clear the log", u"Save as..."});
    // The menu opens as the page is built, at (320, 50).
    menu.Popup({320, 50});
}

// The dialogs cover the whole page while they are up; answering one
// uncovers the "Next page" button.
void Gallery::BuildMessageBox() {
    AddHeader(u"Message box");
    auto& box = Add<gui::MessageBox>();
    // The answer is ignored; the box only has to be closed to reach the "Next page" button.
    box.Show(u"Confirm", u"Install the modification into the selected game folder?", gui::TMsgButtons::YesNo,
             [](gui::TModalResult) {});
}

void Gallery::BuildLinkDialog() {
    AddHeader(u"Message with a link");
    auto& link = Add<gui::LinkDialog>();
    // As with the message box, the answer is ignored.
    link.Show(u"Installer", u"The game was not found. Download the latest version here:", u"the maker's site",
              u"https://example.org/", [](gui::TModalResult) {});
}

}  // namespace brindle::gallery

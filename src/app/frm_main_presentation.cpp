// The main window's small interactions outside the install flow: dragging
// the borderless window, scrolling the description, the screenshot strip
// and its two viewers, the links to the maker's site and the model
// chooser's button.

#include "app/frm_main.h"

#include "app/url_encode.h"
#include "app/window_design.h"
#include "base/text.h"
#include "engine/distribution_site.h"

namespace brindle {

namespace {

// The site's home page without its closing slash, followed by `path`.
std::u16string SiteAddress(std::u16string_view path) {
    // Strips every trailing slash from the home page, so a home page ending in "/" or "//"
    // followed by "/forum/index.php" gives exactly one slash between the two.
    std::u16string home(distribution_site::kHomePage);
    while (!home.empty() && home.back() == u'/') home.pop_back();
    return home + std::u16string(path);
}

}  // namespace

void TfrmMain::CreateSecondaryWindows() {
    // Runs only once: after the first call ModelWindow is set, and later calls return at once.
    if (ModelWindow) return;
    ModelWindow = std::make_unique<TfrmRPM>(services_.gui);
    // A model chosen in the model window is passed on to the model line as if its picture had been
    // clicked; the result is ignored.
    ModelWindow->OnChoose = [this](const std::u16string& name, int page, int index) {
        (void)lblReplaseModel.ImageClick(name, page, index);
    };
    modelView_ = std::make_unique<MainModelChoiceView>(*this);
    xtagView_ = std::make_unique<MainXTagView>(*this);
    // One host, copied into every viewer, gives the viewers their way back into the strip and the
    // window.
    TfrmScrinShot::Host host;
    host.SelectedShot = [this] { return RVImageScroll.SelectedIndex(); };
    host.ShotCount = [this] { return RVImageScroll.rImagesCount(); };
    host.SelectShot = [this](int index) { (void)RVImageScroll.fPicture(index); };
    // Resetting ShownShot to -1 lets a click on the same picture open it again, since
    // RVImageScrollImageClick returns early only when the index equals ShownShot.
    host.ShotClosed = [this] { ShownShot = -1; };
    host.ViewerMoved = [this](gui::Point centre) { ViewerCentre = centre; };
    // When a viewer has faded in, every other viewer with a different Tag is hidden.
    host.FadedIn = [this](TfrmScrinShot& shown) {
        for (auto& viewer : ShotViewers) {
            if (viewer.get() != &shown && viewer->Tag != shown.Tag) viewer->Hide();
        }
    };
    for (auto& viewer : ShotViewers) viewer = std::make_unique<TfrmScrinShot>(services_.gui, host);
}

void TfrmMain::ConnectPresentation() {
    // The three images act as drag handles for the borderless window and share the same press,
    // move and release handlers.
    for (gui::Control* handle : std::initializer_list<gui::Control*>{&imgBack, &imgModFrame, &imgAutorFrame}) {
        handle->OnMouseDown = [this](gui::Control&, gui::TMouseButton button, int x, int y) {
            imgBackMouseDown(button, x, y);
        };
        handle->OnMouseMove = [this](gui::Control&, int x, int y) { imgBackMouseMove(x, y); };
        handle->OnMouseUp = [this](gui::Control&, gui::TMouseButton button, int, int) {
            // Only a left-button release ends the drag, matching imgBackMouseDown, which starts
            // one only for the left button.
            if (button == gui::TMouseButton::mbLeft) dragging_ = false;
        };
    }
    VelaSlider1.OnScroll = [this](gui::Control&, int& position) { VelaSlider1Scroll(position); };
    // Both labels share the description's handlers, so the wheel scrolls over either label, and a
    // caption change in either resets the slider's range.
    for (controls::VelaLabel* label : {&lblDescription, &lblInfo}) {
        label->OnCaptionChange = [this](gui::Control&, int& max, int&) { lblDescriptionCaptionChange(max); };
        label->OnMouseEnter = [this](gui::Control&) { lblDescriptionMouseEnter(); };
        label->OnMouseLeave = [this](gui::Control&) { lblDescriptionMouseLeave(); };
    }
    // Handled is true only while the pointer is over the text, so a wheel turn elsewhere is left
    // to the window.
    OnMouseWheelUp = [this](gui::Control&, gui::Point, bool& handled) { handled = FormMouseWheelUp(); };
    OnMouseWheelDown = [this](gui::Control&, gui::Point, bool& handled) { handled = FormMouseWheelDown(); };
    RVImageScroll.OnImageClick = [this](const gui::Picture& picture, int& index) {
        RVImageScrollImageClick(picture, index);
    };
    btnUp.OnClick = [this](gui::Control&) { btnUpClick(); };
    btnDwn.OnClick = [this](gui::Control&) { btnDwnClick(); };
    Label1.OnClick = [this](gui::Control&) { Label1Click(); };
    lblForumLink.OnClick = [this](gui::Control&) { lblForumLinkClick(); };
    lblAdminLink.OnClick = [this](gui::Control&) { lblAdminLinkClick(); };
    lblUploaderText.OnClick = [this](gui::Control&) { lblUploaderTextClick(); };
    lblAutorName.OnClick = [this](gui::Control&) { lblAutorNameClick(); };
    btnRPM.OnClick = [this](gui::Control&) { btnRPMClick(); };
    // The domain is used only when Label1 has no caption yet.
    if (Label1.Caption().empty()) Label1.SetCaption(std::u16string(distribution_site::kDomain));
    // The model line's frame: the caption and the name are centred on it,
    // below the chosen model's picture.
    imgReplaseModel.SetBounds(232, 103, 150, 52);
}

// ---- Dragging the borderless window.

void TfrmMain::imgBackMouseDown(gui::TMouseButton button, int x, int y) {
    if (button != gui::TMouseButton::mbLeft) return;
    DragStart = {x, y};
    dragging_ = true;
}

void TfrmMain::imgBackMouseMove(int x, int y) {
    if (!dragging_) return;
    // Moves the window by the pointer's distance from the pressed point: pressed at (10,5) and
    // moved to (14,5), the window moves by (4,0).
    MoveWindowBy(x - DragStart.x, y - DragStart.y);
}

// ---- The description.

void TfrmMain::VelaSlider1Scroll(int position) { lblDescription.SetScrollPos(position); }

void TfrmMain::lblDescriptionCaptionChange(int max) {
    // Once the run has finished, caption changes no longer touch the slider.
    if (RunFinished) return;
    VelaSlider1.SetMax(max);
    // The slider is hidden when there is nothing to scroll (max 0).
    VelaSlider1.SetVisible(max != 0);
}

void TfrmMain::lblDescriptionMouseEnter() { OverText = true; }
void TfrmMain::lblDescriptionMouseLeave() { OverText = false; }

bool TfrmMain::FormMouseWheelUp() {
    if (!OverText) return false;
    VelaSlider1.SetPosition(VelaSlider1.Position() - 1);
    return true;
}

bool TfrmMain::FormMouseWheelDown() {
    if (!OverText) return false;
    VelaSlider1.SetPosition(VelaSlider1.Position() + 1);
    return true;
}

// ---- The screenshot strip and its viewers.

void TfrmMain::QXScrinsReaderScrinLoad(const gui::Picture& picture, int index) {
    (void)index;
    RVImageScroll.AddPicture(picture);
    // The first screenshot shows the mod behind the window's open middle.
    if (BackdropShot < 0) ShowBackdrop(picture, RVImageScroll.rImagesCount() - 1);
}

void TfrmMain::ShowBackdrop(const gui::Picture& picture, int index) {
    // The same index again leaves the backdrop as it is.
    if (index == BackdropShot) return;
    BackdropShot = index;
    window_design::ShowShotBehind(*this, picture);
}

void TfrmMain::btnUpClick() {
    (void)RVImageScroll.Scroll(-25);
    // After each scroll of 25, the visibility of both buttons is worked out again from the strip.
    btnUp.SetVisible(RVImageScroll.FindNext());
    btnDwn.SetVisible(RVImageScroll.FindFirst());
}

void TfrmMain::btnDwnClick() {
    (void)RVImageScroll.Scroll(25);
    btnUp.SetVisible(RVImageScroll.FindNext());
    btnDwn.SetVisible(RVImageScroll.FindFirst());
}

void TfrmMain::ShowShot(TfrmScrinShot& viewer, const gui::Picture& picture, int tag) {
    viewer.LoadPicture(picture);
    viewer.Tag = tag;
}

void TfrmMain::RVImageScrollImageClick(const gui::Picture& picture, int index) {
    // The window's backdrop follows the picture last clicked (or stepped
    // to in a viewer).
    ShowBackdrop(picture, index);
    // A second click on the picture already shown changes only the backdrop.
    if (index == ShownShot) return;
    ShownShot = index;
    TfrmScrinShot& first = *ShotViewers[0];
    TfrmScrinShot& second = *ShotViewers[1];
    // If the first viewer is open, the picture opens in the second viewer (tag 2) at the current
    // centre. If only the second is open, it opens in the first (tag 1). If neither is open, it
    // opens in the first (tag 3), centred on the window.
    if (first.Visible()) {
        ShowShot(second, picture, 2);
        second.CentreOn(ViewerCentre);
        second.PlaceCloseButton();
        second.Show();
        ActiveViewer = 1;
    } else if (second.Visible()) {
        ShowShot(first, picture, 1);
        first.CentreOn(ViewerCentre);
        first.PlaceCloseButton();
        first.Show();
        ActiveViewer = 2;
    } else {
        ShowShot(first, picture, 3);
        // This is the window's centre: a window at left 100 with width 600 gives x = 400.
        ViewerCentre = {Left() + Width() / 2, Top() + Height() / 2};
        first.CentreOn(ViewerCentre);
        first.PlaceCloseButton();
        first.Show();
        ActiveViewer = 2;
    }
}

// ---- Links.

void TfrmMain::OpenUrl(std::u16string_view address) {
    // Without a link opener, every link click does nothing.
    if (Links == nullptr) return;
    // A link that cannot be opened changes nothing in the window.
    (void)Links->open(address);
}

void TfrmMain::Label1Click() { OpenUrl(distribution_site::kHomePage); }
void TfrmMain::lblForumLinkClick() { OpenUrl(SiteAddress(u"/forum/index.php")); }
void TfrmMain::lblAdminLinkClick() { OpenUrl(SiteAddress(u"/feedback/")); }

void TfrmMain::lblUploaderTextClick() {
    // The label may show the name cut to fit; the record keeps it whole.
    const std::u16string name = utf8_to_utf16(QXUpploaderDescriptionData1.UploaderName());
    if (name.empty()) return;
    // With language "EN", the path is "/en/user/" followed by the URL-encoded name and a closing
    // "/".
    OpenUrl(SiteAddress(u"/" + to_lower(zuActionManager.CurrentLanguage()) + u"/user/" + UrlEncode(name) + u"/"));
}

void TfrmMain::lblAutorNameClick() {}

void TfrmMain::btnRPMClick() {
    // Does nothing until CreateSecondaryWindows has created the model window.
    if (ModelWindow) ModelWindow->ShowCentred(*this);
}

}  // namespace brindle

/*
 * Builds and runs the borderless model chooser around one page graphic control. AddPage, AddImage
 * and ClearPages fill the grid and, alongside it, `added_`, which keeps each tab's models and
 * pictures in the order they were added. A click in the grid is turned back into that order before
 * OnChoose hears of it, and PreparedPicture and ModelAt read the same order. The slider, the mouse
 * wheel and the tab clicks share the slider's position and range, and the edge handles move the
 * window.
 */
#include "app/frm_rpm.h"

#include <algorithm>

#include "app/window_design.h"
#include "gui/canvas.h"

namespace brindle {

TfrmRPM::TfrmRPM(gui::GuiContext context)
    : gui::Form(context, kClientWidth, kClientHeight),
      VelaPageGraphicControl1(this),
      VelaSlider1(this),
      VelaImageButton1(this),
      Image3(this) {
    // Fuchsia is also the grid's transparent colour and what Paint fills the client area with.
    SetColor(gui::clFuchsia);
    SetVisible(false);
    VelaPageGraphicControl1.SetBounds(0, 0, 792, 736);
    auto& grid = VelaPageGraphicControl1;
    grid.TabBufferHeight = 20;
    grid.TabTransparentColor = 16712191;
    grid.TabsTop = 110;
    grid.MaxTabsWidth = 40;
    grid.MaxWidthTab = 65;
    grid.LabelDisableDeltaWidth = -7;
    grid.LabelDisableDeltaTop = 80;
    grid.LabelDisableText = u"Заменено";
    grid.LabelFontDisable = gui::Font{u"Tahoma", 11, true, gui::clBlack};
    grid.FontLabels = gui::Font{u"Tahoma", 11, true, gui::clWhite};
    grid.SetFont(gui::Font{u"Tahoma", 12, true, gui::clBlack});
    grid.TransparentColor = gui::clFuchsia;
    grid.Transparent = true;
    grid.FontColorDisableImages = 11921371;
    grid.SetLeftFirstImageMargin(60);
    grid.SetTopFirstImageMargin(29);
    grid.SetTopImageMargin(90);
    grid.SetLineCount(3);
    grid.SetImageMargin(60);
    grid.Langs = std::u16string(kLangs);
    // The grid reports the clicked picture's model number as `id`, and the active tab gives the
    // page.
    grid.OnImageClick = [this](gui::Control&, std::u16string& name, std::u16string&, int&, std::u16string&,
                               int& id) { ImageClicked(VelaPageGraphicControl1.ActiveTabIndex(), id, name); };
    grid.OnSelect = [this](gui::Control&, const std::u16string&, int, const std::u16string&) {
        VelaPageGraphicControl1Select();
    };
    grid.OnTabClick = [this](gui::Control&, const std::u16string&, int) { VelaPageGraphicControl1TabClick(); };

    // The maximum of 100 holds only until FormShow or a tab click sets it from the grid's scroll
    // count.
    VelaSlider1.SetBounds(616, 217, 16, 506);
    VelaSlider1.SetMax(100);
    VelaSlider1.SetCursor(gui::TCursor::crHandPoint);
    VelaSlider1.OnScroll = [this](gui::Control&, int& position) { VelaSlider1Scroll(position); };
    VelaImageButton1.SetBounds(607, 162, 34, 32);
    VelaImageButton1.SetCursor(gui::TCursor::crHandPoint);
    VelaImageButton1.OnClick = [this](gui::Control&) { VelaImageButton1Click(); };
    Image3.SetBounds(0, 735, 656, 8);
    // The drag handles around the edges: Image4 ... Image10.
    const gui::Rect handles[] = {{425, 1, 425 + 368, 1 + 150}, {646, 52, 646 + 147, 52 + 691},
                                 {0, 145, 793, 152},          {568, 151, 568 + 38, 151 + 584},
                                 {604, 195, 614, 195 + 542},  {629, 249, 629 + 18, 249 + 488},
                                 {615, 194, 615 + 32, 194 + 23}};
    // Each rectangle is given as left, top, right and bottom, so Width and Height come from the
    // corners.
    for (const gui::Rect& r : handles) {
        auto image = std::make_unique<TImage>(this);
        image->SetBounds(r.left, r.top, r.Width(), r.Height());
        image->SetCursor(gui::TCursor::crSizeAll);
        image->OnMouseDown = [this](gui::Control&, gui::TMouseButton button, int x, int y) {
            Image5MouseDown(button, x, y);
        };
        image->OnMouseMove = [this](gui::Control&, int x, int y) { Image4MouseMove(x, y); };
        // Releasing any mouse button ends the drag, while only the left button starts one.
        image->OnMouseUp = [this](gui::Control&, gui::TMouseButton, int, int) { dragging_ = false; };
        dragImages_.push_back(std::move(image));
    }
    // The grid and the slider stay above the handles, the close button on top.
    VelaSlider1.SetParent(nullptr);
    // Removing a control from its parent and adding it back makes it the last child, which is
    // painted over the handles created above.
    VelaSlider1.SetParent(this);
    VelaImageButton1.SetParent(nullptr);
    VelaImageButton1.SetParent(this);
    OnShow = [this](gui::Control&) { FormShow(); };
    // Closing only hides the chooser, so its pages and `added_` survive until ClearPages.
    OnClose = [](gui::Form&, gui::TCloseAction& action) { action = gui::TCloseAction::caHide; };
    window_design::DesignModelChooser(*this);
}

TfrmRPM::~TfrmRPM() = default;

void TfrmRPM::SetModelBackgrounds(const gui::Picture& normal, const gui::Picture& replaced) {
    pictureBack_ = normal;
    pictureBackDisable_ = replaced;
    VelaPageGraphicControl1.SetPictureBack(pictureBack_);
    VelaPageGraphicControl1.SetPictureBackDisable(pictureBackDisable_);
}

int TfrmRPM::AddPage(const std::u16string& fragment, int16_t kind, const std::u16string& language) {
    // An empty list for each new page keeps `added_` indexed like the pages added since the last
    // ClearPages.
    added_.emplace_back();
    return VelaPageGraphicControl1.AddPage(fragment, kind, language);
}

void TfrmRPM::ClearPages() {
    added_.clear();
    VelaPageGraphicControl1.ClearPages();
}

void TfrmRPM::AddImage(int page, const std::u16string& name, const gui::Picture& picture, int model,
                       const std::u16string& text) {
    // A page that was never added is ignored, and nothing reaches the grid either.
    if (page < 0 || page >= static_cast<int>(added_.size())) return;
    added_[static_cast<size_t>(page)].push_back(Added{model, picture});
    VelaPageGraphicControl1.AddImage(name, page, picture, true, u"", text, model);
}

void TfrmRPM::SetDisabledNames(std::map<int, std::u16string> names) {
    VelaPageGraphicControl1.SetDisabledNames(std::move(names));
}

bool TfrmRPM::Replaced(int model) const {
    const auto& names = VelaPageGraphicControl1.DisabledNames();
    auto found = names.find(model);
    // A model counts as replaced only with a non-empty mod name recorded for it, and the default
    // model never counts.
    return found != names.end() && !found->second.empty() &&
           model != controls::VelaPageGraphicControl::kDefaultModel;
}

int TfrmRPM::ModelAt(int page, int index) const {
    // Returns -1 for an unknown page or index, and PreparedPicture relies on that.
    if (page < 0 || page >= static_cast<int>(added_.size())) return -1;
    const auto& list = added_[static_cast<size_t>(page)];
    if (index < 0 || index >= static_cast<int>(list.size())) return -1;
    return list[static_cast<size_t>(index)].model;
}

gui::Picture TfrmRPM::PreparedPicture(int page, int index) const {
    const int model = ModelAt(page, index);
    if (model < 0) return {};
    const gui::Picture& picture = added_[static_cast<size_t>(page)][static_cast<size_t>(index)].picture;
    const gui::Picture& back = Replaced(model) ? pictureBackDisable_ : pictureBack_;
    // The bitmap covers the larger of the two pictures in each direction: a 200×300 card under a
    // 180×320 picture gives 200×320. Both are drawn from the top-left corner, the model over the
    // card.
    gui::Bitmap bitmap(std::max(back.Width(), picture.Width()), std::max(back.Height(), picture.Height()), 0);
    gui::Canvas canvas(bitmap, nullptr);
    canvas.Draw(back, 0, 0);
    canvas.Draw(picture, 0, 0);
    return gui::Picture(std::move(bitmap));
}

void TfrmRPM::ImageClicked(int page, int id, const std::u16string& name) {
    if (page < 0 || page >= static_cast<int>(added_.size())) return;
    const auto& list = added_[static_cast<size_t>(page)];
    // The first picture added with the clicked model number wins, and its distance from the start
    // of the list is the index passed to OnChoose.
    auto found = std::find_if(list.begin(), list.end(), [id](const Added& added) { return added.model == id; });
    if (found == list.end()) return;
    if (OnChoose) OnChoose(name, page, static_cast<int>(found - list.begin()));
}

void TfrmRPM::ShowCentred(const gui::Form& owner) {
    // Example: an owner at 100,100 of 1000×900 and a chooser of 809×743 give (1000−809)/2 = 95 and
    // (900−743)/2 = 78, so the chooser opens at 195,178.
    const int left = owner.Left() + (owner.Width() - Width()) / 2;
    const int top = owner.Top() + (owner.Height() - Height()) / 2;
    // The window follows the form's bounds.
    SetBounds(left, top, Width(), Height());
    Show();
}

void TfrmRPM::VelaPageGraphicControl1Select() { Close(); }

void TfrmRPM::VelaImageButton1Click() { Close(); }

void TfrmRPM::Image5MouseDown(gui::TMouseButton button, int x, int y) {
    if (button != gui::TMouseButton::mbLeft) return;
    DragStart = {x, y};
    dragging_ = true;
}

void TfrmRPM::Image4MouseMove(int x, int y) {
    // The handle moves with the window, so moving by the offset from the grab point keeps that
    // point under the pointer.
    if (!dragging_) return;
    MoveWindowBy(x - DragStart.x, y - DragStart.y);
}

void TfrmRPM::VelaSlider1Scroll(int position) { VelaPageGraphicControl1.Scroll(position); }

void TfrmRPM::FormMouseWheel(int delta) {
    int position = VelaSlider1.Position();
    // Deltas above 480 either way move the slider by the whole delta, from 120 to 480 by a quarter
    // (120 moves it back by 30), and smaller ones are ignored.
    if (delta > 480 || delta < -480) {
        position -= delta;
    } else if (delta >= 120 || delta <= -120) {
        position -= delta / 4;
    } else {
        return;
    }
    VelaSlider1.SetPosition(position);
}

bool TfrmRPM::MouseWheel(int delta, gui::Point mouse) {
    (void)mouse;
    FormMouseWheel(delta);
    return true;
}

void TfrmRPM::FormShow() { VelaSlider1.SetMax(VelaPageGraphicControl1.GetScrollCount()); }

void TfrmRPM::VelaPageGraphicControl1TabClick() {
    // The position is reset before the new range is set, so each tab opens at its top.
    VelaSlider1.SetPosition(0);
    VelaSlider1.SetMax(VelaPageGraphicControl1.GetScrollCount());
}

void TfrmRPM::Paint(gui::Canvas& canvas) { canvas.FillRect(ClientRect(), gui::FromTColor(gui::clFuchsia)); }

}  // namespace brindle

// The main window's side of the mod description record ("V1"): the mod's
// name over its frame and the description. The author block and the
// uploader line ("V3") and the model choice ("V6") have views of their own
// (MainXTagView, MainModelChoiceView).

#include "app/frm_main.h"

#include "base/text.h"

namespace brindle {

namespace {

ViewRect RectOf(const gui::Control& control) {
    return ViewRect{control.Left(), control.Top(), control.Width(), control.Height()};
}

// Raises a control above its siblings: the last child is painted on top.
void BringToFront(gui::Control& control) {
    gui::Control* parent = control.Parent();
    if (parent == nullptr) return;
    control.SetParent(nullptr);
    control.SetParent(parent);
}

}  // namespace

void TfrmMain::ConnectRecordViews() {
    QXModDescriptionData.SetView(static_cast<ModDescriptionView*>(this));
    CreateSecondaryWindows();
    QXCustomHeaderData.SetView(xtagView_.get());
    QXUpploaderDescriptionData1.SetView(xtagView_.get());
    lblReplaseModel.SetView(modelView_.get());
    ConnectPresentation();
}

// ---- The mod's name and description.

void TfrmMain::SetModNameText(std::u16string_view text) {
    lblModName.SetShowHint(true);
    lblModName.SetEllipsisPosition(true);
    lblModName.SetShowAccelChar(false);
    lblModName.SetCaption(std::u16string(text));
}

void TfrmMain::SetModNameHint(std::u16string_view hint) { lblModName.SetHint(std::u16string(hint)); }
void TfrmMain::SetModNameVisible(bool visible) { lblModName.SetVisible(visible); }
bool TfrmMain::ModNameVisible() const { return lblModName.Visible(); }
int TfrmMain::ModNameWidth() const { return lblModName.Width(); }

int TfrmMain::ModNameTextWidth(std::u16string_view text) const {
    return services_.gui.typeface.TextWidth(lblModName.GetFont(), text);
}

void TfrmMain::PlaceModName(int left, int top) {
    lblModName.SetBounds(left, top, lblModName.Width(), lblModName.Height());
}

void TfrmMain::BringModNameToFront() { BringToFront(lblModName); }

void TfrmMain::SetDescriptionText(std::u16string_view text) {
    lblDescription.SetShowAccelChar(false);
    lblDescription.SetCaption(std::u16string(text));
}

void TfrmMain::SetDescriptionVisible(bool visible) { lblDescription.SetVisible(visible); }
ViewRect TfrmMain::ModNameFrame() const { return RectOf(imgModFrame); }

// The frame is created before its label and above only the background.
void TfrmMain::SendModNameFrameToBack() {}

}  // namespace brindle

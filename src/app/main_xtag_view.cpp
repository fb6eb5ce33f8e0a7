/*
 * Implements the X-tag view on the main window. Each row maps to a caption label and a value
 * label, which every method looks up through LabelsOf and then shows, hides, measures or moves.
 * Showing any row also shows the author frame, and nothing here hides it again.
 */
#include "app/main_xtag_view.h"

#include "app/frm_main.h"

namespace brindle {

MainXTagView::MainXTagView(TfrmMain& window) : w_(window) {}

MainXTagView::RowLabels MainXTagView::LabelsOf(XTagRow row) {
    // Uploader, and any value outside the listed cases, falls through to the uploader labels, so a
    // pair is always returned.
    switch (row) {
        case XTagRow::AutorName:
            return {&w_.lblAutorNameCaption, &w_.lblAutorName};
        case XTagRow::EMail:
            return {&w_.lblEmailCaption, &w_.lblEmailText};
        case XTagRow::Web:
            return {&w_.lblWebCaption, &w_.lblWebText};
        case XTagRow::Uploader:
            break;
    }
    return {&w_.lblUploaderCaption, &w_.lblUploaderText};
}

MainXTagView::ConstRowLabels MainXTagView::LabelsOf(XTagRow row) const {
    // The const overload reuses the mutable one by casting away const; it only reads the pointers
    // and returns them as const.
    RowLabels labels = const_cast<MainXTagView*>(this)->LabelsOf(row);
    return {labels.caption, labels.value};
}

void MainXTagView::ShowRow(XTagRow row, std::u16string_view caption, std::u16string_view value) {
    RowLabels labels = LabelsOf(row);
    // Both labels lose accelerator handling and auto-size before their captions are set, so the
    // widths and heights read back later follow the new text.
    for (gui::TLabel* label : {labels.caption, labels.value}) {
        label->SetShowAccelChar(false);
        label->SetAutoSize(true);
    }
    labels.caption->SetCaption(std::u16string(caption));
    labels.value->SetCaption(std::u16string(value));
    labels.caption->SetVisible(true);
    labels.value->SetVisible(true);
    w_.imgAutorFrame.SetVisible(true);
}

void MainXTagView::HideRow(XTagRow row) {
    RowLabels labels = LabelsOf(row);
    labels.caption->SetVisible(false);
    labels.value->SetVisible(false);
}

// A row counts as visible by its caption label alone.
bool MainXTagView::RowVisible(XTagRow row) const { return LabelsOf(row).caption->Visible(); }

void MainXTagView::SetValueText(XTagRow row, std::u16string_view text, std::u16string_view hint) {
    gui::TLabel* value = LabelsOf(row).value;
    value->SetCaption(std::u16string(text));
    value->SetHint(std::u16string(hint));
    value->SetShowHint(!hint.empty());
}

int MainXTagView::CaptionWidth(XTagRow row) const { return LabelsOf(row).caption->Width(); }
int MainXTagView::CaptionHeight(XTagRow row) const { return LabelsOf(row).caption->Height(); }
int MainXTagView::CaptionTop(XTagRow row) const { return LabelsOf(row).caption->Top(); }

// Measures the text in the value label's font without changing the label.
int MainXTagView::ValueTextWidth(XTagRow row, std::u16string_view text) const {
    return w_.Services().gui.typeface.TextWidth(LabelsOf(row).value->GetFont(), text);
}

void MainXTagView::PlaceRow(XTagRow row, int captionLeft, int valueLeft, int top) {
    RowLabels labels = LabelsOf(row);
    labels.caption->SetBounds(captionLeft, top, labels.caption->Width(), labels.caption->Height());
    labels.value->SetBounds(valueLeft, top, labels.value->Width(), labels.value->Height());
}

ViewRect MainXTagView::Frame() const {
    const gui::Control& frame = w_.imgAutorFrame;
    return ViewRect{frame.Left(), frame.Top(), frame.Width(), frame.Height()};
}

// Only the height changes; the frame keeps its place and width.
void MainXTagView::SetFrameHeight(int height) { w_.imgAutorFrame.SetHeight(height); }
// The frame is created before its labels and lies above only the background.
void MainXTagView::SendFrameToBack() {}

}  // namespace brindle

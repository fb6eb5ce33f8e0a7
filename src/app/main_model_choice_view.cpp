/*
 * Implements the model choice view on the main window: each call goes either to the window's
 * replace button, labels and picture, or to the chooser window's page grid (ModelWindow). Pictures
 * arrive as PNG bytes and are decoded here, and each picture's text is looked up through the
 * label's grid and record. Disabled names are keyed by their parsed model number. The link dialog
 * is made on first use and kept for later calls, owned by this object.
 */
#include "app/main_model_choice_view.h"

#include <map>
#include <string>

#include "app/frm_main.h"
#include "base/text.h"

namespace brindle {

MainModelChoiceView::MainModelChoiceView(TfrmMain& window) : w_(window) {}

MainModelChoiceView::~MainModelChoiceView() = default;

void MainModelChoiceView::ShowReplaceButton(std::u16string_view caption) {
    w_.btnRPM.SetCaption(std::u16string(caption));
    w_.btnRPM.SetVisible(true);
}

void MainModelChoiceView::SetReplaceButtonCaption(std::u16string_view caption) {
    w_.btnRPM.SetCaption(std::u16string(caption));
}
void MainModelChoiceView::HideReplaceButton() { w_.btnRPM.SetVisible(false); }

int MainModelChoiceView::AddPage(std::u16string_view caption, int16_t kind, std::u16string_view language) {
    return w_.ModelWindow->AddPage(std::u16string(caption), kind, std::u16string(language));
}

void MainModelChoiceView::ClearPages() { w_.ModelWindow->ClearPages(); }

void MainModelChoiceView::AddImage(int page, std::u16string_view name, std::span<const uint8_t> png,
                                   uint32_t modelId) {
    // An empty or undecodable PNG leaves an empty picture, and the image is still added with it.
    gui::Picture picture;
    if (!png.empty()) {
        auto decoded = gui::Picture::Decode(png);
        if (decoded) picture = std::move(*decoded);
    }
    // The grid names its pictures from their fragments when the language
    // changes; the record has just listed this one last on the tab.
    std::u16string text;
    // The grid's last pair (p, i) indexes the record's pages and that page's pictures; a page
    // outside the grid, an empty grid page or indices out of range leave the text empty.
    const auto& grid = w_.lblReplaseModel.Grid();
    if (page >= 0 && static_cast<size_t>(page) < grid.size() && !grid[static_cast<size_t>(page)].pictures.empty()) {
        const auto [p, i] = grid[static_cast<size_t>(page)].pictures.back();
        const auto& pages = w_.lblReplaseModel.Record().pages;
        if (p < pages.size() && i < pages[p].pictures.size()) text = utf8_to_utf16(pages[p].pictures[i].text);
    }
    w_.ModelWindow->AddImage(page, std::u16string(name), picture, static_cast<int>(modelId), text);
}

void MainModelChoiceView::SetActivePage(int page) { w_.ModelWindow->VelaPageGraphicControl1.SetActiveTab(page); }

void MainModelChoiceView::SetGridLanguage(std::u16string_view language) {
    w_.ModelWindow->VelaPageGraphicControl1.SetLanguage(std::u16string(language));
}

void MainModelChoiceView::SetDisabledNames(const std::vector<std::pair<std::u16string, std::u16string>>& names) {
    std::map<int, std::u16string> byModel;
    for (const auto& [model, mod] : names) {
        // Subkeys that are not model numbers name nothing in the grid.
        const std::string digits = utf16_to_utf8(model);
        // Only 1 to 9 ASCII digits pass, so stoi cannot overflow: "596" maps to 596, while "",
        // "12a" or a ten-digit key is skipped.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A later duplicate number, such as "07" after "7", overwrites the earlier mod name.
        byModel[std::stoi(digits)] = mod;
    }
    w_.ModelWindow->SetDisabledNames(std::move(byModel));
}

// The name, page and index are unused; only the chooser window's select handler runs.
void MainModelChoiceView::Selected(std::u16string_view, int, int) { w_.ModelWindow->VelaPageGraphicControl1Select(); }

void MainModelChoiceView::ShowMainImage(int page, int index) {
    w_.imgRPM.SetPicture(w_.ModelWindow->PreparedPicture(page, index));
    w_.imgRPM.SetVisible(true);
}

void MainModelChoiceView::SetModelCaption(std::u16string_view text) {
    // Accelerator handling is off, so an '&' in the text is not taken as a marker, and AutoSize
    // lets the width read back by CaptionWidth follow the new text.
    w_.lblNameReplaseModel.SetShowAccelChar(false);
    w_.lblNameReplaseModel.SetAutoSize(true);
    w_.lblNameReplaseModel.SetCaption(std::u16string(text));
}

void MainModelChoiceView::SetModelText(std::u16string_view text, std::u16string_view hint) {
    w_.lblReplaseModelText.SetShowAccelChar(false);
    w_.lblReplaseModelText.SetAutoSize(true);
    w_.lblReplaseModelText.SetCaption(std::u16string(text));
    w_.lblReplaseModelText.SetHint(std::u16string(hint));
    // The hint shows only when there is one, so an empty hint switches off an earlier one.
    w_.lblReplaseModelText.SetShowHint(!hint.empty());
}

// imgReplaseModel is also the rectangle Frame returns, so it shows and hides together with the two
// labels.
void MainModelChoiceView::SetLabelsVisible(bool visible) {
    w_.lblNameReplaseModel.SetVisible(visible);
    w_.lblReplaseModelText.SetVisible(visible);
    w_.imgReplaseModel.SetVisible(visible);
}

bool MainModelChoiceView::LabelsVisible() const { return w_.lblNameReplaseModel.Visible(); }
int MainModelChoiceView::CaptionWidth() const { return w_.lblNameReplaseModel.Width(); }
int MainModelChoiceView::CaptionTop() const { return w_.lblNameReplaseModel.Top(); }

int MainModelChoiceView::ValueTextWidth(std::u16string_view text) const {
    return w_.Services().gui.typeface.TextWidth(w_.lblReplaseModelText.GetFont(), text);
}

// Only the positions change; each label keeps its auto-sized width and height.
void MainModelChoiceView::PlaceLabels(int captionLeft, int valueLeft, int top) {
    w_.lblNameReplaseModel.SetBounds(captionLeft, top, w_.lblNameReplaseModel.Width(), w_.lblNameReplaseModel.Height());
    w_.lblReplaseModelText.SetBounds(valueLeft, top, w_.lblReplaseModelText.Width(), w_.lblReplaseModelText.Height());
}

ViewRect MainModelChoiceView::Frame() const {
    return ViewRect{w_.imgReplaseModel.Left(), w_.imgReplaseModel.Top(), w_.imgReplaseModel.Width(),
                    w_.imgReplaseModel.Height()};
}

void MainModelChoiceView::ShowLinkDialog(std::u16string_view message, std::u16string_view after,
                                         std::u16string_view caption, std::u16string_view linkText,
                                         std::u16string_view address) {
    // The sentence reads on with the add-on's name; the box shows the name
    // again as the link under it.
    std::u16string text(message);
    // For message "Install", link "X" and after "first" the text is "Install X first"; an empty
    // after adds no trailing blank.
    text += u' ';
    text += linkText;
    if (!after.empty()) {
        text += u' ';
        text += after;
    }
    // The dialog is built once, parented to the window, and reused on later calls; its link
    // handler opens the target through the window.
    if (!dialog_) {
        dialog_ = std::make_unique<gui::LinkDialog>(&w_);
        dialog_->OnOpenLink = [this](const std::u16string& target) { w_.OpenUrl(target); };
    }
    dialog_->Show(std::u16string(caption), std::move(text), std::u16string(linkText), std::u16string(address),
                  nullptr);
}

}  // namespace brindle

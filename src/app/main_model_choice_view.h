#pragma once
// The main window's side of the model choice record ("V6"): the chooser
// window's grid filled with the models, the chosen model's picture and
// name on the window, the "change" button, and the dialog that names a
// missing add-on.

#include <memory>

#include "gui/link_dialog.h"
#include "presentation/model_choice_view.h"

namespace brindle {

class TfrmMain;

class MainModelChoiceView final : public ModelChoiceView {
public:
    explicit MainModelChoiceView(TfrmMain& window);
    ~MainModelChoiceView() override;

    void ShowReplaceButton(std::u16string_view caption) override;
    void SetReplaceButtonCaption(std::u16string_view caption) override;
    void HideReplaceButton() override;
    int AddPage(std::u16string_view caption, int16_t kind, std::u16string_view language) override;
    void ClearPages() override;
    void AddImage(int page, std::u16string_view name, std::span<const uint8_t> png, uint32_t modelId) override;
    void SetActivePage(int page) override;
    void SetGridLanguage(std::u16string_view language) override;
    void SetDisabledNames(const std::vector<std::pair<std::u16string, std::u16string>>& names) override;
    void Selected(std::u16string_view name, int page, int index) override;
    void ShowMainImage(int page, int index) override;
    void SetModelCaption(std::u16string_view text) override;
    void SetModelText(std::u16string_view text, std::u16string_view hint) override;
    void SetLabelsVisible(bool visible) override;
    bool LabelsVisible() const override;
    int CaptionWidth() const override;
    int CaptionTop() const override;
    int ValueTextWidth(std::u16string_view text) const override;
    void PlaceLabels(int captionLeft, int valueLeft, int top) override;
    ViewRect Frame() const override;
    void ShowLinkDialog(std::u16string_view message, std::u16string_view after, std::u16string_view caption,
                        std::u16string_view linkText, std::u16string_view address) override;

    // The add-on dialog, once it was shown.
    gui::LinkDialog* Dialog() const { return dialog_.get(); }

private:
    TfrmMain& w_;
    std::unique_ptr<gui::LinkDialog> dialog_;
};

}  // namespace brindle

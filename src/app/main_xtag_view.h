#pragma once
// The main window's side of the X-tag consumers ("V3"): the author block
// (name, e-mail, web site) and the uploader line, each row a caption label
// and a value label over the author frame, which shows with its first row.

#include "gui/label.h"
#include "presentation/xtag_view.h"

namespace brindle {

class TfrmMain;

class MainXTagView final : public XTagView {
public:
    explicit MainXTagView(TfrmMain& window);

    void ShowRow(XTagRow row, std::u16string_view caption, std::u16string_view value) override;
    void HideRow(XTagRow row) override;
    bool RowVisible(XTagRow row) const override;
    void SetValueText(XTagRow row, std::u16string_view text, std::u16string_view hint) override;
    int CaptionWidth(XTagRow row) const override;
    int CaptionHeight(XTagRow row) const override;
    int CaptionTop(XTagRow row) const override;
    int ValueTextWidth(XTagRow row, std::u16string_view text) const override;
    void PlaceRow(XTagRow row, int captionLeft, int valueLeft, int top) override;
    ViewRect Frame() const override;
    void SetFrameHeight(int height) override;
    void SendFrameToBack() override;

private:
    struct RowLabels {
        gui::TLabel* caption;
        gui::TLabel* value;
    };
    struct ConstRowLabels {
        const gui::TLabel* caption;
        const gui::TLabel* value;
    };
    RowLabels LabelsOf(XTagRow row);
    ConstRowLabels LabelsOf(XTagRow row) const;

    TfrmMain& w_;
};

}  // namespace brindle

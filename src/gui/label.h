#pragma once
// The platform's standard label: a caption drawn in the control's font,
// aligned, optionally word-wrapped, on the control's colour unless
// transparent, greyed out when disabled. With AutoSize the label fits its
// size to the caption (only its height while it wraps).

#include <string>
#include <vector>

#include "gui/control.h"

namespace brindle::gui {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public Control {
public:
    explicit TLabel(Control* parent);

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Shortens a single-line caption that does not fit with "...".
    bool EllipsisPosition() const { return ellipsis_; }
    void SetEllipsisPosition(bool value);

    // A single "&" marks the platform's keyboard accelerator and is not
    // shown ("&&" shows one "&"); off, the caption is shown as it is.
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);

    // The caption as it is drawn: its lines at the label's width.
    std::vector<std::u16string> Lines();

protected:
    void Paint(Canvas& canvas) override;
    // Draws `lines` into `rect` (label coordinates); labels that move their
    // text override it.
    virtual void DoDrawText(Canvas& canvas, Rect rect, const std::vector<std::u16string>& lines);
    void DrawLines(Canvas& canvas, Rect rect, const std::vector<std::u16string>& lines);
    void AdjustBounds();

private:
    std::u16string caption_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool wordWrap_ = false;
    bool autoSize_ = true;
    bool transparent_ = false;
    bool ellipsis_ = false;
    bool showAccelChar_ = true;
};

}  // namespace brindle::gui

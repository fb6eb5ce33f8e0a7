/*
 * Works out what a label draws and how big it is. Lines turns the caption into the rows that are
 * drawn: it drops the accelerator marks, then either word-wraps the text or splits it at line
 * breaks, and it may shorten a single row with an ellipsis. AdjustBounds and Paint both work from
 * those rows, so a setter that changes the rows re-runs the sizing before it repaints. Without an
 * owning form there is no typeface, so there is no wrapping, ellipsis or auto-sizing.
 */
#include "gui/label.h"

#include "gui/form.h"

#include <algorithm>

namespace brindle::gui {

namespace {

// Splits at CR, LF or a CR LF pair, keeping empty lines. For example "a\r\nb\n" gives "a", "b" and
// "". Empty text gives one empty line, so a label always has at least one row.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

// Drops every single "&" and turns "&&" into one "&". For example "&File && Edit" becomes "File &
// Edit", and a lone "&" at the end just disappears.
std::u16string WithoutAccelerators(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out.push_back(u'&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

// Default size before any auto-sizing. AdjustBounds does nothing until there is an owning form.
TLabel::TLabel(Control* parent) : Control(parent) { SetBounds(0, 0, 65, 17); }

void TLabel::SetCaption(std::u16string value) {
    // An unchanged caption skips the resize and the repaint.
    if (value == caption_) return;
    caption_ = std::move(value);
    AdjustBounds();
    Invalidate();
}

// Alignment only moves the text within the label, so the size is left alone.
void TLabel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout value) {
    layout_ = value;
    Invalidate();
}

void TLabel::SetWordWrap(bool value) {
    wordWrap_ = value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    AdjustBounds();
}

void TLabel::SetTransparent(bool value) {
    transparent_ = value;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
    showAccelChar_ = value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetEllipsisPosition(bool value) {
    ellipsis_ = value;
    Invalidate();
}

std::vector<std::u16string> TLabel::Lines() {
    // The accelerator marks are removed before wrapping and measuring, so widths match what is
    // drawn.
    const std::u16string shown = showAccelChar_ ? WithoutAccelerators(caption_) : caption_;
    Form* form = OwnerForm();
    if (!form) return SplitLines(shown);
    Typeface& face = form->Context().typeface;
    // A wrapped caption is never shortened; the ellipsis applies only to a single line at a fixed
    // width.
    if (wordWrap_) return face.Wrap(GetFont(), shown, Width());
    auto lines = SplitLines(shown);
    if (ellipsis_ && !autoSize_ && lines.size() == 1) lines[0] = face.Ellipsis(GetFont(), lines[0], Width());
    return lines;
}

void TLabel::AdjustBounds() {
    if (!autoSize_ || !OwnerForm()) return;
    const auto lines = Lines();
    // Example: three rows at a text height of 13 give 39.
    const int height = TextHeight() * static_cast<int>(lines.size());
    if (wordWrap_) {
        // When wrapping, the width is the one the text was wrapped to, so only the height follows
        // the caption.
        SetHeight(height);
        return;
    }
    int width = 0;
    for (const auto& line : lines) width = std::max(width, TextWidth(line));
    SetBounds(Left(), Top(), width, height);
}

void TLabel::Paint(Canvas& canvas) {
    if (!transparent_) canvas.FillRect(ClientRect(), FromTColor(Color()));
    if (caption_.empty()) return;
    const auto lines = Lines();
    Rect rect = ClientRect();
    const int text_height = TextHeight() * static_cast<int>(lines.size());
    // Example: a label 40 high with 26 of text moves the text down by 7.
    if (layout_ == TTextLayout::tlCenter) rect = rect.Offset(0, (Height() - text_height) / 2);
    if (layout_ == TTextLayout::tlBottom) rect = rect.Offset(0, Height() - text_height);
    DoDrawText(canvas, rect, lines);
}

void TLabel::DoDrawText(Canvas& canvas, Rect rect, const std::vector<std::u16string>& lines) {
    DrawLines(canvas, rect, lines);
}

void TLabel::DrawLines(Canvas& canvas, Rect rect, const std::vector<std::u16string>& lines) {
    const int line_height = TextHeight();
    auto draw = [&](Rect r, TColor color) {
        Font font = GetFont();
        font.Color = color;
        int y = r.top;
        for (const auto& line : lines) {
            const int w = canvas.TextWidth(font, line);
            int x = r.left;
            // Example: a row 100 wide and text 40 wide start at left + 30.
            if (alignment_ == TAlignment::taCenter) x = r.left + (r.Width() - w) / 2;
            if (alignment_ == TAlignment::taRightJustify) x = r.right - w;
            canvas.TextOut(font, x, y, line);
            y += line_height;
        }
    };
    if (!Enabled()) {
        // The platform's engraved look of disabled text.
        draw(rect.Offset(1, 1), clBtnHighlight);
        draw(rect, clBtnShadow);
        return;
    }
    draw(rect, GetFont().Color);
}

}  // namespace brindle::gui

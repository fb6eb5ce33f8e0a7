/*
 * Extends a label with line-based vertical scrolling. Drawing first rewrites the caption's line
 * breaks as CR LF and counts its wrapped lines through the owner form's typeface. It then reports
 * the scroll range through OnCaptionChange and moves the drawing rectangle up by whole text lines.
 */
#include "controls/TRVLabel.h"

#include "gui/form.h"

namespace brindle::controls {

namespace {

// Line breaks as the multi-line edit gives them back: CR LF.
std::u16string WithCrLf(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            // A lone CR, a lone LF and a CR LF pair each become one CR LF. For example, "a\rb\nc"
            // gives "a\r\nb\r\nc".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

TRVLabel::TRVLabel(gui::Control* parent) : gui::TLabel(parent) {}

void TRVLabel::SetScrollPos(int value) {
    scrollPos_ = value;
    Invalidate();
}

int TRVLabel::GetAllLinesCount() {
    const std::u16string rewritten = WithCrLf(Caption());
    // The caption is written back only when the rewrite changed it.
    if (rewritten != Caption()) SetCaption(rewritten);
    gui::Form* form = OwnerForm();
    if (!form) return 0;
    return static_cast<int>(form->Context().typeface.Wrap(GetFont(), Caption(), Width()).size());
}

bool TRVLabel::CalcScrollParam() {
    int max = 0;
    int min = 0;
    const bool scrolls = !Caption().empty() && txtHeight_ * allLinesCount_ > Height() && txtHeight_ != 0;
    // For example, 20 lines of height 16 in a 100-pixel label fit 6 lines, so max is 14.
    if (scrolls) max = allLinesCount_ - Height() / txtHeight_;
    if (OnCaptionChange) OnCaptionChange(*this, max, min);
    return scrolls;
}

void TRVLabel::DoDrawText(gui::Canvas& canvas, gui::Rect rect, const std::vector<std::u16string>& lines) {
    if (Caption().empty()) return;
    if (!Enabled()) {
        DrawLines(canvas, rect, lines);
        return;
    }
    allLinesCount_ = GetAllLinesCount();
    txtHeight_ = TextHeight();
    // A position past the last line keeps the line drawn before, and so does a caption that fits
    // without scrolling.
    if (CalcScrollParam() && scrollPos_ <= allLinesCount_ - 1) {
        rect.top -= scrollPos_ * txtHeight_;
        currentVisibleLine_ = scrollPos_;
    } else {
        rect.top -= currentVisibleLine_ * txtHeight_;
    }
    DrawLines(canvas, rect, Lines());
}

}  // namespace brindle::controls

#pragma once
// What the X-tag consumers show, seen from the records: rows of a caption
// label and a value label over a frame picture. The author block has the
// rows name, e-mail and web site; the uploader line has one row. The main
// window implements it with its controls; tests and the command line use
// plain ones. Sizes are in pixels.

#include <string_view>

#include "presentation/mod_description_view.h"

namespace brindle {

enum class XTagRow { AutorName, EMail, Web, Uploader };

class XTagView {
public:
    virtual ~XTagView() = default;

    // Sets both labels' texts and shows them. Neither label shows
    // accelerator characters; the caption label sizes itself to its text.
    virtual void ShowRow(XTagRow row, std::u16string_view caption, std::u16string_view value) = 0;
    virtual void HideRow(XTagRow row) = 0;
    virtual bool RowVisible(XTagRow row) const = 0;
    // Replaces the value label's text; a non-empty hint is shown on hover
    // (in the parent's hint window), an empty one shows none.
    virtual void SetValueText(XTagRow row, std::u16string_view text, std::u16string_view hint) = 0;

    virtual int CaptionWidth(XTagRow row) const = 0;
    virtual int CaptionHeight(XTagRow row) const = 0;
    virtual int CaptionTop(XTagRow row) const = 0;
    // Width of `text` in the value label's font.
    virtual int ValueTextWidth(XTagRow row, std::u16string_view text) const = 0;
    virtual void PlaceRow(XTagRow row, int captionLeft, int valueLeft, int top) = 0;

    // The frame picture that anchors the rows.
    virtual ViewRect Frame() const = 0;
    virtual void SetFrameHeight(int height) = 0;
    virtual void SendFrameToBack() = 0;
};

}  // namespace brindle

#pragma once
// What the mod description record ("V1") shows, seen from the record: the
// mod's name in a label over a frame picture, and the description in a
// scrolling label. The main window implements it with its controls; tests
// and the command line use plain ones. Sizes are in pixels.

#include <string_view>

namespace brindle {

struct ViewRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class ModDescriptionView {
public:
    virtual ~ModDescriptionView() = default;

    // The name label shows hints, cuts a long text with an end ellipsis and
    // shows ampersands as they are (no accelerator characters).
    virtual void SetModNameText(std::u16string_view text) = 0;
    // An empty hint shows none.
    virtual void SetModNameHint(std::u16string_view hint) = 0;
    virtual void SetModNameVisible(bool visible) = 0;
    virtual bool ModNameVisible() const = 0;
    virtual int ModNameWidth() const = 0;
    // Width of `text` in the name label's font.
    virtual int ModNameTextWidth(std::u16string_view text) const = 0;
    virtual void PlaceModName(int left, int top) = 0;
    virtual void BringModNameToFront() = 0;

    // The description label shows no accelerator characters either.
    virtual void SetDescriptionText(std::u16string_view text) = 0;
    virtual void SetDescriptionVisible(bool visible) = 0;

    // The frame picture behind the name, which anchors it.
    virtual ViewRect ModNameFrame() const = 0;
    // Sends the frame (and its parent control) to the back.
    virtual void SendModNameFrameToBack() = 0;
};

}  // namespace brindle

#pragma once
// What the model choice record ("V6") shows, seen from the record: the
// button that opens the model chooser, the chooser's grid of pages and
// pictures, the chosen model's picture on the main window, the caption and
// value labels ("Replaces:" and the model's name) over a frame picture,
// and the dialog that names a missing add-on. The main window implements
// it with its controls; tests use plain ones. Sizes are in pixels.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/mod_description_view.h"

namespace brindle {

class ModelChoiceView {
public:
    virtual ~ModelChoiceView() = default;

    // The button that opens the chooser.
    virtual void ShowReplaceButton(std::u16string_view caption) = 0;
    virtual void SetReplaceButtonCaption(std::u16string_view caption) = 0;
    virtual void HideReplaceButton() = 0;

    // The chooser grid. AddPage gets the page's caption fragment, its kind
    // and the language, and returns the tab's index; AddImage adds a picture
    // to a tab. `png` is empty for a picture that does not decode (the
    // model can still be chosen). The bytes live until the next read.
    virtual int AddPage(std::u16string_view caption, int16_t kind, std::u16string_view language) = 0;
    // Empties the grid: a new read of the entry (the rollback reads the
    // uninstaller's) fills it from the start.
    virtual void ClearPages() = 0;
    virtual void AddImage(int page, std::u16string_view name, std::span<const uint8_t> png, uint32_t modelId) = 0;
    virtual void SetActivePage(int page) = 0;
    virtual void SetGridLanguage(std::u16string_view language) = 0;
    // Models other installed mods replaced: model number and the mod's name.
    virtual void SetDisabledNames(const std::vector<std::pair<std::u16string, std::u16string>>& names) = 0;
    // The grid's selection event; the chooser window closes on it.
    virtual void Selected(std::u16string_view name, int page, int index) = 0;

    // The main window's picture shows the grid's prepared picture of a tab's
    // picture (over the normal or the "replaced" background).
    virtual void ShowMainImage(int page, int index) = 0;

    // The caption and value labels; neither shows accelerator characters.
    virtual void SetModelCaption(std::u16string_view text) = 0;
    // A non-empty hint is shown on hover, an empty one shows none.
    virtual void SetModelText(std::u16string_view text, std::u16string_view hint) = 0;
    virtual void SetLabelsVisible(bool visible) = 0;
    virtual bool LabelsVisible() const = 0;
    virtual int CaptionWidth() const = 0;
    virtual int CaptionTop() const = 0;
    // Width of `text` in the value label's font.
    virtual int ValueTextWidth(std::u16string_view text) const = 0;
    virtual void PlaceLabels(int captionLeft, int valueLeft, int top) = 0;
    virtual ViewRect Frame() const = 0;

    // A warning box centred on the main window: `message`, then a link
    // reading `linkText` that opens `address`, then `after`, on one line,
    // under `caption`, with one "Ok" button.
    virtual void ShowLinkDialog(std::u16string_view message, std::u16string_view after, std::u16string_view caption,
                                std::u16string_view linkText, std::u16string_view address) = 0;
};

}  // namespace brindle

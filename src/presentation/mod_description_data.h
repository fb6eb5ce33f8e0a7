#pragma once
// TQXModDescriptionData, the "V1" data record every package carries first:
// the mod's name, description, numbers and folder hints. Reading it tells
// the manager whether the running package is an installer (mode 1) or an
// uninstaller (mode 2), fills the manager's numbers and the
// "MOD_DESCRIPTION" section of its PackageIni, and shows the name and the
// description through a ModDescriptionView. It also produces the "V1"
// entry of an uninstaller: the same block with mode 2 and the game folder
// as the uninstall path.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/expected.h"
#include "engine/action.h"
#include "presentation/mod_description_record.h"
#include "presentation/mod_description_view.h"

namespace brindle {

class TQXModDescriptionData : public TQXAction {
public:
    static constexpr int kMinLabelOffset = 4;
    static constexpr int kMaxLabelOffset = 30;
    static constexpr std::u16string_view kSection = u"MOD_DESCRIPTION";

    explicit TQXModDescriptionData(FileSystem& files);

    // The view the record shows its data in (null: none). Assigning hides
    // the name and the description until there is data.
    void SetView(ModDescriptionView* view);

    // Offsets of the name label inside its frame, kept within 4..30.
    int TopFirstLabel() const { return topFirstLabel_; }
    void SetTopFirstLabel(int value);
    int LeftFirstLabel() const { return leftFirstLabel_; }
    void SetLeftFirstLabel(int value);

    // The block as read (with mode 2 when it came from an installer) and
    // the decoded texts.
    const std::array<uint8_t, mod_description::kBlockSize>& Block() const { return block_; }
    const std::u16string& ModName() const { return modName_; }
    const std::u16string& DescriptionText() const { return description_; }

    // Reads the entry from the manager's package. A text field without its
    // NUL, or a description longer than the payload has left, is refused.
    Status ReadData() override;
    // The uninstaller's entry: mode 2, the uninstall path set to the
    // manager's GamePath, and the same description. A game folder path
    // that does not fit the field is refused, never cut.
    Status GetData(std::vector<uint8_t>& buffer) override;
    uint64_t GetDataSize() override;

    // Fills and shows the labels (the window calls RefreshDataControls
    // after a language change).
    void SetDataToControls();
    void RefreshDataControls() { SetDataToControls(); }
    void SetPosLabels();
    void SetSizeLabels(int margin, int width);

private:
    bool Reversing() const;

    ModDescriptionView* view_ = nullptr;
    int topFirstLabel_ = 8;
    int leftFirstLabel_ = 4;
    std::array<uint8_t, mod_description::kBlockSize> block_{};
    std::u16string modName_;
    std::u16string description_;
};

}  // namespace brindle

#pragma once
// TQXReplaseModel, the "V6" data record: the models a mod can replace. It
// fills the model chooser (one tab per page, one picture per model),
// preselects the model X-tag 10 names, and whenever a model is chosen
// publishes that model's ini fragment into the manager's PackageIni, where
// the install actions find the archive entries and configuration lines for
// it (sections "N3", "N6"...). The default model's sections are also kept
// as "DEFAULT_N3"... It shows the choice through a ModelChoiceView and
// produces the uninstaller's "V6": only the chosen model, or no model at
// all (marker 0, no pages) when none was chosen.
//
// Model 43948 depends on an add-on in the game folder ("cleo\skin.img"):
// a player's choice of it is refused, with a dialog naming the add-on,
// while the add-on is missing. The package's own preselection of it is
// applied without the check.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "engine/action.h"
#include "presentation/model_choice_record.h"
#include "presentation/model_choice_view.h"

namespace brindle {

class TQXReplaseModel : public TQXAction {
public:
    static constexpr std::u16string_view kRpmSection = u"RPM";
    static constexpr std::u16string_view kAddOnFile = u"cleo\\skin.img";
    // The entry is read whole before anything is published.
    static constexpr uint64_t kMaxEntryBytes = uint64_t{256} << 20;

    // Model number and the name of the mod that replaced it.
    using InstalledModels = std::vector<std::pair<std::u16string, std::u16string>>;

    explicit TQXReplaseModel(FileSystem& files);

    // The view the record shows its data in (null: none).
    void SetView(ModelChoiceView* view) { view_ = view; }
    ModelChoiceView* View() const { return view_; }

    // The entry as read.
    const ModelChoiceRecord& Record() const { return record_; }
    // The chosen model (none before a choice).
    std::optional<uint32_t> ChosenModel() const;
    const std::u16string& ChosenText() const { return chosenText_; }
    // Pictures that could not be decoded, one message each; their models
    // can still be chosen.
    const std::vector<std::string>& Problems() const { return problems_; }

    // A tab of the chooser: its pictures as (page, picture) of the entry.
    struct GridPage {
        std::u16string caption;
        int16_t kind = 0;
        std::vector<std::pair<size_t, size_t>> pictures;
    };
    const std::vector<GridPage>& Grid() const { return grid_; }

    // Reads the entry from the manager's package: the whole entry is read
    // and checked before the chooser is filled or PackageIni is touched.
    Status ReadData() override;
    // The uninstaller's entry (see the class comment).
    Status GetData(std::vector<uint8_t>& buffer) override;
    uint64_t GetDataSize() override;

    // The grid's click handler: applies the choice of the picture `index`
    // of tab `page`. `name` is the name the grid shows. False when the
    // choice is refused (the add-on is missing) or names no picture.
    bool ImageClick(std::u16string_view name, int page, int index);
    // Without a window nobody clicks: when nothing is chosen yet, choose
    // the first model of the first tab, as the package offers it.
    bool ApplyDefaultChoice();

    // The model's display name from its fragment: the key of the current
    // language in section `id`, else key "en".
    std::u16string GetModelName(std::u16string_view text, uint32_t id) const;

    // With wPath "name": the models installed mods replaced, read below
    // HKEY_LOCAL_MACHINE\<wData>, go to the chooser to be greyed out.
    void SetAccount(const std::u16string& wPath, const std::u16string& wData) override;
    // The subkeys (model numbers) of `key` below HKEY_LOCAL_MACHINE, each
    // with its string value `valueName` (the replacing mod's name); those
    // without one are left out. Nothing when the key or the manager's
    // registry is missing.
    InstalledModels GetInstalledModsInfo(const std::u16string& key, const std::u16string& valueName);
    void SetLanguage() override;
    void Finish() override;
    void SetDataToControls();
    void RefreshDataControls();
    void SetPosLabels();

private:
    bool Reversing() const;
    // The chosen model's picture goes to the window: not once the window
    // has taken the choice away (it clears Visible as the run starts), nor
    // while a failed run rolls back.
    bool ShowsChoice() const;
    Status ReadEntry(std::vector<uint8_t>& entry);
    void ReadReplace();
    void Preselect(int page, int index, uint32_t model);
    void MergeIntoPackageIni(std::u16string_view fragment);
    const ModelPicture* PictureAt(int page, int index) const;
    std::u16string Lang() const;

    ModelChoiceView* view_ = nullptr;
    ModelChoiceRecord record_;
    std::vector<GridPage> grid_;
    std::vector<std::vector<bool>> decodable_;
    std::optional<int> allPage_;
    std::vector<std::string> problems_;

    bool chosen_ = false;
    uint32_t chosenId_ = 0;
    std::u16string chosenText_;
    std::u16string modelText_;
    bool firstChoiceApplied_ = false;
};

}  // namespace brindle

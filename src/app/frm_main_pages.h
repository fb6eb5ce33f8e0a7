#pragma once
// What the progress page changes on the selection page, kept so that a run
// refused before it began can put the selection page back as it was.

#include <string>
#include <vector>

namespace brindle {

class TfrmMain;

struct SelectionPageState {
    std::vector<bool> shown;  // the controls of SelectionPageControls, in order
    bool authorShown = false;
    bool uploaderShown = false;
    std::u16string modName;
    int modNameLeft = 0;
    std::u16string status;
    std::u16string description;
    int descriptionHeight = 0;
    int sliderHeight = 0;
};

SelectionPageState KeepSelectionPage(TfrmMain& form);
void RestoreSelectionPage(TfrmMain& form, const SelectionPageState& state);

}  // namespace brindle

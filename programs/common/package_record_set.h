#pragma once
// What a program without a window links to a manager before it loads a
// package: the data records (description, screenshots, tags and credits,
// model choices) and every install action. The credits go to PackageIni
// only, and with no chooser the package's preselected model, or its first,
// is the choice. They live as long as the set.
//
//   TQXActionManager manager(services);
//   PackageRecordSet records(files, manager);
//   manager.LoadData(); records.ApplyDefaultChoice(); manager.Start();

#include "actions/install_actions.h"
#include "engine/action_manager.h"
#include "platform/file_system.h"
#include "presentation/mod_description_data.h"
#include "presentation/model_choice_data.h"
#include "presentation/screenshot_reader.h"
#include "presentation/xtag_data.h"

namespace brindle {

class PackageRecordSet {
public:
    PackageRecordSet(FileSystem& files, TQXActionManager& manager);
    PackageRecordSet(const PackageRecordSet&) = delete;
    PackageRecordSet& operator=(const PackageRecordSet&) = delete;

    // After LoadData; false when the package offers no model to choose.
    bool ApplyDefaultChoice() { return models_.ApplyDefaultChoice(); }

private:
    TQXModDescriptionData description_;
    TQXScrinsReader screenshots_;
    TQXXTEGData xtags_;
    TQXCustomHeaderData autor_;
    TQXUpploaderDescriptionData uploader_;
    TQXReplaseModel models_;
    InstallActionSet actions_;
};

}  // namespace brindle

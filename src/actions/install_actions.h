#pragma once
// The install actions this build has, created together and linked to one
// manager, for the programs that run packages. Each action registers with
// the manager for the records with its identifier; they live as long as
// the set.
//
//   TQXActionManager manager(services);
//   InstallActionSet actions(manager);
//   manager.SetFileName(...); manager.LoadData(); manager.Start();

#include "actions/archive_delete_action.h"
#include "actions/archive_install_action.h"
#include "actions/copy_action.h"
#include "actions/delete_action.h"
#include "actions/registry_action.h"
#include "actions/replace_string_action.h"
#include "actions/settings_action.h"
#include "engine/action_manager.h"

namespace brindle {

class InstallActionSet {
public:
    // Uses the manager's file service.
    explicit InstallActionSet(TQXActionManager& manager);
    InstallActionSet(const InstallActionSet&) = delete;
    InstallActionSet& operator=(const InstallActionSet&) = delete;

    TQXCopyAction& Copy() { return copy_; }
    TQXActionDelete& Delete() { return delete_; }
    TQXActionGTAInstallSA& ArchiveInstall() { return archiveInstall_; }
    TQXActionGTADeleteSA& ArchiveDelete() { return archiveDelete_; }
    TQXRegistry& RegistryAction() { return registry_; }
    TQXActionGTASettings& Settings() { return settings_; }
    TQXActionReplaseString& ReplaceString() { return replaceString_; }

private:
    TQXCopyAction copy_;
    TQXActionDelete delete_;
    TQXActionGTAInstallSA archiveInstall_;
    TQXActionGTADeleteSA archiveDelete_;
    TQXRegistry registry_;
    TQXActionGTASettings settings_;
    TQXActionReplaseString replaceString_;
};

}  // namespace brindle

/*
 * Creates each install action on the manager's file service, then links every one to that manager.
 * All seven members are fully constructed, in the order they are declared, before the body links
 * any of them.
 */
#include "actions/install_actions.h"

namespace brindle {

InstallActionSet::InstallActionSet(TQXActionManager& manager)
    : copy_(manager.Services().files),
      delete_(manager.Services().files),
      archiveInstall_(manager.Services().files),
      archiveDelete_(manager.Services().files),
      registry_(manager.Services().files),
      settings_(manager.Services().files),
      replaceString_(manager.Services().files) {
    copy_.SetActionManager(&manager);
    delete_.SetActionManager(&manager);
    archiveInstall_.SetActionManager(&manager);
    archiveDelete_.SetActionManager(&manager);
    registry_.SetActionManager(&manager);
    settings_.SetActionManager(&manager);
    replaceString_.SetActionManager(&manager);
}

}  // namespace brindle

#include "actions/install_actions.h"

namespace brindle {

InstallActionSet::InstallActionSet(TQXActionManager& manager)
    : copy_(manager.Services().files), delete_(manager.Services().files) {
    copy_.SetActionManager(&manager);
    delete_.SetActionManager(&manager);
}

}  // namespace brindle

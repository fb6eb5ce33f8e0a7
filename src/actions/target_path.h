#pragma once
// Where a path from a record lands: below the environment folder the record
// names, or below the game folder. The path is confined to that folder by
// the rules of package_path.h, links on the way included, before any action
// touches it.

#include <string>
#include <string_view>

#include "base/expected.h"
#include "engine/action_manager.h"
#include "platform/file_system.h"

namespace brindle {

struct TargetPath {
    std::u16string Base;      // the folder the record targets, without trailing separator
    std::u16string Relative;  // canonical, '\' separators, never empty
    std::u16string Full;      // Base and Relative joined
};

// The folder `envVar` names (EnVarPath), or the game folder for an empty or
// unknown name, without trailing separator; "" when none is set.
std::u16string target_base(const TQXActionManager& manager, std::u16string_view envVar);

// `path` below `base`, confined and checked for links.
Expected<TargetPath> resolve_target_in(FileSystem& files, std::u16string_view base, std::u16string_view path);
// `path` below the folder `envVar` names.
Expected<TargetPath> resolve_target(const TQXActionManager& manager, FileSystem& files, std::u16string_view envVar,
                                    std::u16string_view path);

}  // namespace brindle

/*
 * Turns a record's path into a target below a base folder, the environment folder the manager
 * resolves or else the game folder. The path is confined and checked for links below that base
 * before Base, Relative and Full are filled.
 */
#include "actions/target_path.h"

#include "base/path.h"
#include "engine/package_path.h"
#include "platform/win_error.h"

namespace brindle {

std::u16string target_base(const TQXActionManager& manager, std::u16string_view envVar) {
    const TEnviromentData folder = manager.EnVarPath(envVar);
    // An empty folder Path falls back to the game folder; when both are empty, resolve_target_in
    // refuses the empty base with kPathNotFound.
    const std::u16string& base = folder.Path.empty() ? manager.GamePath() : folder.Path;
    return std::u16string(path_without_trailing_separator(base));
}

Expected<TargetPath> resolve_target_in(FileSystem& files, std::u16string_view base, std::u16string_view path) {
    if (base.empty()) return make_error("no target folder is set", win_error::kPathNotFound);
    BRINDLE_TRY(std::u16string relative, confine_package_path(path));
    BRINDLE_CHECK(check_no_links_below(files, base, relative));
    TargetPath target{std::u16string(base), std::move(relative), {}};
    target.Full = path_join(target.Base, target.Relative);
    return target;
}

Expected<TargetPath> resolve_target(const TQXActionManager& manager, FileSystem& files, std::u16string_view envVar,
                                    std::u16string_view path) {
    return resolve_target_in(files, target_base(manager, envVar), path);
}

}  // namespace brindle

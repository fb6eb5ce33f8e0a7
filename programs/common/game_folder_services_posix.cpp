/*
 * Builds the POSIX services for a game folder: with no folder or no Wine prefix, the native
 * registry and processes; inside a prefix, processes bound to the resolved prefix, the prefix's
 * documents folder, and the registry through the wine program found on PATH, or the native
 * registry when none is found.
 */
#include <cstdlib>

#include "base/text.h"
#include "common/game_folder_services.h"
#include "platform/app_services.h"
#include "platform/native_services.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/sqlite_registry.h"
#include "platform/posix/wine_prefix.h"
#include "platform/posix/wine_registry.h"
#include "platform/posix/wine_windows_path.h"

namespace brindle {

namespace {

// When realpath fails the path is kept as given; the buffer realpath allocates is freed after
// copying.
std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string text(real);
    std::free(real);
    return text;
}

}  // namespace

GameFolderServices game_folder_services(std::u16string_view game_folder) {
    GameFolderServices services;
    const std::optional<std::string> prefix =
        game_folder.empty() ? std::nullopt : find_wine_prefix(utf16_to_utf8(game_folder));
    if (!prefix) {
        services.registry = make_native_registry();
        services.processes = make_native_processes();
        return services;
    }
    services.wine_prefix = utf8_to_utf16(*prefix);
    services.documents = utf8_to_utf16(wine_documents_folder(*prefix, wine_user_name()));
    services.processes = make_posix_processes(resolved(*prefix));
    // An unset PATH is searched as an empty one.
    const char* search = std::getenv("PATH");
    if (std::optional<std::string> wine = find_wine_program(search != nullptr ? search : "")) {
        services.registry = make_wine_registry(*prefix, *wine);
        // The prefix is captured by copy so the function outlives this call; a folder the prefix
        // cannot map keeps its own text.
        services.registry_folder = [prefix = *prefix](std::u16string_view folder) {
            const std::optional<std::string> windows = wine_windows_path(prefix, utf16_to_utf8(folder));
            return windows ? utf8_to_utf16(*windows) : std::u16string(folder);
        };
        services.note = u"Wine prefix: " + services.wine_prefix + u" (registry through wine reg)";
    } else {
        // Without a wine program the note says where the native registry's database is, or the
        // error met looking for it.
        services.registry = make_native_registry();
        const auto database = default_registry_database();
        services.note = u"Wine prefix: " + services.wine_prefix + u" (Wine is not installed: " +
                        (database ? u"the registry is kept in " + utf8_to_utf16(*database) + u" instead)"
                                  : utf8_to_utf16(database.error().message) + u")");
    }
    return services;
}

}  // namespace brindle

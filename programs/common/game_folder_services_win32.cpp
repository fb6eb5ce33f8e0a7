#include "common/game_folder_services.h"

#include "platform/app_services.h"
#include "platform/native_services.h"

namespace brindle {

GameFolderServices game_folder_services(std::u16string_view game_folder) {
    (void)game_folder;  // Windows has one registry and one documents folder
    GameFolderServices services;
    services.registry = make_native_registry();
    services.processes = make_native_processes();
    return services;
}

}  // namespace brindle

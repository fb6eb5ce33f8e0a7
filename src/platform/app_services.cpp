/*
 * Builds each native system service once and gathers them into one owning NativeAppServices, whose
 * view() lends them out as plain pointers.
 */
#include "platform/app_services.h"

namespace brindle {

NativeAppServices make_native_app_services() {
    NativeAppServices services;
    services.locks = make_native_named_locks();
    services.processes = make_native_processes();
    services.folder_browser = make_native_folder_browser();
    services.start_menu = make_native_start_menu();
    services.messages = make_native_window_messages();
    return services;
}

}  // namespace brindle

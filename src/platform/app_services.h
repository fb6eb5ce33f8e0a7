#pragma once
// The system services the installer application uses beyond the engine's:
// the installation lock, the running-game check, the folder picker, the
// Start-menu shortcut and the messages of the mod-manager hand-off.

#include <memory>

#include "platform/folder_browser.h"
#include "platform/named_lock.h"
#include "platform/processes.h"
#include "platform/start_menu.h"
#include "platform/window_messages.h"

namespace brindle {

// Borrowed pointers: the owner (NativeAppServices, or a test's fakes)
// outlives the application.
struct AppServices {
    NamedLocks* locks = nullptr;
    Processes* processes = nullptr;
    FolderBrowser* folder_browser = nullptr;
    StartMenu* start_menu = nullptr;
    WindowMessages* messages = nullptr;
};

// The implementations of the system we build for, owned together.
struct NativeAppServices {
    std::unique_ptr<NamedLocks> locks;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<FolderBrowser> folder_browser;
    std::unique_ptr<StartMenu> start_menu;
    std::unique_ptr<WindowMessages> messages;

    AppServices view() const {
        return AppServices{locks.get(), processes.get(), folder_browser.get(), start_menu.get(), messages.get()};
    }
};

std::unique_ptr<NamedLocks> make_native_named_locks();
std::unique_ptr<Processes> make_native_processes();
// Linux: zenity or kdialog when one is installed; without either, browse()
// answers nullopt and the application draws its own chooser (see
// native_folder_browser_available).
std::unique_ptr<FolderBrowser> make_native_folder_browser();
std::unique_ptr<StartMenu> make_native_start_menu();
std::unique_ptr<WindowMessages> make_native_window_messages();
NativeAppServices make_native_app_services();

// Whether the native folder browser can show a picker at all (Windows:
// always; Linux: when zenity or kdialog is found on PATH).
bool native_folder_browser_available();

}  // namespace brindle

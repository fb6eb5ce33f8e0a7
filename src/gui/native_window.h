#pragma once
// The window of the system the program runs on: Win32 layered windows on
// Windows, SDL elsewhere, with the clipboard and the taskbar progress that
// go with it. Only programs choose a back end; the windows themselves see
// the interfaces.

#include <memory>
#include <string>

#include "base/expected.h"
#include "gui/clipboard.h"
#include "gui/taskbar_progress.h"
#include "gui/window_backend.h"

namespace brindle::gui {

struct WindowOptions {
    std::u16string title;
    int width = 0;
    int height = 0;
    // The window of the program's main form, for its secondary windows:
    // they get no taskbar button and stay above it. It must be a window of
    // the same kind (made here) and outlive the new one; anything else is
    // ignored.
    WindowBackend* owner = nullptr;
};

struct NativeWindow {
    std::unique_ptr<WindowBackend> backend;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<TaskbarProgress> taskbar;
};

// Opens a hidden, borderless window; fails when there is no window system.
Expected<NativeWindow> MakeNativeWindow(const WindowOptions& options);

}  // namespace brindle::gui

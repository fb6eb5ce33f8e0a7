/*
 * Builds the platform's window together with its clipboard and taskbar progress. Win32 is used on
 * Windows and SDL elsewhere. An owner of the wrong kind is dropped by the dynamic_cast, and the
 * window is then made without an owner.
 */
#include "gui/native_window.h"

#ifdef _WIN32
#include "gui/win32/win32_backend.h"
#include "gui/win32/win32_clipboard.h"
#include "gui/win32/win32_taskbar_progress.h"
#else
#include "base/text.h"
#include "gui/sdl/sdl_backend.h"
#include "gui/sdl/sdl_clipboard.h"
#endif

namespace brindle::gui {

Expected<NativeWindow> MakeNativeWindow(const WindowOptions& options) {
    NativeWindow w;
#ifdef _WIN32
    auto* owner = dynamic_cast<Win32Backend*>(options.owner);
    auto created = Win32Backend::Create(options.title, options.width, options.height, owner ? owner->Handle() : nullptr);
    if (!created) return std::move(created).error();
    // The handle is read before the back end is moved out of `created`.
    void* handle = (*created)->Handle();
    w.clipboard = std::make_unique<Win32Clipboard>(handle);
    w.taskbar = std::make_unique<Win32TaskbarProgress>(handle);
    w.backend = std::move(*created);
#else
    auto created = SdlBackend::Create(utf16_to_utf8(options.title), options.width, options.height,
                                      dynamic_cast<SdlBackend*>(options.owner));
    if (!created) return std::move(created).error();
    w.backend = std::move(*created);
    w.clipboard = std::make_unique<SdlClipboard>();
    // Outside Windows there is no taskbar progress, so a no-op one is used.
    w.taskbar = std::make_unique<NoTaskbarProgress>();
#endif
    return w;
}

}  // namespace brindle::gui

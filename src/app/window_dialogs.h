#pragma once
// The message boxes of the window program where the system has none of its
// own (Linux): every box, the window's and the engine's, is the toolkit's
// message box. While the main window is on the screen the box covers it
// and waits, the window thread's loop going on underneath; before the
// window shows (start-up, a package refused) or while it stays hidden (a
// hand-off), the box gets a small window of its own. Where no window can
// be opened at all, `fallback` shows the box (standard error).

#include <functional>
#include <optional>
#include <string>

#include "base/expected.h"
#include "gui/form.h"
#include "gui/link_dialog.h"
#include "gui/message_box.h"
#include "gui/message_loop.h"
#include "gui/native_window.h"
#include "platform/dialogs.h"

namespace brindle {

class WindowDialogs final : public Dialogs {
public:
    // Opens a window (MakeNativeWindow in programs, headless ones in tests).
    using WindowMaker = std::function<Expected<gui::NativeWindow>(const gui::WindowOptions&)>;

    // `title` names the box windows and stands in for an empty caption.
    WindowDialogs(gui::GuiContext context, WindowMaker make, Dialogs& fallback, std::u16string title);

    // The main window and the loop that runs it, once they exist; null
    // detaches them (before they go).
    void Attach(gui::Form* window, gui::MessageLoop* loop);

    DialogAnswer message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                             DialogButtons buttons) override;
    // On the main window the link is the toolkit's clickable link, opened
    // through OnOpenLink; a box in a window of its own names the address
    // in words.
    void link_box(std::u16string_view text, const DialogLink& link, std::u16string_view caption,
                  DialogKind kind) override;

    // Opens a link box's address (the window's URL opener); none: the link
    // opens nothing.
    std::function<void(const std::u16string& address)> OnOpenLink;

    // Where the system has boxes of its own (Windows) the plain boxes are
    // the system's: they all go to `fallback`, and only a link box on the
    // shown main window is the toolkit's.
    void SetPlainBoxesToFallback(bool on) { plainToFallback_ = on; }

    // Raised with each box once it shows, on the main window or in its own;
    // a test answers it from here.
    std::function<void(gui::MessageBox& box)> OnBoxShown;

    // The size of a box window for `text`: the box's panel with a margin.
    gui::Point BoxWindowSize(std::u16string_view caption, std::u16string_view text, DialogButtons buttons);

private:
    DialogAnswer OnMainWindow(std::u16string caption, std::u16string text, DialogButtons buttons);
    bool MainWindowShows() const;
    // Keeps the main window going until the box on it has its answer.
    void WaitOnMainWindow(const std::optional<DialogAnswer>& answer);
    DialogAnswer InOwnWindow(std::u16string caption, std::u16string text, DialogKind kind, DialogButtons buttons);

    gui::GuiContext context_;
    WindowMaker make_;
    Dialogs& fallback_;
    std::u16string title_;
    gui::Form* window_ = nullptr;
    gui::MessageLoop* loop_ = nullptr;
    bool plainToFallback_ = false;
};

}  // namespace brindle

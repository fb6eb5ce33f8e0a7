#pragma once
// Native windows for the secondary forms of a program's main form (the
// screenshot viewers, the model chooser): each gets a window of its own,
// owned by the main form's window (no taskbar button, kept above it), and
// joins the window thread's loop. A modal form keeps the main form quiet
// while it shows.
//
// On destruction the forms leave the loop and let go of their windows
// before the windows close, so nothing reaches a dead window: destroy it
// before the forms and the loop.

#include <functional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "gui/form.h"
#include "gui/message_loop.h"
#include "gui/native_window.h"

namespace brindle::gui {

class OwnedWindows {
public:
    // Opens a window (MakeNativeWindow in programs, headless ones in tests).
    using WindowMaker = std::function<Expected<NativeWindow>(const WindowOptions&)>;

    // `owner` must have its window already; `title` names the new windows
    // where the system shows window names.
    OwnedWindows(MessageLoop& loop, Form& owner, WindowMaker make, std::u16string title);
    ~OwnedWindows();
    OwnedWindows(const OwnedWindows&) = delete;
    OwnedWindows& operator=(const OwnedWindows&) = delete;

    // Gives `form` a window of its size and adds it to the loop. Fails when
    // no window can be opened: the form then stays without one and shows
    // nothing, and the program goes on.
    Status Attach(Form& form, bool modal = false);
    size_t Count() const { return attached_.size(); }

private:
    struct Attached {
        Form* form = nullptr;
        NativeWindow window;
    };

    MessageLoop& loop_;
    Form& owner_;
    WindowMaker make_;
    std::u16string title_;
    std::vector<Attached> attached_;
};

}  // namespace brindle::gui

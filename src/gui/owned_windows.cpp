#include "gui/owned_windows.h"

namespace brindle::gui {

OwnedWindows::OwnedWindows(MessageLoop& loop, Form& owner, WindowMaker make, std::u16string title)
    : loop_(loop), owner_(owner), make_(std::move(make)), title_(std::move(title)) {}

OwnedWindows::~OwnedWindows() {
    // Latest first, the reverse of attaching.
    for (auto it = attached_.rbegin(); it != attached_.rend(); ++it) {
        loop_.Remove(*it->form);
        it->form->SetModalOwner(nullptr);
        it->form->SetBackend(nullptr);
    }
    // The windows close with attached_, after every form let go of them.
}

Status OwnedWindows::Attach(Form& form, bool modal) {
    if (!make_) return make_error("no window system for the secondary windows");
    auto window = make_({title_, form.Width(), form.Height(), owner_.Backend()});
    if (!window) return std::move(window).error();
    Attached entry{&form, std::move(*window)};
    form.SetBackend(entry.window.backend.get());
    if (modal) form.SetModalOwner(&owner_);
    loop_.Add(form);
    attached_.push_back(std::move(entry));
    return {};
}

}  // namespace brindle::gui

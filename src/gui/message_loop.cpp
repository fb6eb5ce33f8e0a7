/*
 * Runs one round by draining each form's back-end events into the form, running due timers, then
 * rendering the forms with dirty areas. Run repeats rounds and, when a round found nothing to do,
 * waits in a back end until the next timer is due.
 */
#include "gui/message_loop.h"

#include <algorithm>

namespace brindle::gui {

bool MessageLoop::ProcessMessages() {
    bool busy = false;
    // A handler may add or remove forms: walk a copy.
    const std::vector<Form*> forms = forms_;
    for (Form* form : forms) {
        // Skips a form that an earlier handler in this round removed.
        if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) continue;
        WindowBackend* backend = form->Backend();
        if (!backend) continue;
        // Takes every pending event of this form before moving on to the next form.
        while (auto event = backend->PollEvent()) {
            form->HandleInput(*event);
            busy = true;
        }
    }
    if (timers_.RunDue() > 0) busy = true;
    for (Form* form : forms_)
        if (!form->Dirty().Empty() && !form->Render().empty()) busy = true;
    return busy;
}

void MessageLoop::Run() {
    auto alive = [&] {
        return std::any_of(forms_.begin(), forms_.end(), [](Form* f) { return !f->Freed(); });
    };
    while (alive()) {
        if (ProcessMessages()) continue;
        uint32_t wait = 50;
        if (auto due = timers_.NextDue()) {
            const uint64_t now = timers_.Time().NowMs();
            // Example: a timer due at 1030 when it is 1000 gives a wait of 30; an overdue timer
            // gives 0, and no timer leaves the wait at 50.
            wait = *due > now ? static_cast<uint32_t>(std::min<uint64_t>(*due - now, 50)) : 0;
        }
        for (Form* form : forms_)
            if (form->Backend() && !form->Freed()) {
                form->Backend()->WaitEvent(wait);
                // Only the first live form with a back end waits.
                break;
            }
    }
}

}  // namespace brindle::gui

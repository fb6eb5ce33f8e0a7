#pragma once
// The window thread's loop: input from each form's back end, due timers,
// then the repaint of what became dirty. ProcessMessages is one round (the
// engine calls it from its progress handler to keep the window alive); Run
// goes round until every form is freed.

#include <vector>

#include "gui/form.h"
#include "gui/timer.h"

namespace brindle::gui {

class MessageLoop {
public:
    explicit MessageLoop(TimerQueue& timers) : timers_(timers) {}

    void Add(Form& form) { forms_.push_back(&form); }
    void Remove(Form& form) { std::erase(forms_, &form); }

    // One round; returns true when anything happened.
    bool ProcessMessages();
    // Until every form is freed. Waits in the back end between rounds.
    void Run();

private:
    TimerQueue& timers_;
    std::vector<Form*> forms_;
};

}  // namespace brindle::gui

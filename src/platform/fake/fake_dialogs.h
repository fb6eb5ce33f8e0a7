#pragma once
// Message boxes for tests: every box is recorded, and answered from a queue
// of prepared answers (or dismissed when the queue is empty).

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace brindle {

class FakeDialogs final : public Dialogs {
public:
    struct Shown {
        std::u16string text;
        std::u16string caption;
        DialogKind kind = DialogKind::Information;
        DialogButtons buttons = DialogButtons::Ok;
        // A link box: its link's text and address (`text` is the whole
        // line, link_box_text).
        std::u16string link;
        std::u16string address;
    };

    DialogAnswer message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                             DialogButtons buttons) override;
    void link_box(std::u16string_view text, const DialogLink& link, std::u16string_view caption,
                  DialogKind kind) override;

    // Answers for the next boxes, in order.
    void queue_answer(DialogAnswer answer) { answers_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<DialogAnswer> answers_;
};

}  // namespace brindle

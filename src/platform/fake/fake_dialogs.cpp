/*
 * Test double for message boxes: each box is appended to shown_ with its text, caption, kind and
 * buttons, then answered from the front of the prepared queue.
 */
#include "platform/fake/fake_dialogs.h"

namespace brindle {

DialogAnswer FakeDialogs::message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                                      DialogButtons buttons) {
    shown_.push_back(Shown{std::u16string(text), std::u16string(caption), kind, buttons, {}, {}});
    // With no prepared answer the box answers as closing it would, so a test that queues nothing
    // sees Ok, Cancel or No.
    if (answers_.empty()) return dismissed_answer(buttons);
    const DialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void FakeDialogs::link_box(std::u16string_view text, const DialogLink& link, std::u16string_view caption,
                           DialogKind kind) {
    shown_.push_back(Shown{link_box_text(text, link), std::u16string(caption), kind, DialogButtons::Ok,
                           std::u16string(link.text), std::u16string(link.address)});
    // A link box offers only OK and returns nothing, yet it still uses up one queued answer so
    // later boxes keep their order.
    if (!answers_.empty()) answers_.pop_front();
}

}  // namespace brindle

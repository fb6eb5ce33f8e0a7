#include "platform/fake/fake_dialogs.h"

namespace brindle {

DialogAnswer FakeDialogs::message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                                      DialogButtons buttons) {
    shown_.push_back(Shown{std::u16string(text), std::u16string(caption), kind, buttons});
    if (answers_.empty()) return dismissed_answer(buttons);
    const DialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace brindle

/*
 * Builds the text of an action's error box from a failed step's cause and the action's phrases,
 * picking the reason by the system code: the lock phrase, the disk-full phrase, the error's own
 * message when the code is 0, or the error-code phrase with the number.
 */
#include "actions/step_error_text.h"

#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

std::u16string step_error_text(const Error& cause, const StepErrorPhrases& phrases) {
    std::u16string text = phrases.cannot_complete + u" ";
    if (cause.code == win_error::kSharingViolation || cause.code == win_error::kLockViolation) {
        text += phrases.locked;
    } else if (cause.code == win_error::kDiskFull && !phrases.out_of_disk_space.empty()) {
        text += phrases.out_of_disk_space;
    } else if (cause.code == 0) {
        text += utf8_to_utf16(cause.message);
    } else {
        // A disk-full code also lands here when the action has no phrase for it.
        text += phrases.error_code + u" " + utf8_to_utf16(std::to_string(cause.code));
    }
    return text + u" " + phrases.rolled_back;
}

std::u16string step_error_reason(const Error& cause, std::u16string_view errorCodePhrase) {
    if (cause.code == 0) return utf8_to_utf16(cause.message);
    return std::u16string(errorCodePhrase) + u" " + utf8_to_utf16(std::to_string(cause.code));
}

}  // namespace brindle

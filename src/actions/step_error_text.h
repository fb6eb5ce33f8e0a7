#pragma once
// The text of an action's error box: "<cannot complete> <reason> <rolled
// back>", in the action's own phrases. Copy and delete build it alike.

#include <string>

#include "base/expected.h"

namespace brindle {

struct StepErrorPhrases {
    std::u16string cannot_complete;
    std::u16string locked;             // for 32 and 33
    std::u16string out_of_disk_space;  // for 112; empty when the action has no such phrase
    std::u16string error_code;         // "Error code -", followed by the code
    std::u16string rolled_back;
};

// Without a system code (a damaged record, a refused path) the error's own
// message stands in for the reason: "Error code - 0" would tell nothing.
std::u16string step_error_text(const Error& cause, const StepErrorPhrases& phrases);

// The reason alone, for boxes that name what failed and then why: the
// "Error code -" phrase and the code, or without a code the error's own
// message.
std::u16string step_error_reason(const Error& cause, std::u16string_view errorCodePhrase);

}  // namespace brindle

#pragma once
// The message a failed step returns to the program that runs it (printed on
// the console and in logs): the step's error-box text with its cause. The
// box text ends in the phrase "Error code -" and the bare number; the cause
// says in words what went wrong and on which file. Each is said once:
// the words stand beside the number ("Error code - 206 (cannot open
// "x": the name is too long)"), and a cause the text already quotes is not
// repeated.

#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle {

std::string step_failure_message(std::u16string_view text, const Error& cause);

}  // namespace brindle

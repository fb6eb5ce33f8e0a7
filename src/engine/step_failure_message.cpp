#include "engine/step_failure_message.h"

#include "base/text.h"
#include "platform/file_error.h"

namespace brindle {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the code stands as a number of its own after a blank ("Error code
// - 5"), the last such place; npos when the text does not show it.
size_t shown_code_end(std::string_view text, uint32_t code) {
    const std::string number = " " + std::to_string(code);
    for (size_t at = text.rfind(number); at != std::string_view::npos; at = text.rfind(number, at - 1)) {
        const size_t end = at + number.size();
        if (end == text.size() || !is_digit(text[end])) return end;
        if (at == 0) break;
    }
    return std::string_view::npos;
}

}  // namespace

std::string step_failure_message(std::u16string_view text, const Error& cause) {
    std::string message = utf16_to_utf8(text);
    if (!cause.message.empty() && message.find(cause.message) != std::string::npos) return message;
    const size_t code_end = cause.code == 0 ? std::string::npos : shown_code_end(message, cause.code);
    if (code_end != std::string::npos) {
        const std::string_view words =
            cause.message.empty() ? win_error_text(cause.code) : without_error_number(cause.message, cause.code);
        message.insert(code_end, " (" + std::string(words) + ")");
        return message;
    }
    if (!cause.message.empty()) message += " (" + cause.message + ")";
    return message;
}

}  // namespace brindle

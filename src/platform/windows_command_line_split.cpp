/*
 * Splits a command-line text into arguments in one left-to-right pass: `current` collects the
 * argument being built, `in_argument` records that one has begun (so a bare "" still yields an
 * empty argument), and `quoted` tracks whether a quote is open, so that blanks inside quotes stay
 * in the argument.
 */
#include "platform/windows_command_line_split.h"

namespace brindle {

std::vector<std::u16string> split_windows_arguments(std::u16string_view text) {
    std::vector<std::u16string> arguments;
    std::u16string current;
    bool in_argument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        if (!quoted && (c == u' ' || c == u'\t')) {
            if (in_argument) arguments.push_back(std::move(current));
            current.clear();
            in_argument = false;
            ++i;
            continue;
        }
        in_argument = true;
        if (c == u'\\') {
            size_t count = 0;
            while (i < text.size() && text[i] == u'\\') {
                ++count;
                ++i;
            }
            // Only a run of backslashes right before a quote is halved; three backslashes and a
            // quote give one backslash and a literal quote, while three before a letter stay
            // three.
            if (i < text.size() && text[i] == u'"') {
                current.append(count / 2, u'\\');
                if (count % 2 == 1) {
                    current += u'"';
                    ++i;
                }
                // An even count leaves the quote to the next turn.
            } else {
                current.append(count, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                current += u'"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // A last argument is kept even when it is empty, as with a text ending in "".
    if (in_argument) arguments.push_back(std::move(current));
    return arguments;
}

}  // namespace brindle

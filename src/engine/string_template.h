#pragma once
// Filling the variable parts of phrases. Phrases mark them with numbered
// placeholders between percent signs ("%14%"), which actions replace with
// names and numbers.

#include <string>
#include <string_view>

namespace brindle {

// Every occurrence of `pattern` in `text` replaced by `value`, matched
// without regard to case; occurrences are found left to right and do not
// overlap. An empty pattern leaves the text as it is.
std::u16string SetStringTemplate(std::u16string_view text, std::u16string_view pattern, std::u16string_view value);

}  // namespace brindle

#include "engine/string_template.h"

#include "base/text.h"

namespace brindle {

std::u16string SetStringTemplate(std::u16string_view text, std::u16string_view pattern, std::u16string_view value) {
    if (pattern.empty()) return std::u16string(text);
    // Case mapping is one unit to one unit, so positions in the upper-case
    // copy are positions in the text.
    const std::u16string upper_text = to_upper(text);
    const std::u16string upper_pattern = to_upper(pattern);
    std::u16string result;
    size_t from = 0;
    for (size_t found = upper_text.find(upper_pattern); found != std::u16string::npos;
         found = upper_text.find(upper_pattern, from)) {
        result.append(text.substr(from, found - from));
        result.append(value);
        from = found + pattern.size();
    }
    result.append(text.substr(from));
    return result;
}

}  // namespace brindle

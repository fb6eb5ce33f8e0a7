#pragma once
// The help text of brindle-cli.

#include <string_view>

namespace brindle {

extern const std::u16string_view kCliUsage;

}  // namespace brindle

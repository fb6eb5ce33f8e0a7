#pragma once
// The user's decimal separator, for numbers written as the user reads them.

#include <string>

namespace brindle {

// Windows: the user's locale setting. Elsewhere: the numeric locale the
// environment names (LC_ALL, LC_NUMERIC, LANG), read without changing the
// program's own locale; "." when none is set or it cannot be loaded.
std::u16string user_decimal_separator();

}  // namespace brindle

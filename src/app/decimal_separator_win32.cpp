#include <windows.h>

#include "app/decimal_separator.h"

namespace brindle {

std::u16string user_decimal_separator() {
    // LOCALE_SDECIMAL holds at most three characters and the terminator.
    wchar_t buffer[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
    if (length <= 1) return u".";
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length - 1));
}

}  // namespace brindle

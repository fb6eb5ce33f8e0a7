#include <langinfo.h>
#include <locale.h>

#include "app/decimal_separator.h"
#include "base/text.h"

namespace brindle {

std::u16string user_decimal_separator() {
    // A locale object of its own: setlocale would change every later
    // number the program formats.
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return u".";
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    std::u16string separator = radix != nullptr && radix[0] != '\0' ? utf8_to_utf16(radix) : u".";
    freelocale(user);
    return separator;
}

}  // namespace brindle

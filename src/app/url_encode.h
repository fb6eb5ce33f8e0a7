#pragma once
// Percent-encoding of a text for a path segment of the site's addresses
// (the uploader's page is named after the uploader).

#include <string>
#include <string_view>

namespace brindle {

// The text as UTF-8; ASCII letters, digits and "~._-()" stay, every other
// byte becomes "%" and two upper-case hexadecimal digits.
std::u16string UrlEncode(std::u16string_view text);

}  // namespace brindle

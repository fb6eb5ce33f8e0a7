#pragma once
// Opens an address (a web page) with the system's default handler, as the
// window's links do. The address is handed over whole as one argument,
// never through a command interpreter.

#include <memory>
#include <string_view>

#include "base/expected.h"

namespace brindle {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Starts the default handler for `address`; does not wait for it.
    virtual Status open(std::u16string_view address) = 0;
};

// Linux: xdg-open; Windows: the shell's "open" verb.
std::unique_ptr<UrlOpener> make_native_url_opener();

}  // namespace brindle

// Which addresses the transport may fetch at all. Plain HTTP carries no
// proof of who answered, so it is kept to this computer, where the tests
// and a local stand-in of the offer service listen.

#include "offers/http_client.h"
#include "offers/http_url.h"

namespace brindle::offers {

Expected<void> CheckUrlAllowed(std::string_view url) {
    BRINDLE_TRY(HttpUrl parsed, ParseHttpUrl(url));
    if (!parsed.secure && !IsLoopbackHost(parsed.host, parsed.ipv6_literal)) {
        return AddressError(url, "plain http:// is only allowed to this computer (127.0.0.1, ::1, localhost); use https://");
    }
    return {};
}

}  // namespace brindle::offers

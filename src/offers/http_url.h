#pragma once
// The parts of an "http://" or "https://" address that the transport needs
// to decide whether it may be fetched and where to connect.
//
// The parser is deliberately stricter than the standard: whatever it
// accepts must mean the same host to libcurl, WinHTTP and this code, so an
// address that could be read two ways ("http://127.0.0.1\@evil.example",
// "http://0177.0.0.1", credentials before the host, spaces, non-ASCII host
// names) is refused instead of guessed at.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle::offers {

struct HttpUrl {
    bool secure = false;     // https
    std::string host;        // lower case; an IPv6 literal without brackets
    bool ipv6_literal = false;
    uint16_t port = 0;       // the scheme's default when the address names none
    std::string target;      // path and query, at least "/"; no fragment
};

Expected<HttpUrl> ParseHttpUrl(std::string_view url);

// 127.0.0.0/8, ::1 (also as ::ffff:127.x.y.z) and "localhost". `host` as
// ParseHttpUrl leaves it.
bool IsLoopbackHost(std::string_view host, bool ipv6_literal);

// A transport failure that names the address: `address "URL": why`.
Error AddressError(std::string_view url, std::string_view why);

}  // namespace brindle::offers

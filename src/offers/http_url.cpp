/*
 * Splits an absolute http or https address into security, host, port and target, refusing anything
 * outside a narrow grammar, and decides whether a host is a loopback address. ParseHttpUrl checks
 * the characters, the scheme and the credentials. It then sends a bracketed host through
 * parse_ipv6 and checks a bare host character by character. IsLoopbackHost reuses parse_ipv4 and
 * parse_ipv6 on the host as ParseHttpUrl stored it. AddressError formats each failure that names
 * the address, including the body sink's.
 */
#include "offers/http_url.h"

#include <array>
#include <optional>
#include <vector>

namespace brindle::offers {
namespace {

constexpr size_t kMaxUrlLength = 8192;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex(char c) { return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }

int hex_value(char c) { return is_digit(c) ? c - '0' : lower(c) - 'a' + 10; }

bool is_host_char(char c) {
    return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '-' || c == '.' || c == '_';
}

Error url_error(std::string_view url, std::string_view why) { return AddressError(url, why); }

// Strict dotted-quad only: four decimal parts without leading zeros. Other
// spellings ("127.1", "0x7f.0.0.1", "0177.0.0.1") are read differently by
// different resolvers, so they never count as addresses here.
std::optional<std::array<uint8_t, 4>> parse_ipv4(std::string_view text) {
    std::array<uint8_t, 4> out{};
    size_t part = 0;
    size_t pos = 0;
    while (true) {
        size_t end = text.find('.', pos);
        std::string_view digits = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // Each part must have one to three digits and no leading zero, so "0" passes while "00"
        // and "010" fail.
        if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
        unsigned value = 0;
        for (char c : digits) {
            if (!is_digit(c)) return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        // The part == 4 test catches a fifth part, as in "1.2.3.4.5", before it could be written
        // past the array.
        if (value > 255 || part == 4) return std::nullopt;
        out[part++] = static_cast<uint8_t>(value);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    // Fewer than four parts, as in "127.1", are refused here.
    if (part != 4) return std::nullopt;
    return out;
}

// RFC 4291 text form: hexadecimal groups, at most one "::", optionally an
// IPv4 dotted quad in place of the last two groups.
std::optional<std::array<uint8_t, 16>> parse_ipv6(std::string_view text) {
    std::vector<uint16_t> head;
    std::vector<uint16_t> tail;
    bool compressed = false;
    size_t pos = 0;
    if (text.substr(0, 2) == "::") {
        compressed = true;
        pos = 2;
    } else if (!text.empty() && text[0] == ':') {
        return std::nullopt;
    }
    while (pos < text.size()) {
        // Groups before "::" go to head and groups after it go to tail; tail is later aligned to
        // the end of the 16 bytes.
        std::vector<uint16_t>& groups = compressed ? tail : head;
        size_t end = text.find(':', pos);
        std::string_view group = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos && group.find('.') != std::string_view::npos) {
            auto v4 = parse_ipv4(group);
            if (!v4) return std::nullopt;
            groups.push_back(static_cast<uint16_t>((*v4)[0] << 8 | (*v4)[1]));
            groups.push_back(static_cast<uint16_t>((*v4)[2] << 8 | (*v4)[3]));
            pos = text.size();
            break;
        }
        if (group.empty() || group.size() > 4) return std::nullopt;
        unsigned value = 0;
        for (char c : group) {
            if (!is_hex(c)) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(hex_value(c));
        }
        groups.push_back(static_cast<uint16_t>(value));
        if (end == std::string_view::npos) {
            pos = text.size();
            break;
        }
        pos = end + 1;
        // A second ':' directly after a group marks "::"; a second "::" in one address is refused.
        if (pos < text.size() && text[pos] == ':') {
            if (compressed) return std::nullopt;
            compressed = true;
            ++pos;
        } else if (pos == text.size()) {
            return std::nullopt;  // a trailing single ':'
        }
    }
    size_t count = head.size() + tail.size();
    // With "::" present it must stand for at least one group, so at most seven may be written out;
    // without it exactly eight are needed.
    if (compressed ? count > 7 : count != 8) return std::nullopt;
    std::array<uint8_t, 16> out{};
    size_t i = 0;
    for (uint16_t g : head) {
        out[i++] = static_cast<uint8_t>(g >> 8);
        out[i++] = static_cast<uint8_t>(g & 0xff);
    }
    // Tail groups end at byte 16. For "::1" head is empty and tail is {1}, so i starts at 14 and
    // bytes 14 and 15 become 0 and 1.
    i = 16 - tail.size() * 2;
    for (uint16_t g : tail) {
        out[i++] = static_cast<uint8_t>(g >> 8);
        out[i++] = static_cast<uint8_t>(g & 0xff);
    }
    return out;
}

}  // namespace

Expected<HttpUrl> ParseHttpUrl(std::string_view url) {
    if (url.empty()) return make_error("empty address");
    if (url.size() > kMaxUrlLength) return make_error("address longer than 8192 characters");
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        // Rejects the space, control characters, DEL, every byte of a non-ASCII character, and the
        // backslash.
        if (u <= 0x20 || u >= 0x7f || c == '\\') {
            return url_error(url, "contains a blank, a backslash, a control or a non-ASCII character");
        }
    }
    size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return url_error(url, "not an absolute http:// or https:// address");
    // The scheme is compared without regard to case, so "HTTPS" and "https" both pass.
    std::string scheme = to_lower_ascii(url.substr(0, scheme_end));
    HttpUrl out;
    if (scheme == "https") {
        out.secure = true;
        out.port = 443;
    } else if (scheme == "http") {
        out.port = 80;
    } else {
        return url_error(url, "only http:// and https:// addresses are fetched");
    }

    std::string_view rest = url.substr(scheme_end + 3);
    // The authority ends at the first '/', '?' or '#'; when none of them occurs, the whole rest is
    // authority and after stays empty.
    size_t authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    std::string_view after = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    // Credentials before the host are the classic way to make an address
    // look like another host's; the offer service never needs them.
    if (authority.find('@') != std::string_view::npos) {
        return url_error(url, "user names or passwords in the address are not accepted");
    }

    std::string_view host;
    std::string_view port;
    bool has_port = false;
    // A bracketed host must be a valid IPv6 literal. The brackets are dropped from host, and only
    // ":port" may follow the ']'.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return url_error(url, "unclosed '[' in the host");
        host = authority.substr(1, close - 1);
        std::string_view tail = authority.substr(close + 1);
        if (!tail.empty()) {
            if (tail[0] != ':') return url_error(url, "unexpected text after the IPv6 address");
            has_port = true;
            port = tail.substr(1);
        }
        if (host.find('%') != std::string_view::npos) return url_error(url, "IPv6 zone identifiers are not accepted");
        if (!parse_ipv6(host)) return url_error(url, "malformed IPv6 address");
        out.ipv6_literal = true;
    } else {
        // For a bare host the first ':' starts the port, so an unbracketed IPv6 address is refused
        // rather than read as an address.
        size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            has_port = true;
            port = authority.substr(colon + 1);
        }
        for (char c : host) {
            if (!is_host_char(c)) return url_error(url, "the host name may hold only letters, digits, '-', '_' and '.'");
        }
    }
    if (host.empty()) return url_error(url, "no host");
    out.host = to_lower_ascii(host);

    if (has_port) {
        // At most five digits keep value from overflowing before the range check; "0", "65536" and
        // "99999" are then refused by that check.
        if (port.empty() || port.size() > 5) return url_error(url, "the port must be a number from 1 to 65535");
        unsigned value = 0;
        for (char c : port) {
            if (!is_digit(c)) return url_error(url, "the port must be a number from 1 to 65535");
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return url_error(url, "the port must be a number from 1 to 65535");
        out.port = static_cast<uint16_t>(value);
    }

    std::string_view target = after.substr(0, after.find('#'));
    if (target.empty() || target[0] != '/') out.target = "/";
    out.target += target;
    return out;
}

Error AddressError(std::string_view url, std::string_view why) {
    return make_error("address \"" + std::string(url) + "\": " + std::string(why));
}

bool IsLoopbackHost(std::string_view host, bool ipv6_literal) {
    if (ipv6_literal) {
        auto bytes = parse_ipv6(host);
        if (!bytes) return false;
        bool zero_head = true;
        // Ten leading zero bytes are common to ::1 and to the IPv4-mapped form ::ffff:a.b.c.d.
        for (size_t i = 0; i < 10; ++i) zero_head = zero_head && (*bytes)[i] == 0;
        bool all_zero_but_last = zero_head && (*bytes)[10] == 0 && (*bytes)[11] == 0 && (*bytes)[12] == 0 &&
                                 (*bytes)[13] == 0 && (*bytes)[14] == 0;
        if (all_zero_but_last && (*bytes)[15] == 1) return true;                              // ::1
        return zero_head && (*bytes)[10] == 0xff && (*bytes)[11] == 0xff && (*bytes)[12] == 127;  // ::ffff:127.x.y.z
    }
    if (to_lower_ascii(host) == "localhost") return true;
    auto v4 = parse_ipv4(host);
    return v4 && (*v4)[0] == 127;
}

}  // namespace brindle::offers

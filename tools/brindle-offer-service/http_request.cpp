/*
 * Parses the first line of an HTTP/1.0 or 1.1 request and turns its target into a decoded path.
 * DecodeRequestPath works on the target that ParseRequestLine returns. Both stop at the first
 * problem and return an error with no partial result.
 */
#include "http_request.h"

namespace brindle::offer_service {
namespace {

// Gives the value of one hex digit in either case, or -1, which the escape decoder treats as
// malformed.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Expected<RequestLine> ParseRequestLine(std::string_view head) {
    // Only the text before the first CR LF is read; without one, the whole head is the line.
    // Splitting at the first two spaces turns "GET / HTTP/1.1" into method "GET" and target "/". A
    // target that holds a space leaves extra text in the version, which is then refused.
    std::string_view line = head.substr(0, head.find("\r\n"));
    size_t first = line.find(' ');
    size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // A leading space means an empty method, and two spaces in a row mean an empty target; both
    // are malformed.
    if (first == 0 || second == std::string_view::npos || second == first + 1) {
        return make_error("malformed request line");
    }
    std::string_view version = line.substr(second + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return make_error("unsupported HTTP version");
    return RequestLine{std::string(line.substr(0, first)), std::string(line.substr(first + 1, second - first - 1))};
}

Expected<std::string> DecodeRequestPath(std::string_view target) {
    std::string_view raw = target.substr(0, target.find('?'));
    if (raw.empty() || raw[0] != '/') return make_error("the path must begin with '/'");
    std::string decoded;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            int hi = i + 2 < raw.size() ? hex_value(raw[i + 1]) : -1;
            int lo = i + 2 < raw.size() ? hex_value(raw[i + 2]) : -1;
            if (hi < 0 || lo < 0) return make_error("malformed escape in the path");
            // The forbidden-character check runs after decoding, so "%5C" is refused like a
            // literal backslash. "%2F" becomes '/' and splits segments like one, so "/a%2F.."
            // decodes to "/a/.." and is refused.
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0' || c == '\\' || c == ':') return make_error("the path holds a forbidden character");
        decoded += c;
    }
    // Every segment must be a plain name: no "", ".", ".." anywhere.
    size_t pos = 1;
    while (true) {
        size_t end = decoded.find('/', pos);
        std::string_view segment = std::string_view(decoded).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // The scan starts after the leading '/'. "/" alone and any trailing '/' give an empty last
        // segment and are refused, e.g. "/a/" yields the segments "a" and "".
        if (segment.empty() || segment == "." || segment == "..") return make_error("the path has an empty, '.' or '..' part");
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return decoded;
}

}  // namespace brindle::offer_service

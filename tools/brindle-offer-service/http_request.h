#pragma once
// The request side of the loopback server: the request line of an HTTP/1.x
// request and the decoding of its path into something safe to look up.

#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle::offer_service {

struct RequestLine {
    std::string method;
    std::string target;  // as sent, query included
};

// "GET /a%20b.txt?x=1 HTTP/1.1" from the head of a request (up to the first
// CR LF).
Expected<RequestLine> ParseRequestLine(std::string_view head);

// The percent-decoded path of `target` without its query: "/a b.txt".
// Refused: a target that is not an absolute path, a malformed escape, a
// NUL, a backslash or a colon after decoding, empty, "." or ".." segments,
// and a path that names a folder (ends in '/').
Expected<std::string> DecodeRequestPath(std::string_view target);

}  // namespace brindle::offer_service

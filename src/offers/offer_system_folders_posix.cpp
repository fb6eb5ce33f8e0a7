/*
 * Finds the running program's folder through /proc/self/exe, and creates a private download folder
 * with mkdtemp under TMPDIR or /tmp.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "offers/offer_system_folders.h"

namespace brindle::offers {

Expected<std::u16string> running_program_folder() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink neither terminates the path nor reports truncation. A result that fills the
        // whole buffer may be cut off, so the buffer doubles (4096, then 8192, and so on) and the
        // call repeats.
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return make_error("the program's own file cannot be found");
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            const size_t slash = path.rfind('/');
            // Example: /opt/brindle/app gives /opt/brindle, and a name without any slash gives
            // ".".
            return utf8_to_utf16(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
        }
        buffer.resize(buffer.size() * 2);
    }
}

Expected<std::string> make_download_folder() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in place,
    // which is why the pattern itself is returned as the folder's name.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/brindle-offers.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return make_error("the download folder cannot be created: " + std::string(std::strerror(errno)));
    return pattern;
}

}  // namespace brindle::offers

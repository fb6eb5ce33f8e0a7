/*
 * Maps decoded request paths to files below a canonical root. The request is joined to the root
 * one segment at a time, and the joined path is canonicalised so every link is followed. The
 * result is refused unless its real location lies strictly inside the root and is a regular file.
 * PathFromUtf8 and PathToUtf8 go through u8string, so text is UTF-8 on every platform.
 */
#include "served_folder.h"

#include <algorithm>
#include <system_error>

namespace brindle::offer_service {

std::filesystem::path PathFromUtf8(const std::string& text) {
    std::u8string bytes(text.begin(), text.end());
    return std::filesystem::path(bytes);
}

std::string PathToUtf8(const std::filesystem::path& path) {
    std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

Expected<ServedFolder> ServedFolder::Open(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path root = std::filesystem::canonical(PathFromUtf8(folder), ec);
    if (ec || !std::filesystem::is_directory(root, ec)) return make_error("not a folder: \"" + folder + "\"");
    return ServedFolder(root);
}

Expected<std::filesystem::path> ServedFolder::Find(const std::string& request_path) const {
    std::filesystem::path candidate = root_;
    // Segment by segment, so that nothing in the request is ever read as a
    // root name or an absolute path.
    size_t pos = 1;
    // pos starts at 1 to skip the leading '/'. For "/offers/list.json" (17 bytes) the segments are
    // "offers" (1..7) and "list.json" (8..17), and pos ends at 18, which stops the loop.
    while (pos <= request_path.size()) {
        size_t end = request_path.find('/', pos);
        if (end == std::string::npos) end = request_path.size();
        std::filesystem::path segment = PathFromUtf8(request_path.substr(pos, end - pos));
        // A segment with a root part (such as a drive name on Windows) is refused. So is one whose
        // filename differs from itself because it holds a separator.
        if (segment.has_root_path() || segment.filename() != segment) return make_error("not a plain name");
        candidate /= segment;
        pos = end + 1;
    }
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(candidate, ec);
    if (ec) return make_error("no such file");
    // The root must match as a whole prefix element by element. The real path must also have at
    // least one element more, so the root folder itself is never returned.
    auto [root_end, real_it] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (root_end != root_.end() || real_it == real.end()) return make_error("outside the served folder");
    if (!std::filesystem::is_regular_file(real, ec)) return make_error("not a file");
    return real;
}

}  // namespace brindle::offer_service

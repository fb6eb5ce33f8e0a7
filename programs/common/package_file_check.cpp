/*
 * Produces the first-look refusal for a file named as a package, testing in order whether it is a
 * folder, whether it is missing, and then its first two bytes.
 */
#include "common/package_file_check.h"

#include <array>

#include "platform/file_util.h"

namespace brindle {

std::optional<std::u16string> package_file_refusal(FileSystem& files, std::u16string_view path,
                                                   std::u16string_view shown, std::u16string_view what) {
    const std::u16string name(what);
    if (folder_exists(files, path)) return std::u16string(shown) + u" is a folder, not a " + name;
    if (!file_exists(files, path)) return u"cannot find the " + name + u" " + std::u16string(shown);
    auto file = files.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting);
    // A file that cannot be opened is left to the reader, which says why.
    if (!file) return std::nullopt;
    std::array<uint8_t, 2> start{};
    size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop keeps reading until it has two
    // bytes or reads zero bytes at the end of the file.
    while (got < start.size()) {
        auto read = (*file)->read(std::span(start).subspan(got));
        // A read error is left to the later reader, the same as an open failure.
        if (!read) return std::nullopt;
        if (*read == 0) break;
        got += *read;
    }
    if (got == 0) return std::u16string(shown) + u" is empty, not a " + name;
    // A file of a single byte is reported as not a program, not as empty.
    if (got < start.size() || start[0] != 'M' || start[1] != 'Z') {
        return std::u16string(shown) + u" is not a " + name + u": a " + name +
               u" is a Windows program, and this file does not start as one";
    }
    return std::nullopt;
}

}  // namespace brindle

#pragma once
// Windows-style paths on a POSIX file system. '\' and '/' both separate; a
// path starting with a separator starts at "/", any other at the current
// folder; "." and ".." are resolved from the text, as Windows does. A name
// that does not exist as written is looked up without case in its folder,
// so packages made on Windows find their files in Linux game folders.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle {

class FolderNameCache;

struct NativePath {
    // For system calls: '/'-separated, with the names as found on disk.
    std::string path;
    // False when only the last name is missing; `path` then ends with that
    // name as given, ready to be created.
    bool exists = false;
    struct stat info {};  // of the target of links; valid when `exists`
    // The last name is a symbolic link (`info` describes its target, or the
    // link itself when it dangles).
    bool is_link = false;
};

// Fails with 3 when `path` is empty or a folder on the way is missing or a
// file. Errors name `action` and `path`. Names missing as written are
// looked up without case in the listings `names_kept` keeps.
Expected<NativePath> resolve_path(std::u16string_view path, std::string_view action, FolderNameCache& names_kept);

}  // namespace brindle

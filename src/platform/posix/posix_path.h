#pragma once
// Windows-style paths on a POSIX file system. '\' and '/' both separate; a
// path starting with a separator starts at "/", any other at the current
// folder; "." and ".." are resolved from the text, as Windows does. A name
// that does not exist as written is looked up without case in its folder,
// so packages made on Windows find their files in Linux game folders.
//
// A path resolves to the folder that holds its entry, held open, and the
// entry's name there: the call that uses it acts relative to that folder,
// on exactly the entry that was looked at, and never turns a name back into
// path text. Below a confined folder (FileSystem::confine) the levels are
// opened one by one from the confined folder down, each relative to the
// one above and never through a link.

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/posix/posix_fd.h"

namespace brindle {

class FolderNameCache;

struct NativePath {
    // The folder holding the entry, opened path-only (O_PATH).
    UniqueFd folder;
    // The entry's name in `folder`: as found on disk when it exists, else
    // as given, ready to be created. "." when the path names a folder by
    // no name of its own ("/", the current folder).
    std::string name;
    bool exists = false;
    struct stat info {};  // of the target of links; valid when `exists`
    // The entry is a symbolic link (`info` describes its target, or the
    // link itself when it dangles).
    bool is_link = false;
    // The entry lies strictly below a confined folder: a link in its place
    // must not be opened or changed through.
    bool confined = false;
    // `folder` and `name` as text, for messages.
    std::string shown;
};

// The folders confined on a file service, kept as their names from "/"
// down. Thread-safe.
class ConfinedFolders {
public:
    void Add(std::u16string_view folder);
    void Remove(std::u16string_view folder);

    // The names of the deepest confined folder that `names` (from "/" down)
    // lie strictly below; empty when there is none.
    std::vector<std::string> Holding(const std::vector<std::string>& names) const;
    bool Empty() const;

private:
    struct Confined {
        std::u16string text;             // as given, to be released by
        std::vector<std::string> names;  // from "/" down, when confined
    };
    mutable std::mutex mutex_;
    std::vector<Confined> folders_;  // one for each confinement, repeats included
};

// Fails with 3 when `path` is empty or a folder on the way is missing or a
// file, and with 681 when a level on the way below a confined folder is a
// link. Errors name `action` and `path`. Names missing as written are
// looked up without case in the listings `names_kept` keeps.
Expected<NativePath> resolve_path(std::u16string_view path, std::string_view action, FolderNameCache& names_kept,
                                  const ConfinedFolders& confined);

// The error for a link met where none may be passed; `link` names it.
Error link_refused(std::string_view action, std::u16string_view path, std::string_view link);

}  // namespace brindle

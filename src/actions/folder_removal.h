#pragma once
// Folders removed at the end of a run, after its last record: the mod
// folder of a Valve game (with its content) and the folders an
// installation created (only when they are empty by then).
//
// Only what the run itself recorded is removed, never a name from a file
// such as a stray "data.ini". Each folder is kept as its target folder (the
// game folder or an environment folder) and a confined relative path, so it
// always lies strictly inside that folder: never ".", "..", the target
// folder itself or anything outside it. Links are checked again when the
// folder is removed, and a removal never follows a link: it walks the tree
// through open folders (remove_folder_tree).

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

class FolderRemovals {
public:
    enum class Kind { WithContent, IfEmpty };

    // `relative` is canonical and not empty (from resolve_target).
    // `installing` tells the pass that recorded it: an installation that
    // fails never reaches its end, and its folders must not be removed by
    // the rollback that follows.
    void Add(std::u16string base, std::u16string relative, Kind kind, bool installing);

    // Removes the folders recorded by a pass of the kind `installing`, the
    // latest first (so created folders go innermost first), and forgets
    // everything recorded. Continues past failures and returns the first.
    Status RemoveAll(FileSystem& files, bool installing);

    bool Empty() const { return folders_.empty(); }

private:
    struct Recorded {
        std::u16string base;
        std::u16string relative;
        Kind kind;
        bool installing;
    };
    std::vector<Recorded> folders_;
};

}  // namespace brindle

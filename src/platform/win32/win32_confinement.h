#pragma once
// Confined folders of the Win32 file service: folders whose insides must
// not lead elsewhere (the game folder while an installer works on it).
// A path strictly below a confined folder is reached one level at a time
// from that folder down: each folder on the way is opened without following
// a link (FILE_FLAG_OPEN_REPARSE_POINT), refused when it is a reparse point
// (symbolic link, junction, mount point) or when the system's final path of
// its handle is not its parent's final path and its own name, and held open
// without delete sharing, so that nobody can rename it or put a link in its
// place while the path is used. The last name is then opened the same way
// and its handle checked before anything is written, truncated, removed or
// moved through it. The confined folder itself may be a link: the player
// chose it.
//
// Wine follows Unix symbolic links even where FILE_FLAG_OPEN_REPARSE_POINT
// asks it not to, and lets a folder held without delete sharing be renamed;
// the final-path checks of each handle catch a link there as well.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle {

// The error of a link where none may be passed (ERROR_STOPPED_ON_SYMLINK).
inline constexpr uint32_t kLinkRefused = 681;

// A path below a confined folder: the folder's long path and the names
// below it, the last one included.
struct ConfinedPath {
    std::wstring root;
    std::vector<std::wstring> names;
};

// The folders confined on one file service, matched by their full path
// without regard to case. Confinements count.
class Win32ConfinedFolders {
public:
    void add(std::u16string_view folder);
    void remove(std::u16string_view folder);
    // For `long_path` (win32_long_path's form) strictly below a confined
    // folder: where it is; otherwise nothing.
    std::optional<ConfinedPath> find(const std::wstring& long_path) const;

private:
    struct Entry {
        std::wstring path;
        int count = 0;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> folders_;
};

// The folders above the last name of a confined path, opened and checked
// from the confined folder down and held until destroyed.
class Win32HeldLevels {
public:
    // Errors name `shown` (the path as the caller gave it) with `action`: a
    // missing level is 3, a file in a folder's place 3, a link 681.
    static Expected<Win32HeldLevels> open(const ConfinedPath& where, std::string_view action,
                                          std::u16string_view shown);
    Win32HeldLevels(Win32HeldLevels&& other) noexcept;
    Win32HeldLevels& operator=(Win32HeldLevels&& other) noexcept;
    Win32HeldLevels(const Win32HeldLevels&) = delete;
    Win32HeldLevels& operator=(const Win32HeldLevels&) = delete;
    ~Win32HeldLevels();

    // Whether `handle`, opened by the full path with
    // FILE_FLAG_OPEN_REPARSE_POINT, is the last name itself: not a reparse
    // point, and at the final path its parent's gives.
    bool is_last(void* handle) const;
    // Whether `handle` is at the last name's place, a link or not (Windows
    // opens a link itself there; Wine follows it elsewhere).
    bool is_at_last(void* handle) const;

private:
    Win32HeldLevels() = default;
    void close();

    std::vector<void*> handles_;
    std::wstring expected_last_;
};

// Where an open file or folder is, after every link the system followed to
// open it: its volume's serial number and its path on that volume (as
// GetFinalPathNameByHandleW's final path, which Wine cannot give beyond
// about 300 characters). Empty when it cannot be had.
std::wstring final_path_of(void* handle);

// Whether an open file or folder is a reparse point itself.
bool is_reparse_point(void* handle);

}  // namespace brindle

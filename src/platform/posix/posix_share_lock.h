#pragma once
// Windows share modes between opens of one file, emulated with open file
// description locks. Unlike classic POSIX record locks these belong to one
// open (not to the process), so two opens in the same process conflict as
// they do on Windows, and they go away when the open is closed.
//
// Each open takes shared locks on marker bytes far past any real content:
// one each for "open for reading", "open for writing", "denies reading",
// "denies writing" and "denies deleting". A new open first takes its own
// markers and then tests the markers it conflicts with; whichever of two
// racing opens tests last sees the other, so two conflicting opens never
// both succeed (both may fail in a close race, as a retry would fix). Shared
// locks need a descriptor open for reading, which is why the backend opens
// files for writing as read-write.
//
// Where the file system has no such locks, share modes are not enforced.

#include <cstdint>
#include <string>

namespace brindle {

// Takes the markers of an open on `fd`. 0, or 32 (nothing taken) when an
// earlier open of the file forbids this one or this one forbids an earlier.
uint32_t take_share_locks(int fd, bool read, bool write, uint32_t share);

// 0, or 32 while some open of the file `name` in the folder open as
// `folder` denies deleting it. A link is not followed: it is free.
uint32_t check_delete_allowed(int folder, const std::string& name);

// 0, or 5 while that file is open at all: Windows does not let a move
// replace a file that is open, whatever its share mode.
uint32_t check_replace_allowed(int folder, const std::string& name);

}  // namespace brindle

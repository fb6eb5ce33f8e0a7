#pragma once
// Portable helpers built on the file service.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

bool file_exists(FileSystem& fs, std::u16string_view path);    // a file, not a folder
bool folder_exists(FileSystem& fs, std::u16string_view path);

// Reads a whole file. A file larger than `max_size` is refused (8) before
// anything is allocated.
Expected<std::vector<uint8_t>> read_file(FileSystem& fs, std::u16string_view path, uint64_t max_size);

// Replaces (or creates) a file so that a crash at any moment leaves either
// the old or the new content, never a truncated mix: the bytes go to a
// temporary file beside the target, which is flushed, renamed over the
// target and the folder flushed. On failure the target is untouched and the
// temporary file removed.
Status write_file_atomic(FileSystem& fs, std::u16string_view path, std::span<const uint8_t> data);

// Creates a folder and any missing parents; an existing folder is success.
Status create_folders(FileSystem& fs, std::u16string_view path);

}  // namespace brindle

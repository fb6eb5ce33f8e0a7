#pragma once
// What a trial run changed: the overlays compared with what lies below
// them. Files by content; IMG archives (".img") entry by entry through
// their directories; text files line by line; registry values one by one.
//
// Items the run wrote with the content they had already are listed as
// Unchanged: they tell a check of an installation which items the package
// owns, and a plan leaves them out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/overlay_file_system.h"
#include "platform/overlay_registry.h"

namespace brindle {

enum class ChangeKind { Added, Changed, Removed, Unchanged };

struct FileChange {
    std::u16string path;
    bool folder = false;
    ChangeKind kind = ChangeKind::Added;
    uint64_t old_size = 0;
    uint64_t new_size = 0;
};

struct ArchiveEntryChange {
    std::u16string archive;
    std::string name;  // as the archive has it
    ChangeKind kind = ChangeKind::Added;
    uint64_t old_size = 0;  // bytes, whole sectors
    uint64_t new_size = 0;
};

// One line of a text file: Changed has both texts, Added only the new,
// Removed only the old. Line numbers count from 1 in the old and the new
// file.
struct LineChange {
    std::u16string file;
    ChangeKind kind = ChangeKind::Changed;
    size_t old_line = 0;
    size_t new_line = 0;
    std::u16string old_text;
    std::u16string new_text;
};

struct RegistryValueChange {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::u16string key;
    // Empty: the whole key was deleted.
    std::u16string name;
    ChangeKind kind = ChangeKind::Added;
    std::optional<RegistryValue> old_value;
    std::optional<RegistryValue> new_value;
};

struct ChangeList {
    std::vector<FileChange> files;
    std::vector<ArchiveEntryChange> archive_entries;
    std::vector<LineChange> lines;
    std::vector<RegistryValueChange> registry;
    // Bytes the run needs on the volume at most (see disk_space.h).
    uint64_t bytes_needed = 0;
};

// Compares the overlays with the state below them. Unreadable files are
// errors: a list that leaves something out would be wrong.
Expected<ChangeList> list_changes(OverlayFileSystem& files, OverlayRegistry& registry);

// The line-by-line difference of two texts (split at LF, a CR before it
// dropped). Inside each run of differing lines, a removed and an added
// line that start with the same word (compared without case) are one
// changed line; the rest are removals and additions.
std::vector<LineChange> diff_lines(std::u16string_view file, std::u16string_view before, std::u16string_view after);

// A registry value as text: strings quoted, dwords as 0x and decimal,
// binary as hexadecimal bytes.
std::u16string registry_value_text(const RegistryValue& value);

}  // namespace brindle

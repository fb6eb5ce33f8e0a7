#pragma once
// What the POSIX file service does to one entry of a folder it holds open:
// the entry is named relative to the folder, never by path text, and the
// calls here never follow a link in the entry's place unless told to.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

class FolderNameCache;

// The entry `name` of the folder open as `folder` (any descriptor of it),
// as looked at just before; `path` names it in errors.
struct EntryAt {
    int folder;
    const std::string& name;
    std::u16string_view path;
    const struct stat& info;  // of the target of a link, or of the link when it dangles
    bool is_link;
};

bool is_read_only(const struct stat& info);
uint32_t attributes_of(const struct stat& info);

// FileSystem::remove_file: a link goes by itself.
Status remove_file_at(const EntryAt& entry, FolderNameCache& names);
// FileSystem::remove_folder: an empty folder, or a link to a folder, which
// goes by itself.
Status remove_folder_at(const EntryAt& entry, FolderNameCache& names);
// FileSystem::set_attributes; a link's target is changed only when
// `follow_link`, else the link is refused.
Status set_attributes_at(const EntryAt& entry, uint32_t attributes, bool follow_link);

// The entries of the folder open as `folder` (any descriptor of it, read
// from its start through one of its own); `path` names it in errors. A name
// with a backslash is refused, as FileSystem::list_folder says.
Expected<std::vector<FolderEntry>> list_entries(int folder, std::u16string_view path);

}  // namespace brindle

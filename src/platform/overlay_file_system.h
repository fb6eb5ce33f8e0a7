#pragma once
// A file system that changes nothing: reads fall through to the file
// system below, and every write, rename, deletion and new folder is kept
// in memory on top of it. A run of the install actions over it sees the
// state it would have made, and the real files stay as they were.
//
// Files are copied on write page by page, so a run that edits a few
// entries of an archive of a gigabyte keeps only those pages. The byte
// ranges written are remembered per file, so a caller can tell what a run
// touched even where it wrote what was there already.
//
// Simplifications, kept on purpose: share modes are not enforced between
// handles of files held in memory, and folders cannot be renamed (50).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace brindle {

// What the overlay holds for one path.
struct OverlayEntry {
    enum class Kind { File, Folder, Removed };
    // The path as first given, made absolute.
    std::u16string path;
    Kind kind = Kind::File;
    // Files: the size now, the real file the content started from (empty
    // for a new file), and the byte ranges written [from, to).
    uint64_t size = 0;
    std::u16string origin;
    std::vector<std::pair<uint64_t, uint64_t>> written;
    // The file was cut shorter than its origin at some point.
    bool truncated = false;
};

class OverlayFileSystem final : public FileSystem {
public:
    // `real` must outlive the overlay and every file opened through it.
    explicit OverlayFileSystem(FileSystem& real);
    ~OverlayFileSystem() override;
    OverlayFileSystem(const OverlayFileSystem&) = delete;
    OverlayFileSystem& operator=(const OverlayFileSystem&) = delete;

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override;
    Expected<uint32_t> attributes(std::u16string_view path) override;
    Status set_attributes(std::u16string_view path, uint32_t attributes) override;
    Status remove_file(std::u16string_view path) override;
    Status rename(std::u16string_view from, std::u16string_view to, bool replace_existing) override;
    Status create_folder(std::u16string_view path) override;
    Status remove_folder(std::u16string_view path) override;
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) override;
    Expected<std::u16string> current_folder() override;
    Status set_current_folder(std::u16string_view path) override;
    Status flush_folder(std::u16string_view path) override;
    Status flush_files(std::span<const std::u16string> paths) override;
    Status flush_folders(std::span<const std::u16string> paths) override;
    // Reads fall through to the file system below, which keeps the
    // confinement.
    void confine(std::u16string_view folder) override;
    void release(std::u16string_view folder) override;

    // Every path the overlay holds something for, sorted by path without
    // case. A path whose entry is Removed may not exist below either.
    std::vector<OverlayEntry> Entries() const;
    // The file system below, which the overlay never changes.
    FileSystem& Real() { return real_; }

    struct Data;
    struct Node;

private:
    // The absolute path and its key (upper case, '\' separators, no "."
    // or "..").
    Expected<std::pair<std::u16string, std::u16string>> Resolve(std::u16string_view path);
    enum class State { Missing, File, Folder };
    // The state a key has in the overlaid view; `node` is set when the
    // overlay holds it.
    State Look(const std::u16string& path, const std::u16string& key, Node** node);
    Status ParentFolderExists(const std::u16string& path, const std::u16string& key);
    Node& Put(const std::u16string& path, const std::u16string& key);

    FileSystem& real_;
    std::optional<std::u16string> current_;
    std::map<std::u16string, std::unique_ptr<Node>> nodes_;
};

}  // namespace brindle

#pragma once
// The file service: everything the core does with files goes through this
// interface, which is passed in (never a global). Backends: POSIX, Win32 and
// an in-memory fake for unit tests. All of them behave like Windows:
//  - paths are UTF-16 and may use '\' or '/' as separators;
//  - names are compared without case (a POSIX backend resolves each path
//    component case-insensitively when the exact name does not exist);
//  - share modes are enforced: opening a file in a way an earlier open's
//    share mode forbids fails with 32 (sharing violation);
//  - failures carry Windows error codes (see win_error.h).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle {

enum class FileAccess : uint32_t { Read = 1, Write = 2, ReadWrite = 3 };

// Share flags, combinable; the same meaning as FILE_SHARE_*.
enum FileShare : uint32_t { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };

// The same meaning as CreateFile's creation dispositions.
enum class FileDisposition {
    CreateNew,         // fails with 80 when the file exists
    CreateAlways,      // creates or truncates
    OpenExisting,      // fails with 2 (or 3 for a missing folder)
    OpenAlways,        // opens or creates
    TruncateExisting,  // opens and truncates; fails when missing
};

enum class SeekFrom { Begin, Current, End };

// Attribute bits, as FILE_ATTRIBUTE_*.
namespace file_attr {
constexpr uint32_t kReadOnly = 0x1;
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kSystem = 0x4;
constexpr uint32_t kDirectory = 0x10;
constexpr uint32_t kArchive = 0x20;
constexpr uint32_t kNormal = 0x80;
// A symbolic link (or another reparse point); reported for the link itself,
// never followed, so callers can refuse paths that leave a folder through one.
constexpr uint32_t kReparsePoint = 0x400;
}  // namespace file_attr

class File {
public:
    virtual ~File() = default;
    // Reads up to buffer.size() bytes; returns fewer only at the end of the
    // file (0 at the end).
    virtual Expected<size_t> read(std::span<uint8_t> buffer) = 0;
    // Writes all of `data` or fails (112 when the disk is full).
    virtual Status write(std::span<const uint8_t> data) = 0;
    // Returns the new position. Seeking past the end is allowed (a later
    // write extends the file); seeking before the start fails with 131.
    virtual Expected<uint64_t> seek(int64_t offset, SeekFrom from) = 0;
    virtual Expected<uint64_t> size() = 0;
    // Truncates or extends the file to `size` (SetEndOfFile).
    virtual Status set_size(uint64_t size) = 0;
    // Makes written data durable (FlushFileBuffers / fsync).
    virtual Status flush() = 0;
    // Starts writing the file's data to the disk without waiting for it, so
    // that a later flush of many files finds most of it written. A hint:
    // systems without such a call do nothing.
    virtual void start_flush() {}
    // Writes the file's data in [offset, offset + length) to the disk:
    // started without waiting, or with `wait` also waited for. It lets a
    // long write-out be done in short steps, so that the caller can do
    // other work in between and a later flush finds little left. A hint,
    // not durability (flush() gives that): systems without such a call do
    // nothing.
    virtual void write_out(uint64_t /*offset*/, uint64_t /*length*/, bool /*wait*/) {}
    // Copies up to `size` bytes from `source`'s position to this file's,
    // moving both, without passing them through the caller's memory.
    // Returns how many were copied (0 at the end of `source`); fails with
    // 50 when the two files cannot do that, and the caller copies through a
    // buffer instead.
    virtual Expected<uint64_t> copy_from(File& source, uint64_t size);

    Expected<uint64_t> position() { return seek(0, SeekFrom::Current); }
};

struct FolderEntry {
    std::u16string name;  // the name as stored, without the folder
    bool is_folder = false;
    uint64_t size = 0;    // 0 for folders
    uint32_t attributes = 0;
};

// An open folder, for walks of a tree. Its entries are named by one name
// each, relative to the folder as it was opened: a name read back from a
// listing never becomes path text again, and a folder swapped for a link
// after it was opened is not followed, so a walk stays in the tree it
// started in. A name that holds a separator, or is empty, "." or "..",
// names no single entry and is refused with 123.
//
// A folder must not outlive the file service that opened it.
class Folder {
public:
    virtual ~Folder() = default;
    // The entries, as FileSystem::list_folder gives them (and refuses them).
    virtual Expected<std::vector<FolderEntry>> list() = 0;
    // A subfolder. A link in its place is refused with 681, never followed.
    virtual Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view name) = 0;
    // As FileSystem::remove_file: a link goes by itself.
    virtual Status remove_file(std::u16string_view name) = 0;
    // An empty folder (145 when it is not), or a link, which goes by itself.
    virtual Status remove_folder(std::u16string_view name) = 0;
    // As FileSystem::set_attributes, but a link is refused (681), never
    // followed.
    virtual Status set_attributes(std::u16string_view name, uint32_t attributes) = 0;

    // The path it was opened by (a subfolder's: its parent's joined with its
    // name), for messages.
    const std::u16string& path() const { return path_; }

protected:
    explicit Folder(std::u16string path) : path_(std::move(path)) {}

private:
    std::u16string path_;
};

// Whether `name` names one entry of a folder: not empty, not "." or "..",
// no separator.
bool is_single_name(std::u16string_view name);

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                                 FileDisposition disposition) = 0;
    // The attribute bits of a file or folder; 2 or 3 when it does not exist.
    virtual Expected<uint32_t> attributes(std::u16string_view path) = 0;
    // Only kReadOnly, kHidden, kSystem and kArchive are meaningful; a
    // backend keeps what it can (POSIX: read-only as the write permission).
    virtual Status set_attributes(std::u16string_view path, uint32_t attributes) = 0;
    // Fails with 32 while the file is open without kShareDelete, with 5 for
    // a read-only file or a folder.
    virtual Status remove_file(std::u16string_view path) = 0;
    // Moves a file or folder. With `replace_existing` an existing target
    // file is replaced atomically (MoveFileEx with REPLACE_EXISTING and
    // WRITE_THROUGH); without it an existing target fails with 183.
    virtual Status rename(std::u16string_view from, std::u16string_view to, bool replace_existing) = 0;
    // Creates one folder; 183 when it exists, 3 when its parent is missing.
    virtual Status create_folder(std::u16string_view path) = 0;
    // Removes an empty folder; 145 when it is not empty.
    virtual Status remove_folder(std::u16string_view path) = 0;
    // The entries of a folder, without "." and "..", in no particular order.
    virtual Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) = 0;
    virtual Expected<std::u16string> current_folder() = 0;
    virtual Status set_current_folder(std::u16string_view path) = 0;
    // Makes a folder's entries durable after a create or rename (POSIX:
    // fsync of the folder; Win32 renames are written through already).
    virtual Status flush_folder(std::u16string_view path) = 0;
    // Makes the content of several closed files durable together. Each is
    // opened and flushed in turn unless the backend knows a cheaper way for
    // many files at once (POSIX: one syncfs per file system).
    virtual Status flush_files(std::span<const std::u16string> paths);
    // The same for the entries of several folders.
    virtual Status flush_folders(std::span<const std::u16string> paths);

    // Opens a folder for a walk of its tree (see Folder). The folder itself
    // is never reached through a link as its last name (681); levels above
    // it are taken as by every other call. The default goes through the
    // calls above, looking at each name before it is used; POSIX holds the
    // folder open.
    virtual Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view path);

    // Confinement, for folders whose insides must not lead elsewhere (the
    // game folder while an installer works on it). While `folder` is
    // confined, every call on a path strictly below it goes from the folder
    // down one level at a time, each level opened relative to the one above,
    // and passes no link: a level on the way that is a link fails with 681,
    // and a link as the last name is never opened, listed, truncated,
    // written over or changed through (it can be looked at and removed
    // itself). A check for links and the use after it are then one step: a
    // folder swapped for a link between them is refused at the use. The
    // folder itself may be a link (the player chose it); paths are matched
    // by their text. Confinements count: a folder confined twice stays so
    // until released twice. Backends without links (the in-memory ones)
    // keep none.
    virtual void confine(std::u16string_view /*folder*/) {}
    virtual void release(std::u16string_view /*folder*/) {}
};

// Confines a folder of a file service for as long as it lives (or until it
// is moved from or assigned another).
class ConfinedFolder {
public:
    ConfinedFolder() = default;
    // An empty `folder` confines nothing.
    ConfinedFolder(FileSystem& files, std::u16string folder);
    ~ConfinedFolder();
    ConfinedFolder(ConfinedFolder&& other) noexcept;
    ConfinedFolder& operator=(ConfinedFolder&& other) noexcept;
    ConfinedFolder(const ConfinedFolder&) = delete;
    ConfinedFolder& operator=(const ConfinedFolder&) = delete;

private:
    void Release();

    FileSystem* files_ = nullptr;
    std::u16string folder_;
};

}  // namespace brindle

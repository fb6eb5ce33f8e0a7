#pragma once
// An IMG archive opened for in-place editing (layout in img_directory.h).
// Nothing is ever rebuilt: new data goes into free space (img_free_space.h)
// and the directory is changed around it. Sectors that entries share are
// never free, and an edit releases only sectors no other entry names.
//
// Additions and replacements are staged: their data goes at once into
// space no entry on disk points at (never over data the directory on disk
// still names, nor over the directory and its growth), and Commit then
// publishes them. The one exception is a replacement asked to go in place
// (Replace with `inPlace`), which writes over the entry's own sectors when
// the new data fits there and no other entry shares them: the caller must
// have saved the old data (an uninstaller record) before, or be restoring
// it from such a record. That way an install followed by its uninstall
// leaves the archive as it was instead of moving the entry each time. The order of writes keeps the archive readable by the
// game, and an uninstaller written before Commit able to restore it, if the
// program is killed between any two of them:
//  - new data (and copies of blocks moved to make room for the directory)
//    is flushed first;
//  - then the rewritten entries (flushed on their own when the grown
//    directory reaches over a block one of them moved away from);
//  - then the new entries past the end of the directory, flushed;
//  - last the count in the header.
// A removal rewrites the entries after the removed one first and the count
// last, so that at every moment the count covers only valid entries, then
// clears the slot the directory no longer uses; in
// between, an entry is listed twice in a row, which the game reads as one,
// the directory checks accept, and the next opening for editing finishes
// (so that an uninstall restores the directory exactly). Every read and
// write is checked; a failure
// stops the edit where it is, which by the order above leaves the archive
// consistent. Staged edits that are never committed leave only unreferenced
// bytes behind.
//
// When an edit stops using the data at the end of the file (a removal, a
// replacement that shrank in place), the file is cut back to the end of the
// data still named, once the directory no longer names what is cut: space
// appended by an install goes again with its uninstall. Bytes after the end
// of all data that were there before are left alone.
//
// An archive whose directory is unsound (a format mark other than "VER2",
// data past the end of the file or over the directory, names without their
// NUL) is refused for editing before anything is written.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/img_directory.h"
#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

class ImgArchive {
public:
    // The name of the mark entry that tells an archive this system has seen.
    static constexpr std::string_view kMetkaName = "tessaly.dff";

    // Writes exactly `size` bytes of an entry's content at `out`'s position.
    using ContentWriter = std::function<Status(File& out, uint64_t size)>;

    enum class Placement {
        FreeSpace,  // the smallest hole that is larger than the data, else the end
        End,        // always appended
    };

    // Opens `path` for reading and writing, others allowed to read and
    // write, and reads its directory; refuses an unsound one, and finishes
    // a removal that was cut off (an entry listed twice in a row).
    static Expected<std::unique_ptr<ImgArchive>> OpenForEditing(FileSystem& files, std::u16string path);
    // Opens `path` for reading only, without judging its directory.
    static Expected<std::unique_ptr<ImgArchive>> OpenForReading(FileSystem& files, std::u16string path);

    const std::u16string& Path() const { return path_; }
    const ImgDirectory& Directory() const { return directory_; }
    const std::vector<ImgEntry>& Entries() const { return directory_.Entries; }

    // The first entry of that name, compared without case.
    std::optional<size_t> FindIgnoreCase(std::string_view name) const;
    // The last entry of exactly that name.
    std::optional<size_t> FindLastExact(std::string_view name) const;

    // Positions the handle at the start of an entry's data (as staged), for
    // streaming ByteSize() bytes out of it.
    Expected<File*> SeekEntryData(size_t index);

    // Stages an entry of `size` bytes; the data is padded with zeros to
    // whole sectors. Lookups see it at once.
    Status Add(std::string name, uint64_t size, const ContentWriter& content);
    // Whether Replace with `inPlace` would write `size` bytes over the
    // entry's own sectors: the entry is as the disk has it, no other entry
    // shares its sectors, and the data fits before the next data in use
    // (anywhere when the entry's data is the last).
    bool FitsInPlace(size_t index, uint64_t size) const;
    // Stages new data for an entry; its name stays as the archive has it.
    // The old data stays where it was, unreferenced once committed; with
    // `inPlace` and FitsInPlace the new data is written over it instead.
    Status Replace(size_t index, uint64_t size, const ContentWriter& content, Placement placement,
                   bool inPlace = false);
    // Publishes the staged edits (see above).
    Status Commit();
    bool HasStaged() const { return directory_.Entries != committed_; }
    // The entries as the directory on disk has them.
    const std::vector<ImgEntry>& CommittedEntries() const { return committed_; }
    // Positions the handle at `entry`'s data, for streaming it out.
    Expected<File*> SeekData(const ImgEntry& entry);

    // Takes an entry out of the directory (committing staged edits first);
    // its data stays as free space.
    Status Remove(size_t index);
    // Adds the mark entry (one zero sector) when it is missing; true when it
    // was added. Commits staged edits first.
    Expected<bool> WriteMetka();

private:
    ImgArchive(std::u16string path, std::unique_ptr<File> file, ImgDirectory directory)
        : path_(std::move(path)), file_(std::move(file)), directory_(std::move(directory)),
          committed_(directory_.Entries) {}

    Error Failed(std::string_view what, const Error& cause) const;
    Status WriteAt(uint64_t position, std::span<const uint8_t> bytes, bool flush);
    Status WriteCount(uint32_t count);
    // Writes content at `offset` padded to `sectors`; Commit flushes it.
    Status WriteData(uint64_t offset, uint64_t size, uint64_t sectors, const ContentWriter& content);
    // Where `sectors` of new data may go: never over the header and a
    // directory of `entries` entries, nor over data that the directory on
    // disk or the staged one names.
    uint64_t FreePlace(uint64_t sectors, size_t entries, Placement placement) const;
    uint64_t EndSector() const;
    // Moves the lowest data blocks to the end until the directory can take
    // one more entry. `roomToSpare`: also move a block that would be met
    // exactly by the grown directory.
    Status MakeDirectoryRoom(bool roomToSpare);
    Expected<uint64_t> CheckedSectors(uint64_t size, std::string_view name) const;
    // The end of the data the directory on disk names, in sectors.
    uint64_t CommittedDataEnd() const;
    // Cuts the file back to the data still named (and the directory) when
    // the file ended exactly at `endBefore`, the end of the named data
    // before an edit.
    Status GiveBackEnd(uint64_t endBefore);
    Status CheckPlace(uint64_t offset, uint64_t sectors, std::string_view name) const;

    std::u16string path_;
    std::unique_ptr<File> file_;
    // The staged view (what lookups see) and the directory on disk.
    ImgDirectory directory_;
    std::vector<ImgEntry> committed_;
};

}  // namespace brindle

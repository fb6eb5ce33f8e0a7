/*
 * Edits an archive whose header, entry directory and data all lie in one file, counted in sectors.
 * Add and Replace write new data straight into free sectors or past the end, but only stage the
 * change in directory_.Entries. committed_ holds the directory as Commit last wrote it, and its
 * sectors stay out of the free-space search until then. Commit flushes data before any directory
 * byte, rewrites changed entries, writes new ones past the count, and writes the count last.
 * Remove and WriteMetka commit staged work before they edit the directory themselves.
 */
#include "actions/img_archive.h"

#include <algorithm>
#include <array>
#include <limits>

#include "actions/img_free_space.h"
#include "base/text.h"

namespace brindle {

namespace {

constexpr size_t kCopyChunk = 0x100000;
// Entry offsets are stored as 32-bit values, so no entry may reach past this sector; Add also caps
// the entry count at it.
constexpr uint64_t kMaxSector = std::numeric_limits<uint32_t>::max();

std::string name_text(std::string_view name) { return "\"" + utf16_to_utf8(img_name_text(name)) + "\""; }

// A single read may return fewer bytes than asked for. This keeps reading until the span is full
// and treats a read of zero bytes as the end of the file.
Status read_exactly(File& file, std::span<uint8_t> out) {
    size_t filled = 0;
    while (filled < out.size()) {
        BRINDLE_TRY(const size_t n, file.read(out.subspan(filled)));
        if (n == 0) return make_error("the file ends early", 38);
        filled += n;
    }
    return {};
}

}  // namespace

Expected<std::unique_ptr<ImgArchive>> ImgArchive::OpenForEditing(FileSystem& files, std::u16string path) {
    BRINDLE_TRY(auto file, files.open(path, FileAccess::ReadWrite, kShareRead | kShareWrite,
                                      FileDisposition::OpenExisting));
    auto directory = read_img_directory(*file);
    if (!directory) {
        return make_error("archive \"" + utf16_to_utf8(path) + "\" cannot be edited: " + directory.error().message);
    }
    // An archive with any directory fault is refused as a whole. The message names the first fault
    // and only counts the rest: three faults give the first one and ", and 2 more fault(s)".
    const std::vector<std::string> faults = img_directory_faults(*directory);
    if (!faults.empty()) {
        std::string message = "archive \"" + utf16_to_utf8(path) + "\" cannot be edited: its directory is damaged (" +
                              faults.front();
        if (faults.size() > 1) message += ", and " + std::to_string(faults.size() - 1) + " more fault(s)";
        return make_error(message + ")");
    }
    std::unique_ptr<ImgArchive> archive(new ImgArchive(std::move(path), std::move(file), std::move(*directory)));
    // An entry listed twice in a row is what a removal leaves when it is
    // cut off before its count is written; finishing it changes nothing
    // the game sees and lets an uninstall restore the directory exactly.
    // One cut off in the middle of an entry leaves the earlier of the two
    // torn: that one goes.
    for (size_t i = 1; i < archive->Entries().size();) {
        // i is not advanced after a removal, so the entry that slides into place is compared
        // again; three identical entries in a row shrink to one. Each Remove commits and rewrites
        // the directory on disk at once.
        const bool same = archive->Entries()[i] == archive->Entries()[i - 1];
        const bool torn = !same && img_interrupted_twin(archive->Entries()[i - 1], archive->Entries()[i]);
        if (same) {
            BRINDLE_CHECK(archive->Remove(i));
        } else if (torn) {
            BRINDLE_CHECK(archive->Remove(i - 1));
        } else {
            ++i;
        }
    }
    return archive;
}

Expected<std::unique_ptr<ImgArchive>> ImgArchive::OpenForReading(FileSystem& files, std::u16string path) {
    // Opened read-only, without the fault check or the duplicate repair of OpenForEditing, so a
    // damaged directory can still be read.
    BRINDLE_TRY(auto file, files.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    auto directory = read_img_directory(*file);
    if (!directory) {
        return make_error("archive \"" + utf16_to_utf8(path) + "\" cannot be read: " + directory.error().message);
    }
    return std::unique_ptr<ImgArchive>(new ImgArchive(std::move(path), std::move(file), std::move(*directory)));
}

std::optional<size_t> ImgArchive::FindIgnoreCase(std::string_view name) const {
    const auto& entries = directory_.Entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (img_names_equal_ignore_case(entries[i].Name, name)) return i;
    }
    return std::nullopt;
}

// Scans from the end, so of several entries with the same exact name the last one is found. The
// `i-- > 0` form also stops at once on an empty directory.
std::optional<size_t> ImgArchive::FindLastExact(std::string_view name) const {
    const auto& entries = directory_.Entries;
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].Name == name) return i;
    }
    return std::nullopt;
}

Expected<File*> ImgArchive::SeekEntryData(size_t index) {
    if (auto moved = file_->seek(static_cast<int64_t>(directory_.Entries.at(index).ByteOffset()), SeekFrom::Begin);
        !moved) {
        return Failed("cannot read entry " + name_text(directory_.Entries[index].Name), moved.error());
    }
    return file_.get();
}

Error ImgArchive::Failed(std::string_view what, const Error& cause) const {
    return make_error("archive \"" + utf16_to_utf8(path_) + "\": " + std::string(what) + ": " + cause.message,
                      cause.code);
}

Status ImgArchive::WriteAt(uint64_t position, std::span<const uint8_t> bytes, bool flush) {
    BRINDLE_CHECK(file_->seek(static_cast<int64_t>(position), SeekFrom::Begin));
    BRINDLE_CHECK(file_->write(bytes));
    return flush ? file_->flush() : Status{};
}

// The header is written and flushed before the in-memory count changes, so on failure
// directory_.Header still holds the count that is on disk.
Status ImgArchive::WriteCount(uint32_t count) {
    ImgHeader header = directory_.Header;
    header.Count = count;
    if (Status written = WriteAt(0, encode_img_header(header), true); !written) {
        return Failed("cannot write the entry count", written.error());
    }
    directory_.Header.Count = count;
    return {};
}

Expected<uint64_t> ImgArchive::CheckedSectors(uint64_t size, std::string_view name) const {
    const uint64_t sectors = img::sectors_for(size);
    if (sectors > img::kMaxEntrySectors) {
        return make_error("entry " + name_text(name) + " of " + std::to_string(size) +
                          " bytes is too large for an archive (an entry holds at most " +
                          std::to_string(img::sector_bytes(img::kMaxEntrySectors)) + " bytes)");
    }
    return sectors;
}

// The highest end sector among the non-empty entries of the on-disk directory, or 0 when there are
// none; entries of size 0 own no sectors.
uint64_t ImgArchive::CommittedDataEnd() const {
    uint64_t end = 0;
    for (const ImgEntry& entry : committed_) {
        if (entry.Size != 0) end = std::max(end, entry.EndSector());
    }
    return end;
}

// Truncates the file after a shrink, but only when the file still ends exactly where committed
// data ended before and the new end of data or directory lies below that. For example, data that
// ended at sector 100 and now ends at sector 90 cuts a file of 100 sectors to 90; a longer file is
// left alone.
Status ImgArchive::GiveBackEnd(uint64_t endBefore) {
    const uint64_t after = std::max(img::sector_bytes(CommittedDataEnd()), img::directory_end(committed_.size()));
    if (after >= img::sector_bytes(endBefore) || directory_.FileSize != img::sector_bytes(endBefore)) return {};
    if (Status cut = file_->set_size(after); !cut) return Failed("cannot give back the space at its end", cut.error());
    directory_.FileSize = after;
    return {};
}

Status ImgArchive::CheckPlace(uint64_t offset, uint64_t sectors, std::string_view name) const {
    // The entry stores its offset as a uint32_t, so a placement past this limit would wrap in the
    // cast; it is refused here instead.
    if (offset + sectors > kMaxSector) {
        return make_error("archive \"" + utf16_to_utf8(path_) + "\" has no room for entry " + name_text(name) +
                          ": its sectors would lie past the 32-bit limit of the directory");
    }
    return {};
}

// Writes `size` bytes through the caller's writer from the start of sector `offset`, then pads
// with sector_bytes(sectors) - size zero bytes up to the end of the last sector. FileSize only
// grows, so data written inside the file leaves it unchanged.
Status ImgArchive::WriteData(uint64_t offset, uint64_t size, uint64_t sectors, const ContentWriter& content) {
    const uint64_t start = img::sector_bytes(offset);
    if (auto moved = file_->seek(static_cast<int64_t>(start), SeekFrom::Begin); !moved) {
        return Failed("cannot write entry data", moved.error());
    }
    if (Status written = content(*file_, size); !written) return Failed("cannot write entry data", written.error());
    const uint64_t padding = img::sector_bytes(sectors) - size;
    if (padding != 0) {
        const std::vector<uint8_t> zeros(static_cast<size_t>(padding), 0);
        if (Status written = file_->write(zeros); !written) return Failed("cannot write entry data", written.error());
    }
    directory_.FileSize = std::max(directory_.FileSize, start + img::sector_bytes(sectors));
    return {};
}

// The larger of directory_.EndSector() and the end of every non-empty committed entry, so a
// placement here lands past any data the on-disk directory may still name.
uint64_t ImgArchive::EndSector() const {
    uint64_t end = directory_.EndSector();
    for (const ImgEntry& entry : committed_) {
        if (entry.Size != 0) end = std::max(end, entry.EndSector());
    }
    return end;
}

// Placement::End appends at EndSector. Otherwise every occupied range goes into the TCompressor:
// the header and a directory sized for `entries` entries, all committed entries, and every staged
// entry that differs from its committed slot. FindFreeBlock then looks for `sectors` sectors and
// is given EndSector as the end.
uint64_t ImgArchive::FreePlace(uint64_t sectors, size_t entries, Placement placement) const {
    const uint64_t end = EndSector();
    if (placement == Placement::End) return end;
    TCompressor free;
    free.AddBlock(0, img::sectors_for(img::directory_end(entries)));
    // Until Commit, the directory on disk still names the old blocks: they
    // are what the game reads, and what an uninstaller saves.
    for (const ImgEntry& e : committed_) free.AddBlock(e.Offset, e.Size);
    const auto& staged = directory_.Entries;
    for (size_t i = 0; i < staged.size(); ++i) {
        if (i >= committed_.size() || staged[i] != committed_[i]) free.AddBlock(staged[i].Offset, staged[i].Size);
    }
    return free.FindFreeBlock(sectors, end);
}

// Moves data out of the way of a directory one entry longer, lowest entry first, until the lowest
// non-empty entry starts past that size. With roomToSpare, an entry that starts exactly at the
// grown end is moved as well. Each entry is copied to EndSector in kCopyChunk pieces, and only the
// staged entries change.
Status ImgArchive::MakeDirectoryRoom(bool roomToSpare) {
    auto& entries = directory_.Entries;
    const uint64_t grown = img::directory_end(entries.size() + 1);
    std::vector<uint8_t> buffer;
    for (;;) {
        size_t lowest = entries.size();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].Size != 0 && (lowest == entries.size() || entries[i].Offset < entries[lowest].Offset)) {
                lowest = i;
            }
        }
        if (lowest == entries.size()) return {};
        const uint64_t start = entries[lowest].ByteOffset();
        if (roomToSpare ? start > grown : start >= grown) return {};

        // A copy at the end; the entry points there once Commit has flushed
        // the copy, and until then names the intact old place.
        ImgEntry moved = entries[lowest];
        moved.Offset = static_cast<uint32_t>(EndSector());
        BRINDLE_CHECK(CheckPlace(moved.Offset, moved.Size, moved.Name));
        buffer.resize(kCopyChunk);
        const uint64_t total = entries[lowest].ByteSize();
        for (uint64_t done = 0; done < total;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, total - done));
            Status step = [&]() -> Status {
                BRINDLE_CHECK(file_->seek(static_cast<int64_t>(start + done), SeekFrom::Begin));
                BRINDLE_CHECK(read_exactly(*file_, std::span(buffer).first(n)));
                BRINDLE_CHECK(file_->seek(static_cast<int64_t>(moved.ByteOffset() + done), SeekFrom::Begin));
                return file_->write(std::span(buffer).first(n));
            }();
            if (!step) return Failed("cannot move entry " + name_text(moved.Name) + " to make room", step.error());
            done += n;
        }
        directory_.FileSize = std::max(directory_.FileSize, moved.ByteOffset() + total);
        // Entries that named the same sectors share the copy.
        const ImgEntry old = entries[lowest];
        // Matching on offset and size retargets entries[lowest] itself and every other entry that
        // names exactly those sectors. An entry that overlaps them only in part keeps the old
        // offset.
        for (ImgEntry& other : entries) {
            if (other.Offset == old.Offset && other.Size == old.Size) other.Offset = moved.Offset;
        }
    }
}

Status ImgArchive::Add(std::string name, uint64_t size, const ContentWriter& content) {
    auto& entries = directory_.Entries;
    if (entries.size() >= kMaxSector) return make_error("archive \"" + utf16_to_utf8(path_) + "\" is full");
    BRINDLE_TRY(const uint64_t sectors, CheckedSectors(size, name));
    ImgEntry entry{0, static_cast<uint32_t>(sectors), std::move(name), true};
    // Encoding the entry up front refuses anything encode_img_entry cannot encode before any data
    // is moved or written.
    BRINDLE_CHECK(encode_img_entry(entry));
    BRINDLE_CHECK(MakeDirectoryRoom(true));
    // The header and the directory with the new entry are never data.
    const uint64_t offset = FreePlace(sectors, entries.size() + 1, Placement::FreeSpace);
    BRINDLE_CHECK(CheckPlace(offset, sectors, entry.Name));
    entry.Offset = static_cast<uint32_t>(offset);
    BRINDLE_CHECK(WriteData(offset, size, sectors, content));
    // The entry joins the staged directory only after its data is written, so a failed write adds
    // no entry. Data that MakeDirectoryRoom moved stays moved.
    entries.push_back(std::move(entry));
    return {};
}

// An entry may be rewritten where it lies only if it is unchanged since Commit, owns sectors,
// keeps its new sector count within limits, and ends before the next sector that another entry
// uses on disk or in the staged directory. For example, an entry at sector 10 with the next used
// sector at 16 can take up to 6 sectors there.
bool ImgArchive::FitsInPlace(size_t index, uint64_t size) const {
    const auto& entries = directory_.Entries;
    if (index >= entries.size() || index >= committed_.size() || entries[index] != committed_[index]) return false;
    const ImgEntry& entry = entries[index];
    if (entry.Size == 0) return false;
    const uint64_t sectors = img::sectors_for(size);
    if (sectors == 0 || sectors > img::kMaxEntrySectors) return false;
    // The first sector in use after the entry's start, by any other entry
    // as the disk or the staged directory has it.
    uint64_t next = kMaxSector;
    for (const auto* list : {&committed_, &entries}) {
        for (size_t i = 0; i < list->size(); ++i) {
            const ImgEntry& other = (*list)[i];
            if (i == index || other.Size == 0) continue;
            // Shared sectors are written by no one.
            if (other.Offset < entry.EndSector() && entry.Offset < other.EndSector()) return false;
            if (other.Offset >= entry.EndSector()) next = std::min<uint64_t>(next, other.Offset);
        }
    }
    return entry.Offset + sectors <= next;
}

// With inPlace and enough room, the new data overwrites the old sectors; otherwise it goes where
// FreePlace finds room for the unchanged entry count. The staged entry changes only after
// WriteData succeeds.
Status ImgArchive::Replace(size_t index, uint64_t size, const ContentWriter& content, Placement placement,
                           bool inPlace) {
    auto& entries = directory_.Entries;
    ImgEntry entry = entries.at(index);
    BRINDLE_TRY(const uint64_t sectors, CheckedSectors(size, entry.Name));
    const uint64_t offset =
        inPlace && FitsInPlace(index, size) ? entry.Offset : FreePlace(sectors, entries.size(), placement);
    BRINDLE_CHECK(CheckPlace(offset, sectors, entry.Name));
    BRINDLE_CHECK(WriteData(offset, size, sectors, content));
    entry.Offset = static_cast<uint32_t>(offset);
    entry.Size = static_cast<uint32_t>(sectors);
    // New data is described in the layout this program writes.
    entry.ArchiveSizeField = false;
    entry.StreamingSize = 0;
    entries[index] = std::move(entry);
    return {};
}

// Flushes the written data before any directory byte, so no entry on disk names sectors that are
// not yet written. Entries already on disk are overwritten in place. New entries go into the slots
// past the count, and only WriteCount then makes them visible.
Status ImgArchive::Commit() {
    if (!HasStaged()) return {};
    const auto& entries = directory_.Entries;
    const uint64_t endBefore = CommittedDataEnd();
    if (Status flushed = file_->flush(); !flushed) return Failed("cannot write entry data", flushed.error());
    // Entries that stay in place but point elsewhere now.
    bool rewritten = false;
    for (size_t i = 0; i < committed_.size() && i < entries.size(); ++i) {
        if (entries[i] == committed_[i]) continue;
        BRINDLE_TRY(const auto bytes, encode_img_entry(entries[i]));
        if (Status written = WriteAt(img::entry_position(i), bytes, false); !written) {
            return Failed("cannot write the directory entry of " + name_text(entries[i].Name), written.error());
        }
        committed_[i] = entries[i];
        rewritten = true;
    }
    // The grown directory may reach over blocks that rewritten entries
    // moved away from: only once those entries are on disk may it.
    uint64_t lowest = std::numeric_limits<uint64_t>::max();
    for (const ImgEntry& e : committed_) {
        if (e.Size != 0) lowest = std::min(lowest, e.ByteOffset());
    }
    // The lowest data offset is taken after the rewrite above. When the directory for all staged
    // entries would reach past it, the rewritten entries are flushed before the new slots are
    // written.
    if (rewritten && img::directory_end(entries.size()) > lowest) {
        if (Status flushed = file_->flush(); !flushed) return Failed("cannot write the directory", flushed.error());
    }
    if (entries.size() > committed_.size()) {
        // New entries past the count first: the game reads none of them
        // until the count includes them.
        std::vector<uint8_t> added;
        for (size_t i = committed_.size(); i < entries.size(); ++i) {
            BRINDLE_TRY(const auto bytes, encode_img_entry(entries[i]));
            added.insert(added.end(), bytes.begin(), bytes.end());
        }
        if (Status written = WriteAt(img::entry_position(committed_.size()), added, true); !written) {
            return Failed("cannot write the directory", written.error());
        }
        BRINDLE_CHECK(WriteCount(static_cast<uint32_t>(entries.size())));
    } else if (rewritten) {
        if (Status flushed = file_->flush(); !flushed) return Failed("cannot write the directory", flushed.error());
    }
    committed_ = entries;
    // A replacement that shrank in place at the end of the data.
    return GiveBackEnd(endBefore);
}

Expected<File*> ImgArchive::SeekData(const ImgEntry& entry) {
    if (auto moved = file_->seek(static_cast<int64_t>(entry.ByteOffset()), SeekFrom::Begin); !moved) {
        return Failed("cannot read entry " + name_text(entry.Name), moved.error());
    }
    return file_.get();
}

// Commits first, so the directory shifted on disk is the staged one. With A B C D, removing B
// writes C D into slots 1 and 2, which leaves A C D D until the count becomes 3; then slot 3 is
// zeroed. If the count cannot be written, B C go back into slots 1 and 2.
Status ImgArchive::Remove(size_t index) {
    BRINDLE_CHECK(Commit());
    auto& entries = directory_.Entries;
    if (index >= entries.size()) return make_error("no archive entry " + std::to_string(index));
    const std::string name = entries[index].Name;
    std::vector<uint8_t> tail;
    tail.reserve((entries.size() - index - 1) * img::kEntrySize);
    for (size_t i = index + 1; i < entries.size(); ++i) {
        BRINDLE_TRY(const auto bytes, encode_img_entry(entries[i]));
        tail.insert(tail.end(), bytes.begin(), bytes.end());
    }
    // The entries after the removed one move up first; until the count
    // shrinks, the last one is merely listed twice.
    if (!tail.empty()) {
        if (Status written = WriteAt(img::entry_position(index), tail, true); !written) {
            return Failed("cannot remove entry " + name_text(name), written.error());
        }
    }
    Status counted = WriteCount(static_cast<uint32_t>(entries.size() - 1));
    if (!counted) {
        // Put the entries back where they were, when the disk lets us: the
        // archive then stays exactly as it was. If it does not, the last
        // entry stays listed twice, which the game and later edits accept.
        std::vector<uint8_t> original;
        for (size_t i = index; i + 1 < entries.size(); ++i) {
            const auto bytes = encode_img_entry(entries[i]);
            if (bytes) original.insert(original.end(), bytes->begin(), bytes->end());
        }
        if (!tail.empty()) (void)WriteAt(img::entry_position(index), original, true);
        return counted;
    }
    const uint64_t endBefore = CommittedDataEnd();
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    committed_ = entries;
    // The slot past the new count held the last entry a second time.
    static constexpr std::array<uint8_t, img::kEntrySize> kClear{};
    if (Status cleared = WriteAt(img::entry_position(entries.size()), kClear, true); !cleared) {
        return Failed("cannot clear the directory slot of entry " + name_text(name), cleared.error());
    }
    return GiveBackEnd(endBefore);
}

// Returns false when an entry named kMetkaName already exists. Otherwise it adds one zero-filled
// sector under that name at EndSector, commits it and returns true. roomToSpare is false, so the
// directory may grow right up to the first data sector.
Expected<bool> ImgArchive::WriteMetka() {
    BRINDLE_CHECK(Commit());
    auto& entries = directory_.Entries;
    for (const ImgEntry& entry : entries) {
        if (entry.Name == kMetkaName) return false;
    }
    BRINDLE_CHECK(MakeDirectoryRoom(false));
    ImgEntry mark{static_cast<uint32_t>(EndSector()), 1, std::string(kMetkaName), true};
    BRINDLE_CHECK(CheckPlace(mark.Offset, 1, mark.Name));
    BRINDLE_CHECK(WriteData(mark.Offset, img::kSector, 1, [](File& out, uint64_t size) {
        const std::vector<uint8_t> zeros(static_cast<size_t>(size), 0);
        return out.write(zeros);
    }));
    entries.push_back(std::move(mark));
    BRINDLE_CHECK(Commit());
    return true;
}

}  // namespace brindle

/*
 * Simulates changes to a real file service in memory, so a trial run changes nothing below. Every
 * path is resolved to an upper-case key, and nodes_ maps keys to nodes that record files written
 * or created, folders made and entries removed. Look decides what a path is by checking the nodes
 * of its ancestors, then its own node, and only then the real service. A real file is taken over
 * on its first write or truncation: its Data reads untouched bytes from the real file and keeps
 * written ones in 64 KiB pages. Reads, listings and attributes lay the nodes over the real
 * answers, and Entries reports what was changed.
 */
#include "platform/overlay_file_system.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/path.h"
#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Size of one in-memory page; a write loads the whole page it touches, e.g. a write at offset
// 70000 fills page 1 (bytes 65536 to 131071).
constexpr uint64_t kPage = 64 * 1024;

// The longest name one folder entry may have: 255 UTF-16 units on
// Windows, 255 bytes (of UTF-8) elsewhere.
constexpr size_t kLongestName = 255;

// Returns the first path component longer than the system allows, or nullopt. On POSIX the length
// is counted in UTF-8 bytes, so 100 characters of three bytes each (300) are refused there but
// pass on Windows.
std::optional<std::u16string> overlong_name(std::u16string_view path) {
    size_t start = 0;
    while (start < path.size()) {
        size_t end = start;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        const std::u16string_view name = path.substr(start, end - start);
#ifdef _WIN32
        const size_t length = name.size();
#else
        const size_t length = utf16_to_utf8(name).size();
#endif
        if (length > kLongestName) return std::u16string(name);
        // Steps over the separator; two separators in a row give an empty component, which passes.
        start = end + 1;
    }
    return std::nullopt;
}

Error Failure(std::u16string_view path, std::string_view what, uint32_t code) {
    return make_error(std::string(what) + ": " + utf16_to_utf8(path), code);
}

// The key of a path: its components in upper case joined by '\', "." and
// ".." applied. A path starting with a separator keeps one in front.
std::u16string KeyOf(std::u16string_view path) {
    // For example "c:/Games/../data/./x.bin" becomes "C:\DATA\X.BIN", and "/a/b" becomes "\A\B".
    std::vector<std::u16string> parts;
    size_t start = 0;
    // The <= takes the component after the last separator too, or the whole path when it has none.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        const std::u16string_view part = path.substr(start, end - start);
        if (part == u"..") {
            // ".." removes the last component but never a lone drive, so "C:\.." stays "C:"; with
            // nothing to remove it is dropped.
            if (parts.size() > 1 || (!parts.empty() && !parts.front().ends_with(u':'))) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(to_upper(part));
        }
        start = end + 1;
    }
    std::u16string key;
    if (!path.empty() && is_path_separator(path[0])) key = u"\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) key += u'\\';
        key += parts[i];
    }
    return key;
}

// The key without its last component: "C:\A\B" gives "C:\A", "\A" gives the root "\", "\" gives
// itself, and "C:" or "A" give empty.
std::u16string_view ParentKey(std::u16string_view key) {
    const size_t slash = key.rfind(u'\\');
    if (slash == std::u16string_view::npos) return {};
    return key.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

// The content of a file held in memory: pages written or copied from the
// origin, the origin read for the rest.
struct OverlayFileSystem::Data {
    FileSystem* real = nullptr;
    // The real path the content was taken over from; empty for a file created in the overlay,
    // whose unwritten bytes read as zero.
    std::u16string origin;
    // Origin bytes at and past this offset are gone (the file was cut).
    uint64_t originLimit = 0;
    uint64_t size = 0;
    // Pages by index (offset / kPage), each kPage bytes, holding the current content of that
    // range.
    std::map<uint64_t, std::vector<uint8_t>> pages;
    // Sorted, non-overlapping [from, to) ranges written or grown into, kept merged by NoteWritten
    // and reported by Entries.
    std::vector<std::pair<uint64_t, uint64_t>> written;
    bool truncated = false;
    // Opened on the first read of origin bytes and kept open after that.
    std::unique_ptr<File> originFile;

    // Fills `out` with origin bytes from `offset`, leaving zeros where the origin gives none: past
    // originLimit, past the real file's end, or with no origin at all.
    Status ReadOrigin(uint64_t offset, std::span<uint8_t> out) {
        std::fill(out.begin(), out.end(), uint8_t{0});
        if (origin.empty() || offset >= originLimit) return {};
        if (!originFile) {
            // Opened with every share flag, so the copy does not block the real file's other
            // users.
            BRINDLE_TRY(originFile, real->open(origin, FileAccess::Read, kShareRead | kShareWrite | kShareDelete,
                                                FileDisposition::OpenExisting));
        }
        // E.g. originLimit 100, offset 90, 64 bytes asked: 10 are read and the other 54 stay zero.
        const uint64_t count = std::min<uint64_t>(out.size(), originLimit - offset);
        BRINDLE_TRY(const uint64_t at, originFile->seek(static_cast<int64_t>(offset), SeekFrom::Begin));
        (void)at;
        size_t filled = 0;
        while (filled < count) {
            BRINDLE_TRY(const size_t n, originFile->read(out.subspan(filled, static_cast<size_t>(count) - filled)));
            if (n == 0) break;
            filled += n;
        }
        return {};
    }

    // Returns the page at `index`, loading it from the origin the first time, so a partial write
    // keeps the bytes it does not cover.
    Expected<std::vector<uint8_t>*> Page(uint64_t index) {
        auto found = pages.find(index);
        if (found != pages.end()) return &found->second;
        std::vector<uint8_t> page(kPage, 0);
        BRINDLE_CHECK(ReadOrigin(index * kPage, page));
        return &pages.emplace(index, std::move(page)).first->second;
    }

    // Reads from pages where they exist and straight from the origin elsewhere, so reading never
    // adds pages. Reads stop at size: at offset 90 of a 100-byte file, 64 bytes asked gives 10.
    Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> out) {
        if (offset >= size) return size_t{0};
        const size_t count = static_cast<size_t>(std::min<uint64_t>(out.size(), size - offset));
        size_t done = 0;
        while (done < count) {
            const uint64_t at = offset + done;
            const uint64_t index = at / kPage;
            const size_t inPage = static_cast<size_t>(at % kPage);
            // A range crossing a page boundary takes two steps, e.g. 10 bytes at 65530: 6 in page
            // 0, then 4 in page 1.
            const size_t take = std::min<size_t>(count - done, static_cast<size_t>(kPage) - inPage);
            auto found = pages.find(index);
            if (found != pages.end()) {
                std::memcpy(out.data() + done, found->second.data() + inPage, take);
            } else {
                BRINDLE_CHECK(ReadOrigin(at, out.subspan(done, take)));
            }
            done += take;
        }
        return count;
    }

    // Adds [from, to) and merges ranges that overlap or touch: (0,10) and (10,20) become (0,20),
    // while (30,40) stays apart.
    void NoteWritten(uint64_t from, uint64_t to) {
        if (from == to) return;
        written.emplace_back(from, to);
        std::sort(written.begin(), written.end());
        std::vector<std::pair<uint64_t, uint64_t>> merged;
        for (const auto& range : written) {
            if (!merged.empty() && range.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, range.second);
            } else {
                merged.push_back(range);
            }
        }
        written = std::move(merged);
    }

    Status WriteAt(uint64_t offset, std::span<const uint8_t> data) {
        size_t done = 0;
        while (done < data.size()) {
            const uint64_t at = offset + done;
            const size_t inPage = static_cast<size_t>(at % kPage);
            const size_t take = std::min<size_t>(data.size() - done, static_cast<size_t>(kPage) - inPage);
            BRINDLE_TRY(std::vector<uint8_t>* page, Page(at / kPage));
            std::memcpy(page->data() + inPage, data.data() + done, take);
            done += take;
        }
        // Writing past the end grows the file; a gap left before `offset` lies past originLimit
        // and reads as zero.
        size = std::max(size, offset + data.size());
        NoteWritten(offset, offset + data.size());
        return {};
    }

    // Shrinking drops whole pages past the new end, zeroes the tail of the last kept page and
    // lowers originLimit, so growing again reads zeros there, not old bytes. E.g. 70000 drops
    // pages 2 and up and zeroes page 1 from 4464 on. Growing records the new range as written.
    void SetSize(uint64_t newSize) {
        if (newSize < size) {
            if (newSize < originLimit) {
                originLimit = newSize;
                truncated = true;
            }
            pages.erase(pages.lower_bound((newSize + kPage - 1) / kPage), pages.end());
            auto last = pages.find(newSize / kPage);
            if (last != pages.end()) {
                std::fill(last->second.begin() + static_cast<std::ptrdiff_t>(newSize % kPage), last->second.end(),
                          uint8_t{0});
            }
        } else {
            NoteWritten(size, newSize);
        }
        size = newSize;
    }
};

// One entry of the overlay, held under its key in nodes_.
struct OverlayFileSystem::Node {
    // The spelling the node was first put under, used by listings and Entries.
    std::u16string path;
    OverlayEntry::Kind kind = OverlayEntry::Kind::File;
    // Shared with every OverlayFile opened on it, so handles opened before a remove or rename keep
    // their content; null for folders and removed entries.
    std::shared_ptr<Data> data;
    uint32_t attributes = file_attr::kArchive;
    // A folder made where the real one was removed: nothing below shows.
    bool hidesReal = false;
};

namespace {

// A handle on a node's Data with its own position; writes go to the shared pages and never reach
// the real service.
class OverlayFile final : public File {
public:
    OverlayFile(std::shared_ptr<OverlayFileSystem::Data> data, bool writable)
        : data_(std::move(data)), writable_(writable) {}

    Expected<size_t> read(std::span<uint8_t> buffer) override {
        BRINDLE_TRY(const size_t n, data_->ReadAt(position_, buffer));
        position_ += n;
        return n;
    }
    Status write(std::span<const uint8_t> bytes) override {
        if (!writable_) return make_error("the file is open for reading only", win_error::kAccessDenied);
        BRINDLE_CHECK(data_->WriteAt(position_, bytes));
        position_ += bytes.size();
        return {};
    }
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override {
        const int64_t base = from == SeekFrom::Begin     ? 0
                             : from == SeekFrom::Current ? static_cast<int64_t>(position_)
                                                         : static_cast<int64_t>(data_->size);
        // From End on a 100-byte file, offset -100 gives 0 and -101 fails.
        if (base + offset < 0) return make_error("seek before the start of the file", win_error::kNegativeSeek);
        position_ = static_cast<uint64_t>(base + offset);
        return position_;
    }
    Expected<uint64_t> size() override { return data_->size; }
    Status set_size(uint64_t size) override {
        if (!writable_) return make_error("the file is open for reading only", win_error::kAccessDenied);
        data_->SetSize(size);
        return {};
    }
    // Nothing reaches the real disk, so there is nothing to make durable.
    Status flush() override { return {}; }

private:
    std::shared_ptr<OverlayFileSystem::Data> data_;
    bool writable_;
    uint64_t position_ = 0;
};

}  // namespace

OverlayFileSystem::OverlayFileSystem(FileSystem& real) : real_(real) {}
OverlayFileSystem::~OverlayFileSystem() = default;

// Returns the absolute path and its key. A relative path is joined to current_folder(), which is
// the overlay's own once set_current_folder succeeded.
Expected<std::pair<std::u16string, std::u16string>> OverlayFileSystem::Resolve(std::u16string_view path) {
    if (path.empty()) return make_error("empty path", win_error::kPathNotFound);
    std::u16string full(path);
    if (!path_is_absolute(path)) {
        BRINDLE_TRY(const std::u16string here, current_folder());
        full = path_join(here, path);
    }
    // A name the system below could never hold is refused as it refuses
    // it, so that a trial run meets what the real run meets.
    if (const auto name = overlong_name(full)) {
        return Failure(full, "the name \"" + utf16_to_utf8(*name) + "\" is too long", win_error::kFilenameTooLong);
    }
    std::u16string key = KeyOf(full);
    return std::pair{std::move(full), std::move(key)};
}

// Decides what `path` is in the overlay and sets *node to its node, if there is one. An ancestor
// node that is a file or removed makes the path missing; an ancestor made with hidesReal stops the
// real service from being asked.
OverlayFileSystem::State OverlayFileSystem::Look(const std::u16string& path, const std::u16string& key,
                                                 Node** node) {
    *node = nullptr;
    // A removed, replaced or re-made folder above hides everything real
    // below it.
    bool realHidden = false;
    for (std::u16string_view up = ParentKey(key); !up.empty(); up = ParentKey(up)) {
        auto found = nodes_.find(std::u16string(up));
        if (found != nodes_.end()) {
            const Node& above = *found->second;
            if (above.kind != OverlayEntry::Kind::Folder) return State::Missing;
            if (above.hidesReal) realHidden = true;
        }
        // The root key "\" is its own parent, so the walk stops there.
        if (up.size() == 1) break;
    }
    auto found = nodes_.find(key);
    if (found != nodes_.end()) {
        *node = found->second.get();
        switch ((*node)->kind) {
            case OverlayEntry::Kind::File: return State::File;
            case OverlayEntry::Kind::Folder: return State::Folder;
            // A removed entry counts as missing, but *node stays set; create_folder uses that to
            // tell a folder re-made where something was removed.
            case OverlayEntry::Kind::Removed: return State::Missing;
        }
    }
    if (realHidden) return State::Missing;
    // Any failure below, not just 2 or 3, counts as missing.
    auto attributes = real_.attributes(path);
    if (!attributes) return State::Missing;
    return (*attributes & file_attr::kDirectory) != 0 ? State::Folder : State::File;
}

// Fails with 3 unless the parent is a folder; a key with no parent (a lone drive or name) and the
// root pass.
Status OverlayFileSystem::ParentFolderExists(const std::u16string& path, const std::u16string& key) {
    const std::u16string_view parentKey = ParentKey(key);
    if (parentKey.empty() || parentKey == key) return {};
    Node* node = nullptr;
    if (Look(std::u16string(path_parent(path)), std::u16string(parentKey), &node) != State::Folder) {
        return Failure(path, "the folder does not exist", win_error::kPathNotFound);
    }
    return {};
}

// Returns the node for `key`, making it with `path` when there is none; an existing node keeps its
// first path and every field, so callers set the kind and data themselves.
OverlayFileSystem::Node& OverlayFileSystem::Put(const std::u16string& path, const std::u16string& key) {
    auto& slot = nodes_[key];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->path = path;
    }
    return *slot;
}

Expected<std::unique_ptr<File>> OverlayFileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                        FileDisposition disposition) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    const auto& [full, key] = resolved;
    Node* node = nullptr;
    const State state = Look(full, key, &node);
    const bool writes = access != FileAccess::Read;
    if (state == State::Folder) return Failure(full, "a folder cannot be opened as a file", win_error::kAccessDenied);
    if (state == State::File) {
        if (disposition == FileDisposition::CreateNew) return Failure(full, "the file exists", win_error::kFileExists);
        const bool truncates =
            disposition == FileDisposition::CreateAlways || disposition == FileDisposition::TruncateExisting;
        // Reading an untouched real file without truncating goes straight to the real service,
        // with the caller's share mode.
        if (node == nullptr && !writes && !truncates) {
            return real_.open(full, access, share, FileDisposition::OpenExisting);
        }
        if (node == nullptr) {
            // The first write: the real file becomes the origin of a copy.
            BRINDLE_TRY(auto real, real_.open(full, FileAccess::Read, kShareRead | kShareWrite | kShareDelete,
                                              FileDisposition::OpenExisting));
            BRINDLE_TRY(const uint64_t size, real->size());
            auto attributes = real_.attributes(full);
            Node& made = Put(full, key);
            made.kind = OverlayEntry::Kind::File;
            // When the real service cannot give the attributes, kArchive is used.
            made.attributes = attributes ? *attributes : file_attr::kArchive;
            made.data = std::make_shared<Data>();
            made.data->real = &real_;
            made.data->origin = full;
            made.data->originLimit = size;
            made.data->size = size;
            node = &made;
        }
        if (writes && (node->attributes & file_attr::kReadOnly) != 0) {
            return Failure(full, "the file is read-only", win_error::kAccessDenied);
        }
        // Truncation cuts the shared content, so every open handle on the file sees it.
        if (truncates) node->data->SetSize(0);
        return std::unique_ptr<File>(std::make_unique<OverlayFile>(node->data, writes));
    }
    // For the dispositions that do not create, a missing file fails with 3 when its folder is
    // missing and with 2 otherwise.
    if (disposition == FileDisposition::OpenExisting || disposition == FileDisposition::TruncateExisting) {
        BRINDLE_CHECK(ParentFolderExists(full, key));
        return Failure(full, "the file does not exist", win_error::kFileNotFound);
    }
    BRINDLE_CHECK(ParentFolderExists(full, key));
    // A new file has no origin, so it starts empty; Put reuses a removed node under the same key.
    Node& made = Put(full, key);
    made.kind = OverlayEntry::Kind::File;
    made.attributes = file_attr::kArchive;
    made.data = std::make_shared<Data>();
    made.data->real = &real_;
    return std::unique_ptr<File>(std::make_unique<OverlayFile>(made.data, writes));
}

Expected<uint32_t> OverlayFileSystem::attributes(std::u16string_view path) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    Node* node = nullptr;
    switch (Look(resolved.first, resolved.second, &node)) {
        case State::Missing:
            BRINDLE_CHECK(ParentFolderExists(resolved.first, resolved.second));
            return Failure(resolved.first, "not found", win_error::kFileNotFound);
        case State::Folder:
            // A folder made in the overlay reports kDirectory alone; a real folder reports the
            // real bits.
            return node != nullptr ? uint32_t{file_attr::kDirectory} : real_.attributes(resolved.first);
        case State::File:
            return node != nullptr ? node->attributes : real_.attributes(resolved.first);
    }
    return uint32_t{0};
}

Status OverlayFileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    Node* node = nullptr;
    const State state = Look(resolved.first, resolved.second, &node);
    if (state == State::Missing) return Failure(resolved.first, "not found", win_error::kFileNotFound);
    // Folders keep their attributes: the call succeeds and changes nothing.
    if (state == State::Folder) return {};
    if (node == nullptr) {
        // Taking a real file over keeps its content where it is.
        BRINDLE_TRY(auto opened, open(resolved.first, FileAccess::Write, kShareRead, FileDisposition::OpenExisting));
        (void)opened;
        node = nodes_.at(resolved.second).get();
    }
    // Only these bits are kept, and none at all becomes kNormal: kDirectory|kHidden keeps kHidden,
    // while kDirectory alone gives kNormal.
    const uint32_t kept = file_attr::kReadOnly | file_attr::kHidden | file_attr::kSystem | file_attr::kArchive;
    node->attributes = attributes & kept;
    if (node->attributes == 0) node->attributes = file_attr::kNormal;
    return {};
}

Status OverlayFileSystem::remove_file(std::u16string_view path) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    const auto& [full, key] = resolved;
    Node* node = nullptr;
    const State state = Look(full, key, &node);
    if (state == State::Folder) return Failure(full, "a folder is no file", win_error::kAccessDenied);
    if (state == State::Missing) {
        BRINDLE_CHECK(ParentFolderExists(full, key));
        return Failure(full, "the file does not exist", win_error::kFileNotFound);
    }
    // Asked through the overlay, so a read-only bit set or cleared in it counts.
    BRINDLE_TRY(const uint32_t attributes, this->attributes(full));
    if ((attributes & file_attr::kReadOnly) != 0) return Failure(full, "the file is read-only", win_error::kAccessDenied);
    // The Removed node hides the real file; handles already open keep the old Data.
    Node& removed = Put(full, key);
    removed.kind = OverlayEntry::Kind::Removed;
    removed.data.reset();
    return {};
}

Status OverlayFileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    BRINDLE_TRY(auto source, Resolve(from));
    BRINDLE_TRY(auto target, Resolve(to));
    Node* node = nullptr;
    const State state = Look(source.first, source.second, &node);
    if (state == State::Missing) return Failure(source.first, "the file does not exist", win_error::kFileNotFound);
    if (state == State::Folder) {
        return Failure(source.first, "folders are not moved in a trial run", win_error::kNotSupported);
    }
    // Keys ignore case, so a rename that only changes case does nothing and the old spelling
    // stays.
    if (source.second == target.second) return {};
    Node* existing = nullptr;
    const State there = Look(target.first, target.second, &existing);
    if (there == State::Folder) return Failure(target.first, "a folder is in the way", win_error::kAccessDenied);
    if (there == State::File && !replace_existing) {
        return Failure(target.first, "the file exists", win_error::kAlreadyExists);
    }
    BRINDLE_CHECK(ParentFolderExists(target.first, target.second));
    // A real source is taken over first so that its content can move as Data; the real file stays
    // where it is.
    if (node == nullptr) {
        BRINDLE_TRY(auto opened, open(source.first, FileAccess::Write, kShareRead, FileDisposition::OpenExisting));
        (void)opened;
        node = nodes_.at(source.second).get();
    }
    std::shared_ptr<Data> data = node->data;
    const uint32_t attributes = node->attributes;
    node->kind = OverlayEntry::Kind::Removed;
    node->data.reset();
    // The target takes the source's data and attributes; an existing node there keeps its path
    // spelling.
    Node& moved = Put(target.first, target.second);
    moved.kind = OverlayEntry::Kind::File;
    moved.data = std::move(data);
    moved.attributes = attributes;
    return {};
}

Status OverlayFileSystem::create_folder(std::u16string_view path) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    const auto& [full, key] = resolved;
    Node* node = nullptr;
    if (Look(full, key, &node) != State::Missing) return Failure(full, "it exists", win_error::kAlreadyExists);
    BRINDLE_CHECK(ParentFolderExists(full, key));
    // A Removed node here means something stood at this path; the new folder then hides the real
    // entries below it.
    const bool wasRemoved = node != nullptr;
    Node& made = Put(full, key);
    made.kind = OverlayEntry::Kind::Folder;
    made.data.reset();
    made.hidesReal = wasRemoved;
    return {};
}

Status OverlayFileSystem::remove_folder(std::u16string_view path) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    const auto& [full, key] = resolved;
    Node* node = nullptr;
    const State state = Look(full, key, &node);
    if (state == State::Missing) return Failure(full, "the folder does not exist", win_error::kFileNotFound);
    if (state == State::File) return Failure(full, "not a folder", win_error::kDirectory);
    // Emptiness is judged by the merged listing, so real entries removed in the overlay do not
    // count.
    BRINDLE_TRY(const auto entries, list_folder(full));
    if (!entries.empty()) return Failure(full, "the folder is not empty", win_error::kDirNotEmpty);
    Node& removed = Put(full, key);
    // Marked removed, it hides everything below it through Look's walk over ancestors.
    removed.kind = OverlayEntry::Kind::Removed;
    removed.hidesReal = false;
    return {};
}

Expected<std::vector<FolderEntry>> OverlayFileSystem::list_folder(std::u16string_view path) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    const auto& [full, key] = resolved;
    Node* node = nullptr;
    const State state = Look(full, key, &node);
    if (state == State::Missing) return Failure(full, "the folder does not exist", win_error::kPathNotFound);
    if (state == State::File) return Failure(full, "not a folder", win_error::kDirectory);

    // Keyed by each entry's key, so a real entry and a node for the same name in any case meet in
    // one slot; the result comes out in key order.
    std::map<std::u16string, FolderEntry> listed;
    const std::u16string prefix = key == u"\\" ? key : key + u"\\";
    // A folder re-made over a removed one lists only overlay nodes.
    const bool realShows = node == nullptr || !node->hidesReal;
    if (realShows) {
        auto real = real_.list_folder(full);
        if (real) {
            for (FolderEntry& entry : *real) listed.emplace(prefix + to_upper(entry.name), std::move(entry));
        } else if (const uint32_t code = real.error().code; code != win_error::kFileNotFound &&
                                                            code != win_error::kPathNotFound &&
                                                            code != win_error::kDirectory) {
            // A folder below that cannot be listed (a name in it that no
            // path can hold) is no empty folder: a walk over the overlay
            // fails there as it would below.
            return std::move(real).error();
        }
    }
    // nodes_ is ordered, so the children start at the prefix; keys with a further separator lie
    // deeper and are skipped.
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix); ++it) {
        if (it->first.find(u'\\', prefix.size()) != std::u16string::npos) continue;
        const Node& child = *it->second;
        if (child.kind == OverlayEntry::Kind::Removed) {
            listed.erase(it->first);
            continue;
        }
        FolderEntry entry;
        entry.name = std::u16string(path_file_name(child.path));
        entry.is_folder = child.kind == OverlayEntry::Kind::Folder;
        entry.size = entry.is_folder ? 0 : child.data->size;
        entry.attributes = entry.is_folder ? uint32_t{file_attr::kDirectory} : child.attributes;
        auto [slot, added] = listed.emplace(it->first, entry);
        // A node for a real entry replaces its size and attributes but keeps the real name's
        // spelling.
        if (!added) {
            entry.name = slot->second.name;
            slot->second = std::move(entry);
        }
    }
    std::vector<FolderEntry> entries;
    entries.reserve(listed.size());
    for (auto& [name, entry] : listed) entries.push_back(std::move(entry));
    return entries;
}

Expected<std::u16string> OverlayFileSystem::current_folder() {
    if (current_) return *current_;
    return real_.current_folder();
}

Status OverlayFileSystem::set_current_folder(std::u16string_view path) {
    BRINDLE_TRY(auto resolved, Resolve(path));
    Node* node = nullptr;
    if (Look(resolved.first, resolved.second, &node) != State::Folder) {
        return Failure(resolved.first, "the folder does not exist", win_error::kPathNotFound);
    }
    current_ = resolved.first;
    return {};
}

// Nothing is written below, so there is nothing to flush; confinement is passed to the real
// service, which every read of real content goes through.
Status OverlayFileSystem::flush_folder(std::u16string_view) { return {}; }
void OverlayFileSystem::confine(std::u16string_view folder) { real_.confine(folder); }
void OverlayFileSystem::release(std::u16string_view folder) { real_.release(folder); }
Status OverlayFileSystem::flush_files(std::span<const std::u16string>) { return {}; }
Status OverlayFileSystem::flush_folders(std::span<const std::u16string>) { return {}; }

// Every node in key order, removed ones included; only nodes with Data carry size, origin, written
// ranges and the truncated flag.
std::vector<OverlayEntry> OverlayFileSystem::Entries() const {
    std::vector<OverlayEntry> entries;
    for (const auto& [key, node] : nodes_) {
        OverlayEntry entry;
        entry.path = node->path;
        entry.kind = node->kind;
        if (node->data) {
            entry.size = node->data->size;
            entry.origin = node->data->origin;
            entry.written = node->data->written;
            entry.truncated = node->data->truncated;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace brindle

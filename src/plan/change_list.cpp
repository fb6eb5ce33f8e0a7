/*
 * Builds a ChangeList of what an overlay file system and overlay registry would change against the
 * real ones beneath them. list_changes passes each overlay file entry to ListFile, which sorts it
 * into removed, added, changed or unchanged by comparing kinds, sizes and bytes on both sides.
 * ListFile also adds up the disk space that applying the changes would need. Files ending in .img
 * that open as archives on both sides are compared entry by entry, and changed text files also get
 * line changes from diff_lines. Registry changes are then reduced to the last write per value and
 * compared by reading both registries.
 */
#include "plan/change_list.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>

#include "actions/img_archive.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

namespace {

// Text files larger than this are compared as files, not line by line.
constexpr uint64_t kLargestTextFile = 4 * 1024 * 1024;
// Line tables larger than this (old lines times new lines) are not diffed.
constexpr uint64_t kLargestLineTable = 16 * 1024 * 1024;

enum class Kind { Missing, File, Folder };

// Any failure to read attributes counts as Missing, so an unreadable path is treated like an
// absent one.
Kind KindOf(FileSystem& files, std::u16string_view path) {
    auto attributes = files.attributes(path);
    if (!attributes) return Kind::Missing;
    return (*attributes & file_attr::kDirectory) != 0 ? Kind::Folder : Kind::File;
}

// Loops because a read may return fewer bytes than asked for. A zero-byte read before the span is
// full means end of file, and it fails rather than leaving stale bytes to be compared.
Status ReadFully(File& file, std::span<uint8_t> out) {
    size_t filled = 0;
    while (filled < out.size()) {
        BRINDLE_TRY(const size_t n, file.read(out.subspan(filled)));
        if (n == 0) return make_error("the file ended early");
        filled += n;
    }
    return {};
}

// Whether the next `size` bytes of both files are the same.
Expected<bool> SameBytes(File& a, File& b, uint64_t size) {
    // Compares in 64 KiB chunks so memory use stays fixed whatever the size, and returns false at
    // the first differing chunk without reading the rest.
    std::vector<uint8_t> left(64 * 1024);
    std::vector<uint8_t> right(left.size());
    while (size > 0) {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(size, left.size()));
        BRINDLE_CHECK(ReadFully(a, std::span(left).first(take)));
        BRINDLE_CHECK(ReadFully(b, std::span(right).first(take)));
        if (!std::equal(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(take), right.begin())) return false;
        size -= take;
    }
    return true;
}

Expected<uint64_t> SizeOf(FileSystem& files, std::u16string_view path) {
    // Opened with read and write sharing so that a file another process holds open for writing can
    // still be measured.
    BRINDLE_TRY(auto file, files.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    return file->size();
}

Expected<bool> SameFiles(FileSystem& a, FileSystem& b, std::u16string_view path) {
    BRINDLE_TRY(auto left, a.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    BRINDLE_TRY(auto right, b.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    BRINDLE_TRY(const uint64_t size, left->size());
    BRINDLE_TRY(const uint64_t other, right->size());
    // Different sizes settle the answer without reading any content.
    if (size != other) return false;
    return SameBytes(*left, *right, size);
}

bool IsArchive(std::u16string_view path) {
    // A case-insensitive suffix test; the length must exceed 4, so a name that is only ".img" is
    // not an archive.
    return path.size() > 4 && equals_ignore_case(path.substr(path.size() - 4), u".img");
}

bool Intersects(const std::vector<std::pair<uint64_t, uint64_t>>& ranges, uint64_t from, uint64_t to) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const auto& range) { return range.first < to && from < range.second; });
}

std::u16string UpperName(std::string_view name) { return to_upper(utf8_to_utf16(name)); }

// The entries of an archive, compared by name without case (the first of a
// name counts, as lookups find it).
Status DiffArchive(FileSystem& real, OverlayFileSystem& overlay, const OverlayEntry& entry, ChangeList& list) {
    // Both sides must open as archives; otherwise the error makes ListFile fall back to comparing
    // the whole file.
    auto before = ImgArchive::OpenForReading(real, entry.path);
    auto after = ImgArchive::OpenForReading(overlay, entry.path);
    if (!before || !after) return make_error("not an archive");
    std::map<std::u16string, size_t> old;
    // emplace keeps the first index of a name, so a later duplicate in the old archive is ignored.
    for (size_t i = 0; i < (*before)->Entries().size(); ++i) old.emplace(UpperName((*before)->Entries()[i].Name), i);
    std::map<std::u16string, bool> seen;
    std::vector<ArchiveEntryChange> found;
    for (size_t i = 0; i < (*after)->Entries().size(); ++i) {
        const ImgEntry& now = (*after)->Entries()[i];
        const std::u16string upper = UpperName(now.Name);
        // A repeated name in the new archive is skipped after its first occurrence.
        if (!seen.emplace(upper, true).second) continue;
        auto was = old.find(upper);
        if (was == old.end()) {
            found.push_back({entry.path, now.Name, ChangeKind::Added, 0, now.ByteSize()});
            continue;
        }
        const ImgEntry& then = (*before)->Entries()[was->second];
        const bool moved = then.Offset != now.Offset || then.Size != now.Size;
        // An entry that neither moved nor overlaps any written range cannot differ, so it is not
        // listed at all.
        if (!moved && !Intersects(entry.written, now.ByteOffset(), now.ByteOffset() + now.ByteSize())) continue;
        // Only equal sizes need a byte comparison; different sizes are Changed without any
        // reading. A moved but byte-identical entry is listed as Unchanged.
        bool same = then.Size == now.Size;
        if (same) {
            BRINDLE_TRY(File* left, (*before)->SeekEntryData(was->second));
            BRINDLE_TRY(File* right, (*after)->SeekEntryData(i));
            BRINDLE_TRY(same, SameBytes(*left, *right, now.ByteSize()));
        }
        found.push_back({entry.path, now.Name, same ? ChangeKind::Unchanged : ChangeKind::Changed, then.ByteSize(),
                         now.ByteSize()});
    }
    // Old names never seen in the new archive were removed. Map order makes them follow the other
    // entries, sorted by upper-cased name.
    for (const auto& [upper, index] : old) {
        if (seen.count(upper) == 0) {
            const ImgEntry& then = (*before)->Entries()[index];
            found.push_back({entry.path, then.Name, ChangeKind::Removed, then.ByteSize(), 0});
        }
    }
    // Entries are appended even when all are Unchanged, but the archive itself counts as Changed
    // only if some entry differs.
    list.archive_entries.insert(list.archive_entries.end(), found.begin(), found.end());
    const bool changed = std::any_of(found.begin(), found.end(),
                                     [](const ArchiveEntryChange& change) { return change.kind != ChangeKind::Unchanged; });
    BRINDLE_TRY(const uint64_t oldSize, SizeOf(real, entry.path));
    list.files.push_back({entry.path, false, changed ? ChangeKind::Changed : ChangeKind::Unchanged, oldSize, entry.size});
    // An archive is edited in place: only its growth takes space.
    if (entry.size > oldSize) list.bytes_needed += entry.size - oldSize;
    return {};
}

// A file is taken for text when it has lines and no NUL (UTF-16 with its
// byte-order mark aside).
std::optional<std::u16string> AsText(const std::vector<uint8_t>& bytes) {
    // A byte-order mark in either byte order marks UTF-16, whose text naturally holds NUL bytes,
    // so the NUL test is skipped for it.
    const bool utf16 =
        bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (!utf16 && std::find(bytes.begin(), bytes.end(), uint8_t{0}) != bytes.end()) return std::nullopt;
    std::u16string text = decode_text_file(bytes, TextEncoding::Utf8, 0).text;
    // Text with no newline is treated as not text, so single-line and empty files get no line
    // diff.
    if (text.find(u'\n') == std::u16string::npos) return std::nullopt;
    return text;
}

// Line changes of a file both sides hold as text; nothing when either is
// not text or too large.
Status DiffText(FileSystem& real, OverlayFileSystem& overlay, std::u16string_view path, ChangeList& list) {
    // When read_file fails on either side (the limit passed is kLargestTextFile), the result is no
    // line changes and no error; ListFile has already recorded the file-level change.
    auto before = read_file(real, path, kLargestTextFile);
    auto after = read_file(overlay, path, kLargestTextFile);
    if (!before || !after) return {};
    const auto oldText = AsText(*before);
    const auto newText = AsText(*after);
    if (!oldText || !newText) return {};
    auto lines = diff_lines(path, *oldText, *newText);
    list.lines.insert(list.lines.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    return {};
}

Status ListFile(OverlayFileSystem& overlay, const OverlayEntry& entry, ChangeList& list) {
    FileSystem& real = overlay.Real();
    const Kind was = KindOf(real, entry.path);
    const Kind now = KindOf(overlay, entry.path);
    if (was == Kind::Missing && now == Kind::Missing) return {};
    // A path is listed Removed when it is gone from the overlay or has turned from a file into a
    // folder or back. In the latter case it is then also listed Added below.
    if (now == Kind::Missing || (was != now && was != Kind::Missing)) {
        uint64_t size = 0;
        // Only a removed file has a size to report; a removed folder is listed with 0.
        if (was == Kind::File) {
            BRINDLE_TRY(size, SizeOf(real, entry.path));
        }
        list.files.push_back({entry.path, was == Kind::Folder, ChangeKind::Removed, size, 0});
        if (now == Kind::Missing) return {};
    }
    if (now == Kind::Folder) {
        if (was != Kind::Folder) list.files.push_back({entry.path, true, ChangeKind::Added, 0, 0});
        return {};
    }
    BRINDLE_TRY(const uint64_t size, SizeOf(overlay, entry.path));
    // A file with no file before it, whether new or replacing a folder, needs its whole size in
    // space.
    if (was != Kind::File) {
        list.files.push_back({entry.path, false, ChangeKind::Added, 0, size});
        list.bytes_needed += size;
        return {};
    }
    // An existing file is examined only when the overlay wrote to it, truncated it, or serves it
    // from a different origin path (compared without case). Otherwise it is skipped entirely.
    const bool touched = !entry.written.empty() || entry.truncated || !equals_ignore_case(entry.origin, entry.path);
    if (!touched) return {};
    // If the archive comparison fails for any reason, the file falls through to the whole-file
    // comparison below.
    if (IsArchive(entry.path) && DiffArchive(real, overlay, entry, list)) return {};
    BRINDLE_TRY(const uint64_t oldSize, SizeOf(real, entry.path));
    BRINDLE_TRY(const bool same, SameFiles(real, overlay, entry.path));
    list.files.push_back({entry.path, false, same ? ChangeKind::Unchanged : ChangeKind::Changed, oldSize, size});
    // A replaced file is written whole beside the old one first.
    list.bytes_needed += size;
    // Line changes are looked for only when the bytes differ.
    if (!same) BRINDLE_CHECK(DiffText(real, overlay, entry.path, list));
    return {};
}

// Any read failure, including a null registry, reads as no value, so to the caller an error and an
// absent value look the same.
std::optional<RegistryValue> ReadValue(Registry* registry, RegistryRoot root, std::u16string_view key,
                                       std::u16string_view name) {
    if (registry == nullptr) return std::nullopt;
    auto value = registry->read_value(root, key, name);
    if (!value) return std::nullopt;
    return *value;
}

// A null registry or a failed check both count as a missing key.
bool KeyExists(Registry* registry, RegistryRoot root, std::u16string_view key) {
    if (registry == nullptr) return false;
    auto exists = registry->key_exists(root, key);
    return exists && *exists;
}

void ListRegistry(OverlayRegistry& overlay, ChangeList& list) {
    // Keys and names are compared upper-cased within each root. `last` keeps the latest change of
    // each value and `order` keeps the order of first appearance, so a value written three times
    // is reported once, in its first position.
    std::map<std::tuple<int, std::u16string, std::u16string>, const OverlayRegistryChange*> last;
    std::vector<std::tuple<int, std::u16string, std::u16string>> order;
    for (const OverlayRegistryChange& change : overlay.Changes()) {
        auto id = std::make_tuple(static_cast<int>(change.root), to_upper(change.key), to_upper(change.name));
        if (last.emplace(id, &change).second) order.push_back(id);
        last[id] = &change;
    }
    for (const auto& id : order) {
        const OverlayRegistryChange& change = *last[id];
        RegistryValueChange item{change.root, change.key, change.name, ChangeKind::Unchanged, {}, {}};
        // An empty name stands for the key itself. Only a key present in the real registry and
        // gone from the overlay is reported, as Removed; key creation is not listed here.
        if (change.name.empty()) {
            if (!KeyExists(overlay.Real(), change.root, change.key) || KeyExists(&overlay, change.root, change.key)) {
                continue;
            }
            item.kind = ChangeKind::Removed;
            list.registry.push_back(std::move(item));
            continue;
        }
        item.old_value = ReadValue(overlay.Real(), change.root, change.key, change.name);
        item.new_value = ReadValue(&overlay, change.root, change.key, change.name);
        // A value absent on both sides, such as one added and then deleted in the overlay, is
        // omitted. One rewritten with its old content stays in the list as Unchanged.
        if (!item.old_value && !item.new_value) continue;
        item.kind = !item.old_value                    ? ChangeKind::Added
                    : !item.new_value                  ? ChangeKind::Removed
                    : *item.old_value != *item.new_value ? ChangeKind::Changed
                                                         : ChangeKind::Unchanged;
        list.registry.push_back(std::move(item));
    }
}

// A trailing newline does not make an empty last line, and a carriage return before each newline
// is dropped, so "a\r\nb\n" gives ["a", "b"]. The views point into `text`, which must outlive
// them.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        const size_t next = end == std::u16string_view::npos ? text.size() : end + 1;
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// Returns the first run of non-blank characters up to a space, tab or '='. Both "  Speed = 5" and
// "Speed=5" give "Speed", and a blank line gives an empty view.
std::u16string_view FirstWord(std::u16string_view line) {
    const size_t start = line.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos) return {};
    const size_t end = line.find_first_of(u" \t=", start);
    return line.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
}

}  // namespace

// Returns line changes with 1-based line numbers, where 0 stands for the side a line is absent
// from.
std::vector<LineChange> diff_lines(std::u16string_view file, std::u16string_view before, std::u16string_view after) {
    const auto a = SplitLines(before);
    const auto b = SplitLines(after);
    std::vector<LineChange> changes;
    // Common head and tail first: edits of data files touch a few lines.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // Bounded by the size minus head so that the tail never overlaps lines already taken as the
    // common head.
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    const size_t n = a.size() - head - tail;
    const size_t m = b.size() - head - tail;
    std::vector<std::pair<size_t, size_t>> common;  // matching line pairs, in order
    // The longest-common-subsequence table is built only when (n+1)*(m+1) fits kLargestLineTable.
    // Otherwise `common` holds just the sentinel, and the whole middle becomes one run of removals
    // and additions, still paired by first word.
    if (static_cast<uint64_t>(n + 1) * (m + 1) <= kLargestLineTable) {
        std::vector<uint32_t> table((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t& { return table[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;) {
            for (size_t j = m; j-- > 0;) {
                // at(i, j) is the length of the longest common subsequence of middle lines i.. and
                // j... The table is filled backwards so each cell reads only cells already
                // computed, and the extra last row and column stay 0.
                at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        // Walks forward taking equal lines as matches and, on a tie, skips the old line first,
        // which yields one longest common sequence.
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (a[head + i] == b[head + j]) {
                common.emplace_back(i, j);
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    // The sentinel (n, m) closes the final run, so lines after the last match are handled by the
    // same loop.
    common.emplace_back(n, m);
    size_t i = 0;
    size_t j = 0;
    // Each pair ends a run: old lines i..ci-1 and new lines j..cj-1, lying between matches, are
    // the candidates for removal and addition.
    for (const auto& [ci, cj] : common) {
        // A removed and an added line of one run that start with the same
        // word (the key of a data file's line) are one line changed.
        std::vector<bool> paired(cj - j, false);
        std::vector<LineChange> run;
        for (size_t r = i; r < ci; ++r) {
            const std::u16string_view key = FirstWord(a[head + r]);
            size_t match = cj;
            // Each removed line takes the first unpaired added line with the same key, ignoring
            // case; an empty key never pairs.
            for (size_t k = j; k < cj && !key.empty(); ++k) {
                if (!paired[k - j] && equals_ignore_case(FirstWord(b[head + k]), key)) {
                    match = k;
                    break;
                }
            }
            // For example, old "a=1\nb=2" and new "a=1\nb=3" give head 1, tail 0 and n = m = 1.
            // The lines differ, so the run pairs key "b" into one Changed line with old_line 2 and
            // new_line 2.
            if (match < cj) {
                paired[match - j] = true;
                run.push_back({std::u16string(file), ChangeKind::Changed, head + r + 1, head + match + 1,
                               std::u16string(a[head + r]), std::u16string(b[head + match])});
            } else {
                run.push_back({std::u16string(file), ChangeKind::Removed, head + r + 1, 0, std::u16string(a[head + r]), {}});
            }
        }
        for (size_t k = j; k < cj; ++k) {
            if (!paired[k - j]) {
                run.push_back({std::u16string(file), ChangeKind::Added, 0, head + k + 1, {}, std::u16string(b[head + k])});
            }
        }
        // In the order of the new file, removed lines where they were.
        std::stable_sort(run.begin(), run.end(), [](const LineChange& x, const LineChange& y) {
            // Removed lines have new_line 0, so they sort by their old line number; the stable
            // sort keeps the generation order among equal positions.
            const size_t left = x.new_line != 0 ? x.new_line : x.old_line;
            const size_t right = y.new_line != 0 ? y.new_line : y.old_line;
            return left < right;
        });
        changes.insert(changes.end(), run.begin(), run.end());
        // Skips past the matched pair itself; after the sentinel these values are no longer used.
        i = ci + 1;
        j = cj + 1;
    }
    return changes;
}

std::u16string registry_value_text(const RegistryValue& value) {
    switch (value.type) {
        case RegistryType::String: return u"\"" + value.text + u"\"";
        case RegistryType::Dword: {
            char text[32];
            // For example, 255 becomes "dword:000000ff (255)".
            std::snprintf(text, sizeof text, "dword:%08x (%u)", value.number, value.number);
            return utf8_to_utf16(text);
        }
        case RegistryType::Binary: {
            // Bytes become comma-separated two-digit hex, so {1, 171} gives "hex:01,ab" and an
            // empty value gives "hex:".
            std::string text = "hex:";
            for (size_t k = 0; k < value.bytes.size(); ++k) {
                char byte[4];
                std::snprintf(byte, sizeof byte, "%02x", value.bytes[k]);
                if (k > 0) text += ',';
                text += byte;
            }
            return utf8_to_utf16(text);
        }
    }
    // Reached only for a type the switch does not name; such a value shows as empty text.
    return {};
}

Expected<ChangeList> list_changes(OverlayFileSystem& files, OverlayRegistry& registry) {
    ChangeList list;
    // Files come first, and the first file error abandons the whole listing; the registry pass
    // returns no error.
    for (const OverlayEntry& entry : files.Entries()) BRINDLE_CHECK(ListFile(files, entry, list));
    ListRegistry(registry, list);
    return list;
}

}  // namespace brindle

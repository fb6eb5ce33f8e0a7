/*
 * An in-memory file system for tests that answers like Windows, with win_error codes: paths are
 * parsed into lists of names compared without case and walked down from one root node. All state
 * lives in one shared State guarded by its mutex, which every public method and every open
 * FakeFile locks. Files hold their content through a shared FileData, so open handles keep working
 * after the file is removed or replaced. Share modes are counters on FileData that opens, deletes
 * and renames consult, and the bytes of linked files count against a capacity that can be set.
 */
#include "platform/fake/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_error.h"
#include "platform/win_error.h"

namespace brindle {

namespace fake_fs {

// The largest file the fake holds; a real disk would be full long before
// a test needs more.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;
// Only these bits survive set_attributes; kDirectory and kNormal are added when attributes are
// read, never stored.
constexpr uint32_t kStoredAttributes =
    file_attr::kReadOnly | file_attr::kHidden | file_attr::kSystem | file_attr::kArchive;

// The content of a file and the handles open on it. Handles keep it alive
// after the file is removed or replaced.
struct FileData {
    std::vector<uint8_t> bytes;
    // Only bytes of files in the tree count against the capacity.
    bool linked = true;
    // Open handles that read, write, or deny others reading, writing or
    // deleting: what a new open or a delete is checked against.
    int readers = 0;
    int writers = 0;
    int deny_read = 0;
    int deny_write = 0;
    // Only remove_file and moving a single file look at deny_delete; moving a folder checks
    // any_open_file instead.
    int deny_delete = 0;

    // A handle opened with neither read nor write access adds to neither counter, so it does not
    // stop a rename from replacing the file.
    bool is_open() const { return readers > 0 || writers > 0; }
};

// One tree entry; the root is a folder with an empty name, and children keep the order they were
// added in, which list_folder reports as is.
struct Node {
    std::u16string name;
    bool is_folder = false;
    uint32_t attributes = 0;                      // kStoredAttributes bits
    std::shared_ptr<FileData> data;               // files only
    std::vector<std::unique_ptr<Node>> children;  // folders only
};

// An absolute path as the names from the root down.
using Parts = std::vector<std::u16string>;

// Where a path leads: the folder holding the last name and the node of that
// name, if there is one. The root has no parent.
struct Location {
    // Null only for the root, which is why rename and remove_folder refuse a null parent with
    // access denied.
    Node* parent = nullptr;
    // Null when the last name does not exist yet; open and create_folder then add the new node
    // under parent.
    Node* node = nullptr;
};

}  // namespace fake_fs

using fake_fs::FileData;
using fake_fs::Location;
using fake_fs::Node;
using fake_fs::Parts;

// Shared by the file system and every FakeFile it opens, so a handle can outlive the
// FakeFileSystem and still update its counters on close.
struct FakeFileSystem::State {
    mutable std::mutex mutex;
    // The root: a folder with no name, no attributes and no data.
    Node root{u"", true, 0, nullptr, {}};
    // The sum of the sizes of linked files; unlink_data subtracts a file when it leaves the tree.
    uint64_t used = 0;
    // Unlimited until set_capacity; if the limit is lowered below used, resize_content treats the
    // free space as zero.
    uint64_t capacity = std::numeric_limits<uint64_t>::max();
    // Empty means the root; parse appends relative paths to these names.
    Parts current;  // stored names
    // Paths whose opens fail with the paired code, set by fail_open and compared without case.
    std::vector<std::pair<Parts, uint32_t>> open_faults;
};

namespace {

using State = FakeFileSystem::State;
namespace code = win_error;

// Separators are handled before this check, so only control characters and the listed punctuation
// make a name invalid.
bool is_invalid_name_char(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

bool is_ascii_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Compared without case, like Windows names; unlike starts_with_parts, the lengths must match.
bool same_parts(const Parts& a, const Parts& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return equals_ignore_case(x, y);
           });
}

// Whether `prefix` names `parts` or one of the folders above it.
bool starts_with_parts(const Parts& parts, const Parts& prefix) {
    // Example: {a, b} starts with {A} and with {a, b}, but not with {a, c} or {a, b, c}.
    return prefix.size() <= parts.size() &&
           std::equal(prefix.begin(), prefix.end(), parts.begin(),
                      [](const auto& x, const auto& y) { return equals_ignore_case(x, y); });
}

// A drive-letter prefix is dropped, so every drive maps to the one root; a leading separator also
// roots the path, and otherwise names are appended to the current folder. Empty names and . are
// skipped, and .. pops one name but never goes above the root. Example: with current {games},
// mod\..\x.dat gives {games, x.dat}.
Expected<Parts> parse(const State& state, std::u16string_view path, std::string_view action) {
    // An empty path is path not found rather than a name for the current folder.
    if (path.empty()) return file_error(action, path, code::kPathNotFound);
    std::u16string_view rest = path;
    bool rooted = false;
    // A drive letter roots the path even without a following separator, so C:file gives {file}.
    if (rest.size() >= 2 && rest[1] == u':' && is_ascii_letter(rest[0])) {
        rest.remove_prefix(2);
        rooted = true;
    }
    if (!rest.empty() && is_path_separator(rest[0])) rooted = true;

    Parts parts = rooted ? Parts{} : state.current;
    size_t start = 0;
    // The loop runs once more at the end of the text so the last name is taken; a trailing
    // separator yields an empty name, which is skipped.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !is_path_separator(rest[end])) ++end;
        const std::u16string_view part = rest.substr(start, end - start);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            // Names are checked as they come, so a?\.. fails with invalid name even though the ..
            // would drop it.
            if (std::any_of(part.begin(), part.end(), is_invalid_name_char))
                return file_error(action, path, code::kInvalidName);
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// A linear search without case; open, create_folder and rename add a name only after finding none,
// so at most one child matches.
Node* find_child(Node& folder, std::u16string_view name) {
    for (auto& child : folder.children)
        if (equals_ignore_case(child->name, name)) return child.get();
    return nullptr;
}

// 3 when a folder on the way is missing or is a file.
Expected<Location> locate(State& state, const Parts& parts, std::string_view action, std::u16string_view path) {
    // The empty list is the root itself, which has no parent.
    if (parts.empty()) return Location{nullptr, &state.root};
    Node* folder = &state.root;
    // Every name but the last must be an existing folder; the last may be missing, which callers
    // detect from a null node.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        folder = find_child(*folder, parts[i]);
        if (!folder || !folder->is_folder) return file_error(action, path, code::kPathNotFound);
    }
    return Location{folder, find_child(*folder, parts.back())};
}

// The stored names of an existing path.
Parts stored_names(State& state, const Parts& parts) {
    // Precondition: every name exists, since each find_child result is used directly;
    // set_current_folder calls this only after locate found the node.
    Parts names;
    Node* node = &state.root;
    for (const auto& part : parts) {
        node = find_child(*node, part);
        names.push_back(node->name);
    }
    return names;
}

// Takes the child's ownership out of the parent's list; the child must be there. A caller that
// drops the result destroys the node, while its FileData lives on as long as handles hold it.
std::unique_ptr<Node> detach(Node& parent, const Node* child) {
    auto it = std::find_if(parent.children.begin(), parent.children.end(),
                           [&](const auto& c) { return c.get() == child; });
    std::unique_ptr<Node> owned = std::move(*it);
    parent.children.erase(it);
    return owned;
}

// Called before a file leaves the tree so its bytes stop counting; the linked flag keeps a second
// call from subtracting twice, and later writes through open handles no longer touch used.
void unlink_data(State& state, FileData& data) {
    if (!data.linked) return;
    state.used -= data.bytes.size();
    data.linked = false;
}

// Resizes a file's content within the capacity: 0, or 112 and no change.
uint32_t resize_content(State& state, FileData& data, uint64_t new_size) {
    const uint64_t old_size = data.bytes.size();
    if (new_size > old_size) {
        if (new_size > fake_fs::kMaxFileSize) return code::kDiskFull;
        // Example: capacity 100 and used 90 leave 10 free, so growing a linked file from 5 to 20
        // bytes needs 15 and fails with disk full.
        const uint64_t free = state.capacity - std::min(state.used, state.capacity);
        // Unlinked content, held only by handles, may grow regardless of capacity but still not
        // beyond kMaxFileSize.
        if (data.linked && new_size - old_size > free) return code::kDiskFull;
    }
    // Shrinking always succeeds; growth fills the new bytes with zeros.
    data.bytes.resize(static_cast<size_t>(new_size));
    // Example: with used at 90, a linked file going from 20 to 5 bytes leaves used at 75.
    if (data.linked) state.used = state.used - old_size + new_size;
    return code::kSuccess;
}

// A folder counts as open when any file anywhere below it has a reading or writing handle.
bool any_open_file(const Node& node) {
    if (!node.is_folder) return node.data->is_open();
    return std::any_of(node.children.begin(), node.children.end(), [](const auto& c) { return any_open_file(*c); });
}

// A handle on one FileData with its own position; it keeps the state alive through state_ and adds
// its access and share counts when made, removing them when destroyed.
class FakeFile final : public File {
public:
    FakeFile(std::shared_ptr<State> state, std::shared_ptr<FileData> data, std::u16string path, bool read, bool write,
             uint32_t share)
        : state_(std::move(state)),
          data_(std::move(data)),
          path_(std::move(path)),
          read_(read),
          write_(write),
          share_(share) {
        // The caller holds the lock.
        count(+1);
    }
    // Locks here because a handle may be destroyed anywhere, while construction runs inside open,
    // which already holds the lock.
    ~FakeFile() override {
        std::lock_guard lock(state_->mutex);
        count(-1);
    }

    Expected<size_t> read(std::span<uint8_t> buffer) override {
        std::lock_guard lock(state_->mutex);
        if (!read_) return failure("read", code::kAccessDenied);
        const auto& bytes = data_->bytes;
        // Reading at or past the end returns zero bytes rather than an error; a seek may have left
        // the position beyond the end.
        if (position_ >= bytes.size()) return size_t{0};
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), bytes.size() - position_));
        std::memcpy(buffer.data(), bytes.data() + position_, n);
        position_ += n;
        return n;
    }

    Status write(std::span<const uint8_t> data) override {
        std::lock_guard lock(state_->mutex);
        if (!write_) return failure("write", code::kAccessDenied);
        if (data.empty()) return {};
        // Rejects a write that would end beyond kMaxFileSize, tested so that the position plus the
        // size cannot overflow.
        if (data.size() > fake_fs::kMaxFileSize || position_ > fake_fs::kMaxFileSize - data.size())
            return failure("write", code::kDiskFull);
        const uint64_t end = position_ + data.size();
        // Writing past the end grows the file first, so a gap left by seeking beyond the end reads
        // as zeros.
        if (end > data_->bytes.size()) {
            if (uint32_t error = resize_content(*state_, *data_, end)) return failure("write", error);
        }
        std::memcpy(data_->bytes.data() + position_, data.data(), data.size());
        position_ = end;
        return {};
    }

    // The offset counts from the start, the current position or the end. Example: with 10 bytes,
    // seek(-4, End) gives 6 and seek(-11, End) fails with negative seek; a result beyond the int64
    // range fails with invalid parameter.
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override {
        std::lock_guard lock(state_->mutex);
        uint64_t base = 0;
        if (from == SeekFrom::Current) base = position_;
        if (from == SeekFrom::End) base = data_->bytes.size();
        if (offset < 0) {
            // Negating in unsigned arithmetic also handles the most negative int64, whose
            // magnitude does not fit in int64.
            const uint64_t back = uint64_t{0} - static_cast<uint64_t>(offset);
            if (back > base) return failure("seek in", code::kNegativeSeek);
            position_ = base - back;
        } else {
            const uint64_t ahead = static_cast<uint64_t>(offset);
            if (ahead > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - base)
                return failure("seek in", code::kInvalidParameter);
            position_ = base + ahead;
        }
        return position_;
    }

    // Reads the shared content, so it sees writes made through other handles.
    Expected<uint64_t> size() override {
        std::lock_guard lock(state_->mutex);
        return uint64_t{data_->bytes.size()};
    }

    // Cuts or extends, filling with zeros, under the same capacity rules as write; the position is
    // left as it is.
    Status set_size(uint64_t size) override {
        std::lock_guard lock(state_->mutex);
        if (!write_) return failure("resize", code::kAccessDenied);
        if (uint32_t error = resize_content(*state_, *data_, size)) return failure("resize", error);
        return {};
    }

    // There is nothing to flush in memory; only the access check remains, so flush fails on a
    // handle without write access.
    Status flush() override {
        std::lock_guard lock(state_->mutex);
        if (!write_) return failure("flush", code::kAccessDenied);
        return {};
    }

private:
    // Each share flag left out of share_ counts as a denial of that access to later opens;
    // share_conflict and remove_file read these counters.
    void count(int delta) {
        if (read_) data_->readers += delta;
        if (write_) data_->writers += delta;
        if (!(share_ & kShareRead)) data_->deny_read += delta;
        if (!(share_ & kShareWrite)) data_->deny_write += delta;
        if (!(share_ & kShareDelete)) data_->deny_delete += delta;
    }

    Error failure(std::string_view action, uint32_t error) const { return file_error(action, path_, error); }

    std::shared_ptr<State> state_;
    std::shared_ptr<FileData> data_;
    std::u16string path_;
    bool read_;
    bool write_;
    uint32_t share_;
    uint64_t position_ = 0;
};

// A new open conflicts when it asks for an access an existing handle denies, or denies an access
// an existing handle holds. Example: a reader that left out kShareWrite makes every later write
// open fail, and it could not itself have opened had a writer already been there.
bool share_conflict(const FileData& data, bool read, bool write, uint32_t share) {
    return (read && data.deny_read > 0) || (write && data.deny_write > 0) ||
           (!(share & kShareRead) && data.readers > 0) || (!(share & kShareWrite) && data.writers > 0);
}

}  // namespace

FakeFileSystem::FakeFileSystem() : state_(std::make_shared<State>()) {}

FakeFileSystem::~FakeFileSystem() = default;

// Checks run in order: parse, prepared failures, the walk to the parent, then disposition,
// attribute and share rules. The lock is held throughout, including while the FakeFile constructor
// counts the new handle.
Expected<std::unique_ptr<File>> FakeFileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                     FileDisposition disposition) {
    constexpr std::string_view kAction = "open";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    // A prepared failure matches before the path is looked up, so it applies whether or not the
    // file exists.
    for (const auto& [fault_parts, fault_code] : state_->open_faults)
        if (same_parts(parts, fault_parts)) return file_error(kAction, path, fault_code);
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));

    const bool read = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Read)) != 0;
    const bool write = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Write)) != 0;
    const bool truncate =
        disposition == FileDisposition::CreateAlways || disposition == FileDisposition::TruncateExisting;
    // Truncating needs write access; asking for it read-only is an invalid parameter.
    if (disposition == FileDisposition::TruncateExisting && !write)
        return file_error(kAction, path, code::kInvalidParameter);

    Node* node = at.node;
    if (node) {
        if (disposition == FileDisposition::CreateNew) return file_error(kAction, path, code::kFileExists);
        if (node->is_folder) return file_error(kAction, path, code::kAccessDenied, kFolderNotFile);
        // A read-only file can still be opened to read, as long as nothing truncates it.
        if ((node->attributes & file_attr::kReadOnly) && (write || truncate))
            return file_error(kAction, path, code::kAccessDenied, kReadOnlyFile);
        if (share_conflict(*node->data, read, write, share))
            return file_error(kAction, path, code::kSharingViolation);
        // Runs only after the share check passed; shrinking to zero cannot fail, so the result is
        // not checked.
        if (truncate) resize_content(*state_, *node->data, 0);
    } else {
        // A missing file is created for the remaining dispositions, carrying only the archive
        // attribute.
        if (disposition == FileDisposition::OpenExisting || disposition == FileDisposition::TruncateExisting)
            return file_error(kAction, path, code::kFileNotFound);
        auto created = std::make_unique<Node>();
        created->name = parts.back();
        created->attributes = file_attr::kArchive;
        created->data = std::make_shared<FileData>();
        node = created.get();
        at.parent->children.push_back(std::move(created));
    }
    return std::unique_ptr<File>(
        std::make_unique<FakeFile>(state_, node->data, std::u16string(path), read, write, share));
}

// Folders report kDirectory on top of their stored bits, and a file without stored bits reports
// kNormal, so the answer is never zero.
Expected<uint32_t> FakeFileSystem::attributes(std::u16string_view path) {
    constexpr std::string_view kAction = "read the attributes of";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (!at.node) return file_error(kAction, path, code::kFileNotFound);
    if (at.node->is_folder) return at.node->attributes | file_attr::kDirectory;
    return at.node->attributes != 0 ? at.node->attributes : file_attr::kNormal;
}

// Bits outside kStoredAttributes are dropped without error; folders take the same bits, and a
// read-only folder then cannot be removed.
Status FakeFileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    constexpr std::string_view kAction = "set the attributes of";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (!at.node) return file_error(kAction, path, code::kFileNotFound);
    at.node->attributes = attributes & fake_fs::kStoredAttributes;
    return {};
}

// Refused for folders, read-only files and files that any handle opened without kShareDelete;
// handles that do share delete keep working on the detached content.
Status FakeFileSystem::remove_file(std::u16string_view path) {
    constexpr std::string_view kAction = "delete";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (!at.node) return file_error(kAction, path, code::kFileNotFound);
    if (at.node->is_folder) return file_error(kAction, path, code::kAccessDenied, kFolderNotFile);
    if (at.node->attributes & file_attr::kReadOnly) return file_error(kAction, path, code::kAccessDenied, kReadOnlyFile);
    if (at.node->data->deny_delete > 0) return file_error(kAction, path, code::kSharingViolation);
    // Unlinking first frees the capacity even while handles keep the content alive.
    unlink_data(*state_, *at.node->data);
    detach(*at.parent, at.node);
    return {};
}

// Moves a file or folder to another name or folder, replacing an existing file only when
// replace_existing is set. Both paths are parsed and located before anything changes, so a refusal
// leaves the tree as it was.
Status FakeFileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    constexpr std::string_view kAction = "move";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts from_parts, parse(*state_, from, kAction));
    BRINDLE_TRY(Location source, locate(*state_, from_parts, kAction, from));
    if (!source.node) return file_error(kAction, from, code::kFileNotFound);
    if (!source.parent) return file_error(kAction, from, code::kAccessDenied);
    BRINDLE_TRY(Parts to_parts, parse(*state_, to, kAction));
    BRINDLE_TRY(Location target, locate(*state_, to_parts, kAction, to));
    if (!target.parent) return file_error(kAction, to, code::kAccessDenied);

    Node* moved = source.node;
    if (target.node == moved) {
        // The same entry under another case: only the stored name changes.
        moved->name = to_parts.back();
        return {};
    }
    if (moved->is_folder) {
        // A folder cannot go inside itself; the current folder and folders
        // with open files are held open, so Windows refuses to move them.
        if (starts_with_parts(to_parts, from_parts)) return file_error(kAction, from, code::kSharingViolation);
        // Being the current folder gives a sharing violation, while holding the current folder
        // below it or an open file gives access denied.
        if (same_parts(state_->current, from_parts)) return file_error(kAction, from, code::kSharingViolation);
        if (starts_with_parts(state_->current, from_parts) || any_open_file(*moved))
            return file_error(kAction, from, code::kAccessDenied);
    } else if (moved->data->deny_delete > 0) {
        return file_error(kAction, from, code::kSharingViolation);
    }
    if (Node* existing = target.node) {
        if (!replace_existing) return file_error(kAction, to, code::kAlreadyExists);
        // Only a file may replace a file: a folder on either side, or a read-only target, is
        // refused.
        if (existing->is_folder || moved->is_folder || (existing->attributes & file_attr::kReadOnly))
            return file_error(kAction, to, code::kAccessDenied);
        // Windows refuses to replace an open file, whatever its share mode.
        if (existing->data->is_open()) return file_error(kAction, to, code::kAccessDenied);
        // The replaced file is unlinked and dropped before the move, so its bytes no longer count.
        unlink_data(*state_, *existing->data);
        detach(*target.parent, existing);
    }
    // The entry goes to the end of its new folder's list, so list_folder order changes even for a
    // move within one folder.
    std::unique_ptr<Node> owned = detach(*source.parent, moved);
    owned->name = to_parts.back();
    target.parent->children.push_back(std::move(owned));
    return {};
}

// A missing parent gives path not found through locate, and an existing file or folder of that
// name gives already exists; new folders carry no attributes.
Status FakeFileSystem::create_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "create the folder";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (at.node) return file_error(kAction, path, code::kAlreadyExists);
    auto created = std::make_unique<Node>();
    created->name = parts.back();
    created->is_folder = true;
    at.parent->children.push_back(std::move(created));
    return {};
}

// Only an empty folder can go, and never the root or the current folder.
Status FakeFileSystem::remove_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "remove the folder";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (!at.node) return file_error(kAction, path, code::kFileNotFound);
    if (!at.parent || (at.node->attributes & file_attr::kReadOnly))
        return file_error(kAction, path, code::kAccessDenied);
    // A file given here fails with the kDirectory code, as it does in list_folder and
    // set_current_folder.
    if (!at.node->is_folder) return file_error(kAction, path, code::kDirectory);
    if (!at.node->children.empty()) return file_error(kAction, path, code::kDirNotEmpty);
    // The current folder is held open.
    if (same_parts(state_->current, parts)) return file_error(kAction, path, code::kSharingViolation);
    detach(*at.parent, at.node);
    return {};
}

// Folders get no size and carry kDirectory, and a file without stored bits shows kNormal; a
// missing folder gives path not found rather than file not found.
Expected<std::vector<FolderEntry>> FakeFileSystem::list_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "list the folder";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (!at.node) return file_error(kAction, path, code::kPathNotFound);
    if (!at.node->is_folder) return file_error(kAction, path, code::kDirectory);
    std::vector<FolderEntry> entries;
    entries.reserve(at.node->children.size());
    for (const auto& child : at.node->children) {
        FolderEntry entry;
        entry.name = child->name;
        entry.is_folder = child->is_folder;
        if (child->is_folder) {
            entry.attributes = child->attributes | file_attr::kDirectory;
        } else {
            entry.size = child->data->bytes.size();
            entry.attributes = child->attributes != 0 ? child->attributes : file_attr::kNormal;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

Expected<std::u16string> FakeFileSystem::current_folder() {
    std::lock_guard lock(state_->mutex);
    std::u16string path = u"\\";
    for (size_t i = 0; i < state_->current.size(); ++i) {
        if (i > 0) path += u'\\';
        path += state_->current[i];
    }
    return path;
}

// Keeps the names as stored in the tree, not as typed, so current_folder reports the tree's case.
Status FakeFileSystem::set_current_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "change to the folder";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (!at.node) return file_error(kAction, path, code::kFileNotFound);
    if (!at.node->is_folder) return file_error(kAction, path, code::kDirectory);
    state_->current = stored_names(*state_, parts);
    return {};
}

// Only checks that the path is an existing folder; in memory there is nothing to flush.
Status FakeFileSystem::flush_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "flush the folder";
    std::lock_guard lock(state_->mutex);
    BRINDLE_TRY(Parts parts, parse(*state_, path, kAction));
    BRINDLE_TRY(Location at, locate(*state_, parts, kAction, path));
    if (!at.node) return file_error(kAction, path, code::kFileNotFound);
    if (!at.node->is_folder) return file_error(kAction, path, code::kDirectory);
    return {};
}

// A capacity below what is already used is accepted; it only blocks later growth.
void FakeFileSystem::set_capacity(uint64_t bytes) {
    std::lock_guard lock(state_->mutex);
    state_->capacity = bytes;
}

// Replaces any earlier failure for the same path, and code 0 just removes it; a path that does not
// parse is ignored. A relative path is resolved against the current folder at the time of this
// call.
void FakeFileSystem::fail_open(std::u16string_view path, uint32_t code) {
    std::lock_guard lock(state_->mutex);
    auto parts = parse(*state_, path, "open");
    if (!parts) return;
    auto& faults = state_->open_faults;
    std::erase_if(faults, [&](const auto& fault) { return same_parts(fault.first, *parts); });
    if (code != 0) faults.emplace_back(std::move(parts).value(), code);
}

// Counts only files in the tree; content kept alive by handles after removal is left out.
uint64_t FakeFileSystem::stored_bytes() const {
    std::lock_guard lock(state_->mutex);
    return state_->used;
}

}  // namespace brindle

/*
 * Keeps the set of confined folders and opens the folders on a path below one of them, one level
 * at a time. Win32ConfinedFolders is a mutex-guarded list of long paths with counts, and find
 * splits a path strictly below one of them into its root and names. Win32HeldLevels::open then
 * opens the root and each folder between it and the last name. It compares each folder's
 * final_path_of with its parent's final path plus its name and keeps every handle open. The caller
 * opens the last name itself and asks is_last or is_at_last before acting through that handle.
 */
#include "platform/win32/win32_confinement.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/file_error.h"
#include "platform/win32/win32_long_path.h"

namespace brindle {

namespace {

// Opened only to be looked at and held: this access never conflicts with
// another program's share mode, and the share mode without delete keeps
// anyone from renaming or removing the folder meanwhile.
constexpr DWORD kLookAccess = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kHoldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

std::wstring without_trailing_separators(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

bool same_text(std::wstring_view a, std::wstring_view b) {
    // Ordinal comparison with case ignored and no locale rules, so "GAME" matches "game".
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// A drive's root folder is named with its separator ("\\?\C:" alone
// names the volume, not its folder).
std::wstring openable(const std::wstring& folder) {
    if (!folder.empty() && folder.back() == L':') return folder + L'\\';
    return folder;
}

std::wstring joined(std::wstring_view folder, std::wstring_view name) {
    // The folder's trailing separators are stripped first, so joining "C:\" and "x" gives "C:\x"
    // rather than "C:\\x".
    std::wstring path = without_trailing_separators(std::wstring(folder));
    path += L'\\';
    path += name;
    return path;
}

}  // namespace

std::wstring final_path_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION volume{};
    // The volume serial number is part of the result, so the same path on two volumes never
    // compares equal.
    if (!::GetFileInformationByHandle(handle, &volume)) return {};
    // FILE_NAME_INFO's name is counted in bytes and has no terminator, so the buffer leaves 64 KiB
    // past the header for it. The result reads like "<serial>|\Games\G", with the path relative to
    // the volume.
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 65536);
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size())))
        return {};
    const auto* name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    return std::to_wstring(volume.dwVolumeSerialNumber) + L'|' +
           std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
}

bool is_reparse_point(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // A handle whose tag cannot be read counts as a reparse point, so is_last refuses it.
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return true;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void Win32ConfinedFolders::add(std::u16string_view folder) {
    // A folder that strips down to nothing is not recorded.
    std::wstring path = without_trailing_separators(win32_long_path(folder));
    if (path.empty()) return;
    std::lock_guard lock(mutex_);
    // Adding a folder that is already listed only raises its count, so each add needs its own
    // remove before the entry goes.
    for (Entry& entry : folders_) {
        if (same_text(entry.path, path)) {
            ++entry.count;
            return;
        }
    }
    folders_.push_back(Entry{std::move(path), 1});
}

void Win32ConfinedFolders::remove(std::u16string_view folder) {
    const std::wstring path = without_trailing_separators(win32_long_path(folder));
    std::lock_guard lock(mutex_);
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
        if (!same_text(it->path, path)) continue;
        // The entry is dropped at zero. Removing a folder that is not listed does nothing.
        if (--it->count == 0) folders_.erase(it);
        return;
    }
}

std::optional<ConfinedPath> Win32ConfinedFolders::find(const std::wstring& long_path) const {
    std::lock_guard lock(mutex_);
    const Entry* best = nullptr;
    for (const Entry& entry : folders_) {
        const size_t n = entry.path.size();
        // The character right after the root must be a separator, so root "C:\G" does not match
        // "C:\G2\x". A path equal to the root, or the root plus "\" alone, is not strictly below
        // it and is skipped.
        if (long_path.size() <= n + 1 || long_path[n] != L'\\') continue;
        if (!same_text(std::wstring_view(long_path).substr(0, n), entry.path)) continue;
        // The innermost confined folder decides; any of them would do, as
        // each lies below the others with no link between.
        if (best == nullptr || n > best->path.size()) best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    ConfinedPath where{best->path, {}};
    size_t start = best->path.size() + 1;
    // Empty parts from doubled separators are dropped: root "C:\G" and path "C:\G\a\\b" give the
    // names "a" and "b". The loop condition still lets the final part be taken.
    while (start <= long_path.size()) {
        size_t end = long_path.find(L'\\', start);
        if (end == std::wstring::npos) end = long_path.size();
        if (end > start) where.names.push_back(long_path.substr(start, end - start));
        start = end + 1;
    }
    // For example "C:\G\\" passes the length test but holds no name, so it is treated as not below
    // the folder.
    if (where.names.empty()) return std::nullopt;
    return where;
}

Expected<Win32HeldLevels> Win32HeldLevels::open(const ConfinedPath& where, std::string_view action,
                                                std::u16string_view shown) {
    Win32HeldLevels levels;
    auto fail = [&](uint32_t code) { return file_error(action, shown, code); };
    // The confined folder itself, wherever it leads.
    std::wstring at = where.root;
    // The root is opened without FILE_FLAG_OPEN_REPARSE_POINT, so a root that is a link is
    // followed. FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened at all.
    HANDLE root = ::CreateFileW(openable(at).c_str(), kLookAccess, kHoldShare, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return fail(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : static_cast<uint32_t>(error));
    }
    // Each handle is stored as soon as it opens. On any early failure, `levels` is destroyed and
    // closes every handle opened so far.
    levels.handles_.push_back(root);
    // The root's real location, after any link, is the base that every deeper level is compared
    // against.
    std::wstring final_path = without_trailing_separators(final_path_of(root));
    if (final_path.empty()) return fail(static_cast<uint32_t>(::GetLastError()));

    // Every name but the last is opened here; the last is left to the caller's own open.
    for (size_t i = 0; i + 1 < where.names.size(); ++i) {
        const std::wstring& name = where.names[i];
        at = joined(at, name);
        HANDLE level = ::CreateFileW(at.c_str(), kLookAccess, kHoldShare, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (level == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            return fail(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : static_cast<uint32_t>(error));
        }
        levels.handles_.push_back(level);
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!::GetFileInformationByHandleEx(level, FileAttributeTagInfo, &tag, sizeof tag))
            return fail(static_cast<uint32_t>(::GetLastError()));
        if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return fail(kLinkRefused);
        // A file where a folder is named: as the system says it.
        if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return fail(ERROR_PATH_NOT_FOUND);
        // For example, with root "7|\Games\G" and name "data", the level must report
        // "7|\Games\G\data". A followed Unix link on Wine reports another path and is refused.
        const std::wstring expected = joined(final_path, name);
        std::wstring actual = without_trailing_separators(final_path_of(level));
        if (!same_text(actual, expected)) return fail(kLinkRefused);
        // The path the system reports becomes the next base, so the name's real case is carried
        // forward.
        final_path = std::move(actual);
    }
    // Set only after every level has passed, so a returned object always holds a checked parent
    // path.
    levels.expected_last_ = joined(final_path, where.names.back());
    return levels;
}

Win32HeldLevels::Win32HeldLevels(Win32HeldLevels&& other) noexcept
    : handles_(std::exchange(other.handles_, {})), expected_last_(std::move(other.expected_last_)) {}

Win32HeldLevels& Win32HeldLevels::operator=(Win32HeldLevels&& other) noexcept {
    if (this != &other) {
        // This object's own handles are closed before it takes the other's, so none is left open.
        close();
        handles_ = std::exchange(other.handles_, {});
        expected_last_ = std::move(other.expected_last_);
    }
    return *this;
}

Win32HeldLevels::~Win32HeldLevels() { close(); }

void Win32HeldLevels::close() {
    for (HANDLE handle : handles_) ::CloseHandle(handle);
    handles_.clear();
}

bool Win32HeldLevels::is_at_last(HANDLE handle) const {
    // Only the location is compared, so a link that the system opened itself at the expected place
    // passes.
    return same_text(without_trailing_separators(final_path_of(handle)), expected_last_);
}

// Requires both the location and that the handle is not a reparse point. Callers that may act on a
// link itself use is_at_last instead.
bool Win32HeldLevels::is_last(HANDLE handle) const { return !is_reparse_point(handle) && is_at_last(handle); }

}  // namespace brindle

#include "platform/posix/posix_path.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_error.h"
#include "platform/posix/posix_errno.h"
#include "platform/posix/posix_name_cache.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The names of `text` after "." and ".." are applied. ".." above the start
// of a relative path stays, for the system to follow; above "/" it is "/".
std::vector<std::string> split_names(std::string_view text, bool absolute) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '/' && text[end] != '\\') ++end;
        const std::string_view name = text.substr(start, end - start);
        if (name == "..") {
            if (!names.empty() && names.back() != "..")
                names.pop_back();
            else if (!absolute)
                names.emplace_back(name);
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        start = end + 1;
    }
    return names;
}

std::string join_name(const std::string& folder, std::string_view name) {
    std::string joined = folder;
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

std::optional<std::string> current_folder_text() {
    std::string buffer(256, '\0');
    while (buffer.size() <= (size_t{1} << 20)) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

// The names of a path from "/" down; a relative one is taken from the
// current folder.
std::optional<std::vector<std::string>> names_from_root(std::u16string_view path) {
    if (!path.empty() && is_path_separator(path.front())) return split_names(utf16_to_utf8(path), true);
    const auto current = current_folder_text();
    if (!current) return std::nullopt;
    return split_names(*current + "/" + utf16_to_utf8(path), true);
}

class Resolver {
public:
    Resolver(std::u16string_view path, std::string_view action, FolderNameCache& names_kept)
        : path_(path), action_(action), names_kept_(names_kept) {}

    // The entry `names` lead to from `start` ("/" or "." as text, or a
    // folder already open), taking the levels on the way as `confined`
    // says.
    Expected<NativePath> Walk(UniqueFd start, std::string shown, const std::vector<std::string>& names,
                              size_t first, bool confined) {
        UniqueFd folder = std::move(start);
        size_t next = first;
        if (confined && first + 1 < names.size()) {
            // The folders on the way in one call that passes no link, where
            // the system has it; a missing level (to be found without case),
            // a link (to be named) or an older system takes them one by one.
            std::string way;
            for (size_t i = first; i + 1 < names.size(); ++i) way = join_name(way, names[i]);
            open_how how{};
            how.flags = static_cast<uint64_t>(kFolderFlags);
            how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
            const long fd = ::syscall(SYS_openat2, folder.get(), way.c_str(), &how, sizeof how);
            if (fd >= 0) {
                folder.reset(static_cast<int>(fd));
                shown = join_name(shown, way);
                next = names.size() - 1;
            }
        }
        for (size_t i = next; i + 1 < names.size(); ++i) {
            BRINDLE_TRY(folder, Step(folder.get(), names[i], confined, shown));
        }
        NativePath result;
        result.folder = std::move(folder);
        result.confined = confined;
        if (first >= names.size()) {
            result.name = ".";
        } else {
            BRINDLE_CHECK(LookUp(result, names.back()));
        }
        result.shown = result.name == "." ? shown : join_name(shown, result.name);
        if (result.name == ".") {
            if (::fstat(result.folder.get(), &result.info) != 0) return Failure(win_error_from_errno(errno));
            result.exists = true;
        }
        return result;
    }

    Error Failure(uint32_t code) const { return file_error(action_, path_, code); }

    Expected<UniqueFd> OpenText(const std::string& text) const {
        const int fd = ::open(text.c_str(), kFolderFlags);
        if (fd < 0) {
            const int err = errno;
            return Failure(err == ENOENT || err == ENOTDIR ? win_error::kPathNotFound : win_error_from_errno(err));
        }
        return UniqueFd(fd);
    }

private:
    // The subfolder `name` of `folder`, found without case when missing as
    // written; `shown` gets its name.
    Expected<UniqueFd> Step(int folder, const std::string& name, bool confined, std::string& shown) {
        const int flags = kFolderFlags | (confined ? O_NOFOLLOW : 0);
        std::string found = name;
        int fd = ::openat(folder, name.c_str(), flags);
        if (fd < 0 && errno == ENOENT) {
            if (auto other = names_kept_.Find(folder, name)) {
                found = std::move(*other);
                fd = ::openat(folder, found.c_str(), flags);
            } else {
                errno = ENOENT;
            }
        }
        shown = join_name(shown, found);
        if (fd >= 0) return UniqueFd(fd);
        const int err = errno;
        if (confined && (err == ENOTDIR || err == ELOOP)) {
            struct stat own {};
            if (::fstatat(folder, found.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode))
                return link_refused(action_, path_, shown);
        }
        if (err == ENOENT || err == ENOTDIR) return Failure(win_error::kPathNotFound);
        return Failure(win_error_from_errno(err));
    }

    // The last name in `result.folder`, found without case when missing as
    // written.
    Status LookUp(NativePath& result, const std::string& name) {
        const int folder = result.folder.get();
        struct stat own {};
        std::string found = name;
        if (::fstatat(folder, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
            const int err = errno;
            if (err == ENOTDIR) return Failure(win_error::kPathNotFound);
            if (err != ENOENT) return Failure(win_error_from_errno(err));
            auto other = names_kept_.Find(folder, name);
            if (!other || ::fstatat(folder, other->c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
                result.name = name;
                result.exists = false;
                return {};
            }
            found = std::move(*other);
        }
        result.name = std::move(found);
        result.exists = true;
        result.info = own;
        result.is_link = S_ISLNK(own.st_mode);
        // A link is described by what it leads to; a dangling one by itself
        // (as on Windows, where it can still be listed and deleted).
        struct stat target {};
        if (result.is_link && ::fstatat(folder, result.name.c_str(), &target, 0) == 0) result.info = target;
        return {};
    }

    std::u16string_view path_;
    std::string_view action_;
    FolderNameCache& names_kept_;
};

}  // namespace

void ConfinedFolders::Add(std::u16string_view folder) {
    auto names = names_from_root(folder);
    if (!names) return;
    std::lock_guard lock(mutex_);
    folders_.push_back(Confined{std::u16string(folder), std::move(*names)});
}

void ConfinedFolders::Remove(std::u16string_view folder) {
    // By the text it was confined by: a relative one is not taken from the
    // current folder again, which may have changed since.
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(folders_.begin(), folders_.end(), [&](const Confined& each) { return each.text == folder; });
    if (found != folders_.end()) folders_.erase(found);
}

std::vector<std::string> ConfinedFolders::Holding(const std::vector<std::string>& names) const {
    std::lock_guard lock(mutex_);
    const std::vector<std::string>* deepest = nullptr;
    for (const Confined& folder : folders_) {
        const auto& top = folder.names;
        if (top.empty() || top.size() >= names.size() || !std::equal(top.begin(), top.end(), names.begin())) continue;
        if (deepest == nullptr || top.size() > deepest->size()) deepest = &top;
    }
    return deepest ? *deepest : std::vector<std::string>();
}

bool ConfinedFolders::Empty() const {
    std::lock_guard lock(mutex_);
    return folders_.empty();
}

Error link_refused(std::string_view action, std::u16string_view path, std::string_view link) {
    return file_error(action, path, win_error::kStoppedOnSymlink,
                      "\"" + std::string(link) + "\" is a link, which is not followed here");
}

Expected<NativePath> resolve_path(std::u16string_view path, std::string_view action, FolderNameCache& names_kept,
                                  const ConfinedFolders& confined) {
    if (path.empty()) return file_error(action, path, win_error::kPathNotFound);
    Resolver resolver(path, action, names_kept);

    if (!confined.Empty()) {
        if (auto all = names_from_root(path)) {
            const std::vector<std::string> top = confined.Holding(*all);
            if (!top.empty()) {
                // The confined folder is reached as any path is (it may be
                // a link); below it the walk passes no link.
                std::string top_text;
                for (const auto& name : top) top_text = join_name(top_text.empty() ? "/" : top_text, name);
                int fd = ::open(top_text.c_str(), kFolderFlags);
                if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
                    // Not as written: found without case, as any path.
                    BRINDLE_TRY(NativePath at, resolve_path(utf8_to_utf16(top_text), action, names_kept, {}));
                    if (!at.exists) return resolver.Failure(win_error::kPathNotFound);
                    fd = ::openat(at.folder.get(), at.name.c_str(), kFolderFlags);
                }
                if (fd < 0) {
                    const int err = errno;
                    return resolver.Failure(err == ENOENT || err == ENOTDIR ? win_error::kPathNotFound
                                                                            : win_error_from_errno(err));
                }
                return resolver.Walk(UniqueFd(fd), top_text, *all, top.size(), true);
            }
        }
    }

    const bool absolute = is_path_separator(path.front());
    const std::vector<std::string> names = split_names(utf16_to_utf8(path), absolute);
    const std::string start = absolute ? "/" : ".";
    // Most paths are written with the case they have on disk: their folder
    // opens at once.
    if (names.size() > 1) {
        std::string parent = absolute ? "/" : "";
        for (size_t i = 0; i + 1 < names.size(); ++i) parent = join_name(parent, names[i]);
        const int fd = ::open(parent.c_str(), kFolderFlags);
        if (fd >= 0) {
            std::vector<std::string> last{names.back()};
            return resolver.Walk(UniqueFd(fd), parent, last, 0, false);
        }
        if (errno != ENOENT && errno != ENOTDIR) return resolver.Failure(win_error_from_errno(errno));
    }
    BRINDLE_TRY(UniqueFd from, resolver.OpenText(start));
    return resolver.Walk(std::move(from), absolute ? "/" : "", names, 0, false);
}

}  // namespace brindle

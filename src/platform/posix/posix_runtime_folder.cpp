#include "platform/posix/posix_runtime_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/posix/posix_errno.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr size_t kStampDigits = 16;
constexpr size_t kRandomLetters = 6;  // mkdtemp's XXXXXX

// A real folder (not a link), owned by us, that only we can use.
bool is_private_folder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

// The name of the earliest fresh folder of ours in `temp` ("<prefix><time>-
// XXXXXX"); names of the same length sort by their time.
std::optional<std::string> earliest_fresh_folder(const std::string& temp, const std::string& prefix) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(temp.c_str()), ::closedir);
    if (!listing) return std::nullopt;
    std::optional<std::string> earliest;
    const size_t length = prefix.size() + kStampDigits + 1 + kRandomLetters;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name(entry->d_name);
        if (name.size() != length || !name.starts_with(prefix) || name[prefix.size() + kStampDigits] != '-') continue;
        if (earliest && name >= *earliest) continue;
        if (is_private_folder(temp + "/" + name)) earliest = name;
    }
    return earliest;
}

Error folder_error(const std::string& what, const std::string& folder, int err) {
    return make_error("cannot create the runtime folder " + folder + " (" + what + ")", win_error_from_errno(err));
}

}  // namespace

Expected<std::string> posix_runtime_folder_in(std::string_view xdg_runtime_dir, const std::string& shared_temp) {
    if (xdg_runtime_dir.starts_with('/')) {
        std::string folder(xdg_runtime_dir);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (is_private_folder(folder)) return folder;
    }

    const std::string name = "brindle-" + std::to_string(::getuid());
    const std::string fresh_prefix = name + "-";
    if (auto fresh = earliest_fresh_folder(shared_temp, fresh_prefix)) return shared_temp + "/" + *fresh;

    // The fixed name first; mkdir's mode is narrowed by the umask, so the
    // mode is set as well.
    const std::string fixed = shared_temp + "/" + name;
    if (::mkdir(fixed.c_str(), 0700) == 0) ::chmod(fixed.c_str(), 0700);
    if (is_private_folder(fixed)) return fixed;

    // Taken by someone else, or open to others: a fresh folder that no one
    // can create in advance, as its name cannot be guessed.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char stamp[kStampDigits + 1];
    const unsigned long long nanoseconds =
        static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec);
    std::snprintf(stamp, sizeof stamp, "%016llx", nanoseconds);
    std::string folder = shared_temp + "/" + fresh_prefix + stamp + "-" + std::string(kRandomLetters, 'X');
    if (::mkdtemp(folder.data()) == nullptr) return folder_error("mkdtemp", folder, errno);
    ::chmod(folder.c_str(), 0700);
    if (!is_private_folder(folder)) {
        ::rmdir(folder.c_str());
        return make_error("the runtime folder " + folder + " is not a private folder of this user",
                          win_error::kAccessDenied);
    }
    // Another run that made one at the same time takes the earliest too;
    // ours goes when it is not that one (it is still empty: no one else
    // uses it).
    if (auto earliest = earliest_fresh_folder(shared_temp, fresh_prefix)) {
        const std::string chosen = shared_temp + "/" + *earliest;
        if (chosen != folder) {
            ::rmdir(folder.c_str());
            return chosen;
        }
    }
    return folder;
}

Expected<std::string> posix_runtime_folder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    return posix_runtime_folder_in(xdg != nullptr ? xdg : "", "/tmp");
}

}  // namespace brindle

/*
 * Keeps, for each folder keyed by device and inode, a map from the upper-cased UTF-16 form of a
 * name to the set of actual names, so a name can be matched regardless of case. A listing is used
 * only while the folder's device, inode, mtime and ctime equal the stamp taken when it was read;
 * otherwise Find reads the folder again. Added and Removed patch a listing already held and
 * refresh its stamp; Changing drops one whose stamp is already out of date. Each public call holds
 * mutex_.
 */
#include "platform/posix/posix_name_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/text.h"

namespace brindle {

namespace {

// The key under which a name is matched, regardless of case.
std::u16string folded(std::string_view name) { return to_upper(utf8_to_utf16(name)); }

}  // namespace

FolderNameCache::Stamp FolderNameCache::Stamp::Of(const struct stat& info) {
    return Stamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

bool FolderNameCache::Stamp::operator==(const Stamp& other) const {
    // Seconds and nanoseconds are both compared, so two changes within one second still differ
    // when the file system records nanoseconds.
    return dev == other.dev && ino == other.ino && mtime.tv_sec == other.mtime.tv_sec &&
           mtime.tv_nsec == other.mtime.tv_nsec && ctime.tv_sec == other.ctime.tv_sec &&
           ctime.tv_nsec == other.ctime.tv_nsec;
}

std::optional<std::string> FolderNameCache::Find(int folder, std::string_view name) {
    struct stat info {};
    // A descriptor that cannot be read with fstat, or that is not a folder, gives no match rather
    // than an error.
    if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    const Stamp stamp = Stamp::Of(info);

    std::lock_guard lock(mutex_);
    // operator[] creates an empty listing for a folder not seen before, which the emptiness test
    // then sends to be read.
    Listing& listing = listings_[{info.st_dev, info.st_ino}];
    if (!(listing.stamp == stamp) || listing.names.empty()) {
        listing.names.clear();
        // The folder's own descriptor may be a path-only one: the listing
        // gets one of its own.
        const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            if (fd >= 0) ::close(fd);
            // The listing is dropped if the folder could not be read, so a failed read leaves no
            // entry behind.
            listings_.erase({info.st_dev, info.st_ino});
            return std::nullopt;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view candidate = entry->d_name;
            if (candidate == "." || candidate == "..") continue;
            // Names that differ only in case share one key, and the set keeps each of them.
            listing.names[folded(candidate)].insert(std::string(candidate));
        }
        ::closedir(dir);
        // Never empty once read, so an empty listing means "not read".
        listing.names[u"."];
        listing.stamp = stamp;
    }
    const auto found = listing.names.find(folded(name));
    if (found == listing.names.end() || found->second.empty()) return std::nullopt;
    // When several names differ only in case, the first in the set's byte order is returned.
    return *found->second.begin();
}

void FolderNameCache::Changing(int folder) {
    std::lock_guard lock(mutex_);
    // With nothing cached there is nothing to drop, and the fstat is skipped.
    if (listings_.empty()) return;
    struct stat info {};
    if (::fstat(folder, &info) != 0) return;
    const auto found = listings_.find({info.st_dev, info.st_ino});
    // Only a listing whose stamp no longer matches is dropped; a current one is kept.
    if (found != listings_.end() && !(found->second.stamp == Stamp::Of(info))) listings_.erase(found);
}

// The caller must hold mutex_. The stamp is moved to the folder's present state, because the
// caller's own change has moved its mtime and ctime.
FolderNameCache::Listing* FolderNameCache::Current(int folder) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) return nullptr;
    const auto found = listings_.find({info.st_dev, info.st_ino});
    if (found == listings_.end()) return nullptr;
    found->second.stamp = Stamp::Of(info);
    return &found->second;
}

void FolderNameCache::Added(int folder, std::string_view name) {
    std::lock_guard lock(mutex_);
    if (listings_.empty()) return;
    if (Listing* listing = Current(folder)) listing->names[folded(name)].insert(std::string(name));
}

void FolderNameCache::Removed(int folder, std::string_view name) {
    std::lock_guard lock(mutex_);
    if (listings_.empty()) return;
    if (Listing* listing = Current(folder)) {
        const auto found = listing->names.find(folded(name));
        // Erasing can leave an empty set under the key, which Find treats as no match.
        if (found != listing->names.end()) found->second.erase(std::string(name));
    }
}

}  // namespace brindle

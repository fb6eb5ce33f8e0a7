#include "platform/posix/posix_name_cache.h"

#include <dirent.h>

#include "base/text.h"

namespace brindle {

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

std::u16string folded(std::string_view name) { return to_upper(utf8_to_utf16(name)); }

}  // namespace

FolderNameCache::Stamp FolderNameCache::Stamp::Of(const struct stat& info) {
    return Stamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

bool FolderNameCache::Stamp::operator==(const Stamp& other) const {
    return dev == other.dev && ino == other.ino && mtime.tv_sec == other.mtime.tv_sec &&
           mtime.tv_nsec == other.mtime.tv_nsec && ctime.tv_sec == other.ctime.tv_sec &&
           ctime.tv_nsec == other.ctime.tv_nsec;
}

std::optional<std::string> FolderNameCache::Find(const std::string& folder, std::string_view name) {
    const std::string at = folder.empty() ? "." : folder;
    struct stat info {};
    if (::stat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    const Stamp stamp = Stamp::Of(info);

    std::lock_guard lock(mutex_);
    Listing& listing = listings_[{info.st_dev, info.st_ino}];
    if (!(listing.stamp == stamp) || listing.names.empty()) {
        listing.names.clear();
        DIR* dir = ::opendir(at.c_str());
        if (!dir) {
            listings_.erase({info.st_dev, info.st_ino});
            return std::nullopt;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view candidate = entry->d_name;
            if (candidate == "." || candidate == "..") continue;
            listing.names[folded(candidate)].insert(std::string(candidate));
        }
        ::closedir(dir);
        // Never empty once read, so an empty listing means "not read".
        listing.names[u"."];
        listing.stamp = stamp;
    }
    const auto found = listing.names.find(folded(name));
    if (found == listing.names.end() || found->second.empty()) return std::nullopt;
    return *found->second.begin();
}

void FolderNameCache::Changing(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (listings_.empty()) return;
    struct stat info {};
    if (::stat(folder_of(path).c_str(), &info) != 0) return;
    const auto found = listings_.find({info.st_dev, info.st_ino});
    if (found != listings_.end() && !(found->second.stamp == Stamp::Of(info))) listings_.erase(found);
}

FolderNameCache::Listing* FolderNameCache::Current(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return nullptr;
    const auto found = listings_.find({info.st_dev, info.st_ino});
    if (found == listings_.end()) return nullptr;
    found->second.stamp = Stamp::Of(info);
    return &found->second;
}

void FolderNameCache::Added(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (listings_.empty()) return;
    if (Listing* listing = Current(folder_of(path))) listing->names[folded(name_of(path))].insert(std::string(name_of(path)));
}

void FolderNameCache::Removed(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (listings_.empty()) return;
    if (Listing* listing = Current(folder_of(path))) {
        const auto found = listing->names.find(folded(name_of(path)));
        if (found != listing->names.end()) found->second.erase(std::string(name_of(path)));
    }
}

}  // namespace brindle

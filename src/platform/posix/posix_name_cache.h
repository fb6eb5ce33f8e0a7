#pragma once
// The names of folders, kept by their case-folded form, so that looking up
// a name without case does not read the whole folder each time. A game
// folder gets thousands of new files in one run, and every one of them is
// looked up without case at least once before it exists.
//
// A listing is used only while its folder still has the identity and the
// change times it had when the listing was made; the file service reports
// its own changes (Added, Removed), which keep the listing and its times
// current. A change by another program within the same tick of the file
// system's clock as our last look, or between our look at a folder and our
// change to it, can go unseen until the folder changes again: about the
// window between reading a folder and acting on it that any lookup has.

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace brindle {

class FolderNameCache {
public:
    // The entry of the folder open as `folder` (any descriptor of it, O_PATH
    // ones included) whose name equals `name` without case; the first in
    // byte order when several do.
    std::optional<std::string> Find(int folder, std::string_view name);
    // Called before the service changes an entry of the folder open as
    // `folder`: a listing that is no longer current is dropped, so that what
    // follows does not mark it current again.
    void Changing(int folder);
    // After the change: the service created the entry `name`, or removed it.
    void Added(int folder, std::string_view name);
    void Removed(int folder, std::string_view name);

private:
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        timespec ctime{};

        static Stamp Of(const struct stat& info);
        bool operator==(const Stamp& other) const;
    };
    struct Listing {
        Stamp stamp;
        // Case-folded name -> the names on disk that fold to it.
        std::map<std::u16string, std::set<std::string>> names;
    };
    using Key = std::pair<dev_t, ino_t>;

    // The listing of `folder` after a change of ours, with its times
    // brought up to date, or null when there is none.
    Listing* Current(int folder);

    std::mutex mutex_;
    std::map<Key, Listing> listings_;
};

}  // namespace brindle

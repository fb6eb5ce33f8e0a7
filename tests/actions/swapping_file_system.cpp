/*
 * Wraps another FileSystem and forwards every call to it. It watches the paths it sees so it can
 * move a real folder aside and put a directory symlink in its place at one of two moments. Calls
 * that use a path go through Using first, and listings, whether by path or through a wrapped
 * Folder, go through Listed afterwards. Reading the folder's own attributes sets looked_, which
 * BeforeFirstUse needs before it can fire. All comparisons use the '/'-separated UTF-8 form, and
 * Swap acts at most once.
 */
#include "actions/swapping_file_system.h"

#include <algorithm>

#include "base/text.h"

namespace brindle::actions_test {

namespace {

// Example: u"\\game\\cstrike\\" becomes "/game/cstrike". A lone "/" is kept because of the size
// check. No case folding is done, so matches are case-sensitive.
std::string native(std::u16string_view path) {
    std::string text = utf16_to_utf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

// Wraps every Folder this file system opens. Listings through the folder then reach Listed, and
// subfolders opened from it are wrapped in turn. Removing files or folders and setting attributes
// through a Folder forward without calling Using.
class SwappingFileSystem::SwappingFolder final : public Folder {
public:
    SwappingFolder(SwappingFileSystem& owner, std::unique_ptr<Folder> inner)
        : Folder(inner->path()), owner_(owner), inner_(std::move(inner)) {}

    // Listed runs after the inner listing has returned, whether or not it succeeded. A walk
    // therefore sees the original contents, and the swap lands between that look and the next
    // step.
    Expected<std::vector<FolderEntry>> list() override {
        auto listed = inner_->list();
        owner_.Listed(path());
        return listed;
    }
    Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view name) override {
        BRINDLE_TRY(auto folder, inner_->open_folder(name));
        return std::unique_ptr<Folder>(std::make_unique<SwappingFolder>(owner_, std::move(folder)));
    }
    Status remove_file(std::u16string_view name) override { return inner_->remove_file(name); }
    Status remove_folder(std::u16string_view name) override { return inner_->remove_folder(name); }
    Status set_attributes(std::u16string_view name, uint32_t attributes) override {
        return inner_->set_attributes(name, attributes);
    }

private:
    SwappingFileSystem& owner_;
    std::unique_ptr<Folder> inner_;
};

// The folder is normalised once so every later comparison uses the same form as native(path).
SwappingFileSystem::SwappingFileSystem(FileSystem& inner, std::filesystem::path folder, std::filesystem::path target,
                                       Moment moment)
    : inner_(inner), folder_(native(folder.u16string())), target_(std::move(target)), moment_(moment) {}

// swapped_ is set before the disk is touched. If the throwing std::filesystem calls fail, no
// second attempt is made.
void SwappingFileSystem::Swap() {
    if (swapped_) return;
    swapped_ = true;
    // Acts on the real disk at folder_ directly, not through inner_, so folder_ must be a path the
    // host system can use.
    std::filesystem::rename(folder_, folder_ + ".moved");
    std::filesystem::create_directory_symlink(target_, folder_);
}

void SwappingFileSystem::Using(std::u16string_view path) {
    // The "/" appended to folder_ means only paths strictly below the folder count. The folder
    // itself, or a sibling such as "/game/cstrike2", never triggers the swap.
    if (moment_ == Moment::BeforeFirstUse && looked_ && native(path).starts_with(folder_ + "/")) Swap();
}

void SwappingFileSystem::Listed(std::u16string_view path) {
    // Example: with folder_ "/game/cstrike", listing "/game" (or u"\\game\\") triggers the swap.
    if (moment_ == Moment::AfterParentListed && native(path) == std::filesystem::path(folder_).parent_path().string())
        Swap();
}

Expected<std::unique_ptr<File>> SwappingFileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                         FileDisposition disposition) {
    // Using comes before forwarding, so the swapped link is already in place when the inner open
    // resolves the path.
    Using(path);
    return inner_.open(path, access, share, disposition);
}

Expected<uint32_t> SwappingFileSystem::attributes(std::u16string_view path) {
    // The attributes are read before looked_ is set, so the check itself always sees the original
    // folder. Only the folder's exact path counts as a look.
    auto result = inner_.attributes(path);
    if (native(path) == folder_) looked_ = true;
    return result;
}

Status SwappingFileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    Using(path);
    return inner_.set_attributes(path, attributes);
}

Status SwappingFileSystem::remove_file(std::u16string_view path) {
    Using(path);
    return inner_.remove_file(path);
}

Status SwappingFileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    // Both ends of a rename count as uses.
    Using(from);
    Using(to);
    return inner_.rename(from, to, replace_existing);
}

Status SwappingFileSystem::create_folder(std::u16string_view path) {
    Using(path);
    return inner_.create_folder(path);
}

Status SwappingFileSystem::remove_folder(std::u16string_view path) {
    Using(path);
    return inner_.remove_folder(path);
}

Expected<std::vector<FolderEntry>> SwappingFileSystem::list_folder(std::u16string_view path) {
    Using(path);
    // A listing by path is both a use (before) and a listing (after).
    auto listed = inner_.list_folder(path);
    Listed(path);
    return listed;
}

// There is no path to check here, so this call cannot cause a swap.
Expected<std::u16string> SwappingFileSystem::current_folder() { return inner_.current_folder(); }

Status SwappingFileSystem::set_current_folder(std::u16string_view path) {
    Using(path);
    return inner_.set_current_folder(path);
}

Status SwappingFileSystem::flush_folder(std::u16string_view path) {
    Using(path);
    return inner_.flush_folder(path);
}

Status SwappingFileSystem::flush_files(std::span<const std::u16string> paths) {
    // Every path in the batch is checked before any is flushed.
    for (const std::u16string& path : paths) Using(path);
    return inner_.flush_files(paths);
}

Status SwappingFileSystem::flush_folders(std::span<const std::u16string> paths) {
    for (const std::u16string& path : paths) Using(path);
    return inner_.flush_folders(paths);
}

Expected<std::unique_ptr<Folder>> SwappingFileSystem::open_folder(std::u16string_view path) {
    Using(path);
    BRINDLE_TRY(auto folder, inner_.open_folder(path));
    return std::unique_ptr<Folder>(std::make_unique<SwappingFolder>(*this, std::move(folder)));
}

}  // namespace brindle::actions_test

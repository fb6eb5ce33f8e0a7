/*
 * Supplies the FileSystem calls a backend may leave to the base class, each built from the
 * backend's own calls, plus a move-only guard that keeps a folder confined for as long as it
 * lives. open_folder looks at the folder's attributes, then hands out a PathFolder. The PathFolder
 * checks each name it is given with is_single_name, joins it to its own path and forwards the
 * joined path to the same FileSystem. ConfinedFolder pairs each confine it makes with one release,
 * whether it is destroyed, moved from or assigned over.
 */
#include "platform/file_system.h"

#include <utility>

#include "base/path.h"
#include "platform/file_error.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// A folder of a file service that has no folder handles: each entry is
// named by the folder's path joined with a name checked to be one, and each
// subfolder is looked at before it is opened. A swap between the look and
// the use is for the service's own calls to catch (a confined folder's).
class PathFolder final : public Folder {
public:
    PathFolder(FileSystem& files, std::u16string path) : Folder(std::move(path)), files_(files) {}

    Expected<std::vector<FolderEntry>> list() override { return files_.list_folder(path()); }

    Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view name) override {
        constexpr std::string_view kAction = "open the folder";
        // The subfolder is opened through the service's own open_folder, which looks at it first
        // and refuses a link there with 681.
        BRINDLE_TRY(const std::u16string child, Child(kAction, name));
        return files_.open_folder(child);
    }

    Status remove_file(std::u16string_view name) override {
        BRINDLE_TRY(const std::u16string child, Child("delete", name));
        return files_.remove_file(child);
    }

    Status remove_folder(std::u16string_view name) override {
        BRINDLE_TRY(const std::u16string child, Child("remove the folder", name));
        return files_.remove_folder(child);
    }

    Status set_attributes(std::u16string_view name, uint32_t attributes) override {
        constexpr std::string_view kAction = "set the attributes of";
        BRINDLE_TRY(const std::u16string child, Child(kAction, name));
        // Looked at first so that a link is refused rather than changed through; a missing entry
        // fails here with the service's own code.
        BRINDLE_TRY(const uint32_t now, files_.attributes(child));
        if ((now & file_attr::kReparsePoint) != 0) return file_error(kAction, child, win_error::kStoppedOnSymlink);
        return files_.set_attributes(child, attributes);
    }

private:
    // A refused name still gets a joined path, only so the 123 message can show it.
    Expected<std::u16string> Child(std::string_view action, std::u16string_view name) const {
        if (!is_single_name(name)) return file_error(action, path_join(path(), name), win_error::kInvalidName);
        return path_join(path(), name);
    }

    FileSystem& files_;
};

}  // namespace

bool is_single_name(std::u16string_view name) {
    // Names such as "..." or "a.b" pass; any name holding a separator fails in the loop below.
    if (name.empty() || name == u"." || name == u"..") return false;
    for (const char16_t c : name) {
        if (is_path_separator(c)) return false;
    }
    return true;
}

Expected<uint64_t> File::copy_from(File&, uint64_t) {
    return make_error("copying between files is not supported here", win_error::kNotSupported);
}

Status FileSystem::flush_files(std::span<const std::u16string> paths) {
    for (const std::u16string& path : paths) {
        // Each file is opened and flushed in turn; the first that cannot be (a missing one fails
        // with 2) stops the loop, and the files after it are left unflushed.
        BRINDLE_TRY(auto file, open(path, FileAccess::Write, kShareRead, FileDisposition::OpenExisting));
        BRINDLE_CHECK(file->flush());
    }
    return {};
}

Status FileSystem::flush_folders(std::span<const std::u16string> paths) {
    for (const std::u16string& path : paths) BRINDLE_CHECK(flush_folder(path));
    return {};
}

Expected<std::unique_ptr<Folder>> FileSystem::open_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "open the folder";
    const std::u16string folder(path_without_trailing_separator(path));
    auto looked = attributes(folder);
    if (!looked) {
        const uint32_t code = looked.error().code;
        // A missing folder reports 3 rather than 2, as OpenExisting does for a missing folder.
        return file_error(kAction, folder, code == win_error::kFileNotFound ? win_error::kPathNotFound : code);
    }
    // The link test comes before the folder test, so a link fails with 681 whatever it leads to,
    // and only a plain file gets kDirectory.
    if ((*looked & file_attr::kReparsePoint) != 0) return file_error(kAction, folder, win_error::kStoppedOnSymlink);
    if ((*looked & file_attr::kDirectory) == 0) return file_error(kAction, folder, win_error::kDirectory);
    return std::unique_ptr<Folder>(std::make_unique<PathFolder>(*this, folder));
}

ConfinedFolder::ConfinedFolder(FileSystem& files, std::u16string folder) {
    // An empty folder leaves files_ null, so the destructor releases nothing.
    if (folder.empty()) return;
    files.confine(folder);
    files_ = &files;
    folder_ = std::move(folder);
}

ConfinedFolder::~ConfinedFolder() { Release(); }

ConfinedFolder::ConfinedFolder(ConfinedFolder&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)), folder_(std::move(other.folder_)) {}

// Its own confinement is released before it takes over the other's; assigning to itself changes
// nothing.
ConfinedFolder& ConfinedFolder::operator=(ConfinedFolder&& other) noexcept {
    if (this != &other) {
        Release();
        files_ = std::exchange(other.files_, nullptr);
        folder_ = std::move(other.folder_);
    }
    return *this;
}

void ConfinedFolder::Release() {
    // Both members are cleared, so a second call (the destructor after a move-assignment) releases
    // nothing twice.
    if (files_ != nullptr) files_->release(folder_);
    files_ = nullptr;
    folder_.clear();
}

}  // namespace brindle

#pragma once
// A file service over the system's own that swaps a folder for a symbolic
// link at a chosen moment, as another program that can write into the game
// folder would: the folder is moved aside (to "<name>.moved") and a link to
// somewhere else takes its name. Tests use it to show that what the
// installer checked is what it uses, and that a walk stays in its tree.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace brindle::actions_test {

class SwappingFileSystem final : public FileSystem {
public:
    enum class Moment {
        // Right after the folder holding it has been listed, by path or
        // through an open folder: between a walk's look and its step down.
        AfterParentListed,
        // Once it has been looked at (its attributes read), just before the
        // first other call on a path below it: between a check and the use.
        BeforeFirstUse,
    };

    SwappingFileSystem(FileSystem& inner, std::filesystem::path folder, std::filesystem::path target, Moment moment);
    bool Swapped() const { return swapped_; }

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override;
    Expected<uint32_t> attributes(std::u16string_view path) override;
    Status set_attributes(std::u16string_view path, uint32_t attributes) override;
    Status remove_file(std::u16string_view path) override;
    Status rename(std::u16string_view from, std::u16string_view to, bool replace_existing) override;
    Status create_folder(std::u16string_view path) override;
    Status remove_folder(std::u16string_view path) override;
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) override;
    Expected<std::u16string> current_folder() override;
    Status set_current_folder(std::u16string_view path) override;
    Status flush_folder(std::u16string_view path) override;
    Status flush_files(std::span<const std::u16string> paths) override;
    Status flush_folders(std::span<const std::u16string> paths) override;
    Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view path) override;
    void confine(std::u16string_view folder) override { inner_.confine(folder); }
    void release(std::u16string_view folder) override { inner_.release(folder); }

    // A folder of `path` (as given to a call, either separator) was listed.
    void Listed(std::u16string_view path);

private:
    class SwappingFolder;

    // A call is about to use `path`.
    void Using(std::u16string_view path);
    void Swap();

    FileSystem& inner_;
    std::string folder_;  // '/'-separated, without a trailing separator
    std::filesystem::path target_;
    Moment moment_;
    bool looked_ = false;
    bool swapped_ = false;
};

}  // namespace brindle::actions_test

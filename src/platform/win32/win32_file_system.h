#pragma once
// The file service on Windows: the Win32 API with wide-character paths in
// their long form ("\\?\", win32_long_path.h), so that game folders and
// mod files deeper than 260 characters work; everything else
// (case, share modes, attributes, error codes) is the system's own.
// Paths below a confined folder are reached without passing a link
// (win32_confinement.h).

#include "platform/file_system.h"
#include "platform/win32/win32_confinement.h"

namespace brindle {

class Win32FileSystem final : public FileSystem {
public:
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
    // Moves are written through and the system keeps folder entries
    // durable, so this only checks that the folder exists.
    Status flush_folder(std::u16string_view path) override;

    // While `folder` is confined, every call on a path strictly below it
    // goes from the folder down one level at a time and passes no link: a
    // level on the way that is a link fails with 681, and a link as the
    // last name is never opened, listed, truncated, written over or changed
    // through; it can be looked at and removed itself (on Windows; Wine
    // follows Unix links when removing, so there a link is refused).
    // Confinements count: a folder confined twice stays so until released
    // twice.
    void confine(std::u16string_view folder) override;
    void release(std::u16string_view folder) override;

private:
    Expected<std::unique_ptr<File>> open_confined(const ConfinedPath& where, std::u16string_view path,
                                                  unsigned long desired, unsigned long share_mode,
                                                  FileDisposition disposition);
    Expected<uint32_t> attributes_confined(const ConfinedPath& where, std::u16string_view path);
    Status set_attributes_confined(const ConfinedPath& where, std::u16string_view path, uint32_t attributes);
    Status remove_confined(const ConfinedPath& where, std::u16string_view path, bool folder);
    Status rename_confined(std::u16string_view from, std::u16string_view to, bool replace_existing);
    Status create_folder_confined(const ConfinedPath& where, std::u16string_view path);
    Expected<std::vector<FolderEntry>> list_folder_confined(const ConfinedPath& where, std::u16string_view path);
    Status flush_folder_confined(const ConfinedPath& where, std::u16string_view path);

    Win32ConfinedFolders confined_;
};

}  // namespace brindle

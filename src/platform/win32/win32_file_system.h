#pragma once
// The file service on Windows: the Win32 API with wide-character paths in
// their long form ("\\?\", win32_long_path.h), so that game folders and
// mod files deeper than 260 characters work; everything else
// (case, share modes, attributes, error codes) is the system's own.

#include "platform/file_system.h"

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
};

}  // namespace brindle

#pragma once
// The system's folder picker.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;

    // Lets the user choose a folder, starting at `start_folder` (empty: the
    // picker's own default). The answer has no trailing separator; nullopt
    // when the user cancelled or no picker could be shown.
    virtual std::optional<std::u16string> browse(std::u16string_view title, std::u16string_view start_folder) = 0;

    // A rule for the folders the picker lets the user choose: it is asked
    // for every selected folder (without trailing separator) and OK is
    // enabled only while it answers true.
    using FolderCheck = std::function<bool(std::u16string_view folder)>;

    // As browse(), enabling OK only for folders `check` approves where the
    // picker can do that (Windows); the external pickers of Linux desktops
    // cannot, so there the caller checks the answer itself.
    virtual std::optional<std::u16string> browse_checked(std::u16string_view title, std::u16string_view start_folder,
                                                         const FolderCheck& check) {
        (void)check;
        return browse(title, start_folder);
    }
};

// The status line a folder picker shows for the selected folder: the path,
// cut to its first 52 characters followed by "..." when it is longer.
inline std::u16string folder_status_text(std::u16string_view path) {
    constexpr size_t kLongest = 52;
    if (path.size() <= kLongest) return std::u16string(path);
    return std::u16string(path.substr(0, kLongest)) + u"...";
}

}  // namespace brindle

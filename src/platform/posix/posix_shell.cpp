// Well-known folders on POSIX desktops: the documents folder follows the XDG
// user-directory setting, falling back to ~/Documents. Asking for it creates
// nothing: a run that never targets it must not leave a folder in the
// user's home.

#include <cstdlib>
#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/native_services.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

class PosixShell final : public Shell {
public:
    PosixShell() = default;

    Expected<std::u16string> documents_folder() override {
        std::u16string folder;
        if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg != nullptr && xdg[0] == '/') {
            folder = utf8_to_utf16(xdg);
        } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
            folder = path_join(utf8_to_utf16(home), u"Documents");
        } else {
            return make_error("the documents folder is unknown: neither XDG_DOCUMENTS_DIR nor HOME is set",
                              win_error::kPathNotFound);
        }
        folder = std::u16string(path_without_trailing_separator(folder));
        return folder;
    }
};

}  // namespace

std::unique_ptr<Shell> make_native_shell(FileSystem& files) {
    (void)files;  // the engine creates the folder when a record needs it
    return std::make_unique<PosixShell>();
}

}  // namespace brindle

// Well-known folders on POSIX desktops: the documents folder follows the XDG
// user-directory setting, falling back to ~/Documents.

#include <cstdlib>
#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"
#include "platform/native_services.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

class PosixShell final : public Shell {
public:
    explicit PosixShell(FileSystem& files) : files_(files) {}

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
        BRINDLE_CHECK(create_folders(files_, folder));
        return folder;
    }

private:
    FileSystem& files_;
};

}  // namespace

std::unique_ptr<Shell> make_native_shell(FileSystem& files) { return std::make_unique<PosixShell>(files); }

}  // namespace brindle

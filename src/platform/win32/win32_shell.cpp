// Well-known folders through the shell's folder query.

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "base/path.h"
#include "platform/native_services.h"

namespace brindle {

namespace {

class Win32Shell final : public Shell {
public:
    Expected<std::u16string> documents_folder() override {
        wchar_t path[MAX_PATH] = {};
        // CSIDL_FLAG_CREATE makes the folder when the profile lacks it.
        const HRESULT result =
            ::SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
        if (FAILED(result)) {
            return make_error("the documents folder is not available", static_cast<uint32_t>(HRESULT_CODE(result)));
        }
        const std::u16string folder(reinterpret_cast<const char16_t*>(path));
        return std::u16string(path_without_trailing_separator(folder));
    }
};

}  // namespace

std::unique_ptr<Shell> make_native_shell(FileSystem& files) {
    (void)files;  // the shell creates the folder itself
    return std::make_unique<Win32Shell>();
}

}  // namespace brindle

/*
 * Provides the Windows versions of the two folder lookups: the program's folder from
 * GetModuleFileNameW, and the download folder from create_private_temp_folder, converted to UTF-8.
 */
#include <windows.h>

#include <vector>

#include "base/text.h"
#include "offers/offer_system_folders.h"
#include "platform/win32/win32_private_folder.h"

namespace brindle::offers {

Expected<std::u16string> running_program_folder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return make_error("the program's own file cannot be found", GetLastError());
        // GetModuleFileNameW returns the full buffer size when it truncates, so only a shorter
        // length is a complete path; otherwise the buffer doubles from MAX_PATH and the call
        // repeats.
        if (length < buffer.size()) {
            std::u16string path(reinterpret_cast<const char16_t*>(buffer.data()), length);
            // Either separator counts: C:\Apps\app.exe gives C:\Apps, and a name without a
            // separator gives ".".
            const size_t slash = path.find_last_of(u"\\/");
            return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

Expected<std::string> make_download_folder() {
    // A randomly named new folder of the current user's alone, labelled
    // against lower programs when we run elevated (win32_private_folder.h).
    BRINDLE_TRY(const std::u16string folder, create_private_temp_folder(u"brindle-offers-"));
    return utf16_to_utf8(folder);
}

}  // namespace brindle::offers

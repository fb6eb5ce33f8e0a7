#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "base/text.h"
#include "offers/hex_text.h"
#include "offers/offer_system_folders.h"

namespace brindle::offers {

Expected<std::u16string> running_program_folder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return make_error("the program's own file cannot be found", GetLastError());
        if (length < buffer.size()) {
            std::u16string path(reinterpret_cast<const char16_t*>(buffer.data()), length);
            const size_t slash = path.find_last_of(u"\\/");
            return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

Expected<std::string> make_download_folder() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return make_error("the temporary folder cannot be found", GetLastError());
    // A random name that no other program can have made in advance;
    // CreateDirectoryW fails rather than reuse an existing folder.
    uint8_t random[16] = {};
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return make_error("no random numbers for the download folder");
    const std::u16string folder = std::u16string(reinterpret_cast<const char16_t*>(temp), length) + u"brindle-offers-" +
                                  utf8_to_utf16(encode_hex(random));
    if (!CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()), nullptr))
        return make_error("the download folder cannot be created", GetLastError());
    return utf16_to_utf8(folder);
}

}  // namespace brindle::offers

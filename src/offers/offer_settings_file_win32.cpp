/*
 * Reads the settings file on Windows. It opens the file for reading while letting other openers
 * only read, then copies it in 4096-byte blocks up to kMaxOfferSettingsFileBytes; no owner or
 * file-type check is made here. A missing file or folder yields an empty optional.
 */
#include <windows.h>

#include "base/text.h"
#include "offers/offer_settings.h"
#include "offers/offer_settings_file.h"

namespace brindle::offers {

Expected<std::optional<std::vector<uint8_t>>> read_offer_settings_file(std::u16string_view folder) {
    const std::u16string path = std::u16string(folder) + u"\\" + std::u16string(kOfferSettingsFileName);
    const std::string shown = utf16_to_utf8(path);
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::optional<std::vector<uint8_t>>();
        return make_error(shown + " cannot be read", error);
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    // Holds the first read error or the size refusal, so the loop can break out and the handle is
    // still closed before the function returns.
    Status status;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            status = make_error(shown + " cannot be read", GetLastError());
            break;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > kMaxOfferSettingsFileBytes) {
            status = make_error(shown + " is refused: it is larger than " +
                                std::to_string(kMaxOfferSettingsFileBytes) + " bytes");
            break;
        }
    }
    CloseHandle(file);
    // A failed status hands its error to the caller; a successful one falls through to returning
    // the bytes.
    if (!status) return std::move(status).error();
    return std::optional<std::vector<uint8_t>>(std::move(bytes));
}

}  // namespace brindle::offers

/*
 * Asks Windows how many bytes the calling user may still use on the folder's volume. On failure,
 * the system error code goes into both the message and the error.
 */
#include <windows.h>

#include <string>

#include "plan/disk_space.h"

namespace brindle {

Expected<uint64_t> free_disk_space(const std::u16string& folder) {
    std::wstring path(folder.begin(), folder.end());
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) {
        const DWORD code = GetLastError();
        return make_error("the free space cannot be read (error " + std::to_string(code) + ")", code);
    }
    return static_cast<uint64_t>(available.QuadPart);
}

}  // namespace brindle

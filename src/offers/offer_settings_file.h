#pragma once
// Reading brindle-offers.ini from the running program's folder, which may
// be a download folder that other programs write into. On POSIX the file
// is read only when it is a regular file (not a link) owned by the current
// user or root and not writable by its group or others; any other file is
// refused, with the reason. On Windows the folder's own rights decide.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle::offers {

inline constexpr uint64_t kMaxOfferSettingsFileBytes = 64 * 1024;

// The file's bytes; nullopt when there is none; an error that names the
// file and says why when it is refused or cannot be read.
Expected<std::optional<std::vector<uint8_t>>> read_offer_settings_file(std::u16string_view folder);

#ifndef _WIN32
// Why a settings file of `owner` with `mode` (st_mode bits) is refused to
// a process of `user`; empty when it may be read.
std::string offer_settings_file_refusal(uint32_t owner, uint32_t mode, uint32_t user);
#endif

}  // namespace brindle::offers

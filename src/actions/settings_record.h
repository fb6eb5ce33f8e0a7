#pragma once
// The settings action's install record ("N6"):
//
//   Count      uint32   number of entries
//   then Count entries of 3073 bytes:
//   Path       1024     UTF-8, NUL-terminated: the text file, relative to
//                       the game folder (data\handling.cfg)
//   Index         1     the entry's number for the key override (PackageIni
//                       section "N6", key Index in decimal)
//   Key        1024     UTF-8, NUL-terminated: what the lines to change
//                       begin with
//   Value      1024     UTF-8, NUL-terminated: the new value part

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"
#include "engine/package_reader.h"

namespace brindle {

namespace settings_entry {
inline constexpr size_t kTextWidth = 1024;
inline constexpr size_t kSize = kTextWidth + 1 + kTextWidth + kTextWidth;  // 3073
}  // namespace settings_entry

struct SettingsEntry {
    std::u16string Path;
    uint8_t Index = 0;
    std::u16string Key;
    std::u16string Value;

    bool operator==(const SettingsEntry&) const = default;
};

// A text that does not fit its field with its NUL, or holds a NUL, is
// refused before anything is written.
Status encode_settings_entry(ByteWriter& out, const SettingsEntry& entry);
Expected<std::vector<uint8_t>> encode_settings_record(std::span<const SettingsEntry> entries);

// A field without its NUL is a damaged package.
Expected<SettingsEntry> read_settings_entry(PackageReader& package);
Expected<SettingsEntry> decode_settings_entry(ByteReader& in);

}  // namespace brindle

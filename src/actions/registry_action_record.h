#pragma once
// The registry action's install record ("N7"), which is also its undo
// record (in an uninstaller the same entry removes what it wrote):
//
//   Count         uint32   number of entries
//   then Count entries of 1032 bytes:
//   model number  int32    the replaced model; the entry's key name
//   mod id        int32    the mod's id on the distribution site
//   name          1024     UTF-8, NUL-terminated, NUL-padded: the mod's name

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"
#include "engine/package_reader.h"

namespace brindle {

namespace registry_entry {
inline constexpr size_t kNameWidth = 1024;
inline constexpr size_t kSize = 4 + 4 + kNameWidth;  // 1032
}  // namespace registry_entry

struct RegistryModelEntry {
    int32_t Model = 0;
    int32_t ModId = 0;
    std::u16string Name;

    bool operator==(const RegistryModelEntry&) const = default;
};

// A name that does not fit its field with its NUL, or holds a NUL, is
// refused before anything is written.
Status encode_registry_entry(ByteWriter& out, const RegistryModelEntry& entry);
Expected<std::vector<uint8_t>> encode_registry_record(std::span<const RegistryModelEntry> entries);

// A name field without its NUL is a damaged package.
Expected<RegistryModelEntry> read_registry_entry(PackageReader& package);
Expected<RegistryModelEntry> decode_registry_entry(ByteReader& in);

}  // namespace brindle

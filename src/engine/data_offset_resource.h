#pragma once
// The "FILE" resource of a package: an RCDATA resource of exactly 4 bytes
// holding DataOffset, the length of the program image and so the offset at
// which the payload starts. The installer reads it from its own file; the
// packer writes it into the stub program it appends a payload to.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "engine/byte_source.h"
#include "engine/pe_resources.h"
#include "platform/file_system.h"

namespace brindle {

inline constexpr std::u16string_view kDataOffsetResourceName = u"FILE";
inline constexpr uint32_t kDataOffsetResourceSize = 4;

// Locates the resource and checks its size.
Expected<PeResource> find_data_offset_resource(ByteSource& source);

// DataOffset as stored; the caller checks it against the package's size.
// The File overload reads only the headers and the resource directory and
// leaves the file position anywhere.
Expected<uint32_t> read_data_offset(ByteSource& source);
Expected<uint32_t> read_data_offset(File& file);
Expected<uint32_t> read_data_offset(std::span<const uint8_t> image);

// Stores `value` in the resource of a program image held in memory. On
// failure the image is unchanged.
Status patch_data_offset(std::vector<uint8_t>& image, uint32_t value);

}  // namespace brindle

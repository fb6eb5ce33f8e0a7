#pragma once
// Lookup in the resource directory of a PE image: the three-level tree of
// type, name and language that the Windows resource functions search,
// walked from the file without loading the image.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/expected.h"
#include "engine/byte_source.h"
#include "engine/pe_image.h"

namespace brindle {

inline constexpr uint16_t kResourceTypeRcdata = 10;

struct PeResource {
    uint64_t file_offset = 0;  // where the resource's bytes are in the file
    uint32_t size = 0;
    uint32_t language = 0;
};

// Finds the resource of numeric type `type` with the string name `name`.
// Names are compared without case, as Windows compares resource names; of
// several languages the first in the directory is taken. Gives nullopt when
// the image has no such resource and an error when the directory on the way
// to it is damaged. Only the tables on that way and the names of the
// entries of the right length are read.
Expected<std::optional<PeResource>> find_resource(ByteSource& source, const PeImage& image, uint16_t type,
                                                  std::u16string_view name);

}  // namespace brindle

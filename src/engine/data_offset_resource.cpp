/*
 * Finds the package's "FILE" RCDATA resource in the PE image and reads or overwrites the uint32
 * data offset it holds. Every entry point goes through find_data_offset_resource, which parses the
 * image, looks the resource up and insists on its exact size. The File and span overloads only
 * wrap a ByteSource around their input.
 */
#include "engine/data_offset_resource.h"

#include <array>
#include <string>

#include "base/bytes.h"

namespace brindle {

Expected<PeResource> find_data_offset_resource(ByteSource& source) {
    BRINDLE_TRY(const PeImage image, read_pe_image(source));
    BRINDLE_TRY(const std::optional<PeResource> found,
                find_resource(source, image, kResourceTypeRcdata, kDataOffsetResourceName));
    if (!found) return make_error("package has no \"FILE\" resource");
    // An exact size is required, so a shorter or longer resource is refused instead of being read
    // in part.
    if (found->size != kDataOffsetResourceSize) {
        return make_error("package \"FILE\" resource has " + std::to_string(found->size) + " bytes, expected " +
                          std::to_string(kDataOffsetResourceSize));
    }
    return *found;
}

Expected<uint32_t> read_data_offset(ByteSource& source) {
    BRINDLE_TRY(const PeResource resource, find_data_offset_resource(source));
    std::array<uint8_t, kDataOffsetResourceSize> value{};
    BRINDLE_CHECK(source.read_at(resource.file_offset, value, "package \"FILE\" resource"));
    return load_u32(value.data());
}

Expected<uint32_t> read_data_offset(File& file) {
    BRINDLE_TRY(FileByteSource source, FileByteSource::open(file));
    return read_data_offset(source);
}

Expected<uint32_t> read_data_offset(std::span<const uint8_t> image) {
    MemoryByteSource source(image);
    return read_data_offset(source);
}

Status patch_data_offset(std::vector<uint8_t>& image, uint32_t value) {
    // The source borrows the vector, which is not resized here, so the offset found still indexes
    // it when patched.
    MemoryByteSource source(image);
    BRINDLE_TRY(const PeResource resource, find_data_offset_resource(source));
    // The lookup checked the range against the image's size.
    store_u32(&image[resource.file_offset], value);
    return {};
}

}  // namespace brindle

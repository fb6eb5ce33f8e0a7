/*
 * Reads and writes the fixed header of a copy entry. The delete record's codec handles the name
 * part, and DataSize follows it as a uint32.
 */
#include "actions/copy_record.h"

namespace brindle {

Status encode_copy_entry_header(ByteWriter& out, const CopyEntryHeader& header) {
    BRINDLE_CHECK(encode_delete_entry(out, header.Name));
    out.u32(header.DataSize);
    return {};
}

Expected<CopyEntryHeader> read_copy_entry_header(PackageReader& package, uint32_t& size) {
    size = 0;
    auto name = read_delete_entry(package);
    // A stream failure ends the read here and leaves size at 0.
    if (package.Failed()) return std::move(name).error();
    BRINDLE_TRY(size, package.ReadU32("N1 entry DataSize"));
    // A refused name is reported only now, after DataSize was read, so the caller can still pass
    // over the content.
    if (!name) return std::move(name).error();
    return CopyEntryHeader{std::move(*name), size};
}

Expected<CopyEntryHeader> decode_copy_entry_header(ByteReader& in) {
    BRINDLE_TRY(DeleteEntry name, decode_delete_entry(in));
    BRINDLE_TRY(const uint32_t size, in.u32("N1 entry DataSize"));
    return CopyEntryHeader{std::move(name), size};
}

Expected<std::vector<uint8_t>> encode_single_copy_record_head(const CopyEntryHeader& header) {
    ByteWriter out;
    out.u32(1);
    BRINDLE_CHECK(encode_copy_entry_header(out, header));
    return out.take();
}

}  // namespace brindle

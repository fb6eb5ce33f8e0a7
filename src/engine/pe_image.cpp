/*
 * Parses the headers of a PE image from a ByteSource, in order: the DOS header, the PE signature
 * with its COFF header, the optional header in PE32 or PE32+ layout, and the section table. Each
 * count and extent is checked against the header sizes and the file size before it is used. Only
 * the resource and certificate directory entries are kept. map_rva turns an RVA range into a file
 * offset through the first section whose range holds it, and pe_image_extent gives the end of the
 * furthest raw section data. Errors name the field and the value that failed.
 */
#include "engine/pe_image.h"

#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "engine/pe_layout.h"

namespace brindle {

namespace {

using pe::hex;

// Index 0 named ".text" gives `PE section 1 ".text"`. Bytes outside printable ASCII show as '?'.
std::string section_label(const PeImage& image, size_t index) {
    std::string label = "PE section " + std::to_string(index + 1) + " \"";
    // Names are free bytes; keep messages readable whatever they hold.
    for (char c : image.sections[index].name) label += (c >= 0x20 && c < 0x7F) ? c : '?';
    return label + "\"";
}

// Tells where NumberOfRvaAndSizes and the directory array lie inside the optional header for the
// layout that the magic picked.
struct OptionalLayout {
    uint64_t count_offset;
    uint64_t directories_offset;
    const char* kind;
};

PeSection parse_section(std::span<const uint8_t> header) {
    PeSection section;
    const auto name = header.subspan(pe::kSectionName, pe::kSectionNameSize);
    // The name runs up to the first zero byte, or takes the whole field if it has none.
    section.name.assign(name.begin(), std::find(name.begin(), name.end(), uint8_t{0}));
    section.virtual_size = load_u32(&header[pe::kSectionVirtualSize]);
    section.virtual_address = load_u32(&header[pe::kSectionVirtualAddress]);
    section.raw_size = load_u32(&header[pe::kSectionSizeOfRawData]);
    section.raw_offset = load_u32(&header[pe::kSectionPointerToRawData]);
    return section;
}

}  // namespace

Expected<PeImage> read_pe_image(ByteSource& source) {
    PeImage image;
    image.file_size = source.size();

    std::array<uint8_t, pe::kDosHeaderSize> dos{};
    BRINDLE_CHECK(source.read_at(0, dos, "PE DOS header"));
    const uint16_t dos_magic = load_u16(&dos[pe::kDosMagicOffset]);
    if (dos_magic != pe::kDosMagic) {
        return make_error("PE DOS header: signature is " + hex(dos_magic) + ", expected \"MZ\"");
    }
    // e_lfanew is widened to 64 bits, so adding the header sizes to it cannot wrap.
    const uint64_t nt_offset = load_u32(&dos[pe::kDosNewHeaderOffset]);

    std::array<uint8_t, pe::kSignatureSize + pe::kCoffHeaderSize> nt{};
    BRINDLE_CHECK(source.read_at(nt_offset, nt, "PE header at e_lfanew " + hex(nt_offset)));
    const uint32_t signature = load_u32(nt.data());
    if (signature != pe::kPeSignature) {
        return make_error("PE signature at offset " + hex(nt_offset) + " is " + hex(signature) +
                          ", expected \"PE\\0\\0\"");
    }
    const uint8_t* coff = nt.data() + pe::kSignatureSize;
    image.machine = load_u16(coff + pe::kCoffMachine);
    const uint32_t section_count = load_u16(coff + pe::kCoffNumberOfSections);
    const uint64_t optional_size = load_u16(coff + pe::kCoffSizeOfOptionalHeader);

    // The optional header is at most 64 KiB (its size is a 16-bit field).
    const uint64_t optional_offset = nt_offset + nt.size();
    // The read uses the declared size. The checks after it make sure the fields used later lie
    // inside this buffer.
    std::vector<uint8_t> optional(optional_size);
    BRINDLE_CHECK(source.read_at(optional_offset, optional, "PE optional header"));
    if (optional_size < 2) {
        return make_error("PE optional header: SizeOfOptionalHeader " + std::to_string(optional_size) +
                          " leaves no room for the magic");
    }
    const uint16_t magic = load_u16(optional.data());
    OptionalLayout layout{};
    if (magic == pe::kMagicPe32) {
        layout = {pe::kPe32NumberOfRvaAndSizes, pe::kPe32Directories, "PE32"};
    } else if (magic == pe::kMagicPe32Plus) {
        layout = {pe::kPe32PlusNumberOfRvaAndSizes, pe::kPe32PlusDirectories, "PE32+"};
        image.pe32_plus = true;
    } else {
        return make_error("PE optional header: magic " + hex(magic) + " is neither PE32 (0x10B) nor PE32+ (0x20B)");
    }
    // The count field lies before the directory array in both layouts, so this also puts it inside
    // the buffer.
    if (optional_size < layout.directories_offset) {
        return make_error("PE optional header: SizeOfOptionalHeader " + std::to_string(optional_size) +
                          " is smaller than the " + std::to_string(layout.directories_offset) + " bytes of the " +
                          layout.kind + " fields");
    }
    const uint32_t directory_count = load_u32(&optional[layout.count_offset]);
    // The count is bounded before it is multiplied, so directories_end stays small.
    if (directory_count > pe::kMaxDirectories) {
        return make_error("PE optional header: NumberOfRvaAndSizes " + std::to_string(directory_count) +
                          " exceeds " + std::to_string(pe::kMaxDirectories));
    }
    // The end is the directory offset plus count times entry size. For PE32+, whose directories
    // start at 112 with 8-byte entries, 16 entries end at 240.
    const uint64_t directories_end = layout.directories_offset + directory_count * pe::kDirectoryEntrySize;
    if (directories_end > optional_size) {
        return make_error("PE optional header: NumberOfRvaAndSizes " + std::to_string(directory_count) + " needs " +
                          std::to_string(directories_end) + " bytes, SizeOfOptionalHeader is " +
                          std::to_string(optional_size));
    }
    auto directory = [&](uint32_t index) {
        // Directories beyond the declared count read as empty rather than out of the buffer.
        if (index >= directory_count) return PeDirectory{};
        const uint8_t* entry = &optional[layout.directories_offset + index * pe::kDirectoryEntrySize];
        return PeDirectory{load_u32(entry), load_u32(entry + 4)};
    };
    image.resources = directory(pe::kResourceDirectoryIndex);
    image.certificates = directory(pe::kCertificateDirectoryIndex);
    // An address of 0 means no table even when a size is given, so callers see size 0.
    if (image.certificates.address == 0) image.certificates = {};

    // The limit comes before the table is allocated and read.
    if (section_count > pe::kMaxSections) {
        return make_error("PE COFF header: NumberOfSections " + std::to_string(section_count) + " exceeds " +
                          std::to_string(pe::kMaxSections));
    }
    std::vector<uint8_t> table(section_count * pe::kSectionHeaderSize);
    // The table starts after the declared optional-header size, not after the fields this code
    // parsed.
    BRINDLE_CHECK(source.read_at(optional_offset + optional_size, table,
                                 "PE section table (" + std::to_string(section_count) + " sections)"));
    image.sections.reserve(section_count);
    for (uint32_t i = 0; i < section_count; ++i) {
        image.sections.push_back(parse_section(
            std::span<const uint8_t>(table).subspan(i * pe::kSectionHeaderSize, pe::kSectionHeaderSize)));
        const PeSection& s = image.sections.back();
        // Uninitialised data has no bytes in the file, whatever its offset.
        if (s.raw_size != 0 && uint64_t{s.raw_offset} + s.raw_size > image.file_size) {
            return make_error(section_label(image, i) + ": raw data at " + hex(s.raw_offset) + " with " +
                              hex(s.raw_size) + " bytes runs past the end of the file (" +
                              std::to_string(image.file_size) + " bytes)");
        }
    }

    const PeDirectory& cert = image.certificates;
    // The certificate entry holds a file offset, not an RVA, so it is checked against the file
    // size in 64 bits. An empty entry passes.
    if (uint64_t{cert.address} + cert.size > image.file_size) {
        return make_error("PE certificate table: offset " + hex(cert.address) + " with " + std::to_string(cert.size) +
                          " bytes runs past the end of the file (" + std::to_string(image.file_size) + " bytes)");
    }
    return image;
}

Expected<PeFileRange> map_rva(const PeImage& image, uint32_t rva, uint64_t size, std::string_view what) {
    for (size_t i = 0; i < image.sections.size(); ++i) {
        const PeSection& s = image.sections[i];
        // A section occupies its virtual size in memory; linkers that leave
        // that field zero mean the raw size.
        const uint64_t extent = std::max(s.virtual_size, s.raw_size);
        // Only a section with va ≤ rva < va + extent matches. The subtraction is done in 64 bits.
        if (rva < s.virtual_address || rva - uint64_t{s.virtual_address} >= extent) continue;
        const uint64_t delta = rva - uint64_t{s.virtual_address};
        // The range must lie within the bytes stored in the file. Take va 0x1000, raw 0x200 and
        // virtual 0x400: RVA 0x1300 is in the section, but delta 0x300 exceeds raw 0x200, so it
        // fails. The test subtracts instead of adding, to avoid overflow.
        if (delta > s.raw_size || size > s.raw_size - delta) {
            return make_error(std::string(what) + ": RVA " + hex(rva) + " with " + std::to_string(size) +
                              " bytes runs past the " + hex(s.raw_size) + " bytes of " + section_label(image, i) +
                              " stored in the file");
        }
        return PeFileRange{i, s.raw_offset + delta};
    }
    return make_error(std::string(what) + ": RVA " + hex(rva) + " with " + std::to_string(size) +
                      " bytes lies outside every section");
}

// Sections without raw data are ignored, and an image with none gives 0.
uint64_t pe_image_extent(const PeImage& image) {
    uint64_t extent = 0;
    for (const PeSection& section : image.sections) {
        if (section.raw_size != 0) extent = std::max<uint64_t>(extent, uint64_t{section.raw_offset} + section.raw_size);
    }
    return extent;
}

}  // namespace brindle

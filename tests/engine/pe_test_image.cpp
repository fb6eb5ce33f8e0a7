/*
 * Assembles a PE test image in one buffer. build_rsrc first lays out and fills the resource
 * section from the options' resources. build_pe_image then writes the DOS stub, the COFF and
 * optional headers, three section headers, a one-byte code section, the resource bytes, the
 * payload and an optional certificate. group sorts the resources into type and name groups;
 * build_rsrc computes every table, data entry, name string and data offset in one pass and writes
 * them in a second. The offsets recorded in image.placed start relative to the section and are
 * shifted to file offsets once the section's file position is known.
 */
#include "engine/pe_test_image.h"

#include <algorithm>
#include <cassert>

namespace brindle::pe_test {

namespace {

constexpr size_t kNtOffset = 0x80;
// Headers occupy the first 0x400 file bytes, so the .text raw data starts there and .rsrc follows
// one file-aligned block later, at 0x600.
constexpr size_t kHeadersSize = 0x400;
constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kTextRva = 0x1000;
constexpr uint32_t kBssRva = 0x2000;
constexpr uint32_t kRsrcRva = 0x3000;
constexpr uint16_t kSectionCount = 3;

// Rounds up to a multiple of `to`, e.g. align(0x201, 0x200) = 0x400 and align(0x200, 0x200) =
// 0x200; `to` must be nonzero.
size_t align(size_t value, size_t to) { return (value + to - 1) / to * to; }

struct NameGroup {
    std::variant<std::u16string, uint16_t> name;
    // Indices into the resource list, in input order; each one becomes a language entry, so
    // repeating a type and name yields several languages under one name.
    std::vector<size_t> resources;
    // Section-relative offset of this name's language table, set by build_rsrc.
    size_t table = 0;
    // Section-relative offset of the length-prefixed string; stays 0 for id names.
    size_t string = 0;
};

struct TypeGroup {
    uint16_t type = 0;
    std::vector<NameGroup> names;
    size_t table = 0;
};

// Types by id, then per type the string names in the order given followed
// by the ids in ascending order, as resource compilers lay them out.
std::vector<TypeGroup> group(const std::vector<TestResource>& resources) {
    std::vector<TypeGroup> types;
    for (size_t i = 0; i < resources.size(); ++i) {
        const TestResource& r = resources[i];
        // Linear search keeps the first-seen order before sorting; duplicates of a type or name
        // collapse into one group.
        auto type = std::find_if(types.begin(), types.end(), [&](const TypeGroup& t) { return t.type == r.type; });
        if (type == types.end()) type = types.insert(types.end(), TypeGroup{r.type, {}, 0});
        auto name = std::find_if(type->names.begin(), type->names.end(),
                                 [&](const NameGroup& n) { return n.name == r.name; });
        if (name == type->names.end()) name = type->names.insert(type->names.end(), NameGroup{r.name, {}, 0, 0});
        name->resources.push_back(i);
    }
    std::sort(types.begin(), types.end(), [](const TypeGroup& a, const TypeGroup& b) { return a.type < b.type; });
    for (TypeGroup& t : types) {
        std::stable_sort(t.names.begin(), t.names.end(), [](const NameGroup& a, const NameGroup& b) {
            // String names (variant index 0) sort before ids (index 1).
            if (a.name.index() != b.name.index()) return a.name.index() < b.name.index();
            // Two strings compare as equal, so stable_sort keeps their given order; only ids are
            // ordered by value.
            return a.name.index() == 1 && std::get<1>(a.name) < std::get<1>(b.name);
        });
    }
    return types;
}

// Only the two entry counts are written; the other header fields stay zero because the output
// buffer is zero-filled.
void put_table_header(std::vector<uint8_t>& out, size_t at, uint16_t named, uint16_t ids) {
    put16(out, at + 12, named);
    put16(out, at + 14, ids);
}

// Lays out the resource tree: tables, data entries, names, then the data.
// Offsets in `image.placed` are relative to the section here and made
// absolute by the caller.
std::vector<uint8_t> build_rsrc(const std::vector<TestResource>& resources, uint32_t rva, PeTestImage& image) {
    std::vector<TypeGroup> types = group(resources);
    image.placed.assign(resources.size(), PlacedResource{});

    // The root table is a 16-byte header plus 8 bytes per type. With package_resources' three
    // types the type tables start at 16 + 24 = 40.
    size_t pos = 16 + 8 * types.size();
    for (TypeGroup& t : types) {
        t.table = pos;
        pos += 16 + 8 * t.names.size();
    }
    for (TypeGroup& t : types) {
        for (NameGroup& n : t.names) {
            n.table = pos;
            pos += 16 + 8 * n.resources.size();
        }
    }
    for (TypeGroup& t : types) {
        for (NameGroup& n : t.names) {
            for (size_t i : n.resources) {
                image.placed[i].data_entry = pos;
                pos += 16;
            }
        }
    }
    for (TypeGroup& t : types) {
        for (NameGroup& n : t.names) {
            if (n.name.index() != 0) continue;
            n.string = pos;
            pos += 2 + 2 * std::get<0>(n.name).size();
        }
    }
    for (size_t i = 0; i < resources.size(); ++i) {
        // Each data block starts on an 8-byte boundary, e.g. a block ending at 420 pushes the next
        // one to 424.
        pos = align(pos, 8);
        image.placed[i].data = pos;
        pos += resources[i].data.size();
    }

    std::vector<uint8_t> out(pos, 0);
    put_table_header(out, 0, 0, static_cast<uint16_t>(types.size()));
    for (size_t ti = 0; ti < types.size(); ++ti) {
        const TypeGroup& t = types[ti];
        const size_t type_entry = 16 + 8 * ti;
        put32(out, type_entry, t.type);
        // The high bit marks the offset as pointing to a subtable rather than to a data entry.
        put32(out, type_entry + 4, 0x80000000u | static_cast<uint32_t>(t.table));
        const auto named =
            std::count_if(t.names.begin(), t.names.end(), [](const NameGroup& n) { return n.name.index() == 0; });
        put_table_header(out, t.table, static_cast<uint16_t>(named), static_cast<uint16_t>(t.names.size() - named));
        for (size_t ni = 0; ni < t.names.size(); ++ni) {
            const NameGroup& n = t.names[ni];
            const size_t name_entry = t.table + 16 + 8 * ni;
            if (n.name.index() == 0) {
                const std::u16string& text = std::get<0>(n.name);
                // Here the high bit marks the name field as a string offset instead of an id.
                put32(out, name_entry, 0x80000000u | static_cast<uint32_t>(n.string));
                put16(out, n.string, static_cast<uint16_t>(text.size()));
                for (size_t c = 0; c < text.size(); ++c) put16(out, n.string + 2 + 2 * c, text[c]);
            } else {
                put32(out, name_entry, std::get<1>(n.name));
            }
            put32(out, name_entry + 4, 0x80000000u | static_cast<uint32_t>(n.table));
            put_table_header(out, n.table, 0, static_cast<uint16_t>(n.resources.size()));
            for (size_t li = 0; li < n.resources.size(); ++li) {
                const size_t r = n.resources[li];
                const size_t language_entry = n.table + 16 + 8 * li;
                put32(out, language_entry, resources[r].language);
                // No high bit: language entries point straight at a 16-byte data entry, the leaf
                // of the tree.
                put32(out, language_entry + 4, static_cast<uint32_t>(image.placed[r].data_entry));
                PlacedResource& p = image.placed[r];
                p.type_entry = type_entry;
                p.name_entry = name_entry;
                p.name_string = n.string;
                p.language_table = n.table;
                p.language_entry = language_entry;
                // The data entry holds an RVA, so the section-relative offset is added to the
                // section's RVA, e.g. data at 416 gives 0x3000 + 416 = 0x31A0.
                put32(out, p.data_entry, rva + static_cast<uint32_t>(p.data));
                put32(out, p.data_entry + 4, static_cast<uint32_t>(resources[r].data.size()));
                std::copy(resources[r].data.begin(), resources[r].data.end(), out.begin() + p.data);
            }
        }
    }
    return out;
}

void put_section(std::vector<uint8_t>& out, size_t at, const char* name, uint32_t virtual_size, uint32_t rva,
                 uint32_t raw_size, uint32_t raw_offset, uint32_t characteristics) {
    // Copies the name without its terminator; unused bytes of the 8-byte name field remain zero
    // from the zero-filled buffer.
    for (size_t i = 0; name[i] != '\0'; ++i) out[at + i] = static_cast<uint8_t>(name[i]);
    put32(out, at + 8, virtual_size);
    put32(out, at + 12, rva);
    put32(out, at + 16, raw_size);
    put32(out, at + 20, raw_offset);
    put32(out, at + 36, characteristics);
}

}  // namespace

void put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    assert(offset + 2 <= bytes.size());
    // Little-endian: low byte first.
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    // Built on put16, so its bounds assert covers both halves.
    put16(bytes, offset, static_cast<uint16_t>(value));
    put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t get32(const std::vector<uint8_t>& bytes, size_t offset) {
    assert(offset + 4 <= bytes.size());
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

size_t PeTestImage::directory(uint32_t index) const {
    // The directory array begins at 96 bytes into a PE32 optional header and at 112 in PE32+. With
    // 16 entries of 8 bytes that gives 224 and 240, matching optional_size.
    return optional_header + (pe32_plus ? 112 : 96) + 8 * index;
}

// The count field sits 4 bytes before the first directory.
size_t PeTestImage::directory_count() const { return optional_header + (pe32_plus ? 108 : 92); }

PeTestImage build_pe_image(const PeTestOptions& options) {
    PeTestImage image;
    image.pe32_plus = options.pe32_plus;
    image.rsrc_rva = kRsrcRva;
    // Built before the headers because SizeOfImage and the .rsrc sizes depend on its length.
    const std::vector<uint8_t> rsrc = build_rsrc(options.resources, kRsrcRva, image);
    image.rsrc_size = static_cast<uint32_t>(rsrc.size());

    const uint32_t text_raw = kFileAlignment;
    // Raw size rounded to the file alignment, e.g. a 493-byte section occupies 0x200 file bytes.
    const uint32_t rsrc_raw = static_cast<uint32_t>(align(std::max<size_t>(rsrc.size(), 1), kFileAlignment));
    image.rsrc = kHeadersSize + text_raw;
    const size_t sections_end = image.rsrc + rsrc_raw;
    size_t total = sections_end + options.payload.size();
    if (!options.certificate.empty()) {
        // The certificate starts at the next multiple of 8 after the payload; when there is none,
        // image.certificate stays 0.
        image.certificate = align(total, 8);
        total = image.certificate + options.certificate.size();
    }

    std::vector<uint8_t>& out = image.bytes;
    out.assign(total, 0);
    out[0] = 'M';
    out[1] = 'Z';
    // Offset 0x3C holds the file offset of the PE signature.
    put32(out, 0x3C, kNtOffset);

    image.pe_header = kNtOffset;
    out[kNtOffset] = 'P';
    out[kNtOffset + 1] = 'E';
    const size_t coff = kNtOffset + 4;
    const uint16_t optional_size = options.pe32_plus ? 240 : 224;
    put16(out, coff, options.pe32_plus ? 0x8664 : 0x14C);
    put16(out, coff + 2, kSectionCount);
    put16(out, coff + 16, optional_size);
    put16(out, coff + 18, options.pe32_plus ? 0x0022 : 0x0102);

    const size_t opt = coff + 20;
    image.optional_header = opt;
    put16(out, opt, options.pe32_plus ? 0x20B : 0x10B);
    put32(out, opt + 4, text_raw);                  // SizeOfCode
    put32(out, opt + 16, kTextRva);                 // AddressOfEntryPoint
    put32(out, opt + 20, kTextRva);                 // BaseOfCode
    if (options.pe32_plus) {
        // The 64-bit ImageBase is written as two 32-bit halves, low at opt+24 and high at opt+28.
        // In PE32, opt+28 holds the 32-bit ImageBase instead.
        put32(out, opt + 24, 0x40000000);           // ImageBase 0x140000000
        put32(out, opt + 28, 0x1);
    } else {
        put32(out, opt + 28, 0x400000);             // ImageBase
    }
    put32(out, opt + 32, kSectionAlignment);
    put32(out, opt + 36, kFileAlignment);
    put16(out, opt + 40, 6);                        // operating system 6.1
    put16(out, opt + 42, 1);
    put16(out, opt + 48, 6);                        // subsystem 6.1
    put16(out, opt + 50, 1);
    // Image size runs to the end of .rsrc rounded to the section alignment, e.g. 0x3000 + 493
    // rounds to 0x4000.
    put32(out, opt + 56, static_cast<uint32_t>(align(kRsrcRva + rsrc.size(), kSectionAlignment)));
    put32(out, opt + 60, kHeadersSize);
    put16(out, opt + 68, 3);                        // console
    put32(out, image.directory_count(), 16);
    put32(out, image.directory(2), kRsrcRva);
    put32(out, image.directory(2) + 4, image.rsrc_size);
    if (!options.certificate.empty()) {
        // This directory receives the certificate's file offset, not an RVA.
        put32(out, image.directory(4), static_cast<uint32_t>(image.certificate));
        put32(out, image.directory(4) + 4, static_cast<uint32_t>(options.certificate.size()));
    }

    image.section_table = opt + optional_size;
    // .text is one file-aligned block whose only meaningful byte is the ret at 0x400, which the
    // entry point RVA 0x1000 maps to.
    put_section(out, image.section_table, ".text", 0x10, kTextRva, text_raw, kHeadersSize, 0x60000020);
    // .bss has no raw data: raw size and offset are both 0.
    put_section(out, image.section_table + 40, ".bss", 0x800, kBssRva, 0, 0, 0xC0000080);
    image.rsrc_section_header = image.section_table + 80;
    put_section(out, image.rsrc_section_header, ".rsrc", image.rsrc_size, kRsrcRva, rsrc_raw,
                static_cast<uint32_t>(image.rsrc), 0x40000040);

    out[kHeadersSize] = 0xC3;  // ret
    std::copy(rsrc.begin(), rsrc.end(), out.begin() + image.rsrc);
    std::copy(options.payload.begin(), options.payload.end(), out.begin() + sections_end);
    // Copying an empty certificate writes nothing, so offset 0 is never touched.
    std::copy(options.certificate.begin(), options.certificate.end(), out.begin() + image.certificate);

    for (PlacedResource& p : image.placed) {
        for (size_t* field : {&p.type_entry, &p.name_entry, &p.language_table, &p.language_entry, &p.data_entry,
                              &p.data}) {
            *field += image.rsrc;
        }
        // name_string stays 0 for id names, so 0 keeps meaning there is no string.
        if (p.name_string != 0) p.name_string += image.rsrc;
    }
    return image;
}

std::vector<TestResource> package_resources(uint32_t value) {
    const std::vector<uint8_t> decoy{0xEE, 0xEE, 0xEE, 0xEE};
    // Stores value little-endian, so a reader's get32 on the data returns it.
    const std::vector<uint8_t> stored{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    // uint16_t{1} selects the variant's id alternative. After grouping, type 10 lists FIL, FILES
    // and FILE before id 1.
    return {
        {3, u"FILE", 0x409, decoy},        // right name, wrong type
        {10, u"FIL", 0x409, decoy},        // prefix of the name
        {10, u"FILES", 0x409, decoy},      // the name is its prefix
        {10, uint16_t{1}, 0x409, decoy},   // an id entry
        {10, u"FILE", 0x409, stored},
        {24, uint16_t{1}, 0x409, std::vector<uint8_t>(37, 'x')},
    };
}

}  // namespace brindle::pe_test

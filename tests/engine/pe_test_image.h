#pragma once
// Builds small but complete PE32 and PE32+ images in memory: headers, a code
// section, an uninitialised-data section and a .rsrc section holding the
// given resources, optionally followed by a payload and a certificate
// table. The offsets of the fields tests damage are returned with the bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace brindle::pe_test {

struct TestResource {
    uint16_t type = 10;
    std::variant<std::u16string, uint16_t> name;  // a string name or an id
    uint16_t language = 0x409;
    std::vector<uint8_t> data;
};

struct PeTestOptions {
    bool pe32_plus = false;
    std::vector<TestResource> resources;
    std::vector<uint8_t> payload;      // appended after the sections
    std::vector<uint8_t> certificate;  // appended after the payload, at a multiple of 8
};

// File offsets of one resource's structures.
struct PlacedResource {
    size_t type_entry = 0;      // the root's entry for its type
    size_t name_entry = 0;      // its type table's entry for its name
    size_t name_string = 0;     // the length-prefixed name (string names only)
    size_t language_table = 0;  // the table listing its languages
    size_t language_entry = 0;
    size_t data_entry = 0;
    size_t data = 0;
};

struct PeTestImage {
    std::vector<uint8_t> bytes;
    size_t pe_header = 0;        // "PE\0\0"
    size_t optional_header = 0;  // its magic
    size_t section_table = 0;
    size_t rsrc_section_header = 0;
    size_t rsrc = 0;  // the root resource table, first byte of .rsrc
    uint32_t rsrc_rva = 0;
    uint32_t rsrc_size = 0;
    size_t certificate = 0;                // 0 when there is none
    std::vector<PlacedResource> placed;    // in the order of PeTestOptions::resources

    // Offset of a data directory entry (its address; the size follows).
    size_t directory(uint32_t index) const;
    // Offset of the NumberOfRvaAndSizes field.
    size_t directory_count() const;
    bool pe32_plus = false;
};

PeTestImage build_pe_image(const PeTestOptions& options);

// The resources of a package stub: "FILE" holding `value`, surrounded by
// decoys a careless lookup would take (wrong type, names sharing a prefix,
// an id entry).
std::vector<TestResource> package_resources(uint32_t value);

void put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
uint32_t get32(const std::vector<uint8_t>& bytes, size_t offset);

}  // namespace brindle::pe_test

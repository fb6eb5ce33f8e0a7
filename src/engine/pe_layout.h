#pragma once
// Field positions of the PE/COFF structures the reader touches, from the
// published format description. Offsets are relative to the start of the
// structure they belong to; all fields are little-endian.

#include <cstdint>
#include <cstdio>
#include <string>

namespace brindle::pe {

// DOS header: only the signature and the offset of the new header matter.
constexpr uint64_t kDosHeaderSize = 64;
constexpr uint64_t kDosMagicOffset = 0;
constexpr uint64_t kDosNewHeaderOffset = 0x3C;  // e_lfanew
constexpr uint16_t kDosMagic = 0x5A4D;          // "MZ"

// "PE\0\0" followed by the COFF file header.
constexpr uint32_t kPeSignature = 0x00004550;
constexpr uint64_t kSignatureSize = 4;
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint64_t kCoffMachine = 0;
constexpr uint64_t kCoffNumberOfSections = 2;
constexpr uint64_t kCoffSizeOfOptionalHeader = 16;

// Optional header. The fields before the data directories differ in width
// between PE32 and PE32+; only the magic and the directory count are read.
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint64_t kPe32NumberOfRvaAndSizes = 92;
constexpr uint64_t kPe32Directories = 96;
constexpr uint64_t kPe32PlusNumberOfRvaAndSizes = 108;
constexpr uint64_t kPe32PlusDirectories = 112;
constexpr uint64_t kDirectoryEntrySize = 8;  // address, size
constexpr uint32_t kMaxDirectories = 16;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kCertificateDirectoryIndex = 4;

// Section table entry.
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint64_t kSectionName = 0;
constexpr uint64_t kSectionNameSize = 8;
constexpr uint64_t kSectionVirtualSize = 8;
constexpr uint64_t kSectionVirtualAddress = 12;
constexpr uint64_t kSectionSizeOfRawData = 16;
constexpr uint64_t kSectionPointerToRawData = 20;
// The Windows loader refuses images with more sections than this.
constexpr uint32_t kMaxSections = 96;

// Resource directory table: 12 bytes of characteristics, time stamp and
// version, then the two entry counts; the entries follow the table.
constexpr uint64_t kResourceTableSize = 16;
constexpr uint64_t kResourceNamedEntries = 12;
constexpr uint64_t kResourceIdEntries = 14;
constexpr uint64_t kResourceEntrySize = 8;  // name or id, target
// In an entry's first field: the rest is the offset of a length-prefixed
// UTF-16 name. In its second: the rest is the offset of a further table.
constexpr uint32_t kResourceNameIsString = 0x80000000;
constexpr uint32_t kResourceTargetIsTable = 0x80000000;
// Resource data entry: RVA of the data, size, code page, reserved.
constexpr uint64_t kResourceDataEntrySize = 16;

// "0x" and upper-case hexadecimal digits, for offsets in error messages.
inline std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace brindle::pe

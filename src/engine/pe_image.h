#pragma once
// The headers of a Windows executable (PE32 or PE32+), read without the
// Windows loader so that packages can be inspected on any system: the
// section table, which maps addresses in the loaded image back to the file,
// and the two data directories the installer needs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "engine/byte_source.h"

namespace brindle {

struct PeSection {
    std::string name;  // the 8-byte name field up to its first NUL
    uint32_t virtual_address = 0;
    uint32_t virtual_size = 0;
    uint32_t raw_offset = 0;  // where the section's bytes are in the file
    uint32_t raw_size = 0;
};

// A data directory entry as stored in the optional header.
struct PeDirectory {
    uint32_t address = 0;
    uint32_t size = 0;
};

struct PeImage {
    bool pe32_plus = false;
    uint16_t machine = 0;
    uint64_t file_size = 0;
    // Address is an RVA; zero when the image has no resources.
    PeDirectory resources;
    // The code-signing block appended to the file. Its address is a file
    // offset, not an RVA (the block is never loaded). Both fields are zero
    // when the entry's offset is zero, whatever its size field says.
    PeDirectory certificates;
    std::vector<PeSection> sections;
};

// Where an RVA range lies in the file.
struct PeFileRange {
    size_t section = 0;  // index into PeImage::sections
    uint64_t file_offset = 0;
};

// Reads and checks the DOS header, the PE signature, the COFF header, the
// optional header's magic and data directories, and the section table.
// Every section's raw data must lie inside the file, and so must the
// certificate table when there is one.
Expected<PeImage> read_pe_image(ByteSource& source);

// Maps [rva, rva + size) to the file. The range must lie in one section and
// inside the part of it that is stored in the file; `what` names the
// structure in the error otherwise.
// The end of the last section's bytes in the file: a program image (and so
// a package's DataOffset) cannot be shorter.
uint64_t pe_image_extent(const PeImage& image);

Expected<PeFileRange> map_rva(const PeImage& image, uint32_t rva, uint64_t size, std::string_view what);

}  // namespace brindle

// A whole package file: the program image's headers and resource walk to
// DataOffset, the header entries and install records of the payload, the
// payload end; then the run and the uninstaller it writes.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    brindle::fuzz::run_package_file(std::span<const uint8_t>(data, size));
    return 0;
}

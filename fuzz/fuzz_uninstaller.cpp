// An uninstaller read back: its payload (the header entries, the undo
// records the actions wrote, the trailer) behind the test stub program,
// walked and run in a game folder. The program image is held fixed so that
// every input reaches the records.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brindle;
    const std::vector<uint8_t> file = fuzz::file_with_payload(std::span<const uint8_t>(data, size));
    fuzz::run_package_file(file);
    return 0;
}

// The "V1" mod description: its decoder (with a round trip of what it
// accepts) and the whole load.

#include "base/bytes.h"
#include "fuzz_support.h"
#include "presentation/mod_description_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brindle;
    const std::span<const uint8_t> input(data, size);
    ByteReader reader(input);
    if (auto decoded = ModDescriptionRecord::decode(reader)) {
        ByteWriter out;
        if (!decoded->record.encode(out)) fuzz::fail("a decoded V1 does not encode");
        // Text fields come back up to their NUL and the padding after it
        // may differ, so the fields are compared, not the bytes.
        ByteReader again(out.data());
        auto twice = ModDescriptionRecord::decode(again);
        if (!twice || !(twice->record == decoded->record)) fuzz::fail("V1 does not round-trip");
    }
    fuzz::load_entry(1, input);
    return 0;
}

// The "V3" X-tags: the entry's decoder (with a round trip) and the whole
// load with the author and uploader consumers.

#include "base/bytes.h"
#include "fuzz_support.h"
#include "presentation/xtag_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brindle;
    const std::span<const uint8_t> input(data, size);
    ByteReader reader(input);
    if (auto decoded = XTagRecord::decode(reader)) {
        ByteWriter out;
        if (!decoded->encode(out)) brindle::fuzz::fail("a decoded V3 does not encode");
        const auto read = input.first(reader.position());
        if (!std::equal(read.begin(), read.end(), out.data().begin(), out.data().end())) {
            brindle::fuzz::fail("V3 does not round-trip");
        }
    }
    fuzz::load_entry(3, input);
    return 0;
}

// The "V6" model choices: the entry's decoder (with a round trip) and the
// whole load: the chooser filled, the default model chosen, its fragment
// merged into PackageIni, the uninstaller's entry produced.

#include "base/bytes.h"
#include "fuzz_support.h"
#include "presentation/model_choice_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brindle;
    const std::span<const uint8_t> input(data, size);
    ByteReader reader(input);
    if (auto decoded = ModelChoiceRecord::decode(reader)) {
        ByteWriter out;
        if (!decoded->encode(out)) brindle::fuzz::fail("a decoded V6 does not encode");
        const auto read = input.first(reader.position());
        if (!std::equal(read.begin(), read.end(), out.data().begin(), out.data().end())) {
            brindle::fuzz::fail("V6 does not round-trip");
        }
    }
    fuzz::load_entry(6, input);
    return 0;
}

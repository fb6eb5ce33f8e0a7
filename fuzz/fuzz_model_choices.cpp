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
        // Texts that are no UTF-8 are repaired (U+FFFD) while decoding, so
        // the bytes may differ from the input; the repaired entry must then
        // decode and encode to itself.
        ByteReader again(out.data());
        auto redecoded = ModelChoiceRecord::decode(again);
        if (!redecoded) brindle::fuzz::fail("an encoded V6 does not decode");
        ByteWriter second;
        if (!redecoded->encode(second) || second.data() != out.data()) {
            brindle::fuzz::fail("V6 does not round-trip");
        }
    }
    fuzz::load_entry(6, input);
    return 0;
}

#pragma once
// Shared by the harnesses: the whole load of one header entry, as the
// installer does it. The entry's bytes go into a package (the test stub
// program, the usual "V1", then the entry) in an in-memory file system; the
// manager with every data record loads it, a model is chosen, and the
// uninstaller's entries are produced. Any outcome but a crash, a sanitizer
// report or a broken invariant is fine.

#include <cstddef>
#include <cstdint>
#include <span>

namespace brindle::fuzz {

// `number` is the entry's identifier ("V<number>").
void load_entry(uint32_t number, std::span<const uint8_t> body);

// Stops the run with a message: a broken invariant.
[[noreturn]] void fail(const char* what);

}  // namespace brindle::fuzz

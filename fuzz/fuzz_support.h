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
#include <vector>

namespace brindle::fuzz {

// `number` is the entry's identifier ("V<number>").
void load_entry(uint32_t number, std::span<const uint8_t> body);

// Stops the run with a message: a broken invariant.
[[noreturn]] void fail(const char* what);

}  // namespace brindle::fuzz

namespace brindle::fuzz {

// A whole package or uninstaller file as the programs take it: walked
// with every known body layout (as the command line's inspection and the
// check before a run do), then loaded and run in an in-memory game folder
// with every data record and install action. When the run wrote an
// uninstaller, that is walked and run in turn.
void run_package_file(std::span<const uint8_t> file);

// Installs a package in the game folder run_package_file uses; the
// uninstaller it wrote, or nothing when the run did not complete.
std::vector<uint8_t> installed_uninstaller(std::span<const uint8_t> file);

// The test stub program followed by `payload` (a package's or an
// uninstaller's bytes after DataOffset), as one file.
std::vector<uint8_t> file_with_payload(std::span<const uint8_t> payload);

}  // namespace brindle::fuzz

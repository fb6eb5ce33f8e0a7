#pragma once
// The inputs a fuzz harness crashed on, kept in fuzz/malformed/<harness>/
// and replayed by the tests of the reader they crashed. The folder is read
// from the source tree, which only native builds see; elsewhere the list
// is empty and the replaying test skips.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindle::malformed {

struct Input {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The files of fuzz/malformed/<harness>/ in name order. `folder` is the
// test program's BRINDLE_MALFORMED_DIR.
inline std::vector<Input> inputs(std::string_view folder, std::string_view harness) {
    namespace fs = std::filesystem;
    std::vector<Input> found;
    const fs::path dir = fs::path(std::string(folder)) / std::string(harness);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        found.push_back({entry.path().filename().string(),
                         std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    std::sort(found.begin(), found.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    return found;
}

}  // namespace brindle::malformed

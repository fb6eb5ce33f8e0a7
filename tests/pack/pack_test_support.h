#pragma once
// Shared by the packing tests: a stub program and file helpers over the
// in-memory file system.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "engine/pe_test_image.h"
#include "platform/fake/fake_file_system.h"
#include "platform/file_util.h"

namespace brindle::pack_test {

// A bare program as the build makes it: a "FILE" resource holding 0 among
// decoys.
inline std::vector<uint8_t> stub_image(bool pe32_plus = false, uint32_t file_value = 0) {
    pe_test::PeTestOptions options;
    options.pe32_plus = pe32_plus;
    options.resources = pe_test::package_resources(file_value);
    return pe_test::build_pe_image(options).bytes;
}

inline std::vector<uint8_t> pattern(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

// Creates the file and any folders above it.
inline void put_file(FileSystem& fs, std::u16string_view path, std::span<const uint8_t> bytes) {
    if (const auto folder = path_parent(path); !folder.empty()) {
        ASSERT_TRUE(create_folders(fs, folder));
    }
    auto file = fs.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
    ASSERT_TRUE(file) << file.error().message;
    ASSERT_TRUE((*file)->write(bytes));
}

inline void put_text(FileSystem& fs, std::u16string_view path, std::string_view text) {
    put_file(fs, path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

inline std::vector<uint8_t> file_bytes(FileSystem& fs, std::u16string_view path) {
    auto bytes = read_file(fs, path, uint64_t{1} << 31);
    EXPECT_TRUE(bytes) << bytes.error().message;
    return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

inline std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace brindle::pack_test

#pragma once
// File helpers for the ini tests: whole files as byte strings.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_util.h"

namespace brindle::test {

// The bytes of a literal, NULs included.
template <size_t N>
std::string bytes_of(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

inline void put_file(FileSystem& fs, std::u16string_view path, std::string_view bytes) {
    ASSERT_TRUE(write_file_atomic(fs, path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
}

inline std::string get_file(FileSystem& fs, std::u16string_view path) {
    auto bytes = read_file(fs, path, uint64_t{1} << 30);
    if (!bytes) return "<missing: " + bytes.error().message + ">";
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace brindle::test

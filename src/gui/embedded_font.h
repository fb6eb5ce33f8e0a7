#pragma once
// The TrueType face built into the program (DejaVu Sans), turned into a
// byte array at build time by embed_font.cmake.

#include <cstddef>
#include <cstdint>
#include <span>

namespace brindle::gui {

std::span<const uint8_t> EmbeddedFont();

}  // namespace brindle::gui

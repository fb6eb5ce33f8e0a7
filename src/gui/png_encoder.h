#pragma once
// Writes a bitmap as PNG bytes (frames of tests, generated skin pictures).

#include <cstdint>
#include <vector>

#include "gui/bitmap.h"

namespace brindle::gui {

std::vector<uint8_t> EncodePng(const Bitmap& bitmap);

}  // namespace brindle::gui

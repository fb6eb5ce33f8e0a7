#pragma once
// Where the screenshot reader ("V2") delivers the pictures: the main
// window adds each to its screenshot strip. The bytes are the picture
// file as stored; decoding them is the receiver's business.

#include <cstdint>
#include <span>

#include "presentation/screenshot_record.h"

namespace brindle {

class ScreenshotView {
public:
    virtual ~ScreenshotView() = default;

    // Called once per picture of a known format, in entry order, while the
    // package loads. `index` is the picture's place in the entry, counting
    // the skipped ones too. The bytes live until the next read; a receiver
    // that keeps the picture copies them.
    virtual void ScrinLoad(scrins::ScrinFormat format, std::span<const uint8_t> bytes, uint32_t index) = 0;
};

}  // namespace brindle

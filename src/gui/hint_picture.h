#pragma once
// A hint's box drawn alone, for back ends that show hints in a window (or
// an overlay) of their own: the same look and wrapping as HintWindow.

#include <string_view>

#include "gui/bitmap.h"
#include "gui/typeface.h"

namespace brindle::gui {

// Empty text gives an empty bitmap.
Bitmap RenderHintPicture(Typeface& typeface, std::u16string_view text);

}  // namespace brindle::gui

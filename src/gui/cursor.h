#pragma once

namespace brindle::gui {

// The platform's cursor values the windows use.
enum class TCursor { crDefault, crHandPoint, crSizeAll };

}  // namespace brindle::gui

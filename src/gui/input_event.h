#pragma once
// What a window back end reports: pointer, wheel, keys and the request to
// close, in window coordinates.

#include <cstdint>

namespace brindle::gui {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum class InputKind { MouseMove, MouseDown, MouseUp, Wheel, KeyDown, KeyUp, Char, MouseLeaveWindow, CloseRequest };

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    int x = 0;
    int y = 0;
    TMouseButton button = TMouseButton::mbLeft;
    int wheelDelta = 0;  // positive: away from the user (up); one notch is 120
    uint16_t key = 0;    // virtual-key code for keys, UTF-16 unit for Char
};

// The platform's virtual-key codes the controls look at.
namespace vk {
inline constexpr uint16_t Return = 0x0D;
inline constexpr uint16_t Escape = 0x1B;
inline constexpr uint16_t Space = 0x20;
inline constexpr uint16_t Left = 0x25;
inline constexpr uint16_t Up = 0x26;
inline constexpr uint16_t Right = 0x27;
inline constexpr uint16_t Down = 0x28;
}  // namespace vk

}  // namespace brindle::gui

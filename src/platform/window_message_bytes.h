#pragma once
// A window message as bytes, for systems without window messages, where the
// messages travel over a socket. Fixed 20 bytes, little-endian:
//   0  uint32  message
//   4  uint64  wparam
//   12 int64   lparam

#include <array>
#include <cstdint>
#include <span>

#include "base/expected.h"
#include "platform/window_messages.h"

namespace brindle {

constexpr size_t kWindowMessageSize = 20;

std::array<uint8_t, kWindowMessageSize> encode_window_message(const WindowMessage& message);
// `bytes` must hold exactly one message.
Expected<WindowMessage> decode_window_message(std::span<const uint8_t> bytes);

}  // namespace brindle

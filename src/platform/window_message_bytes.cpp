/*
 * Encodes a window message into a fixed 20-byte record and decodes it back. The order is the
 * message number in 4 bytes, then wparam and lparam in 8 each. lparam passes through an unsigned
 * cast both ways, so its sign survives.
 */
#include "platform/window_message_bytes.h"

#include "base/bytes.h"

namespace brindle {

std::array<uint8_t, kWindowMessageSize> encode_window_message(const WindowMessage& message) {
    ByteWriter writer;
    writer.u32(message.message);
    writer.u64(message.wparam);
    writer.u64(static_cast<uint64_t>(message.lparam));
    std::array<uint8_t, kWindowMessageSize> bytes{};
    std::copy(writer.data().begin(), writer.data().end(), bytes.begin());
    return bytes;
}

Expected<WindowMessage> decode_window_message(std::span<const uint8_t> bytes) {
    // Any other length is refused before reading, so a short or padded record never decodes.
    if (bytes.size() != kWindowMessageSize) return make_error("a window message is 20 bytes");
    ByteReader reader(bytes);
    WindowMessage message;
    BRINDLE_TRY(message.message, reader.u32("message"));
    BRINDLE_TRY(message.wparam, reader.u64("wparam"));
    BRINDLE_TRY(uint64_t lparam, reader.u64("lparam"));
    message.lparam = static_cast<int64_t>(lparam);
    return message;
}

}  // namespace brindle

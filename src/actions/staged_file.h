#pragma once
// Writing a file whose content is streamed out of the package, so that
// neither a crash nor a failed write leaves a truncated file under the
// target's name: the bytes go to a file beside the target, which is flushed
// and then renamed over the target. A failure leaves the target as it was
// and removes the partial file. Making the rename itself durable (flushing
// the folder) is left to the caller, which may gather several files.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "engine/package_reader.h"
#include "platform/file_system.h"

namespace brindle {

// Beside the target, so the rename stays on one volume.
inline constexpr std::u16string_view kStagedSuffix = u".brindle-new";

// Streams `size` bytes from `package`'s position into `target`, one
// buffer-full at a time (`buffer` must not be empty unless `size` is 0).
// `left` gets the content bytes still unread in the package when it
// returns: 0 after success, and after a failure what the caller must pass
// over to reach the next entry.
Status write_from_package(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size,
                          std::span<uint8_t> buffer, uint64_t& left);

}  // namespace brindle

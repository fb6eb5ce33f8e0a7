#pragma once
// Writing a file whose content is streamed out of the package, so that
// neither a crash nor a failed write leaves a truncated file under the
// target's name: the bytes go to a file beside the target (staged), which
// is flushed and then renamed over the target. A failure leaves the target
// as it was and removes the partial file. Making the rename itself durable
// (flushing the folder) is left to the caller, which may gather several
// files.
//
// Staging and publishing are separate steps so that a caller writing many
// files pays for making them durable once: stage each, then publish them
// together.
//
// No step waits long for the disk in one piece: staging starts writing each
// file out in slices as it goes, waits for the slice before last, and
// flushes a large file every 32 MiB (so the disk's own cache never holds
// much of it); publishing waits for what is still unwritten in slices,
// calling the caller back in between (a window stays responsive during a
// gigabyte), before the one flush that makes the group durable.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "engine/package_reader.h"
#include "platform/file_system.h"

namespace brindle {

// Beside the target, so the rename stays on one volume.
inline constexpr std::u16string_view kStagedSuffix = u".brindle-new";

// How much is written out to the disk, or waited for, in one step: a wait
// for one slice stays short even on a slow or busy disk.
inline constexpr uint64_t kWriteOutSlice = uint64_t{1} << 20;

// Called between the steps of a long publish.
using BetweenSteps = std::function<void()>;

std::u16string staged_name(std::u16string_view target);

// Streams `size` bytes from `package`'s position into the staged file of
// `target`, one buffer-full at a time (`buffer` must not be empty unless
// `size` is 0), without flushing it. `left` gets the content bytes still
// unread in the package when it returns: 0 after success, and after a
// failure what the caller must pass over to reach the next entry. A failure
// removes the staged file.
Status stage_from_package(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size,
                          std::span<uint8_t> buffer, uint64_t& left);

// Whether `target` holds exactly the `size` bytes at `package`'s position:
// a restore that finds the original in place has nothing to write. Reads
// the package on from its position; false when the target cannot be read.
bool holds_package_bytes(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size);

// Flushes the staged files of `targets` together, then renames each over
// its target in order. `published` gets how many were renamed; after a
// failure the files from there on are still staged, for the caller to
// remove. `between` is called after each slice waited for, around the
// flush and after each rename.
Status publish_staged(FileSystem& files, std::span<const std::u16string> targets, size_t& published,
                      const BetweenSteps& between = {});

// Replaces `target` with `data` through its staged file, and flushes the
// folder. A crash can leave only the staged file, under the name a later
// restore of the target stages to (and so takes away) as well.
Status write_staged(FileSystem& files, std::u16string_view target, std::span<const uint8_t> data);

// Both steps for one file.
Status write_from_package(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size,
                          std::span<uint8_t> buffer, uint64_t& left);

}  // namespace brindle

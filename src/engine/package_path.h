#pragma once
// Confinement of paths taken from package data. A package is outside input:
// a record that names "..\..\Windows\x.dll", "C:\x", "\\server\share\x",
// "NUL" or "a.txt:stream" must not reach the file system. Every path that
// comes from a record (after the environment folder has been chosen), every
// archive path and every name that becomes a file name passes through here,
// so the rules live in one place.
//
// Refused forms (the error names the rule):
//
//   form                          examples                       why
//   ----------------------------  -----------------------------  -----------------------------------
//   empty                         "", "\", "."                   names no file
//   rooted or UNC                 "\x", "/x", "\\srv\s", "\\?\x"  leaves the target folder
//   drive, stream                 "C:x", "C:\x", "a.txt:s"       any ':' (drive or alternate stream)
//   parent component              "..", "a\..\..\b"              climbs out of the target folder
//   trailing dot or blank         "a.", "a ", "... "             Windows drops them, so names alias
//                                                                 ("... " would become "..")
//   reserved device name          "CON", "nul.txt", "a\COM1.x"   opens a device, not a file
//                                 "LPT9", "CONIN$", "COM\u00B9"
//   reserved characters           < > " | ? * and U+0000-U+001F  invalid names; wildcards
//   link on the way (on disk)     "mods\x" where mods is a       may lead out of the target folder
//                                 symbolic link or junction
//
// Accepted and normalised: '/' as a separator, empty components ("a\\b")
// and "." components, which Windows drops as well.
//
// The last row needs the file system: resolve_package_path with a
// FileSystem checks it after the text rules. The file service tells that a
// name is a link (the Windows reparse-point attribute) but not where it
// leads, so every link below the target folder is refused, whether it
// leads out or not. The target folder itself may be a link: the player
// chose it. The check alone would leave a window between it and the use:
// the manager confines its target folders on the file service
// (FileSystem::confine), which refuses a link put in place since at the
// use itself.

#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

// The path in canonical form: components joined by '\', no empty or "."
// components. Refused forms give an error naming the path and the rule.
Expected<std::u16string> confine_package_path(std::u16string_view path);

// A single name (no separators at all) that becomes a file or folder name.
Status check_package_name(std::u16string_view name);

// `base` (the game folder or an environment folder, trusted) joined with
// the confined `path`. Text rules only.
Expected<std::u16string> resolve_package_path(std::u16string_view base, std::u16string_view path);

// Set by Windows on symbolic links, junctions and mount points.
inline constexpr uint32_t kReparsePointAttribute = file_attr::kReparsePoint;

// Refuses `confined` (canonical, from confine_package_path) when one of its
// components that exists below `base` is a link. Components that do not
// exist yet end the walk: nothing below them can be a link.
Status check_no_links_below(FileSystem& files, std::u16string_view base, std::u16string_view confined);

// resolve_package_path and the link check: the full path an action may
// touch.
Expected<std::u16string> resolve_package_path(FileSystem& files, std::u16string_view base, std::u16string_view path);

}  // namespace brindle

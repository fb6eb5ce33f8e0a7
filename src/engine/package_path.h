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
//
// Accepted and normalised: '/' as a separator, empty components ("a\\b")
// and "." components, which Windows drops as well.
//
// Symbolic links inside the target folder are not looked at here: that
// needs the file system and belongs to the actions that open the files.

#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// The path in canonical form: components joined by '\', no empty or "."
// components. Refused forms give an error naming the path and the rule.
Expected<std::u16string> confine_package_path(std::u16string_view path);

// A single name (no separators at all) that becomes a file or folder name.
Status check_package_name(std::u16string_view name);

// `base` (the game folder or an environment folder, trusted) joined with
// the confined `path`.
Expected<std::u16string> resolve_package_path(std::u16string_view base, std::u16string_view path);

}  // namespace brindle

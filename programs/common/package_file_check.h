#pragma once
// The first look at the file given as a package, before it is read as
// one: it must be there, be a file, and start as a Windows program does
// (the two bytes "MZ"). Anything else is not a package at all, which the
// player is told in those words; a damaged package is a program whose
// appended data is wrong, and the inspection reports that.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brindle {

// Empty when the file may be a package; otherwise the refusal, naming the
// file as `shown` (quoted by the caller) and it as a `what` ("package",
// "uninstaller"). Such a refusal is a usage error: the wrong file was
// named.
std::optional<std::u16string> package_file_refusal(FileSystem& files, std::u16string_view path,
                                                   std::u16string_view shown, std::u16string_view what = u"package");

}  // namespace brindle

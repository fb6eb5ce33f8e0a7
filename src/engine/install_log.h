#pragma once
// "TessalyInstallMods.log", the optional install log in the current folder.
// The program never creates it: a player (or support) who wants a log puts
// an empty file there, and actions then append their lines to it. The file
// keeps the encoding it was found in.

#include <string_view>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

inline constexpr std::u16string_view kInstallLogName = u"TessalyInstallMods.log";

// Empties the log when it exists, keeping its byte-order mark.
Status empty_install_log(FileSystem& files);
// Appends `line` (and a line break) when the log exists; otherwise nothing.
Status append_install_log(FileSystem& files, std::u16string_view line);

}  // namespace brindle

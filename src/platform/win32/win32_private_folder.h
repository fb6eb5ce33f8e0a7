#pragma once
// Folders for programs we write and then start. Programs of ours that run
// with administrator rights start other programs (the copy that removes a
// spent uninstaller, partner installers); the folder those are written to
// must give nobody else a way to replace them or to put a library beside
// them that they would load. So the folder gets a name nobody can guess,
// is made new (never an existing one reused) and carries its own access
// list: the current user alone, nothing inherited from the folder above.
// Run elevated, it is also labelled with our integrity level, so programs
// of the same user without administrator rights cannot write into it.

#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// A new private folder in `parent` named `prefix` and 32 random
// hexadecimal digits; its path (as `parent` names it).
Expected<std::u16string> create_private_folder(std::u16string_view parent, std::u16string_view prefix);

// The same in the user's temporary folder.
Expected<std::u16string> create_private_temp_folder(std::u16string_view prefix);

}  // namespace brindle

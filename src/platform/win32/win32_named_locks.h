#pragma once
// The name of a game folder's lock on Windows (NamedLocks::take_folder):
// "Global\\Brindle-folder-" and a digest of where the folder is, after
// every link, by its volume and its path there, without regard to case.

#include <string>
#include <string_view>

namespace brindle {

std::wstring folder_lock_name(std::u16string_view folder);

}  // namespace brindle

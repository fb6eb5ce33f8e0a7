#pragma once
// Named locks on POSIX systems: a lock file per name in the runtime folder,
// held with flock. The system drops the lock with the last descriptor, so a
// holder that crashed or was killed leaves it free.

#include <string>
#include <string_view>

namespace brindle {

// The lock file's name for a lock name: letters, digits, '.', '_' and '-'
// kept, every other byte of its UTF-8 form written as %XX, so different
// names never share a file; names that would make an overlong file name
// use their MD5 digest instead.
std::string lock_file_name(std::u16string_view name);

}  // namespace brindle

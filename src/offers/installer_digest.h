#pragma once
// The check between download and start: a downloaded installer runs only
// when its SHA-256 digest equals the one in the signed offer list.

#include <string>

#include "base/expected.h"
#include "offers/sha256.h"

namespace brindle::offers {

// The digest of the file at the native path `path` (UTF-8).
Expected<Sha256Digest> sha256_of_file(const std::string& path);

// Succeeds when the file's digest is `expected`. Otherwise (and when the
// file cannot be read) the file is deleted, so that nothing can start it
// later by mistake, and the error says why.
Status check_installer_digest(const std::string& path, const Sha256Digest& expected);

// Removes the file if it exists; a missing file is not an error.
void remove_download(const std::string& path);

}  // namespace brindle::offers

#pragma once
// The shell service: the user's well-known folders. Records may target
// the documents folder instead of the game folder, so the engine asks for
// it once when its manager is built.

#include <string>

#include "base/expected.h"

namespace brindle {

class Shell {
public:
    virtual ~Shell() = default;

    // The user's documents folder as an absolute path without a trailing
    // separator. It may not exist yet: the engine creates it when a record
    // targets it.
    virtual Expected<std::u16string> documents_folder() = 0;
};

}  // namespace brindle

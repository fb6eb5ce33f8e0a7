#pragma once
// Failures of file operations as Error values. Every backend words them the
// same way, so a log reads alike whatever system the installer ran on.

#include <cstdint>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// A short English description of a Windows error code ("sharing
// violation"); a generic one for codes without a description.
std::string_view win_error_text(uint32_t code);

// An Error carrying `code`, worded: cannot <action> "<path>": <description>
Error file_error(std::string_view action, std::u16string_view path, uint32_t code);

}  // namespace brindle

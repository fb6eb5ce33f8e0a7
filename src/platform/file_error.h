#pragma once
// Failures of file operations as Error values. Every backend words them the
// same way, so a log reads alike whatever system the installer ran on.

#include <cstdint>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// What a Windows error code means, in words a player understands ("the
// file is in use by another program" for 32); a generic text for codes
// without one. Programs print it beside the number, which alone tells
// nobody anything.
std::string_view win_error_text(uint32_t code);

// An Error carrying `code`, worded: cannot <action> "<path>": <reason>
// (error <code>). The reason is win_error_text(code) unless `reason` says
// more than the code can (a folder where a file was expected is error 5,
// "access denied", on Windows). The path is shown with one kind of
// separator (path_for_display).
Error file_error(std::string_view action, std::u16string_view path, uint32_t code, std::string_view reason = {});

// The reason of a file_error without the trailing " (error <code>)": for
// a text that already shows the code.
std::string_view without_error_number(std::string_view message, uint32_t code);

// The reason POSIX backends give for a folder opened as a file; Windows
// gives error 5 there, and so do they.
inline constexpr std::string_view kFolderNotFile = "it is a folder, not a file";
// The reason for error 5 on a read-only file.
inline constexpr std::string_view kReadOnlyFile = "the file is read-only";

}  // namespace brindle

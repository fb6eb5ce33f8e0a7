#pragma once
// The program's version, as the build names it (the project's version in
// CMake): one number for the window's version label and for --version.

#include <string>
#include <string_view>

namespace brindle {

// "0.1.0".
std::u16string_view ProgramVersion();
// The window's version label: the product name and the version.
std::u16string VersionText();

}  // namespace brindle

#pragma once
// Key paths and names as every registry backend accepts them: names
// joined by '\', none empty, none longer than Windows allows. Checked in
// one place so that the fake and the database refuse what the Windows
// registry refuses.

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/registry.h"

namespace brindle {

inline constexpr size_t kMaxRegistryKeyName = 255;
inline constexpr size_t kMaxRegistryValueName = 16383;

// The names of `path` in order; an empty path gives none. A path with an
// empty name ("a\\b", "\a", "a\") or a name that is too long fails with
// 87, naming the path.
Expected<std::vector<std::u16string>> split_registry_path(std::u16string_view path);
// A value name ("" is the key's default value): 87 when too long or when it
// holds a NUL.
Status check_registry_value_name(std::u16string_view name);
// "HKEY_LOCAL_MACHINE\SOFTWARE\x" for messages.
std::string registry_key_text(RegistryRoot root, std::u16string_view path);

}  // namespace brindle

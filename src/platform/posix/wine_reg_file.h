#pragma once
// The text of registry files ("Windows Registry Editor Version 5.00"), as
// Wine's reg tool exports and imports them; in memory as UTF-16, on disk as
// UTF-16LE with a byte-order mark. Layout:
//   [HKEY_LOCAL_MACHINE\Key\Sub]      a key (created on import)
//   "name"="text"                     REG_SZ; '\' and '"' escaped with '\'
//   @="text"                          the key's default value
//   "name"=dword:0000002a             REG_DWORD, eight hex digits
//   "name"=hex:00,ff                  REG_BINARY
//   "name"=hex(N):..                  type N as UTF-16LE/raw bytes
// Long hex data continues on the next line after a trailing '\'.

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/registry.h"

namespace brindle {

struct RegFileKey {
    std::u16string path;  // with its root: "HKEY_LOCAL_MACHINE\Software\x"
    std::vector<RegistryEntry> values;
};

// The keys of an exported file in file order. Values of types this program
// does not use are read as text (REG_EXPAND_SZ) or bytes (others); a line
// that cannot be read fails.
Expected<std::vector<RegFileKey>> parse_reg_file(std::u16string_view text);

// The lines that make up an import, after the header line. A key path or
// value name holding a control character (below U+0020, or U+007F) is
// refused with 87: a line break there would end the line, and key lines
// have no escapes.
Expected<std::u16string> reg_file_key_line(std::u16string_view path);
Expected<std::u16string> reg_file_value_line(std::u16string_view name, const RegistryValue& value);
// The whole file: the header and `lines`, as UTF-16LE bytes with the mark.
std::string reg_file_bytes(std::u16string_view lines);

}  // namespace brindle

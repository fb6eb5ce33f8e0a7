#pragma once
// brindle-cli registry: shows what the installers keep in the registry.
//
//   registry dump [KEY] [--game DIR]
//                         KEY and every key below it with their values;
//                         KEY starts with HKEY_LOCAL_MACHINE (HKLM) or
//                         HKEY_CURRENT_USER (HKCU), and without a root
//                         names a key below HKEY_LOCAL_MACHINE (default:
//                         HKEY_LOCAL_MACHINE\SOFTWARE\Tessaly), in the
//                         registry DIR's installations use (a Wine
//                         prefix's own for a game inside one)
//
// The output is in the style of an exported registry file:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Tessaly\GTA San Andreas]
//   "Account"=dword:00000002
//   "GameName"="GTA San Andreas"
//   @="the default value"
//   "Data"=hex:00,ab

#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "common/console.h"
#include "platform/registry.h"

namespace brindle {

struct RegistryArguments {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::u16string key = u"SOFTWARE\\Tessaly";
    // --game DIR: the registry that folder's installations use (a Wine
    // prefix's own); empty: the program's own.
    std::u16string game;
};

// `args` follow the word "registry". Errors are usage errors.
Expected<RegistryArguments> parse_registry_arguments(std::span<const std::u16string> args);

// The lines of the dump of `key` and everything below it.
Expected<std::vector<std::u16string>> dump_registry(Registry& registry, RegistryRoot root, std::u16string_view key);

// Returns the exit code: 2 when the key does not exist, 1 when the registry
// cannot be read (a damaged database says so).
int run_registry(const RegistryArguments& args, Console& console);

}  // namespace brindle

#pragma once
// The values of one installed mod's registry entry, all strings, as the mod
// manager reads them:
//
//   <ID_MOD>       the installer's file name without ".exe"
//   "ID"           ID_MOD          (MOD_DESCRIPTION)
//   "name"         MOD_NAME        (MOD_DESCRIPTION)
//   "autor"        AUTOR_NAME      (AUTOR_DESCRIPTION)
//   "email"        AUTOR_MAIL      (AUTOR_DESCRIPTION)
//   "category"     ID_GAME         (MOD_DESCRIPTION)
//   "uploader"     UPLOADER_NAME   (UPLOADER_DESCRIPTION)
//   "site"         AUTOR_WEB       (AUTOR_DESCRIPTION)
//   "discription"  the mod's description text
//   "published"    PUBLISH         (MOD_DESCRIPTION)
//   "uninst"       the uninstaller's file name
//   "install"      the installer's file name
//   "version"      3.02 with the user's decimal separator
//
// Package values that are missing are written empty.

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace brindle {

class TRVMemIniFile;

// What the entry holds besides the package's own values.
struct ModEntryFacts {
    std::u16string name;         // the installer's file name without ".exe"
    std::u16string id;           // ID_MOD
    std::u16string description;  // the mod's description text
    std::u16string uninstaller;  // the uninstaller's path (its file name is kept)
    std::u16string installer;    // the installer's path (its file name is kept)
    std::u16string decimal_separator = u".";
};

// "3" + separator + "02": the version of the registration layout.
std::u16string registration_version(std::u16string_view decimal_separator);

std::vector<RegistryEntry> mod_entry_values(const TRVMemIniFile& package, const ModEntryFacts& facts);

}  // namespace brindle

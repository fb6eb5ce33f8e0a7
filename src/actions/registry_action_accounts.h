#pragma once
// The accounts of game folders in the registry, as the registry action and
// the mod manager share them, under HKEY_LOCAL_MACHINE:
//
//   SOFTWARE\Tessaly\<game>                  "Account"     DWORD   folders registered
//   SOFTWARE\Tessaly\<game>\<hash>           "AccountNum"  DWORD   this folder's number, from 1
//                                            "GameName"    string  <game>, or <game>(n) from 2 on
//                                            "install"     string  the game folder
//   ...\<hash>\Models\<model number>         "ID"          string  the mod id in decimal
//                                            "Name"        string  the mod's name
//                                            <mod id>      string  empty
//
// <hash> is PathHash of the folder path as the registry's programs know it
// (TQXActionManager::RegisteredGamePath). The key "Corvex" below
// SOFTWARE\Tessaly belongs to the mod manager and is never an account.
//
// Taking the next account number reads "Account" and writes it back: it
// must run inside the registry's exclusive lock (kAccountsLock), or two
// installers could take the same number. The registration of installed
// mods (app/mod_registration.h) numbers accounts under the same lock.

#include <cstdint>
#include <string>
#include <string_view>

#include "actions/registry_action_record.h"
#include "base/expected.h"
#include "platform/registry.h"

namespace brindle {

inline constexpr std::u16string_view kTessalyKey = u"SOFTWARE\\Tessaly";
inline constexpr std::u16string_view kModManagerKey = u"Corvex";
inline constexpr std::u16string_view kAccountsLock = u"Tessaly.Accounts";

// The number of accounts of `game` ("Account" of SOFTWARE\Tessaly\<game>);
// 0 when the key or the value is missing or holds no number.
Expected<uint32_t> ReadAccountCount(Registry& registry, std::u16string_view game);
// The account's "GameName": <game> for account 1, <game>(n) from 2 on.
std::u16string AccountGameName(std::u16string_view game, uint32_t number);

// "<game>\<hash>" of the account whose "install" equals `gamePath` without
// regard to case, or "" when none does.
Expected<std::u16string> GetAccountName(Registry& registry, std::u16string_view gamePath);

// Creates the account of `gamePath` below SOFTWARE\Tessaly\<game> with the
// next number and returns "<game>\<hash>". When the folder's key exists
// already it is returned as it is. Call it inside kAccountsLock.
Expected<std::u16string> CreateAccount(Registry& registry, std::u16string_view game, std::u16string_view gamePath);

// Writes one model entry below the account, replacing an earlier entry of
// the same model.
Status AddRegInfo(Registry& registry, std::u16string_view account, const RegistryModelEntry& entry);
// Removes one model entry; a missing entry (or account) is no error.
Status RemoveRegInfo(Registry& registry, std::u16string_view account, const RegistryModelEntry& entry);

}  // namespace brindle

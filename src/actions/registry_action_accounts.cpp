/*
 * Finds, numbers and fills the accounts of game folders below the Tessaly key, and adds or removes
 * model entries in them. GetAccountName walks every game key and each of its folder keys, looking
 * for a matching "install" value. CreateAccount names the folder key after the path hash and
 * raises the game's "Account" counter. AddRegInfo always clears an older entry through
 * RemoveRegInfo before it writes. A registry error other than not-found is passed up, so a damaged
 * or denied key stops the work instead of being read as absent.
 */
#include "actions/registry_action_accounts.h"

#include "base/md5.h"
#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr RegistryRoot kRoot = RegistryRoot::LocalMachine;

std::u16string decimal(int64_t value) { return utf8_to_utf16(std::to_string(value)); }

std::u16string below_tessaly(std::u16string_view relative) {
    return std::u16string(kTessalyKey) + u"\\" + std::u16string(relative);
}

std::u16string models_key(std::u16string_view account) { return below_tessaly(account) + u"\\Models"; }

// A value of another program may be of another type; what is not a string
// counts as missing.
Expected<std::u16string> read_text(Registry& registry, std::u16string_view key, std::u16string_view name) {
    auto value = registry.read_value(kRoot, key, name);
    if (!value) {
        if (value.error().code == win_error::kFileNotFound) return std::u16string();
        return std::move(value).error();
    }
    return value->type == RegistryType::String ? value->text : std::u16string();
}

}  // namespace

// "Account" as a number; a string holding one (another writer's choice)
// counts too, anything else as none.
Expected<uint32_t> ReadAccountCount(Registry& registry, std::u16string_view game) {
    const std::u16string key = below_tessaly(game);
    auto value = registry.read_value(kRoot, key, u"Account");
    if (!value) {
        if (value.error().code == win_error::kFileNotFound) return 0u;
        return std::move(value).error();
    }
    if (value->type == RegistryType::Dword) return value->number;
    if (value->type == RegistryType::String) {
        const std::string text = utf16_to_utf8(trim(value->text));
        uint32_t number = 0;
        for (const char c : text) {
            // The limit is checked before each multiply. 400000000 times 10 plus 9 still fits in
            // 32 bits, so the result never wraps. A larger text, a sign, a blank inside or any
            // other non-digit gives 0. An empty text also gives 0.
            if (c < '0' || c > '9' || number > 400000000u) return 0u;
            number = number * 10 + static_cast<uint32_t>(c - '0');
        }
        return number;
    }
    return 0u;
}

std::u16string AccountGameName(std::u16string_view game, uint32_t number) {
    // Numbers 0 and 1 give the bare game name, while 2 gives "<game>(2)".
    return number < 2 ? std::u16string(game) : std::u16string(game) + u"(" + decimal(number) + u")";
}

Expected<std::u16string> GetAccountName(Registry& registry, std::u16string_view gamePath) {
    // Creating the root key first means the listing below starts from a key that exists, even on a
    // machine where no account was ever made.
    BRINDLE_CHECK(registry.create_key(kRoot, kTessalyKey));
    BRINDLE_TRY(const auto games, registry.subkeys(kRoot, kTessalyKey));
    for (const std::u16string& game : games) {
        if (equals_ignore_case(game, kModManagerKey)) continue;
        BRINDLE_TRY(const auto folders, registry.subkeys(kRoot, below_tessaly(game)));
        for (const std::u16string& folder : folders) {
            const std::u16string account = game + u"\\" + folder;
            BRINDLE_TRY(const std::u16string install, read_text(registry, below_tessaly(account), u"install"));
            // An empty "install" never matches, not even an empty gamePath. The first match in
            // listing order wins.
            if (!install.empty() && equals_ignore_case(install, gamePath)) return account;
        }
    }
    return std::u16string();
}

Expected<std::u16string> CreateAccount(Registry& registry, std::u16string_view game, std::u16string_view gamePath) {
    const std::u16string gameKey = below_tessaly(game);
    // The key name comes from the path hash, so the same folder path always leads to the same key
    // below its game.
    const std::u16string account = std::u16string(game) + u"\\" + utf8_to_utf16(PathHash(gamePath));
    const std::u16string folderKey = below_tessaly(account);
    BRINDLE_TRY(const bool exists, registry.key_exists(kRoot, folderKey));
    // The folder's key is there when another installer made it between our
    // look-up and the lock: it is the account, and keeps its number.
    if (exists) return account;

    BRINDLE_TRY(const uint32_t count, ReadAccountCount(registry, game));
    // For example, an "Account" of 2 gives this folder number 3 and the GameName "<game>(3)". A
    // missing counter gives 1 and the bare game name. The counter is written before the folder's
    // values.
    const uint32_t number = count + 1;
    BRINDLE_CHECK(registry.write_value(kRoot, gameKey, u"Account", RegistryValue::Dword(number)));
    BRINDLE_CHECK(registry.write_value(kRoot, folderKey, u"AccountNum", RegistryValue::Dword(number)));
    BRINDLE_CHECK(
        registry.write_value(kRoot, folderKey, u"GameName", RegistryValue::String(AccountGameName(game, number))));
    BRINDLE_CHECK(registry.write_value(kRoot, folderKey, u"install", RegistryValue::String(std::u16string(gamePath))));
    return account;
}

Status AddRegInfo(Registry& registry, std::u16string_view account, const RegistryModelEntry& entry) {
    if (account.empty()) return make_error("no registry account to write the model entry into", win_error::kInvalidParameter);
    // The mod id is itself a value name. Without this removal, replacing a model's entry with
    // another mod's id would leave both id values under the key.
    BRINDLE_CHECK(RemoveRegInfo(registry, account, entry));
    const std::u16string key = models_key(account) + u"\\" + decimal(entry.Model);
    const std::u16string id = decimal(entry.ModId);
    BRINDLE_CHECK(registry.create_key(kRoot, key));
    BRINDLE_CHECK(registry.write_value(kRoot, key, id, RegistryValue::String(u"")));
    BRINDLE_CHECK(registry.write_value(kRoot, key, u"ID", RegistryValue::String(id)));
    return registry.write_value(kRoot, key, u"Name", RegistryValue::String(entry.Name));
}

Status RemoveRegInfo(Registry& registry, std::u16string_view account, const RegistryModelEntry& entry) {
    // An empty account has nothing to remove, so it counts as success.
    if (account.empty()) return {};
    const std::u16string key = models_key(account) + u"\\" + decimal(entry.Model);
    // Checking first makes a missing entry a success without relying on how delete_key treats a
    // key that is not there.
    BRINDLE_TRY(const bool exists, registry.key_exists(kRoot, key));
    if (!exists) return {};
    return registry.delete_key(kRoot, key);
}

}  // namespace brindle

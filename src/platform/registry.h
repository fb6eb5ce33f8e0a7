#pragma once
// The registry service: keys below two roots (the machine's and the
// user's), each holding named, typed values. Backends: the Windows registry
// in its 32-bit view, a SQLite database on other systems, and an in-memory
// fake for tests. All of them behave like Windows:
//  - key paths are names joined by '\' below a root ("SOFTWARE\Tessaly");
//    an empty path is the root itself;
//  - key and value names are compared without case and stored as first
//    written;
//  - a missing key or value fails with 2 (ERROR_FILE_NOT_FOUND);
//  - a damaged store fails with 1009 (ERROR_BADDB) and a message naming it.
//
// Every change is atomic on its own. `exclusive` groups a read-modify-write
// sequence (such as taking the next account number) under one machine-wide
// lock, so that two installers running at once never interleave inside it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle {

enum class RegistryRoot { LocalMachine, CurrentUser };

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
constexpr std::u16string_view registry_root_name(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_CURRENT_USER";
}

// The Windows value types this program uses, with their REG_* numbers.
enum class RegistryType : uint32_t { String = 1, Binary = 3, Dword = 4 };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    std::u16string text;         // String
    uint32_t number = 0;         // Dword
    std::vector<uint8_t> bytes;  // Binary

    static RegistryValue String(std::u16string text) { return {RegistryType::String, std::move(text), 0, {}}; }
    static RegistryValue Dword(uint32_t number) { return {RegistryType::Dword, {}, number, {}}; }
    static RegistryValue Binary(std::vector<uint8_t> bytes) { return {RegistryType::Binary, {}, 0, std::move(bytes)}; }

    bool operator==(const RegistryValue&) const = default;
};

struct RegistryEntry {
    std::u16string name;
    RegistryValue value;

    bool operator==(const RegistryEntry&) const = default;
};

namespace registry_error {
// ERROR_BADDB: "The configuration registry database is corrupt."
inline constexpr uint32_t kDamaged = 1009;
}  // namespace registry_error

class Registry {
public:
    virtual ~Registry() = default;

    virtual Expected<bool> key_exists(RegistryRoot root, std::u16string_view path) = 0;
    // Creates the key and its missing parents; an existing key is success.
    virtual Status create_key(RegistryRoot root, std::u16string_view path) = 0;
    // Removes the key with all its subkeys and values (2 when missing; a
    // root cannot be removed).
    virtual Status delete_key(RegistryRoot root, std::u16string_view path) = 0;
    // The names of the key's subkeys as stored, sorted without case.
    virtual Expected<std::vector<std::u16string>> subkeys(RegistryRoot root, std::u16string_view path) = 0;
    // The key's values, sorted by name without case.
    virtual Expected<std::vector<RegistryEntry>> values(RegistryRoot root, std::u16string_view path) = 0;
    virtual Expected<RegistryValue> read_value(RegistryRoot root, std::u16string_view path,
                                               std::u16string_view name) = 0;
    // Creates the key when it is missing; replaces a value of that name
    // whatever its type.
    virtual Status write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                               const RegistryValue& value) = 0;
    virtual Status delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) = 0;

    // Runs `work` while holding the machine-wide lock named `lock` (letters,
    // digits, '.', '_' and '-'). Other processes asking for the same lock
    // wait. Where the backend can, the changes made by `work` are also one
    // transaction, undone when `work` fails. Calls made inside `work` on
    // this registry may not call `exclusive` again.
    virtual Status exclusive(std::u16string_view lock, const std::function<Status()>& work) = 0;
};

}  // namespace brindle

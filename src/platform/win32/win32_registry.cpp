/*
 * Implements the Registry service on the Win32 registry functions, always in the 32-bit view.
 * Paths are checked by split_registry_path before use. A Key closes its handle on every return
 * path. Open, Create and Info turn a failing status into an Error that names the root and path.
 * Listings size their buffers from RegQueryInfoKeyW, enumerate by index until ERROR_NO_MORE_ITEMS,
 * then sort without regard to case. Value bytes are encoded by type in write_value and decoded by
 * Convert on every read. exclusive runs a callback under a machine-wide named mutex and refuses to
 * nest on the same object.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <algorithm>

#include "base/text.h"
#include "platform/native_services.h"
#include "platform/registry_path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// wide and narrow copy units one for one between wchar_t and char16_t; this keeps the two at the
// same width.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

// Added to every access mask, so even a 64-bit build reads and writes the keys that 32-bit
// programs see.
constexpr REGSAM kView = KEY_WOW64_32KEY;

std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string narrow(const wchar_t* text, size_t size) { return std::u16string(text, text + size); }

// Any root other than LocalMachine maps to the current user's hive.
HKEY root_key(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

Error failure(LSTATUS status, std::string_view doing, RegistryRoot root, std::u16string_view path) {
    return make_error("cannot " + std::string(doing) + " registry key " + registry_key_text(root, path) +
                          " (error " + std::to_string(status) + ")",
                      static_cast<uint32_t>(status));
}

// Owns at most one opened key. out() hands its slot to the open or create call, and the destructor
// closes the handle only if one was stored.
class Key {
public:
    Key() = default;
    ~Key() {
        if (handle_ != nullptr) RegCloseKey(handle_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &handle_; }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

// Name lengths are in characters without the terminator; maxValueData is in bytes.
struct KeyInfo {
    DWORD subkeys = 0;
    DWORD maxSubkeyName = 0;
    DWORD values = 0;
    DWORD maxValueName = 0;
    DWORD maxValueData = 0;
};

class Win32Registry final : public Registry {
public:
    // Only a missing key gives false; any other failure, such as denied access, is an error, not a
    // no.
    Expected<bool> key_exists(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(split_registry_path(path));
        Key key;
        const LSTATUS status = RegOpenKeyExW(root_key(root), wide(path).c_str(), 0, KEY_READ | kView, key.out());
        if (status == ERROR_FILE_NOT_FOUND) return false;
        if (status != ERROR_SUCCESS) return failure(status, "open", root, path);
        return true;
    }

    Status create_key(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(split_registry_path(path));
        Key key;
        return Create(root, path, key);
    }

    Status delete_key(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_TRY(const auto names, split_registry_path(path));
        // An empty list of names means the path names the root itself.
        if (names.empty()) return make_error("a registry root cannot be removed", win_error::kAccessDenied);
        // The parent without the separator before the last name.
        const size_t parentLength = path.size() - names.back().size();
        // For "Software\Brindle\Mods" (21 units), the last name "Mods" leaves parentLength 17, and
        // the parent is the first 16, "Software\Brindle". A single name gives parentLength 0 and
        // the empty parent, which opens the root itself.
        const std::u16string_view parent = path.substr(0, parentLength == 0 ? 0 : parentLength - 1);
        Key key;
        const LSTATUS opened =
            RegOpenKeyExW(root_key(root), wide(parent).c_str(), 0, KEY_ALL_ACCESS | kView, key.out());
        if (opened != ERROR_SUCCESS) return failure(opened, "remove", root, path);
        // Removes the named subkey and everything beneath it, relative to the opened parent.
        const LSTATUS removed = RegDeleteTreeW(key.get(), wide(names.back()).c_str());
        if (removed != ERROR_SUCCESS) return failure(removed, "remove", root, path);
        return {};
    }

    Expected<std::vector<std::u16string>> subkeys(RegistryRoot root, std::u16string_view path) override {
        Key key;
        BRINDLE_CHECK(Open(root, path, KEY_READ, key));
        BRINDLE_TRY(const KeyInfo info, Info(key, root, path));
        std::vector<std::u16string> names;
        // One more than the longest name, for the terminator, which the returned length leaves
        // out. A longer name added after Info was read makes the listing fail with
        // ERROR_MORE_DATA.
        std::vector<wchar_t> buffer(info.maxSubkeyName + 1);
        for (DWORD i = 0;; ++i) {
            DWORD length = static_cast<DWORD>(buffer.size());
            const LSTATUS status =
                RegEnumKeyExW(key.get(), i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) return failure(status, "list the subkeys of", root, path);
            names.push_back(narrow(buffer.data(), length));
        }
        // Sorted without regard to case, so callers get the same order whatever order the system
        // enumerates in.
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return compare_ignore_case(a, b) < 0; });
        return names;
    }

    Expected<std::vector<RegistryEntry>> values(RegistryRoot root, std::u16string_view path) override {
        Key key;
        BRINDLE_CHECK(Open(root, path, KEY_READ, key));
        BRINDLE_TRY(const KeyInfo info, Info(key, root, path));
        std::vector<RegistryEntry> entries;
        std::vector<wchar_t> name(info.maxValueName + 1);
        // Sized from the largest data Info reported, with two spare bytes; both buffers are reused
        // for every index.
        std::vector<BYTE> data(info.maxValueData + 2);
        for (DWORD i = 0;; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataSize = static_cast<DWORD>(data.size());
            DWORD type = 0;
            const LSTATUS status =
                RegEnumValueW(key.get(), i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) return failure(status, "list the values of", root, path);
            // Each value is converted while the buffer still holds its bytes, before the next
            // index overwrites them.
            entries.push_back({narrow(name.data(), nameLength), Convert(type, data.data(), dataSize)});
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return compare_ignore_case(a.name, b.name) < 0; });
        return entries;
    }

    Expected<RegistryValue> read_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override {
        BRINDLE_CHECK(check_registry_value_name(name));
        Key key;
        BRINDLE_CHECK(Open(root, path, KEY_QUERY_VALUE, key));
        const std::wstring valueName = wide(name);
        // Starts at 256 bytes. On ERROR_MORE_DATA, size holds the bytes needed and the buffer
        // grows to that plus two. The query then repeats, so a value that grows in between just
        // loops again.
        std::vector<BYTE> data(256);
        while (true) {
            DWORD type = 0;
            DWORD size = static_cast<DWORD>(data.size());
            const LSTATUS status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, data.data(), &size);
            if (status == ERROR_MORE_DATA) {
                data.resize(size + 2);
                continue;
            }
            if (status != ERROR_SUCCESS) {
                return make_error("cannot read registry value \"" + utf16_to_utf8(name) + "\" of " +
                                      registry_key_text(root, path) + " (error " + std::to_string(status) + ")",
                                  static_cast<uint32_t>(status));
            }
            // size now holds the bytes actually returned, not the buffer's capacity.
            return Convert(type, data.data(), size);
        }
    }

    Status write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                       const RegistryValue& value) override {
        BRINDLE_CHECK(check_registry_value_name(name));
        BRINDLE_CHECK(split_registry_path(path));
        Key key;
        // The key is created when missing, so writing into a new path needs no create_key first.
        BRINDLE_CHECK(Create(root, path, key));
        std::vector<BYTE> data;
        // Binary, and any type this switch does not name, is written as REG_BINARY.
        DWORD type = REG_BINARY;
        switch (value.type) {
            case RegistryType::String: {
                type = REG_SZ;
                // REG_SZ data carries its terminating zero: "ab" becomes 6 bytes.
                const std::u16string text = value.text + u'\0';
                const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
                data.assign(bytes, bytes + text.size() * sizeof(char16_t));
                break;
            }
            case RegistryType::Dword:
                type = REG_DWORD;
                // Lowest byte first: 0x12345678 is stored as 78 56 34 12, the order Convert reads
                // back.
                for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<BYTE>(value.number >> shift));
                break;
            case RegistryType::Binary: data = value.bytes; break;
        }
        const LSTATUS status = RegSetValueExW(key.get(), wide(name).c_str(), 0, type, data.data(),
                                              static_cast<DWORD>(data.size()));
        if (status != ERROR_SUCCESS) return failure(status, "write a value into", root, path);
        return {};
    }

    Status delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override {
        BRINDLE_CHECK(check_registry_value_name(name));
        Key key;
        BRINDLE_CHECK(Open(root, path, KEY_SET_VALUE, key));
        const LSTATUS status = RegDeleteValueW(key.get(), wide(name).c_str());
        if (status != ERROR_SUCCESS) {
            return make_error("cannot remove registry value \"" + utf16_to_utf8(name) + "\" of " +
                                  registry_key_text(root, path) + " (error " + std::to_string(status) + ")",
                              static_cast<uint32_t>(status));
        }
        return {};
    }

    Status exclusive(std::u16string_view lock, const std::function<Status()>& work) override {
        // A call from inside `work` on the same object is refused instead of taking the lock
        // again.
        if (inExclusive_) return make_error("registry lock taken twice", win_error::kInvalidParameter);
        // One lock per `lock` name, in the global namespace so programs in every session share it.
        const std::wstring name = L"Global\\Brindle.Registry." + wide(lock);
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (mutex == nullptr) {
            return make_error("cannot create the registry lock (error " + std::to_string(GetLastError()) + ")",
                              static_cast<uint32_t>(GetLastError()));
        }
        // An abandoned mutex is still ours: its holder died, and every step
        // inside is one registry call that is complete or not done.
        const DWORD waited = WaitForSingleObject(mutex, INFINITE);
        // Anything else, such as WAIT_FAILED, closes the handle and reports the error without
        // running `work`.
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            const DWORD code = GetLastError();
            CloseHandle(mutex);
            return make_error("cannot take the registry lock (error " + std::to_string(code) + ")", code);
        }
        inExclusive_ = true;
        // The flag is set for the length of `work` only; its Status is returned unchanged after
        // the lock is let go.
        Status result = work();
        inExclusive_ = false;
        // Released before the handle is closed, so the next waiter gets the mutex as soon as this
        // call is done.
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return result;
    }

private:
    static Status Open(RegistryRoot root, std::u16string_view path, REGSAM access, Key& key) {
        BRINDLE_CHECK(split_registry_path(path));
        const LSTATUS status = RegOpenKeyExW(root_key(root), wide(path).c_str(), 0, access | kView, key.out());
        if (status != ERROR_SUCCESS) return failure(status, "open", root, path);
        return {};
    }

    static Status Create(RegistryRoot root, std::u16string_view path, Key& key) {
        const LSTATUS status = RegCreateKeyExW(root_key(root), wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_ALL_ACCESS | kView, nullptr, key.out(), nullptr);
        if (status != ERROR_SUCCESS) return failure(status, "create", root, path);
        return {};
    }

    static Expected<KeyInfo> Info(const Key& key, RegistryRoot root, std::u16string_view path) {
        KeyInfo info;
        const LSTATUS status =
            RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &info.subkeys, &info.maxSubkeyName, nullptr,
                             &info.values, &info.maxValueName, &info.maxValueData, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return failure(status, "query", root, path);
        return info;
    }

    // Types other than the three this program writes come back as their
    // raw bytes.
    static RegistryValue Convert(DWORD type, const BYTE* data, DWORD size) {
        // Strings need an even byte count. Trailing zeros are dropped, so "ab\0" comes back as
        // "ab". REG_EXPAND_SZ is returned unexpanded, and an odd size falls through to Binary.
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && size % 2 == 0) {
            std::u16string text(size / 2, u'\0');
            std::copy(data, data + size, reinterpret_cast<BYTE*>(text.data()));
            while (!text.empty() && text.back() == u'\0') text.pop_back();
            return RegistryValue::String(std::move(text));
        }
        // Only exactly four bytes count as a DWORD; they are assembled lowest byte first.
        if (type == REG_DWORD && size == 4) {
            return RegistryValue::Dword(static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                                        (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24));
        }
        // Any other type or size is kept as raw bytes.
        return RegistryValue::Binary(std::vector<uint8_t>(data, data + size));
    }

    // Set only while exclusive runs `work`, and only on this object.
    bool inExclusive_ = false;
};

}  // namespace

std::unique_ptr<Registry> make_win32_registry() { return std::make_unique<Win32Registry>(); }

}  // namespace brindle

namespace brindle {

// The native registry on Windows is this Win32 one.
std::unique_ptr<Registry> make_native_registry() { return make_win32_registry(); }

}  // namespace brindle

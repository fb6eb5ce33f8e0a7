#pragma once
// A registry that changes nothing: reads fall through to the registry
// below (which may be absent: then it is empty), and every write and
// deletion is kept in memory on top of it. The changes are listed in the
// order they were made, including writes of the value a key had already,
// so that a caller can tell what a run touched.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace brindle {

struct OverlayRegistryChange {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::u16string key;
    // Empty with no value: the whole key was deleted.
    std::u16string name;
    // Absent: deleted.
    std::optional<RegistryValue> value;
};

class OverlayRegistry final : public Registry {
public:
    // `real` may be null; it must outlive the overlay.
    explicit OverlayRegistry(Registry* real) : real_(real) {}

    Expected<bool> key_exists(RegistryRoot root, std::u16string_view path) override;
    Status create_key(RegistryRoot root, std::u16string_view path) override;
    Status delete_key(RegistryRoot root, std::u16string_view path) override;
    Expected<std::vector<std::u16string>> subkeys(RegistryRoot root, std::u16string_view path) override;
    Expected<std::vector<RegistryEntry>> values(RegistryRoot root, std::u16string_view path) override;
    Expected<RegistryValue> read_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override;
    Status write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                       const RegistryValue& value) override;
    Status delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override;
    // Runs `work` at once: nothing below changes, so there is nothing to
    // lock.
    Status exclusive(std::u16string_view lock, const std::function<Status()>& work) override;

    const std::vector<OverlayRegistryChange>& Changes() const { return changes_; }
    Registry* Real() const { return real_; }

private:
    struct Key {
        std::u16string path;
        bool deleted = false;
        // Made again after a deletion: the real key's content is gone.
        bool hidesReal = false;
        // By upper-case name; absent: deleted.
        std::map<std::u16string, std::optional<RegistryEntry>> values;
    };
    using Id = std::pair<int, std::u16string>;

    // The keys from the root down to `path` (upper case, '\' joined).
    Expected<std::vector<std::u16string>> Chain(std::u16string_view path) const;
    // Whether the real key shows through at `path`.
    bool RealShows(RegistryRoot root, const std::vector<std::u16string>& chain) const;
    Expected<bool> Exists(RegistryRoot root, std::u16string_view path);
    Key* Find(RegistryRoot root, const std::u16string& upper);

    Registry* real_;
    std::map<Id, Key> keys_;
    std::vector<OverlayRegistryChange> changes_;
};

}  // namespace brindle

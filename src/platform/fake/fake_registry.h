#pragma once
// An in-memory registry for tests: keys and values in a tree, names
// compared without case, every rule of the interface kept. It can be made
// to fail every call from a given one on, as a damaged database would.

#include <map>
#include <memory>
#include <string>

#include "platform/registry.h"

namespace brindle {

class FakeRegistry final : public Registry {
public:
    Expected<bool> key_exists(RegistryRoot root, std::u16string_view path) override;
    Status create_key(RegistryRoot root, std::u16string_view path) override;
    Status delete_key(RegistryRoot root, std::u16string_view path) override;
    Expected<std::vector<std::u16string>> subkeys(RegistryRoot root, std::u16string_view path) override;
    Expected<std::vector<RegistryEntry>> values(RegistryRoot root, std::u16string_view path) override;
    Expected<RegistryValue> read_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override;
    Status write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                       const RegistryValue& value) override;
    Status delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override;
    Status exclusive(std::u16string_view lock, const std::function<Status()>& work) override;

    // Every call after `calls` more succeed fails with 1009, as a damaged
    // database does; a negative count never fails.
    void fail_after(int calls) { failAfter_ = calls; }
    // How often `exclusive` ran.
    int exclusive_runs() const { return exclusiveRuns_; }

private:
    struct Node {
        std::u16string name;
        // By upper-case name.
        std::map<std::u16string, std::unique_ptr<Node>> keys;
        std::map<std::u16string, RegistryEntry> values;
    };

    Status Check();
    Node& Root(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? machine_ : user_; }
    // The key at `path`, created when `create` is set; null when missing.
    Expected<Node*> Find(RegistryRoot root, std::u16string_view path, bool create);

    Node machine_;
    Node user_;
    int failAfter_ = -1;
    int exclusiveRuns_ = 0;
    bool inExclusive_ = false;
};

}  // namespace brindle

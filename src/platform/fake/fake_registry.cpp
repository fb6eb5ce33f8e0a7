/*
 * Keeps two key trees: one for LocalMachine, and one that every other root shares. Each node's
 * maps are keyed by the upper-case name, while the node or entry keeps a readable spelling. Every
 * public call that touches the tree reaches it through Find, and Find passes Check first, so the
 * fail_after countdown counts those lookups; exclusive also counts once. delete_key finds the
 * parent rather than the key. Find reports a missing key as null, and callers turn that into a
 * kFileNotFound error naming the key.
 */
#include "platform/fake/fake_registry.h"

#include "base/text.h"
#include "platform/registry_path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

Error missing(RegistryRoot root, std::u16string_view path) {
    return make_error("registry key " + registry_key_text(root, path) + " does not exist", win_error::kFileNotFound);
}

}  // namespace

// A negative count never fails. Zero is never decremented, so once it is reached every later call
// fails. For example, fail_after(2) lets two calls pass (2 to 1, then 1 to 0) and fails the third
// and all after it.
Status FakeRegistry::Check() {
    if (failAfter_ < 0) return {};
    if (failAfter_ == 0) return make_error("the registry database is damaged", registry_error::kDamaged);
    --failAfter_;
    return {};
}

// Walks the path one name at a time, looking each up by its upper-case form, so "Software" and
// "SOFTWARE" reach one node. When the split yields no names, the root node itself is returned.
Expected<FakeRegistry::Node*> FakeRegistry::Find(RegistryRoot root, std::u16string_view path, bool create) {
    BRINDLE_CHECK(Check());
    BRINDLE_TRY(const auto names, split_registry_path(path));
    Node* node = &Root(root);
    for (const std::u16string& name : names) {
        const std::u16string folded = to_upper(name);
        auto found = node->keys.find(folded);
        if (found == node->keys.end()) {
            // A missing key is success with null, not an error; each caller decides what that
            // means.
            if (!create) return static_cast<Node*>(nullptr);
            auto made = std::make_unique<Node>();
            made->name = name;
            // A created node keeps the spelling used in this path, and later lookups in any case
            // find it.
            found = node->keys.emplace(folded, std::move(made)).first;
        }
        node = found->second.get();
    }
    return node;
}

// Only Check or a malformed path gives an error; a missing key is simply false.
Expected<bool> FakeRegistry::key_exists(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(Node * node, Find(root, path, false));
    return node != nullptr;
}

// Creates each missing key along the path and leaves existing ones as they are.
Status FakeRegistry::create_key(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(Node * node, Find(root, path, true));
    (void)node;
    return {};
}

Status FakeRegistry::delete_key(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(auto names, split_registry_path(path));
    if (names.empty()) return make_error("a registry root cannot be removed", win_error::kAccessDenied);
    const std::u16string leaf = to_upper(names.back());
    // The parent path is the text before the last name, minus its separator. For "A\B", the size
    // is 3 and the leaf "B" has length 1, so parentLength is 2 and the parent is "A". For "A",
    // parentLength is 0, so the parent is the root.
    const size_t parentLength = path.size() - names.back().size();
    BRINDLE_TRY(Node * parent, Find(root, path.substr(0, parentLength == 0 ? 0 : parentLength - 1), false));
    // A missing parent and a missing leaf give the same error for the full path. Erasing the
    // unique_ptr also destroys every subkey and value below the key.
    if (parent == nullptr || parent->keys.erase(leaf) == 0) return missing(root, path);
    return {};
}

Expected<std::vector<std::u16string>> FakeRegistry::subkeys(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(Node * node, Find(root, path, false));
    if (node == nullptr) return missing(root, path);
    std::vector<std::u16string> names;
    // Names come in the order of their upper-case keys but in their kept spelling. For example,
    // "beta" and "Alpha" are returned as "Alpha", "beta".
    for (const auto& [folded, key] : node->keys) names.push_back(key->name);
    return names;
}

Expected<std::vector<RegistryEntry>> FakeRegistry::values(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(Node * node, Find(root, path, false));
    if (node == nullptr) return missing(root, path);
    std::vector<RegistryEntry> entries;
    // Values are likewise ordered by upper-case name.
    for (const auto& [folded, entry] : node->values) entries.push_back(entry);
    return entries;
}

Expected<RegistryValue> FakeRegistry::read_value(RegistryRoot root, std::u16string_view path,
                                                 std::u16string_view name) {
    // The name is checked before Find, so an invalid name fails without counting toward
    // fail_after.
    BRINDLE_CHECK(check_registry_value_name(name));
    BRINDLE_TRY(Node * node, Find(root, path, false));
    if (node == nullptr) return missing(root, path);
    const auto found = node->values.find(to_upper(name));
    if (found == node->values.end()) {
        return make_error("registry value \"" + utf16_to_utf8(name) + "\" of " + registry_key_text(root, path) +
                              " does not exist",
                          win_error::kFileNotFound);
    }
    return found->second.value;
}

Status FakeRegistry::write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                                 const RegistryValue& value) {
    BRINDLE_CHECK(check_registry_value_name(name));
    // Writing into a missing key creates the whole key path first.
    BRINDLE_TRY(Node * node, Find(root, path, true));
    // operator[] inserts a default entry on the first write under this upper-case name.
    auto& entry = node->values[to_upper(name)];
    // Windows keeps the spelling the value was first written with.
    if (entry.name.empty()) entry.name = std::u16string(name);
    entry.value = value;
    return {};
}

Status FakeRegistry::delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) {
    BRINDLE_CHECK(check_registry_value_name(name));
    BRINDLE_TRY(Node * node, Find(root, path, false));
    if (node == nullptr) return missing(root, path);
    // Unlike read_value, this error message names only the value, not the key.
    if (node->values.erase(to_upper(name)) == 0) {
        return make_error("registry value \"" + utf16_to_utf8(name) + "\" does not exist", win_error::kFileNotFound);
    }
    return {};
}

// The lock name is not used; one flag guards all locks. A nested call is refused before Check, so
// it counts neither toward fail_after nor toward exclusive_runs.
Status FakeRegistry::exclusive(std::u16string_view lock, const std::function<Status()>& work) {
    (void)lock;
    if (inExclusive_) return make_error("registry lock taken twice", win_error::kInvalidParameter);
    BRINDLE_CHECK(Check());
    // Counted only once Check has passed and work is about to run.
    ++exclusiveRuns_;
    inExclusive_ = true;
    Status result = work();
    inExclusive_ = false;
    return result;
}

}  // namespace brindle

/*
 * Keeps registry changes in memory on top of an optional real registry, so reads show the merged
 * view and the real registry is never written. Each key the overlay holds sits in keys_ under its
 * root and its upper-case path; a key can hold values, tombstones for values (nullopt), or be a
 * deleted tombstone itself. Nearly every call first builds the chain of ancestor keys with Chain,
 * because one deleted or hidesReal ancestor is enough to hide whatever the real registry has below
 * it. Writes and deletions are also appended to changes_ in call order.
 */
#include "platform/overlay_registry.h"

#include <algorithm>

#include "base/text.h"
#include "platform/registry_path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Both errors carry kFileNotFound, which IsMissing tests, so lookups below can tell an absent key
// or value apart from other failures of the real registry.
Error Missing(RegistryRoot root, std::u16string_view path) {
    return make_error("registry key " + registry_key_text(root, path) + " does not exist", win_error::kFileNotFound);
}

Error MissingValue(RegistryRoot root, std::u16string_view path, std::u16string_view name) {
    return make_error("registry value \"" + utf16_to_utf8(name) + "\" of " + registry_key_text(root, path) +
                          " does not exist",
                      win_error::kFileNotFound);
}

bool IsMissing(const Error& error) { return error.code == win_error::kFileNotFound; }

}  // namespace

// For "Soft\\App" the result is "", "SOFT", "SOFT\\APP": the root first and the key itself last,
// so chain.back() is always the lookup key and a size of 1 means the root.
Expected<std::vector<std::u16string>> OverlayRegistry::Chain(std::u16string_view path) const {
    BRINDLE_TRY(const auto names, split_registry_path(path));
    std::vector<std::u16string> chain{u""};
    std::u16string upper;
    for (const std::u16string& name : names) {
        if (!upper.empty()) upper += u'\\';
        upper += to_upper(name);
        chain.push_back(upper);
    }
    return chain;
}

OverlayRegistry::Key* OverlayRegistry::Find(RegistryRoot root, const std::u16string& upper) {
    auto found = keys_.find(Id{static_cast<int>(root), upper});
    return found == keys_.end() ? nullptr : &found->second;
}

// A key created again after deletion is marked hidesReal, so the real key of that name, and
// everything under it, stays out of view even though the overlay now holds it.
bool OverlayRegistry::RealShows(RegistryRoot root, const std::vector<std::u16string>& chain) const {
    if (real_ == nullptr) return false;
    for (const std::u16string& upper : chain) {
        auto found = keys_.find(Id{static_cast<int>(root), upper});
        if (found != keys_.end() && (found->second.deleted || found->second.hidesReal)) return false;
    }
    return true;
}

Expected<bool> OverlayRegistry::Exists(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(const auto chain, Chain(path));
    // Any deleted key on the chain, the key itself included, removes the whole subtree from view
    // before the real registry is asked.
    for (const std::u16string& upper : chain) {
        const Key* key = Find(root, upper);
        if (key != nullptr && key->deleted) return false;
    }
    const Key* own = Find(root, chain.back());
    // A root always exists, and a key the overlay holds and that is not deleted exists without
    // asking the real registry.
    if (own != nullptr || chain.size() == 1) return true;
    if (!RealShows(root, chain)) return false;
    return real_->key_exists(root, path);
}

Expected<bool> OverlayRegistry::key_exists(RegistryRoot root, std::u16string_view path) { return Exists(root, path); }

Status OverlayRegistry::create_key(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(const auto names, split_registry_path(path));
    BRINDLE_TRY(const auto chain, Chain(path));
    std::u16string written;
    // Index i starts at 1 to skip the root; names[i - 1] keeps the caller's case for the path
    // stored on each new key, while the map is keyed by upper case.
    for (size_t i = 1; i < chain.size(); ++i) {
        if (!written.empty()) written += u'\\';
        written += names[i - 1];
        Key& key = keys_[Id{static_cast<int>(root), chain[i]}];
        if (key.path.empty()) key.path = written;
        // A tombstone turns into an empty live key; hidesReal keeps the deleted real content from
        // coming back.
        if (key.deleted) {
            key = Key{};
            key.path = written;
            key.hidesReal = true;
        }
    }
    return {};
}

Status OverlayRegistry::delete_key(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(const auto chain, Chain(path));
    if (chain.size() == 1) return make_error("a registry root cannot be removed", win_error::kAccessDenied);
    BRINDLE_TRY(const bool exists, Exists(root, path));
    if (!exists) return Missing(root, path);
    const std::u16string& upper = chain.back();
    // Matching upper plus a backslash keeps a sibling such as "SOFT\\APPX" when "SOFT\\APP" is
    // deleted, while every overlay key under it is dropped before one tombstone takes their place.
    for (auto it = keys_.begin(); it != keys_.end();) {
        const bool below = it->first.first == static_cast<int>(root) &&
                           (it->first.second == upper || it->first.second.starts_with(upper + u"\\"));
        it = below ? keys_.erase(it) : std::next(it);
    }
    Key& gone = keys_[Id{static_cast<int>(root), upper}];
    gone.path = std::u16string(path);
    gone.deleted = true;
    changes_.push_back({root, std::u16string(path), {}, std::nullopt});
    return {};
}

Expected<std::vector<std::u16string>> OverlayRegistry::subkeys(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(const bool exists, Exists(root, path));
    if (!exists) return Missing(root, path);
    BRINDLE_TRY(const auto chain, Chain(path));
    std::map<std::u16string, std::u16string> names;
    if (RealShows(root, chain)) {
        auto real = real_->subkeys(root, path);
        // A not-found answer from the real registry is tolerated, because the key may exist only
        // in the overlay.
        if (!real && !IsMissing(real.error())) return real.error();
        if (real) {
            for (const std::u16string& name : *real) names.emplace(to_upper(name), name);
        }
    }
    const std::u16string prefix = chain.back().empty() ? u"" : chain.back() + u"\\";
    for (const auto& [id, key] : keys_) {
        // Only keys exactly one level under path count; the key itself (empty rest) and deeper
        // keys are skipped.
        if (id.first != static_cast<int>(root) || !id.second.starts_with(prefix) || id.second.size() == prefix.size()) {
            continue;
        }
        const std::u16string_view rest = std::u16string_view(id.second).substr(prefix.size());
        if (rest.find(u'\\') != std::u16string_view::npos) continue;
        if (key.deleted) {
            names.erase(std::u16string(rest));
        } else {
            const size_t slash = key.path.rfind(u'\\');
            // emplace keeps the spelling already taken from the real registry; a name new to the
            // overlay uses the last part of its stored path.
            names.emplace(std::u16string(rest), slash == std::u16string::npos ? key.path : key.path.substr(slash + 1));
        }
    }
    std::vector<std::u16string> sorted;
    // The map orders by upper-case name, so the list comes out sorted without regard to case.
    for (auto& [upper, name] : names) sorted.push_back(std::move(name));
    return sorted;
}

Expected<std::vector<RegistryEntry>> OverlayRegistry::values(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(const bool exists, Exists(root, path));
    if (!exists) return Missing(root, path);
    BRINDLE_TRY(const auto chain, Chain(path));
    std::map<std::u16string, RegistryEntry> merged;
    if (RealShows(root, chain)) {
        auto real = real_->values(root, path);
        if (!real && !IsMissing(real.error())) return real.error();
        if (real) {
            for (RegistryEntry& entry : *real) merged.emplace(to_upper(entry.name), std::move(entry));
        }
    }
    if (const Key* key = Find(root, chain.back())) {
        for (const auto& [upper, entry] : key->values) {
            if (!entry) {
                merged.erase(upper);
                continue;
            }
            auto [slot, added] = merged.emplace(upper, *entry);
            // Only the value is replaced, so a value already in the real registry keeps its real
            // name spelling.
            if (!added) slot->second.value = entry->value;
        }
    }
    std::vector<RegistryEntry> sorted;
    for (auto& [upper, entry] : merged) sorted.push_back(std::move(entry));
    return sorted;
}

Expected<RegistryValue> OverlayRegistry::read_value(RegistryRoot root, std::u16string_view path,
                                                    std::u16string_view name) {
    BRINDLE_CHECK(check_registry_value_name(name));
    BRINDLE_TRY(const bool exists, Exists(root, path));
    if (!exists) return Missing(root, path);
    BRINDLE_TRY(const auto chain, Chain(path));
    // An entry in the overlay wins, and a nullopt entry means the value was deleted even if the
    // real registry still has it.
    if (const Key* key = Find(root, chain.back())) {
        auto found = key->values.find(to_upper(name));
        if (found != key->values.end()) {
            if (!found->second) return MissingValue(root, path, name);
            return found->second->value;
        }
    }
    if (!RealShows(root, chain)) return MissingValue(root, path, name);
    return real_->read_value(root, path, name);
}

Status OverlayRegistry::write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                                    const RegistryValue& value) {
    BRINDLE_CHECK(check_registry_value_name(name));
    // Writing to a key that does not exist yet creates it and every missing ancestor first.
    BRINDLE_CHECK(create_key(root, path));
    BRINDLE_TRY(const auto chain, Chain(path));
    Key& key = keys_[Id{static_cast<int>(root), chain.back()}];
    auto& slot = key.values[to_upper(name)];
    // The first write keeps the name as given; later writes with other casing reach the same slot
    // and change only the value.
    if (!slot) slot = RegistryEntry{std::u16string(name), value};
    slot->value = value;
    changes_.push_back({root, std::u16string(path), std::u16string(name), value});
    return {};
}

Status OverlayRegistry::delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) {
    // Reading first makes deleting a missing key or value fail with the same not-found error
    // read_value gives.
    BRINDLE_TRY(const RegistryValue existing, read_value(root, path, name));
    (void)existing;
    BRINDLE_TRY(const auto chain, Chain(path));
    Key& key = keys_[Id{static_cast<int>(root), chain.back()}];
    // The key may exist only in the real registry, in which case this creates its first overlay
    // entry.
    if (key.path.empty()) key.path = std::u16string(path);
    key.values[to_upper(name)] = std::nullopt;
    changes_.push_back({root, std::u16string(path), std::u16string(name), std::nullopt});
    return {};
}

// The name is ignored and work runs at once on the calling thread.
Status OverlayRegistry::exclusive(std::u16string_view, const std::function<Status()>& work) { return work(); }

}  // namespace brindle

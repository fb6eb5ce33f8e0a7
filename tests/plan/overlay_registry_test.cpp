// The registry overlay reads through and keeps its writes: the registry
// below never changes.

#include "platform/overlay_registry.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_registry.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

// Every key in these tests lives under the local machine root.
constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;

// Returns the names of the values under key, in the order the registry gives them. A failed
// listing fails the test and yields an empty list.
std::vector<std::u16string> value_names(Registry& registry, std::u16string_view key) {
    std::vector<std::u16string> names;
    auto values = registry.values(kMachine, key);
    EXPECT_TRUE(values);
    if (!values) return names;
    for (const RegistryEntry& entry : *values) names.push_back(entry.name);
    return names;
}

TEST(OverlayRegistry, ReadsThroughAndKeepsItsWrites) {
    FakeRegistry real;
    ASSERT_TRUE(real.write_value(kMachine, u"SOFTWARE\\Tessaly", u"Account", RegistryValue::Dword(1)));
    ASSERT_TRUE(real.write_value(kMachine, u"SOFTWARE\\Tessaly\\Old", u"name", RegistryValue::String(u"old")));
    OverlayRegistry overlay(&real);

    // Key and value names are matched without regard to case, so this reaches the real Account
    // value through the overlay.
    EXPECT_EQ(overlay.read_value(kMachine, u"software\\tessaly", u"account").value(), RegistryValue::Dword(1));
    ASSERT_TRUE(overlay.write_value(kMachine, u"SOFTWARE\\Tessaly", u"Account", RegistryValue::Dword(2)));
    ASSERT_TRUE(overlay.write_value(kMachine, u"SOFTWARE\\Tessaly\\New", u"name", RegistryValue::String(u"new")));
    ASSERT_TRUE(overlay.delete_key(kMachine, u"SOFTWARE\\Tessaly\\Old"));

    EXPECT_EQ(overlay.read_value(kMachine, u"SOFTWARE\\Tessaly", u"Account").value(), RegistryValue::Dword(2));
    // The deleted Old key is gone from the listing, and the New key made by a write appears.
    EXPECT_EQ(overlay.subkeys(kMachine, u"SOFTWARE\\Tessaly").value(), (std::vector<std::u16string>{u"New"}));
    EXPECT_EQ(value_names(overlay, u"SOFTWARE\\Tessaly"), (std::vector<std::u16string>{u"Account"}));
    EXPECT_FALSE(overlay.key_exists(kMachine, u"SOFTWARE\\Tessaly\\Old").value());

    // A key made again after its deletion starts empty.
    ASSERT_TRUE(overlay.create_key(kMachine, u"SOFTWARE\\Tessaly\\Old"));
    EXPECT_TRUE(value_names(overlay, u"SOFTWARE\\Tessaly\\Old").empty());
    // Reading the old value after the key is made again gives the not-found code, not the value
    // that was deleted.
    EXPECT_EQ(overlay.read_value(kMachine, u"SOFTWARE\\Tessaly\\Old", u"name").error().code, win_error::kFileNotFound);

    // The real registry keeps Account as 1 and Old as its only subkey.
    EXPECT_EQ(real.read_value(kMachine, u"SOFTWARE\\Tessaly", u"Account").value(), RegistryValue::Dword(1));
    EXPECT_EQ(real.subkeys(kMachine, u"SOFTWARE\\Tessaly").value(), (std::vector<std::u16string>{u"Old"}));
    EXPECT_EQ(overlay.Changes().size(), 3u);
}

// With nullptr below, every key is absent until written, and deleting a value that was never there
// fails with file-not-found.
TEST(OverlayRegistry, WithoutARegistryBelowItStartsEmpty) {
    OverlayRegistry overlay(nullptr);
    EXPECT_FALSE(overlay.key_exists(kMachine, u"SOFTWARE").value());
    EXPECT_EQ(overlay.delete_value(kMachine, u"SOFTWARE", u"x").error().code, win_error::kFileNotFound);
    // Writing a value creates its key, which then shows as a subkey of SOFTWARE.
    ASSERT_TRUE(overlay.write_value(kMachine, u"SOFTWARE\\A", u"v", RegistryValue::String(u"1")));
    EXPECT_EQ(overlay.subkeys(kMachine, u"SOFTWARE").value(), (std::vector<std::u16string>{u"A"}));
    // Deleting the only value leaves the key in place with no values, so listing it still
    // succeeds.
    ASSERT_TRUE(overlay.delete_value(kMachine, u"SOFTWARE\\A", u"v"));
    EXPECT_TRUE(value_names(overlay, u"SOFTWARE\\A").empty());
}

}  // namespace
}  // namespace brindle

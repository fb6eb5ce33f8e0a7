/*
 * Converts N7 entries between RegistryModelEntry and their fixed 1032-byte form. Both readers, the
 * package stream and a ByteReader over an undo record, pass the raw bytes to entry_of. Encoding
 * turns the name into UTF-8, refuses a name holding a NUL, and lets fixed_text pad it to 1024
 * bytes.
 */
#include "actions/registry_action_record.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/text.h"

namespace brindle {

namespace {

constexpr std::string_view kNameField = "N7 mod name";

Expected<RegistryModelEntry> entry_of(std::span<const uint8_t> bytes) {
    RegistryModelEntry entry;
    // The cast keeps the bits, so a stored 0xFFFFFFFF reads as -1.
    entry.Model = static_cast<int32_t>(load_u32(bytes.data()));
    entry.ModId = static_cast<int32_t>(load_u32(bytes.data() + 4));
    const auto name = bytes.subspan(8);
    // The name ends at its first NUL, and any bytes after it are ignored.
    const auto nul = std::find(name.begin(), name.end(), uint8_t{0});
    if (nul == name.end()) {
        return package_damaged(std::string(kNameField) + ": no NUL inside its 1024-byte field");
    }
    entry.Name = utf8_to_utf16(
        std::string_view(reinterpret_cast<const char*>(name.data()), static_cast<size_t>(nul - name.begin())));
    return entry;
}

}  // namespace

Status encode_registry_entry(ByteWriter& out, const RegistryModelEntry& entry) {
    const std::string name = utf16_to_utf8(entry.Name);
    if (name.find('\0') != std::string::npos) {
        return make_error(std::string(kNameField) + " \"" + name + "\" holds a NUL character");
    }
    // The name field is built on its own first, so an entry whose name does not fit fails before
    // any of its bytes reach `out`.
    ByteWriter field;
    BRINDLE_CHECK(field.fixed_text(name, registry_entry::kNameWidth, kNameField));
    out.i32(entry.Model);
    out.i32(entry.ModId);
    out.bytes(field.data());
    return {};
}

Expected<std::vector<uint8_t>> encode_registry_record(std::span<const RegistryModelEntry> entries) {
    // The count is stored as a uint32, so a larger span is refused before anything is written.
    if (entries.size() > std::numeric_limits<uint32_t>::max()) return make_error("too many entries for one record");
    ByteWriter out;
    out.u32(static_cast<uint32_t>(entries.size()));
    for (const RegistryModelEntry& entry : entries) BRINDLE_CHECK(encode_registry_entry(out, entry));
    return out.take();
}

Expected<RegistryModelEntry> read_registry_entry(PackageReader& package) {
    // The entry is read whole into a fixed buffer, so a short package fails in Read before any
    // parsing.
    std::array<uint8_t, registry_entry::kSize> bytes{};
    BRINDLE_CHECK(package.Read(bytes, "N7 entry"));
    return entry_of(bytes);
}

Expected<RegistryModelEntry> decode_registry_entry(ByteReader& in) {
    BRINDLE_TRY(const auto bytes, in.bytes(registry_entry::kSize, "N7 entry"));
    return entry_of(bytes);
}

}  // namespace brindle

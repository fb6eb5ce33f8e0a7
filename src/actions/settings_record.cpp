#include "actions/settings_record.h"

#include <array>
#include <limits>

#include "actions/replace_string_fields.h"

namespace brindle {

namespace {

Expected<SettingsEntry> entry_of(std::span<const uint8_t> bytes) {
    using settings_entry::kTextWidth;
    SettingsEntry entry;
    BRINDLE_TRY(entry.Path, record_path_field(bytes.subspan(0, kTextWidth), "N6 file path"));
    entry.Index = bytes[kTextWidth];
    BRINDLE_TRY(entry.Key, record_text_field(bytes.subspan(kTextWidth + 1, kTextWidth), "N6 key"));
    BRINDLE_TRY(entry.Value, record_text_field(bytes.subspan(2 * kTextWidth + 1, kTextWidth), "N6 value"));
    return entry;
}

}  // namespace

Status encode_settings_entry(ByteWriter& out, const SettingsEntry& entry) {
    using settings_entry::kTextWidth;
    ByteWriter body;
    BRINDLE_CHECK(write_record_text_field(body, entry.Path, kTextWidth, "N6 file path"));
    body.u8(entry.Index);
    BRINDLE_CHECK(write_record_text_field(body, entry.Key, kTextWidth, "N6 key"));
    BRINDLE_CHECK(write_record_text_field(body, entry.Value, kTextWidth, "N6 value"));
    out.bytes(body.data());
    return {};
}

Expected<std::vector<uint8_t>> encode_settings_record(std::span<const SettingsEntry> entries) {
    if (entries.size() > std::numeric_limits<uint32_t>::max()) return make_error("too many entries for one record");
    ByteWriter out;
    out.u32(static_cast<uint32_t>(entries.size()));
    for (const SettingsEntry& entry : entries) BRINDLE_CHECK(encode_settings_entry(out, entry));
    return out.take();
}

Expected<SettingsEntry> read_settings_entry(PackageReader& package) {
    std::array<uint8_t, settings_entry::kSize> bytes{};
    BRINDLE_CHECK(package.Read(bytes, "N6 entry"));
    return entry_of(bytes);
}

Expected<SettingsEntry> decode_settings_entry(ByteReader& in) {
    BRINDLE_TRY(const auto bytes, in.bytes(settings_entry::kSize, "N6 entry"));
    return entry_of(bytes);
}

}  // namespace brindle

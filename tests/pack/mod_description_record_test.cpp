/*
 * Tests encoding and decoding of ModDescriptionRecord, a binary entry with a fixed part and a
 * length-prefixed description. The offsets checked give this layout: a mode byte at 0; three u32
 * at 1, 5 and 9; a 1024-byte NUL-terminated default path at 13; a publish byte at 1037; a
 * 1024-byte mod name at 1038; a 1024-byte uninstall path at 2062; the u32 description length at
 * 3086; and the description from 3090. The tests cover round trips, keeping the raw block byte for
 * byte, the limits on text fields, and refusal of damaged input.
 */
#include "presentation/mod_description_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace brindle {
namespace {

namespace md = mod_description;

// "Мод" and friends: two bytes per letter in UTF-8.
const std::string kCyrillicName = "\xD0\x9D\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9 \xD0\xBC\xD0\xBE\xD0\xB4";
const std::string kSanAndreasPath = "\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas";

// The description is cut to exactly 423 bytes, in the middle of a line. The tests look for this
// length in the offsets and in an error message.
ModDescriptionRecord typical_record() {
    ModDescriptionRecord r;
    r.mode = md::kModeInstaller;
    r.type = 63;
    r.mod_id = 17752;
    r.game_id = 2;
    r.default_path = kSanAndreasPath;
    r.publish = 1;
    r.mod_name = kCyrillicName;
    std::string text;
    while (text.size() < 423) text += "Line of the description.\r\n";
    text.resize(423);
    r.description.assign(text.begin(), text.end());
    return r;
}

// A failed encode is reported through EXPECT, and the bytes written so far are still returned.
std::vector<uint8_t> encoded(const ModDescriptionRecord& r) {
    ByteWriter out;
    const Status status = r.encode(out);
    EXPECT_TRUE(status) << (status ? "" : status.error().message);
    return out.take();
}

// Reads up to the first NUL, so it relies on the field being terminated.
std::string text_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return std::string(reinterpret_cast<const char*>(&bytes[offset]));
}

bool all_zero(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

TEST(ModDescriptionRecord, TypicalRecordLandsAtItsOffsetsAndReadsBack) {
    const ModDescriptionRecord record = typical_record();
    const std::vector<uint8_t> bytes = encoded(record);
    // The fixed part ends at 3090, and the description adds its 423 bytes.
    ASSERT_EQ(bytes.size(), 3090u + 423u);

    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(load_u32(&bytes[1]), 63u);
    EXPECT_EQ(load_u32(&bytes[5]), 17752u);
    EXPECT_EQ(load_u32(&bytes[9]), 2u);
    EXPECT_EQ(text_at(bytes, 13), kSanAndreasPath);
    // Each text field is padded with zeros up to the next field's offset.
    EXPECT_TRUE(all_zero(bytes, 13 + kSanAndreasPath.size(), 1037));
    EXPECT_EQ(bytes[1037], 1);
    EXPECT_EQ(text_at(bytes, 1038), kCyrillicName);
    EXPECT_TRUE(all_zero(bytes, 1038 + kCyrillicName.size(), 2062));
    // The uninstall path is empty in typical_record, so its whole field is zero.
    EXPECT_TRUE(all_zero(bytes, 2062, 3086));
    EXPECT_EQ(load_u32(&bytes[3086]), 423u);
    EXPECT_TRUE(std::equal(record.description.begin(), record.description.end(), bytes.begin() + 3090));

    // What follows the entry belongs to the next one and stays unread.
    std::vector<uint8_t> stream = bytes;
    // Decode must stop at the end of this entry, leaving the reader at bytes.size().
    stream.insert(stream.end(), {'N', 5, 0, 0, 0});
    ByteReader in(stream);
    auto decoded = ModDescriptionRecord::decode(in);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->record, record);
    // `block` holds the entry's raw bytes as they were read.
    EXPECT_TRUE(std::equal(decoded->block.begin(), decoded->block.end(), bytes.begin()));
    EXPECT_EQ(in.position(), bytes.size());
}

TEST(ModDescriptionRecord, EmptyDescriptionAndOtherModesReadBack) {
    // Modes 0, 1, 2 and 7 all round-trip unchanged. With an empty description the entry is exactly
    // kBlockSize bytes.
    for (const uint8_t mode : {uint8_t{1}, uint8_t{2}, uint8_t{0}, uint8_t{7}}) {
        ModDescriptionRecord record;
        record.mode = mode;
        record.mod_name = "x";
        record.uninstall_path = "C:\\Games\\GTA San Andreas";
        const std::vector<uint8_t> bytes = encoded(record);
        ASSERT_EQ(bytes.size(), md::kBlockSize);
        ByteReader in(bytes);
        auto decoded = ModDescriptionRecord::decode(in);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded->record, record) << "mode " << int(mode);
        EXPECT_TRUE(in.at_end());
    }
}

TEST(ModDescriptionRecord, BlockIsKeptByteForByte) {
    // Bytes after a field's NUL mean nothing to the reader but are part of
    // the block the uninstaller writes again.
    std::vector<uint8_t> bytes = encoded(typical_record());
    // Five bytes past the mod name's NUL. It must not change the decoded name.
    bytes[md::kModNameOffset + kCyrillicName.size() + 5] = 0xAB;
    // The uninstall path's first byte stays NUL, so the 'q' is hidden: the field decodes empty
    // while the block keeps it.
    bytes[md::kUninstallPathOffset + 1] = 'q';
    ByteReader in(bytes);
    auto decoded = ModDescriptionRecord::decode(in);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->record.mod_name, kCyrillicName);
    EXPECT_EQ(decoded->record.uninstall_path, "");
    EXPECT_TRUE(std::equal(decoded->block.begin(), decoded->block.end(), bytes.begin()));
}

std::string repeat(std::string_view unit, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// A field holds at most 1023 bytes plus its NUL, counted in UTF-8 bytes, not letters. 511 two-byte
// letters plus one byte make 1023 and fit; 512 make 1024 and don't. An embedded NUL is refused
// because the reader would stop at it.
TEST(ModDescriptionRecord, TextFieldLimits) {
    const std::string cyrillic_letter = "\xD0\x96";
    struct Case {
        const char* what;
        std::string text;
        bool fits;
    };
    const Case cases[] = {
        {"1023 bytes", std::string(1023, 'a'), true},
        {"1024 bytes", std::string(1024, 'a'), false},
        {"511 two-byte letters and one byte: 1023 bytes", repeat(cyrillic_letter, 511) + "a", true},
        {"512 two-byte letters: 1024 bytes", repeat(cyrillic_letter, 512), false},
        {"a NUL inside", std::string("ab\0cd", 5), false},
    };
    // Pointers to members run the same cases over all three text fields. The name paired with each
    // is what the error message must contain.
    const std::pair<std::string ModDescriptionRecord::*, std::string_view> fields[] = {
        {&ModDescriptionRecord::default_path, md::kDefaultPathField},
        {&ModDescriptionRecord::mod_name, md::kModNameField},
        {&ModDescriptionRecord::uninstall_path, md::kUninstallPathField},
    };
    for (const auto& [member, name] : fields) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.what);
            ModDescriptionRecord record = typical_record();
            record.*member = c.text;
            ByteWriter out;
            // The leading byte shows that encode appends. A refusal leaves the size at 1, so all
            // checks run before anything is written.
            out.u8(0x55);  // something the writer held before
            const Status status = record.encode(out);
            if (c.fits) {
                ASSERT_TRUE(status) << status.error().message;
                ByteReader in(out.data());
                ASSERT_TRUE(in.skip(1, "before"));
                auto decoded = ModDescriptionRecord::decode(in);
                ASSERT_TRUE(decoded) << decoded.error().message;
                EXPECT_EQ(decoded->record.*member, c.text);
            } else {
                ASSERT_FALSE(status);
                EXPECT_NE(status.error().message.find(name), std::string::npos) << status.error().message;
                EXPECT_EQ(out.size(), 1u) << "a refused record appends nothing";
            }
        }
    }
}

TEST(ModDescriptionRecord, DamagedEntriesAreRefused) {
    const std::vector<uint8_t> good = encoded(typical_record());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string expected;  // part of the message
    };
    // Fills the whole field with 'x', leaving it no terminating NUL.
    auto no_nul = [](size_t offset) {
        return [offset](std::vector<uint8_t>& b) { std::fill_n(b.begin() + offset, md::kTextFieldSize, 'x'); };
    };
    // In "one byte short", the length still says 423 but only 422 bytes follow. A length of
    // 0xFFFFFFFF is reported in decimal. An entry shorter than the fixed part, including an empty
    // input, is refused with the block's name.
    const Case cases[] = {
        {"default path without NUL", no_nul(md::kDefaultPathOffset), "default path"},
        {"mod name without NUL", no_nul(md::kModNameOffset), "mod name"},
        {"uninstall path without NUL", no_nul(md::kUninstallPathOffset), "uninstall path"},
        {"description one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, "description length 423"},
        {"description length 0xFFFFFFFF",
         [](std::vector<uint8_t>& b) { store_u32(&b[md::kDescriptionLengthOffset], 0xFFFFFFFF); },
         "description length 4294967295"},
        {"block cut short", [](std::vector<uint8_t>& b) { b.resize(md::kBlockSize - 1); }, "mod description block"},
        {"nothing at all", [](std::vector<uint8_t>& b) { b.clear(); }, "mod description block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ByteReader in(bytes);
        auto decoded = ModDescriptionRecord::decode(in);
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().message.find(c.expected), std::string::npos) << decoded.error().message;
    }
}

}  // namespace
}  // namespace brindle

// The byte layouts of the copy and delete records.

#include <gtest/gtest.h>

#include <string>

#include "actions/copy_record.h"
#include "actions/delete_record.h"
#include "base/text.h"

namespace brindle {
namespace {

// Encodes two entries and checks the raw bytes: a 4-byte count, then one kNameSize slot per entry,
// with the path at the start of its slot and the folder name at offset kPathWidth inside it. The
// same bytes are then decoded back into equal entries.
TEST(RecordLayout, DeleteRecordPlacesPathAndFolderInTheirFixedFields) {
    // The Cyrillic path makes its UTF-8 byte count differ from its UTF-16 length, so the offsets
    // checked below are byte offsets within the fixed slot.
    const DeleteEntry entries[] = {{u"data\\handling.cfg", u""}, {u"Новое\\файл.txt", u"DOCUMENTS"}};
    auto body = encode_delete_record(entries);
    ASSERT_TRUE(body) << body.error().message;
    ASSERT_EQ(body->size(), 4 + 2 * file_entry::kNameSize);
    EXPECT_EQ(load_u32(body->data()), 2u);
    const uint8_t* second = body->data() + 4 + file_entry::kNameSize;
    const std::string path = utf16_to_utf8(u"Новое\\файл.txt");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second), path.size()), path);
    // Only the single NUL right after the path's bytes is checked; the rest of the path field is
    // not looked at.
    EXPECT_EQ(second[path.size()], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second + file_entry::kPathWidth)), "DOCUMENTS");

    ByteReader in(*body);
    ASSERT_EQ(in.u32("count").value_or(0), 2u);
    for (const DeleteEntry& expected : entries) {
        auto decoded = decode_delete_entry(in);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, expected);
    }
    // at_end shows that decoding took exactly the two slots the encoder wrote and found no bytes
    // after them.
    EXPECT_TRUE(in.at_end());
}

TEST(RecordLayout, CopyEntryHeaderIs1078BytesWithTheSizeLast) {
    const CopyEntryHeader header{{u"models\\car.dff", u"DOCUMENTS"}, 0x01020304};
    auto head = encode_single_copy_record_head(header);
    ASSERT_TRUE(head) << head.error().message;
    ASSERT_EQ(head->size(), 4 + copy_entry::kHeaderSize);
    EXPECT_EQ(load_u32(head->data()), 1u);
    // The size follows straight after the name slot, which puts it last in the header. It is read
    // with the same load_u32 as the count.
    EXPECT_EQ(load_u32(head->data() + 4 + file_entry::kNameSize), 0x01020304u);
    // subspan(4) skips the record's entry count, so the reader starts at the entry header itself.
    ByteReader in(std::span<const uint8_t>(*head).subspan(4));
    auto decoded = decode_copy_entry_header(in);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, header);
}

TEST(RecordLayout, TextsThatDoNotFitOrHoldANulAreRefusedNeverCut) {
    struct Case {
        const char* name;
        DeleteEntry entry;
        bool fits;
    };
    // The limits are counted in UTF-8 bytes: 1023 path bytes fit and 1024 do not. 512 'я'
    // characters encode to 1024 bytes and are refused. The folder field takes 49 bytes but not 50.
    const Case cases[] = {
        {"1023 bytes of path", {std::u16string(1023, u'a'), u""}, true},
        {"1024 bytes of path", {std::u16string(1024, u'a'), u""}, false},
        {"path of 1024 UTF-8 bytes in 512 characters", {std::u16string(512, u'я'), u""}, false},
        {"49 bytes of folder name", {u"a", std::u16string(49, u'D')}, true},
        {"50 bytes of folder name", {u"a", std::u16string(50, u'D')}, false},
        {"NUL inside the path", {std::u16string(u"a\0b", 3), u""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter out;
        EXPECT_EQ(encode_delete_entry(out, c.entry).has_value(), c.fits);
        // A text that fits leaves exactly one slot in the writer. A refused one leaves the writer
        // empty, so no shortened or partial slot is ever written.
        EXPECT_EQ(out.size(), c.fits ? file_entry::kNameSize : 0u);
    }
}

TEST(RecordLayout, FieldWithoutItsNulIsADamagedPackage) {
    std::vector<uint8_t> bytes(file_entry::kNameSize, 'a');
    bytes[file_entry::kPathWidth] = 0;  // the folder field is fine, the path field has no end
    ByteReader in(bytes);
    auto decoded = decode_delete_entry(in);
    ASSERT_FALSE(decoded);
    // Reading the path up to the first NUL would run into the folder field. Instead the whole
    // entry is refused, and its message starts with kPackageDamaged.
    EXPECT_TRUE(decoded.error().message.starts_with(kPackageDamaged)) << decoded.error().message;
}

}  // namespace
}  // namespace brindle

// Registry files as Wine's reg tool exports and imports them.

#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/posix/wine_reg_file.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

TEST(WineRegFile, ReadsAnExportWithEveryValueForm) {
    // The text starts with a byte-order mark and uses CRLF line ends. A backslash at a line's end
    // continues a hex list onto the next line. hex(2) bytes are read as UTF-16LE text with the
    // final null dropped, and hex(4) as a little-endian dword: 01,02,00,00 gives 0x0201.
    const std::u16string text =
        u"\xFEFFWindows Registry Editor Version 5.00\r\n"
        u"\r\n"
        u"[HKEY_LOCAL_MACHINE\\Software\\Tessaly\\GTA San Andreas]\r\n"
        u"@=\"default\"\r\n"
        u"\"Account\"=dword:0000002a\r\n"
        u"\"install\"=\"C:\\\\Игры\\\\GTA \\\"SA\\\"\\\\\"\r\n"
        u"\"Blob\"=hex:00,ff,\\\r\n"
        u"  10\r\n"
        u"\"Empty\"=hex:\r\n"
        u"\"Expand\"=hex(2):25,00,41,00,00,00\r\n"
        u"\"Four\"=hex(4):01,02,00,00\r\n"
        u"\r\n"
        u"[HKEY_LOCAL_MACHINE\\Software\\Tessaly\\GTA San Andreas\\Models [1]]\r\n";
    auto keys = parse_reg_file(text);
    ASSERT_TRUE(keys) << keys.error().message;
    // A key with no values still counts as a key.
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[0].path, u"HKEY_LOCAL_MACHINE\\Software\\Tessaly\\GTA San Andreas");
    EXPECT_EQ((*keys)[0].values, (std::vector<RegistryEntry>{
                                     {u"", RegistryValue::String(u"default")},
                                     {u"Account", RegistryValue::Dword(42)},
                                     {u"install", RegistryValue::String(u"C:\\Игры\\GTA \"SA\"\\")},
                                     {u"Blob", RegistryValue::Binary({0, 0xFF, 0x10})},
                                     {u"Empty", RegistryValue::Binary({})},
                                     {u"Expand", RegistryValue::String(u"%A")},
                                     {u"Four", RegistryValue::Dword(0x0201)},
                                 }));
    // Only the line's last bracket closes the key, so the brackets in "[1]" stay part of the path.
    EXPECT_EQ((*keys)[1].path, u"HKEY_LOCAL_MACHINE\\Software\\Tessaly\\GTA San Andreas\\Models [1]");
    EXPECT_TRUE((*keys)[1].values.empty());
}

TEST(WineRegFile, RefusesWhatItCannotRead) {
    const std::u16string header = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n";
    // Each bad line fails for its own reason: an unterminated string, a dword of more than eight
    // hex digits, a non-hex dword, a one-digit byte, an unreadable hex type, text after the value,
    // an unquoted name, and a continuation with nothing after it.
    for (std::u16string_view bad : {
             u"\"a\"=\"unterminated\r\n",
             u"\"a\"=dword:123456789\r\n",
             u"\"a\"=dword:xyz\r\n",
             u"\"a\"=hex:0\r\n",
             u"\"a\"=hex(zz):00\r\n",
             u"\"a\"=\"x\" trailing\r\n",
             u"a=\"x\"\r\n",
             u"\"a\"=hex:00,\\\r\n",
         }) {
        EXPECT_FALSE(parse_reg_file(header + std::u16string(bad))) << utf16_to_utf8(bad);
    }
    // REGEDIT4 is refused as a header.
    EXPECT_FALSE(parse_reg_file(u"REGEDIT4\r\n"));
    // A value before any key line is refused.
    EXPECT_FALSE(parse_reg_file(u"Windows Registry Editor Version 5.00\r\n\"a\"=\"no key\"\r\n"));
}

TEST(WineRegFile, WrittenLinesReadBackAsWritten) {
    const std::vector<RegistryEntry> entries{
        {u"", RegistryValue::String(u"default")},
        {u"Name \"q\" \\ x", RegistryValue::String(u"C:\\Games\\GTA SA\\")},
        {u"Lines", RegistryValue::String(u"one\r\ntwo")},
        {u"Empty", RegistryValue::String(u"")},
        {u"Account", RegistryValue::Dword(0xFFFFFFFEu)},
        {u"Blob", RegistryValue::Binary({0, 1, 0xAB})},
        {u"No bytes", RegistryValue::Binary({})},
    };
    // The key line comes first, and each value line follows it, as an import reads them.
    auto key = reg_file_key_line(u"HKEY_LOCAL_MACHINE\\Software\\Tessaly Test");
    ASSERT_TRUE(key) << key.error().message;
    std::u16string lines = *key;
    for (const RegistryEntry& entry : entries) {
        auto line = reg_file_value_line(entry.name, entry.value);
        ASSERT_TRUE(line) << line.error().message;
        lines += *line;
    }
    // reg_file_bytes adds the FF FE byte-order mark ahead of the UTF-16LE text.
    const std::string bytes = reg_file_bytes(lines);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    // Each pair of bytes is rebuilt low byte first: 0x41, 0x00 gives u'A'. The condition i + 1 <
    // size ignores a stray odd byte.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    auto keys = parse_reg_file(text);
    ASSERT_TRUE(keys) << keys.error().message;
    ASSERT_EQ(keys->size(), 1u);
    // The entries read back equal the written ones in order, including a CRLF inside text, empty
    // values, escaped quotes and backslashes in a name, and 0xFFFFFFFE.
    EXPECT_EQ((*keys)[0].values, entries);
}

// A line break in a name would end the line in the import, and the rest of
// the name would be read as lines of its own: a key "x]\r\n[HKEY_..." could
// add keys and values anywhere. Names with control characters are refused.
TEST(WineRegFile, NamesWithControlCharactersAreRefused) {
    const std::u16string root = u"HKEY_LOCAL_MACHINE\\Software\\";
    for (std::u16string_view bad : {
             u"Mod]\r\n[HKEY_LOCAL_MACHINE\\Software\\Evil",
             u"line\nbreak",
             u"carriage\rreturn",
             u"tab\tinside",
             u"escape\x1B[31m",
             u"delete\x7F",
         }) {
        SCOPED_TRACE(utf16_to_utf8(bad));
        // Both a key line and a value line must refuse the name, with kInvalidParameter.
        auto key = reg_file_key_line(root + std::u16string(bad));
        ASSERT_FALSE(key);
        EXPECT_EQ(key.error().code, win_error::kInvalidParameter);
        // The key's error message names the control character as the reason.
        EXPECT_NE(key.error().message.find("control character"), std::string::npos) << key.error().message;
        auto value = reg_file_value_line(bad, RegistryValue::Dword(1));
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error().code, win_error::kInvalidParameter);
    }
    // Texts with line breaks stay writable: they go as bytes.
    EXPECT_TRUE(reg_file_value_line(u"Lines", RegistryValue::String(u"one\r\ntwo")));
    // Non-ASCII letters, quotes and brackets are not control characters and are accepted in key
    // names.
    EXPECT_TRUE(reg_file_key_line(root + u"Игры \"quoted\" [1]"));
}

}  // namespace
}  // namespace brindle

// The text files the settings and replace-string actions edit: lines a
// change leaves alone keep their bytes, new lines take their neighbours'
// line breaks, and files that would not come back byte for byte are
// refused.

#include <gtest/gtest.h>

#include <functional>

#include "actions/settings_text_file.h"
#include "base/text.h"

namespace brindle {
namespace {

// Borrows the string's storage as bytes without copying, so the view is valid only while `text`
// lives; each caller keeps its string alive across the Parse call.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Turns the bytes back into a std::string so EXPECT_EQ compares and prints them as text.
std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// For each case: parse, check that the unedited file gives back the original bytes, apply the
// edit, then compare the whole file. This shows that untouched lines keep their own breaks and
// encoding.
TEST(EditedTextFile, EditsKeepTheBytesOfTheOtherLines) {
    struct Case {
        const char* name;
        std::string original;
        std::function<void(EditedTextFile&)> edit;
        std::string expected;
    };
    // For example, SetLine(1, u"B") on "a\r\nb\nc\rd" replaces only "b". The "\r\n", "\n" and "\r"
    // breaks stay where they were, giving "a\r\nB\nc\rd".
    const Case cases[] = {
        {"mixed breaks stay as they are", "a\r\nb\nc\rd", [](EditedTextFile& f) { f.SetLine(1, u"B"); },
         "a\r\nB\nc\rd"},
        {"a line put before the last takes the file's break", "a\nb", [](EditedTextFile& f) { f.InsertLine(1, u"x"); },
         "a\nx\nb"},
        {"a line put after the last keeps the file without a final break", "a\nb",
         [](EditedTextFile& f) { f.InsertLine(2, u"x"); }, "a\nb\nx"},
        {"a line put after the last of a file with a final break", "a\r\n",
         [](EditedTextFile& f) { f.InsertLine(1, u"x"); }, "a\r\nx\r\n"},
        {"deleting the last line keeps the file without a final break", "a\nb\nc",
         [](EditedTextFile& f) { f.DeleteLine(2); }, "a\nb"},
        {"UTF-16 big endian", encode_text_file(u"a\r\nб\r\n", TextEncoding::Utf16BE, 0),
         [](EditedTextFile& f) { f.SetLine(1, u"в"); }, encode_text_file(u"a\r\nв\r\n", TextEncoding::Utf16BE, 0)},
        {"code page 1252 without a mark", "caf\xE9\r\nx\r\n", [](EditedTextFile& f) { f.SetLine(1, u"\u00FC"); },
         "caf\xE9\r\n\xFC\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument names the file; the refusal test expects it in every error message.
        auto file = EditedTextFile::Parse(bytes_of(c.original), "test");
        ASSERT_TRUE(file) << file.error().message;
        // This round trip comes before any edit, so a failure here points at Parse or Bytes rather
        // than at the edit.
        EXPECT_EQ(text_of(file->Bytes()), c.original);
        c.edit(*file);
        EXPECT_EQ(text_of(file->Bytes()), c.expected);
    }
}

// Each input must be refused with a message holding both the given phrase and the file name. The
// inputs are a NUL byte in plain text, a UTF-16 little-endian byte-order mark before content with
// NUL characters, a UTF-8 mark before a cut-off sequence, and a line one character longer than
// kMaxLine.
TEST(EditedTextFile, RefusesWhatIsNoText) {
    for (const auto& [content, message] : {
             // The length is passed explicitly because the literal would otherwise end at its NUL.
             std::pair{std::string("a\0b", 3), "binary"},
             std::pair{std::string("\xFF\xFE") + std::string("a\0\0\0", 4), "binary"},
             std::pair{std::string("\xEF\xBB\xBF" "a\xC3"), "cannot carry"},
             std::pair{"a\n" + std::string(EditedTextFile::kMaxLine + 1, 'x'), "has a line of"},
         }) {
        auto file = EditedTextFile::Parse(bytes_of(content), "test.cfg");
        // If Parse succeeds, the expected phrase is printed to show which input got through.
        ASSERT_FALSE(file) << message;
        EXPECT_NE(file.error().message.find(message), std::string::npos) << file.error().message;
        EXPECT_NE(file.error().message.find("test.cfg"), std::string::npos);
    }
}

}  // namespace
}  // namespace brindle

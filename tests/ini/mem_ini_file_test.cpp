/*
 * Tests the in-memory ini table. It loads its whole source into sections of trimmed lines, serves
 * reads and writes from memory, and touches the file again only on UpdateFile, SaveToIniFile,
 * LoadValues or Rename with reload. Unlike the file-backed class, a repeated section or name
 * resolves to the later copy. Comments, blank lines and lines before the first header are dropped
 * on load, and a blank line is stored after each section. The tests cover parsing, case handling,
 * sub-sections, typed and binary values, large tables, loading from files, streams and memory with
 * mark detection, and saving in the encoding read.
 */
#include "ini/mem_ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ini/ini_test_files.h"
#include "platform/fake/fake_file_system.h"

namespace brindle {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::bytes_of;
using test::get_file;
using test::put_file;

using Lines = std::vector<std::u16string>;

// A null file system gives a table with no file behind it; SetDataString fills it from text.
std::unique_ptr<TRVMemIniFile> table(std::u16string_view text) {
    auto ini = std::make_unique<TRVMemIniFile>(nullptr);
    ini->SetDataString(text);
    return ini;
}

// A stored blank line shows as an empty field, so a trailing '|' means the section ends with a
// blank line.
std::u16string joined(const Lines& lines) {
    std::u16string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) out += u'|';
        out += lines[i];
    }
    return out;
}

std::span<const uint8_t> as_bytes(std::string_view text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// GetStrings shows the table as stored, one "|" between lines.
TEST(MemIniFileTest, TextIsStoredTrimmedWithCommentsBlankLinesAndStrayLinesDropped) {
    struct Case {
        const char16_t* text;
        const char16_t* stored;
    };
    // Headers, names and values are trimmed of spaces and tabs, but spaces inside a value stay ('a
    // = b'). A lone CR ends a line. An empty header and an empty name are kept. A header must be
    // the whole trimmed line, so '[S' and '[S] x' are stray lines.
    const Case cases[] = {
        {u"[S]\r\nname = value", u"[S]|name=value|"},
        {u"\t[S]\t\n\tname\t=\tvalue\t", u"[S]|name=value|"},
        {u"; comment\r\n[S]\r\n;c\r\n\r\n  kept as is  \r\n", u"[S]|kept as is|"},
        {u"before=1\n[S]\nk=v", u"[S]|k=v|"},
        {u"[ S ]\rk=v\r\r", u"[S]|k=v|"},
        {u"[S]\nk = a = b", u"[S]|k=a = b|"},
        {u"[]\n=v\n =", u"[]|=v|=|"},
        {u"[S]\n[S]\nk=v", u"[S]||[S]|k=v|"},
        {u"[S\nk=v", u""},         // not a header: a stray line before any section
        {u"[S] x\nk=v", u""},      // the same
        {u"[A]\r\n[B]\n", u"[A]||[B]|"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joined(table(c.text)->GetStrings()), c.stored) << utf16_to_utf8(c.text);
    }
}

TEST(MemIniFileTest, ReadsThroughBlanksCommentsAndCase) {
    auto ini = table(u"; header comment\r\n[MOD_DESCRIPTION]\r\nMOD_NAME = My mod\r\n\r\njust text\r\n");
    EXPECT_EQ(ini->ReadString(u"mod_description", u"mod_name", u"?"), u"My mod");
    EXPECT_THAT(ini->ReadSection(u"MOD_DESCRIPTION"), ElementsAre(u"MOD_NAME", u""));
    // A line without '=' stays in its section: ReadSection lists it with an empty name, and
    // ReadSectionValues lists it whole.
    EXPECT_THAT(ini->ReadSectionValues(u"MOD_DESCRIPTION"), ElementsAre(u"MOD_NAME=My mod", u"just text"));
    EXPECT_EQ(ini->ReadString(u"MOD_DESCRIPTION", u"missing", u"default"), u"default");
    EXPECT_EQ(ini->ReadString(u"missing", u"MOD_NAME", u"default"), u"default");
}

TEST(MemIniFileTest, RepeatedSectionsAndNamesResolveToTheLaterCopy) {
    auto ini = table(u"[S]\nk=first\nonly=1\n[T]\nx=y\n[S]\nk=second\nk=third\n");
    // Only the second [S] is searched, and inside it the later k wins.
    EXPECT_EQ(ini->ReadString(u"S", u"k", u""), u"third");
    EXPECT_EQ(ini->ReadString(u"S", u"only", u"absent"), u"absent");  // lives in the first copy

    // The write replaces the line being read, k=third in the later [S], and the line takes the
    // name as written, 'K'.
    ASSERT_TRUE(ini->WriteString(u"s", u"K", u"written"));
    ASSERT_TRUE(ini->WriteString(u"S", u"new", u"1"));
    EXPECT_EQ(joined(ini->GetStrings()), u"[S]|k=first|only=1||[T]|x=y||[S]|k=second|K=written|new=1|");

    // Deleting removes that same later line, exposing k=second.
    ini->DeleteKey(u"S", u"k");
    EXPECT_EQ(ini->ReadString(u"S", u"k", u""), u"second");
    // Only the later [S] goes, and the earlier copy, with only=1, becomes the one read.
    ASSERT_TRUE(ini->EraseSection(u"S"));
    EXPECT_EQ(ini->ReadString(u"S", u"only", u""), u"1");
    EXPECT_THAT(ini->ReadSections(), ElementsAre(u"S", u"T"));
}

TEST(MemIniFileTest, WriteStringAddsSectionsAndLinesAtTheEndAndReplacesInPlace) {
    auto ini = table(u"[A]\na=1\nb=2\n");
    // The table stores and returns values exactly as given, spaces included.
    ASSERT_TRUE(ini->WriteString(u"A", u"a", u" spaced value "));
    ASSERT_TRUE(ini->WriteString(u"A", u"c", u"3"));
    // A new section is added at the end after a blank line. '=' inside a value is kept, since only
    // the first '=' splits.
    ASSERT_TRUE(ini->WriteString(u"New", u"k", u"v=w"));
    EXPECT_EQ(joined(ini->GetStrings()), u"[A]|a= spaced value |b=2|c=3||[New]|k=v=w|");
    EXPECT_EQ(ini->ReadString(u"A", u"a", u""), u" spaced value ");
    EXPECT_EQ(ini->ReadString(u"New", u"k", u""), u"v=w");
}

TEST(MemIniFileTest, SectionAndValueExistence) {
    auto ini = table(u"[Full]\nk=v\nbare\n[Empty]\n");
    EXPECT_TRUE(ini->SectionExists(u"full"));
    EXPECT_FALSE(ini->SectionExists(u"Empty"));  // no names: counts as absent
    EXPECT_FALSE(ini->SectionExists(u"Missing"));
    EXPECT_TRUE(ini->ValueExists(u"Full", u"K"));
    EXPECT_TRUE(ini->ValueExists(u"Full", u""));  // the line without "="
    // 'bare' has no '=', so its name is empty and it is not found under its text.
    EXPECT_FALSE(ini->ValueExists(u"Full", u"bare"));
    EXPECT_FALSE(ini->ValueExists(u"Missing", u"k"));
}

TEST(MemIniFileTest, SectionsAndSubSectionsUnderAParent) {
    auto ini = table(u"[A]\n[A\\B]\n[A\\B\\C]\n[AB]\n[Other]\n[a\\lower]\n");
    // A parent matches every section name that starts with it, without case, so 'AB' is listed
    // too.
    EXPECT_THAT(ini->ReadSections(u"A"), ElementsAre(u"A", u"A\\B", u"A\\B\\C", u"AB", u"a\\lower"));
    EXPECT_THAT(ini->ReadSubSections(u"A", false), ElementsAre(u"B", u"", u"lower"));
    // With true, deeper levels are included as relative paths such as 'B\\C'; with false, A\\B\\C
    // is left out.
    EXPECT_THAT(ini->ReadSubSections(u"A", true), ElementsAre(u"B", u"B\\C", u"", u"lower"));
    EXPECT_THAT(ini->ReadSubSections(u"A\\B", true), ElementsAre(u"C"));
    EXPECT_THAT(ini->ReadSections(u""), ElementsAre(u"A", u"A\\B", u"A\\B\\C", u"AB", u"Other", u"a\\lower"));
    // Under the empty parent, only names without a backslash are listed.
    EXPECT_THAT(ini->ReadSubSections(u"", false), ElementsAre(u"A", u"AB", u"Other"));
    EXPECT_THAT(ini->ReadSubSections(u"Missing", true), IsEmpty());
}

TEST(MemIniFileTest, CaseSensitiveTablesMatchExactlyAndSwitchingAppliesEverywhere) {
    auto ini = table(u"[Sec]\nKey=1\n");
    ini->SetCaseSensitive(true);
    EXPECT_EQ(ini->ReadString(u"sec", u"Key", u"-"), u"-");
    EXPECT_EQ(ini->ReadString(u"Sec", u"key", u"-"), u"-");
    EXPECT_EQ(ini->ReadString(u"Sec", u"Key", u"-"), u"1");
    // Once case matters, 'sec' is a different section, so the write adds a second one.
    ASSERT_TRUE(ini->WriteString(u"sec", u"key", u"2"));  // a new section: different case
    EXPECT_THAT(ini->ReadSections(), ElementsAre(u"Sec", u"sec"));
    ASSERT_TRUE(ini->WriteString(u"New", u"k", u"3"));
    EXPECT_EQ(ini->ReadString(u"NEW", u"k", u"-"), u"-");

    // Switching off again applies to sections and names at once, with no reload.
    ini->SetCaseSensitive(false);
    EXPECT_EQ(ini->ReadString(u"SEC", u"KEY", u"-"), u"2");  // the later of the two sections
    EXPECT_EQ(ini->ReadString(u"NEW", u"K", u"-"), u"3");
}

TEST(MemIniFileTest, WriteKeyListWritesEachNameWithTheListsValueForIt) {
    auto ini = table(u"[S]\nkeep=1\nb=old\n");
    TRVHashedStringList lines;
    lines.Add(u"a=1");
    lines.Add(u"b=2");
    lines.Add(u"a=3");
    // Each line's name is written with the list's value for that name, which is the last one. a is
    // written twice with 3 and ends on one line, b is replaced in place, and keep, absent from the
    // list, stays.
    ASSERT_TRUE(ini->WriteKeyList(u"S", lines));
    EXPECT_EQ(joined(ini->GetStrings()), u"[S]|keep=1|b=2|a=3|");
}

TEST(MemIniFileTest, AddSectionAndClear) {
    TRVMemIniFile ini(nullptr);
    TRVHashedStringList& lines = ini.AddSection(u"Made");
    lines.Add(u"k=v");
    ini.AddSection(u"Made");  // another section of that name, now the one read
    EXPECT_EQ(ini.ReadString(u"Made", u"k", u"-"), u"-");
    // Sections() counts both sections named Made.
    EXPECT_EQ(ini.Sections().Count(), 2);
    ini.Clear();
    EXPECT_THAT(ini.ReadSections(), IsEmpty());
}

TEST(MemIniFileTest, ReadIntegerAndReadBool) {
    struct Case {
        const char16_t* text;
        int32_t value;  // with default -7
    };
    // Hex wraps to a signed 32-bit value, so 0xFFFFFFFF reads as -1, while anything past 32 bits
    // is rejected. Decimal text must fit int32. A bare '0x', a fraction or a lone sign gives the
    // default.
    const Case cases[] = {
        {u"0x1F", 31},       {u"0X1f", 31},       {u"0x", -7},       {u"0x0", 0},   {u"0xFFFFFFFF", -1},
        {u"0x100000000", -7}, {u"0xG1", -7},       {u"12", 12},       {u"-12", -12}, {u"+5", 5},
        {u"2147483647", 2147483647},              {u"-2147483648", INT32_MIN},      {u"2147483648", -7},
        {u"", -7},           {u"abc", -7},        {u"1.5", -7},      {u"-", -7},    {u"0", 0},
    };
    TRVMemIniFile ini(nullptr);
    for (const Case& c : cases) {
        // The same key is rewritten on each pass, so each read sees only this case's text.
        ASSERT_TRUE(ini.WriteString(u"N", u"v", c.text));
        EXPECT_EQ(ini.ReadInteger(u"N", u"v", -7), c.value) << utf16_to_utf8(c.text);
    }
    EXPECT_EQ(ini.ReadInteger(u"N", u"missing", 42), 42);

    ASSERT_TRUE(ini.WriteBool(u"B", u"t", true));
    ASSERT_TRUE(ini.WriteBool(u"B", u"f", false));
    ASSERT_TRUE(ini.WriteString(u"B", u"text", u"yes"));
    ASSERT_TRUE(ini.WriteInteger(u"B", u"n", -3));
    EXPECT_EQ(ini.ReadString(u"B", u"t", u""), u"1");
    EXPECT_EQ(ini.ReadString(u"B", u"f", u""), u"0");
    EXPECT_EQ(ini.ReadString(u"B", u"n", u""), u"-3");
    EXPECT_TRUE(ini.ReadBool(u"B", u"t", false));
    EXPECT_FALSE(ini.ReadBool(u"B", u"f", true));
    // Any nonzero integer reads as true.
    EXPECT_TRUE(ini.ReadBool(u"B", u"n", false));
    EXPECT_TRUE(ini.ReadBool(u"B", u"text", true));  // unparsable: the default
    EXPECT_FALSE(ini.ReadBool(u"B", u"text", false));
}

TEST(MemIniFileTest, FloatDateAndTimeRoundTripAndBadTextGivesTheDefault) {
    TRVMemIniFile ini(nullptr);
    const IniDate date{2024, 2, 29};
    const IniTime time{23, 5, 9, 120};
    const IniDateTime stamp{date, time};
    ASSERT_TRUE(ini.WriteFloat(u"T", u"f", 0.1));
    ASSERT_TRUE(ini.WriteDate(u"T", u"d", date));
    ASSERT_TRUE(ini.WriteTime(u"T", u"t", time));
    ASSERT_TRUE(ini.WriteDateTime(u"T", u"dt", stamp));
    // 0.1 is written as '0.1', and ReadFloat returns the identical double.
    EXPECT_EQ(ini.ReadString(u"T", u"f", u""), u"0.1");
    // Date and time are joined by a space, with milliseconds in three digits.
    EXPECT_EQ(ini.ReadString(u"T", u"dt", u""), u"2024-02-29 23:05:09.120");
    EXPECT_EQ(ini.ReadFloat(u"T", u"f", 9), 0.1);
    EXPECT_EQ(ini.ReadDate(u"T", u"d", {}), date);
    EXPECT_EQ(ini.ReadTime(u"T", u"t", {}), time);
    EXPECT_EQ(ini.ReadDateTime(u"T", u"dt", {}), stamp);

    const IniDate fallbackDate{1999, 12, 31};
    const IniTime fallbackTime{1, 2, 3, 0};
    // '2023-02-29' is not a real date, '24:00:00' is not a valid time, and '1,5' uses a comma;
    // every reader must fall back to its default.
    for (const char16_t* bad : {u"", u"x", u"2023-02-29", u"1,5", u"24:00:00"}) {
        ASSERT_TRUE(ini.WriteString(u"Bad", u"v", bad));
        EXPECT_EQ(ini.ReadFloat(u"Bad", u"v", 2.5), 2.5) << utf16_to_utf8(bad);
        EXPECT_EQ(ini.ReadDate(u"Bad", u"v", fallbackDate), fallbackDate) << utf16_to_utf8(bad);
        EXPECT_EQ(ini.ReadTime(u"Bad", u"v", fallbackTime), fallbackTime) << utf16_to_utf8(bad);
        EXPECT_EQ(ini.ReadDateTime(u"Bad", u"v", {fallbackDate, fallbackTime}),
                  (IniDateTime{fallbackDate, fallbackTime}))
            << utf16_to_utf8(bad);
    }
}

TEST(MemIniFileTest, BinaryStreamsFollowTheStreamPosition) {
    TRVMemIniFile ini(nullptr);
    MemoryStream source(std::vector<uint8_t>{0x00, 0xAB});
    // Writing reads the stream from its position to its end and leaves the position there.
    ASSERT_TRUE(ini.WriteBinaryStream(u"Bin", u"v", source));
    EXPECT_EQ(ini.ReadString(u"Bin", u"v", u""), u"00AB");
    EXPECT_EQ(source.position(), 2u);

    MemoryStream target;
    EXPECT_EQ(ini.ReadBinaryStream(u"Bin", u"v", target), 2u);
    // A read puts the stream's position back where it was before the read.
    EXPECT_EQ(target.position(), 0u);
    EXPECT_EQ(target.data(), (std::vector<uint8_t>{0x00, 0xAB}));

    // Written from the current position on; read back into the middle of a
    // stream, it overwrites there and counts to the stream's end.
    MemoryStream middle(std::vector<uint8_t>{1, 2, 3, 4, 5});
    ASSERT_TRUE(middle.seek(3, MemoryStream::Origin::Begin));
    ASSERT_TRUE(ini.WriteBinaryStream(u"Bin", u"tail", middle));
    EXPECT_EQ(ini.ReadString(u"Bin", u"tail", u""), u"0405");
    ASSERT_TRUE(middle.seek(1, MemoryStream::Origin::Begin));
    // Example: at position 1 of a 5-byte stream, the two bytes overwrite positions 1 and 2, and
    // the count is 5 - 1 = 4.
    EXPECT_EQ(ini.ReadBinaryStream(u"Bin", u"v", middle), 4u);
    EXPECT_EQ(middle.position(), 1u);
    EXPECT_EQ(middle.data(), (std::vector<uint8_t>{1, 0x00, 0xAB, 4, 5}));

    // Nothing left to write: an empty value, which reads back as nothing.
    ASSERT_TRUE(middle.seek(0, MemoryStream::Origin::End));
    ASSERT_TRUE(ini.WriteBinaryStream(u"Bin", u"empty", middle));
    ASSERT_TRUE(ini.ValueExists(u"Bin", u"empty"));
    EXPECT_EQ(ini.ReadString(u"Bin", u"empty", u"-"), u"");
    MemoryStream untouched(std::vector<uint8_t>{9});
    EXPECT_EQ(ini.ReadBinaryStream(u"Bin", u"empty", untouched), 0u);
    EXPECT_EQ(ini.ReadBinaryStream(u"Bin", u"missing", untouched), 0u);
    // An empty value and a missing key both write nothing and return 0.
    EXPECT_EQ(untouched.data(), std::vector<uint8_t>{9});

    // Decoding stops at the first pair that is not hexadecimal.
    struct Case {
        const char16_t* text;
        std::vector<uint8_t> bytes;
    };
    // In 'ABC', the unpaired last digit is dropped; in '12 34', decoding stops at the space.
    const Case cases[] = {
        {u"0aFf", {0x0A, 0xFF}}, {u"01ZZ02", {0x01}}, {u"ABC", {0xAB}}, {u"G0", {}}, {u"12 34", {0x12}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ini.WriteString(u"Bin", u"x", c.text));
        MemoryStream stream;
        EXPECT_EQ(ini.ReadBinaryStream(u"Bin", u"x", stream), c.bytes.size()) << utf16_to_utf8(c.text);
        EXPECT_EQ(stream.data(), c.bytes) << utf16_to_utf8(c.text);
    }
}

TEST(MemIniFileTest, ManyKeysWrittenOneByOneAreAllFoundAfterEdits) {
    TRVMemIniFile ini(nullptr);
    // 20,000 names in one section stress the lookups. Every tenth name is then deleted using an
    // upper-case spelling.
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(ini.WriteString(u"Big", u"key" + u16(std::to_string(i)), u16(std::to_string(i))));
    }
    for (int i = 0; i < kCount; i += 10) ini.DeleteKey(u"Big", u"KEY" + u16(std::to_string(i)));
    for (int i = 0; i < kCount; ++i) {
        const std::u16string expected = i % 10 == 0 ? u"gone" : u16(std::to_string(i));
        ASSERT_EQ(ini.ReadString(u"big", u"Key" + u16(std::to_string(i)), u"gone"), expected) << i;
    }
    // 20,000 less the 2,000 deleted leaves 18,000 names.
    EXPECT_EQ(ini.ReadSection(u"Big").size(), static_cast<size_t>(kCount - kCount / 10));
}

// --- Files --------------------------------------------------------------

TEST(MemIniFileTest, ConstructorsLoadTheirFileAndAMissingOneGivesAnEmptyTable) {
    FakeFileSystem fs;
    put_file(fs, u"data.ini", "[Journal]\r\nk=from data.ini\r\n");
    ASSERT_TRUE(fs.create_folder(u"\\dir"));
    put_file(fs, u"\\dir\\data.config", "[Package]\r\nk=from data.config\r\n");

    TRVMemIniFile byDefault(&fs);
    // Without a name, the table uses 'data.ini'.
    EXPECT_EQ(byDefault.FileName(), u"data.ini");
    EXPECT_EQ(byDefault.ReadString(u"Journal", u"k", u""), u"from data.ini");

    // The name differs in case from the stored file and still loads it.
    TRVMemIniFile named(&fs, u"\\DIR\\Data.Config");
    EXPECT_EQ(named.ReadString(u"Package", u"k", u""), u"from data.config");

    TRVMemIniFile missing(&fs, u"missing.ini", TextEncoding::Utf8);
    // A missing file is no error: the load succeeds and the table is empty.
    EXPECT_TRUE(missing.LoadStatus());
    EXPECT_THAT(missing.ReadSections(), IsEmpty());

    TRVMemIniFile memoryOnly(nullptr, u"data.ini");
    EXPECT_THAT(memoryOnly.ReadSections(), IsEmpty());
    // With no file system, saving fails and the message names the file.
    const Status saved = memoryOnly.UpdateFile();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Unable to write to data.ini");
}

TEST(MemIniFileTest, AFileThatCannotBeReadLeavesTheTableEmptyWithTheReason) {
    FakeFileSystem fs;
    put_file(fs, u"locked.ini", "[S]\r\nk=v\r\n");
    fs.fail_open(u"locked.ini", 32);
    TRVMemIniFile ini(&fs, u"locked.ini");
    ASSERT_FALSE(ini.LoadStatus());
    // The load status carries the code the open failed with.
    EXPECT_EQ(ini.LoadStatus().error().code, 32u);
    EXPECT_THAT(ini.ReadSections(), IsEmpty());

    fs.fail_open(u"locked.ini", 0);
    // LoadValues reads the file again, so the table fills once the file opens.
    ASSERT_TRUE(ini.LoadValues());
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"v");
}

// The file is saved in the encoding it was read in, byte-order mark and all.
TEST(MemIniFileTest, UpdateFileSavesInTheEncodingRead) {
    struct Case {
        const char* name;
        TextEncoding fileEncoding;  // None: no mark, code page 1252
        TextEncoding given;
    };
    const Case cases[] = {
        {"utf-8 mark", TextEncoding::Utf8, TextEncoding::None},
        {"utf-16le mark", TextEncoding::Utf16LE, TextEncoding::None},
        {"utf-16be mark", TextEncoding::Utf16BE, TextEncoding::None},
        {"mark wins over the given encoding", TextEncoding::Utf16LE, TextEncoding::Utf8},
        {"code page", TextEncoding::None, TextEncoding::None},
        {"given utf-8 without mark", TextEncoding::Utf8, TextEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs;
        std::string bytes = encode_text_file(u"[S]\nk = café\n", c.fileEncoding, 1252);
        // Here the three mark bytes are cut off, so the given encoding alone decides how the text
        // decodes. The save is expected with encode_text_file's UTF-8 bytes.
        if (std::string_view(c.name) == "given utf-8 without mark") bytes = bytes.substr(3);
        put_file(fs, u"t.ini", bytes);

        TRVMemIniFile ini(&fs, u"t.ini", c.given);
        EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"café");
        ASSERT_TRUE(ini.WriteString(u"S", u"n", u"ü"));
        ASSERT_TRUE(ini.UpdateFile());
        const TextEncoding saved = c.fileEncoding == TextEncoding::None ? TextEncoding::CodePage : c.fileEncoding;
        // The saved text is normalized: 'k=café' is trimmed, lines end in CR LF, and a blank line
        // follows the section.
        EXPECT_EQ(get_file(fs, u"t.ini"), encode_text_file(u"[S]\r\nk=café\r\nn=ü\r\n\r\n", saved, 1252));
    }
}

TEST(MemIniFileTest, TheCodePageIsAnOption) {
    FakeFileSystem fs;
    put_file(fs, u"ru.ini", "[\xD0\xF3]\r\n\xCA=\xC6\r\n");  // Cyrillic in code page 1251
    // The code page is passed for a file without a mark. Both the lookup and the save use it, and
    // the save writes the same bytes back plus the blank line.
    TRVMemIniFile ini(&fs, u"ru.ini", TextEncoding::None, 1251);
    EXPECT_EQ(ini.ReadString(u"ру", u"к", u""), u"Ж");  // found without case
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(get_file(fs, u"ru.ini"), "[\xD0\xF3]\r\n\xCA=\xC6\r\n\r\n");
}

TEST(MemIniFileTest, RenameSwitchesFilesAndReloadsOnRequest) {
    FakeFileSystem fs;
    put_file(fs, u"a.ini", "[S]\r\nk=a\r\n");
    put_file(fs, u"b.ini", "[S]\r\nk=b\r\n");
    TRVMemIniFile ini(&fs, u"a.ini");
    // true reloads from b.ini. false below only changes the name, so the next save writes b's data
    // into c.ini.
    ASSERT_TRUE(ini.Rename(u"b.ini", true));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"b");
    ASSERT_TRUE(ini.Rename(u"c.ini", false));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"b");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(get_file(fs, u"c.ini"), "[S]\r\nk=b\r\n\r\n");
    // SaveToIniFile also makes d.ini the table's file name.
    ASSERT_TRUE(ini.SaveToIniFile(u"d.ini"));
    EXPECT_EQ(ini.FileName(), u"d.ini");
    EXPECT_EQ(get_file(fs, u"d.ini"), "[S]\r\nk=b\r\n\r\n");
}

TEST(MemIniFileTest, AFailedSaveReportsTheFileAndKeepsTheOldContent) {
    FakeFileSystem fs;
    put_file(fs, u"keep.ini", "[S]\r\nk=old\r\n");
    TRVMemIniFile ini(&fs, u"keep.ini");
    ASSERT_TRUE(ini.WriteString(u"S", u"k", std::u16string(1000, u'x')));
    // A capacity equal to what is already stored leaves no room for the larger text, and the old
    // file must stay as it was.
    fs.set_capacity(fs.stored_bytes());
    const Status saved = ini.UpdateFile();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Unable to write to keep.ini");
    EXPECT_EQ(saved.error().code, 112u);
    EXPECT_EQ(get_file(fs, u"keep.ini"), "[S]\r\nk=old\r\n");
}

// --- Other sources ------------------------------------------------------

TEST(MemIniFileTest, StreamsAndMemoryBlocksAreReadWholeWithMarkDetection) {
    TRVMemIniFile ini(nullptr);
    const std::string utf16 = encode_text_file(u"[S]\r\nk=Ж\r\n", TextEncoding::Utf16LE, 1252);
    MemoryStream stream(std::vector<uint8_t>(utf16.begin(), utf16.end()));
    // The stream is read from its start, not from position 4, so the mark and header are still
    // seen; afterward it is left at its end.
    ASSERT_TRUE(stream.seek(4, MemoryStream::Origin::Begin));
    ini.SetDataStream(stream);
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"Ж");
    EXPECT_EQ(stream.position(), stream.size());

    ini.SetDataMemory(as_bytes("\xEF\xBB\xBF[M]\nk=\xC3\xA9"));
    EXPECT_EQ(ini.ReadString(u"M", u"k", u""), u"é");
    EXPECT_THAT(ini.ReadSections(), ElementsAre(u"M"));  // replaced, not merged

    ini.SetDataMemory(as_bytes("[M]\nk=\xE9"));  // no mark: the code page
    EXPECT_EQ(ini.ReadString(u"M", u"k", u""), u"é");

    // SetStrings applies the same trimming and dropping as loading text does.
    ini.SetStrings({u"[L]", u" a = 1 ", u"; no"});
    EXPECT_EQ(joined(ini.GetStrings()), u"[L]|a=1|");
}

TEST(MemIniFileTest, BadBytesLoadWithoutHarm) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string value;  // of [S] k
    };
    // Each invalid UTF-8 byte becomes U+FFFD, and an odd last UTF-16 byte does too. NULs stay
    // inside values. A mark alone or only NUL characters give no [S] at all.
    const Case cases[] = {
        {"invalid utf-8 after a mark", "\xEF\xBB\xBF[S]\r\nk=\xFF\xC3v\r\n", u"\uFFFD\uFFFDv"},
        {"nul bytes", bytes_of("[S]\0\r\nk=a\0b\r\n\0"), std::u16string(u"a\0b", 3)},
        {"odd utf-16 length", bytes_of("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\n"), u"v\uFFFD"},
        {"a mark alone", "\xFE\xFF", u"-"},
        {"utf-16 of nothing but nuls", bytes_of("\xFF\xFE\0\0\0\0"), u"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRVMemIniFile fromMemory(nullptr);
        fromMemory.SetDataMemory(as_bytes(c.bytes));
        EXPECT_EQ(fromMemory.ReadString(u"S", u"k", u"-"), c.value);

        FakeFileSystem fs;
        put_file(fs, u"bad.ini", c.bytes);
        TRVMemIniFile fromFile(&fs, u"bad.ini");
        // Damaged content still counts as a successful load.
        EXPECT_TRUE(fromFile.LoadStatus());
        EXPECT_EQ(fromFile.ReadString(u"S", u"k", u"-"), c.value);
    }
}

TEST(MemIniFileTest, ATenMegabyteLineLoads) {
    const size_t kLength = 10u << 20;
    std::string bytes = "[S]\r\nk=";
    bytes.append(kLength, 'x');
    bytes += "\r\nafter=1\r\n";
    // The last line has no end, and it must not stop the load.
    bytes.append(kLength, '[');  // one more long line, neither header nor value

    TRVMemIniFile fromMemory(nullptr);
    fromMemory.SetDataMemory(as_bytes(bytes));
    EXPECT_EQ(fromMemory.ReadString(u"S", u"k", u"").size(), kLength);
    EXPECT_EQ(fromMemory.ReadString(u"S", u"after", u""), u"1");

    FakeFileSystem fs;
    put_file(fs, u"long.ini", bytes);
    TRVMemIniFile fromFile(&fs, u"long.ini");
    EXPECT_EQ(fromFile.ReadString(u"S", u"k", u"").size(), kLength);
    // The '[' line is not a header, so it stays in [S] as a nameless line, and ReadSection counts
    // k, after and that line.
    EXPECT_EQ(fromFile.ReadSection(u"S").size(), 3u);
}

}  // namespace
}  // namespace brindle

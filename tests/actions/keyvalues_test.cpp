// The KeyValues reader: a real gameinfo.txt, the token rules (quotes,
// comments, slashes, braces), lookups, and malformed text refused whole.

#include "actions/keyvalues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/fake/fake_file_system.h"

namespace brindle {
namespace {

// Copies the text's bytes unchanged, with no terminator and no conversion, as a file read would
// supply them.
std::vector<uint8_t> bytes_of(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The shape of Counter-Strike: Source's own file, tabs and comments as
// shipped, with a second "game+mod" line that must not win.
constexpr std::string_view kGameInfo =
    "\"GameInfo\"\r\n"
    "{\r\n"
    "\tgame\t\"Counter-Strike: Source\"\r\n"
    "\ttitle\t\"COUNTER-STRIKE'\"\r\n"
    "\ttype multiplayer_only\r\n"
    "\thidden_maps\r\n"
    "\t{\r\n"
    "\t\t\"test_speakers\"\t\t1\r\n"
    "\t}\r\n"
    "\tInstancePath \"maps/instances/\"\r\n"
    "\tFileSystem\r\n"
    "\t{\r\n"
    "\t\tSteamAppId\t\t\t\t240\r\n"
    "\t\tSearchPaths\r\n"
    "\t\t{\r\n"
    "\t\t\t// Firstly, mount all user customizations.  This will search for VPKs and subfolders\r\n"
    "\t\t\t// pack up the custom content into a VPK.  To \"install\" a mod, just drop it in this\r\n"
    "\t\t\t//\r\n"
    "\t\t\tgame+mod\t\t\tcstrike/custom/*\r\n"
    "\t\t\tgame+mod\t\t\tcstrike/cstrike_english.vpk\r\n"
    "\t\t\tmod+mod_write+default_write_path\t\t|gameinfo_path|.\r\n"
    "\t\t\tgame\t\t\t\t|all_source_engine_paths|hl2/hl2_textures.vpk\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n";

// A Get path joins block names with "{" and ends with the key. "game+mod" appears twice, and only
// the first value is returned.
TEST(KeyValues, ReadsTheSearchPathsOfAGameInfoFile) {
    TKeyValues kv(bytes_of(kGameInfo));
    ASSERT_TRUE(kv.Parse());
    EXPECT_EQ(kv.Get(u"GameInfo{FileSystem{SearchPaths{game+mod"), u"cstrike/custom/*");
    EXPECT_EQ(kv.Get(u"GameInfo{FileSystem{SearchPaths{mod+mod_write+default_write_path"), u"|gameinfo_path|.");
    EXPECT_EQ(kv.Get(u"GameInfo{FileSystem{SearchPaths{game"), u"|all_source_engine_paths|hl2/hl2_textures.vpk");
    // A bare number comes back as text.
    EXPECT_EQ(kv.Get(u"GameInfo{FileSystem{SteamAppId"), u"240");
    EXPECT_EQ(kv.Get(u"GameInfo{game"), u"Counter-Strike: Source");
    EXPECT_EQ(kv.Get(u"GameInfo{title"), u"COUNTER-STRIKE'");
    EXPECT_EQ(kv.Get(u"GameInfo{InstancePath"), u"maps/instances/");
    EXPECT_EQ(kv.Get(u"GameInfo{hidden_maps{test_speakers"), u"1");

    // The tree keeps file order: Children are listed as their blocks appear, and each child points
    // back to its block through Parent.
    ASSERT_EQ(kv.TopBlocks().size(), 1u);
    const TKeyValuesBlock& info = *kv.TopBlocks()[0];
    EXPECT_EQ(info.Name, u"GameInfo");
    // A top-level block has no parent.
    EXPECT_EQ(info.Parent, nullptr);
    ASSERT_EQ(info.Children.size(), 2u);
    EXPECT_EQ(info.Children[0]->Name, u"hidden_maps");
    EXPECT_EQ(info.Children[1]->Name, u"FileSystem");
    EXPECT_EQ(info.Children[1]->Parent, &info);
    const TKeyValuesBlock& search = *info.Children[1]->Children.at(0);
    EXPECT_EQ(search.Name, u"SearchPaths");
    // Pairs keeps both "game+mod" entries, so there are four pairs, even though Get returns only
    // the first match.
    ASSERT_EQ(search.Pairs.size(), 4u);
    EXPECT_EQ(search.Pairs[1].Value, u"cstrike/cstrike_english.vpk");
}

// A lookup case: the text to parse, a Get path, and the value expected. An empty value means Get
// found nothing.
struct Lookup {
    const char* what;
    std::string_view text;
    std::u16string_view path;
    std::u16string_view value;
};

class KeyValuesLookup : public testing::TestWithParam<Lookup> {};

TEST_P(KeyValuesLookup, FindsTheValue) {
    TKeyValues kv(bytes_of(GetParam().text));
    ASSERT_TRUE(kv.Parse());
    EXPECT_EQ(kv.Get(GetParam().path), GetParam().value);
}

// Two rules here are easy to miss. A path segment that names no block is skipped rather than
// failing the lookup ("A{Missing{k" finds "v"). A pair that follows a closed top-level block is
// filed under that block ("A{y" finds "2").
const Lookup kLookups[] = {
    {"quoted key and value with blanks", "A\n{\n\"a key\" \"a value\"\n}\n", u"A{a key", u"a value"},
    {"quoted value keeps a backslash", "A { \"k\" \"x\\y\" }", u"A{k", u"x\\y"},
    {"brace on the line after a quoted key", "\"Outer\"\n{\n\t\"Inner Block\"\n\t{\n\t\tk v\n\t}\n}\n",
     u"Outer{Inner Block{k", u"v"},
    {"brace right after a quoted name", "\"Outer\"{\"k\" \"v\"}", u"Outer{k", u"v"},
    {"brace right after a bare name", "Outer{k v}", u"Outer{k", u"v"},
    {"pair right before the closing brace", "A { B { k v} x y }", u"A{B{k", u"v"},
    {"comment line", "A {\n// k wrong\nk right\n}", u"A{k", u"right"},
    {"comment after a value", "A {\nk v // other\n}", u"A{k", u"v"},
    {"comment with balanced quotes", "A {\n// drop \"it\" here\nk v\n}", u"A{k", u"v"},
    {"comment hides an opening brace", "A {\n// {\nk v\n}", u"A{k", u"v"},
    {"single slashes in a bare value", "A { k cstrike/custom/* }", u"A{k", u"cstrike/custom/*"},
    {"single slashes in a quoted value", "A { \"k\" \"cstrike/custom/*\" }", u"A{k", u"cstrike/custom/*"},
    {"quoted value ending in a slash", "A { \"k\" \"a/\" n v }", u"A{n", u"v"},
    {"slash at the start of a bare value", "A { k /x }", u"A{k", u"/x"},
    {"a URL is cut at its double slash but the next pair survives", "A {\nurl \"http://x.org\"\nk v\n}",
     u"A{k", u"v"},
    {"only the first of two equal keys", "A { k first k second }", u"A{k", u"first"},
    {"only the first of two equal blocks", "A { k 1 } A { k 2 }", u"A{k", u"1"},
    {"a name that matches no block is passed over", "A { k v B { x y } }", u"A{Missing{k", u"v"},
    {"names compare with case", "A { k v }", u"a{k", u""},
    {"keys compare with case", "A { k v }", u"A{K", u""},
    {"empty key", "A { k v }", u"A{", u""},
    {"missing key", "A { k v }", u"A{z", u""},
    {"pair before every block stays at the root", "k v\nA { x y }", u"k", u"v"},
    {"pair after a closed top-level block joins it", "A { x 1 }\ny 2\n", u"A{y", u"2"},
    {"last pair needs no line break", "k v", u"k", u"v"},
    {"byte-order mark", "\xEF\xBB\xBF\"A\" { k v }", u"A{k", u"v"},
    {"UTF-8 text", "A { k \"\xD0\x9C\xD0\xBE\xD0\xB4\" }", u"A{k", u"\u041C\u043E\u0434"},
};

// Named by index, because the descriptions hold spaces and punctuation that gtest does not accept
// in names.
INSTANTIATE_TEST_SUITE_P(Cases, KeyValuesLookup, testing::ValuesIn(kLookups),
                         [](const testing::TestParamInfo<Lookup>& info) { return "case" + std::to_string(info.index); });

// A malformed text and a piece of the error it must produce. Line numbers in messages count from
// 1.
struct Broken {
    const char* what;
    std::string text;
    const char* message;  // part of the error
};

class KeyValuesBroken : public testing::TestWithParam<Broken> {};

// A failed Parse must leave no partial tree: no blocks, no root pairs, and Get returns empty.
TEST_P(KeyValuesBroken, IsAnErrorAndLeavesNothing) {
    TKeyValues kv(bytes_of(GetParam().text));
    const Status parsed = kv.Parse();
    ASSERT_FALSE(parsed) << GetParam().what;
    EXPECT_NE(parsed.error().message.find(GetParam().message), std::string::npos) << parsed.error().message;
    EXPECT_TRUE(kv.TopBlocks().empty());
    EXPECT_TRUE(kv.RootPairs().empty());
    EXPECT_EQ(kv.Get(u"A{k"), u"");
}

// Blocks with empty names nested `depth` deep around one pair; nested(2) is "{{k v}}".
std::string nested(size_t depth) { return std::string(depth, '{') + "k v" + std::string(depth, '}'); }

// Quotes are still paired inside comment lines, so a single quote in a comment runs on to the end
// of the file.
const Broken kBroken[] = {
    {"closing brace at the top", "}\nA { k v }", "line 1: \"}\" without an open block"},
    {"one closing brace too many", "A { k v }\n\n}", "line 3: \"}\" without an open block"},
    {"closing brace in a comment", "A {\n// }\nk v\n}", "\"}\" without an open block"},
    {"truncated inside a block", "A { B { k v }", "ends inside block \"A\""},
    {"truncated right after an opening brace", "\"GameInfo\"\n{", "ends inside block \"GameInfo\""},
    {"unterminated quote", "A {\nk \"v }\n", "line 2: the file ends inside a quoted text"},
    {"odd quote in a comment", "A {\n// it\"s\nk v\n}\n", "line 2: the file ends inside a quoted text"},
    {"nesting too deep", nested(TKeyValues::kMaxDepth + 1), "nest deeper than 64"},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyValuesBroken, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken>& info) { return "case" + std::to_string(info.index); });

// Exactly kMaxDepth levels parse. The path needs one empty name, that is one "{", per level before
// the key.
TEST(KeyValues, NestingUpToTheLimitIsRead) {
    TKeyValues kv(bytes_of(nested(TKeyValues::kMaxDepth)));
    ASSERT_TRUE(kv.Parse());
    std::u16string path;
    for (size_t i = 0; i < TKeyValues::kMaxDepth; ++i) path += u"{";
    EXPECT_EQ(kv.Get(path + u"k"), u"v");
}

// The text is all spaces, which would otherwise parse to an empty tree, so the failure can only
// come from the size check.
TEST(KeyValues, TextLargerThanTheLimitIsRefused) {
    std::vector<uint8_t> big(TKeyValues::kMaxFileSize + 1, ' ');
    TKeyValues kv(std::move(big));
    EXPECT_FALSE(kv.Parse());
}

TEST(KeyValues, ReadsAFileThroughTheFileService) {
    FakeFileSystem files;
    ASSERT_TRUE(files.create_folder(u"\\cstrike"));
    const std::u16string path = u"\\cstrike\\gameinfo.txt";
    {
        // Opened in its own scope so the handle is released before Parse opens the same file.
        auto file = files.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
        ASSERT_TRUE(file);
        ASSERT_TRUE((*file)->write(bytes_of(kGameInfo)));
    }
    // This constructor reads the file when Parse is called, not when the object is built.
    TKeyValues kv(files, path);
    ASSERT_TRUE(kv.Parse());
    EXPECT_EQ(kv.Get(u"GameInfo{FileSystem{SearchPaths{game+mod"), u"cstrike/custom/*");

    // A second Parse reads the file anew instead of adding to the tree.
    ASSERT_TRUE(kv.Parse());
    EXPECT_EQ(kv.TopBlocks().size(), 1u);

    // A file grown past the limit is refused before it is read.
    {
        auto file = files.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
        ASSERT_TRUE(file);
        // Only the size changes; no content is written, which is enough to exceed the limit.
        ASSERT_TRUE((*file)->set_size(TKeyValues::kMaxFileSize + 1));
    }
    EXPECT_FALSE(kv.Parse());
    // The failed Parse also discards the tree from the successful one before it.
    EXPECT_TRUE(kv.TopBlocks().empty());
}

TEST(KeyValues, MissingFileFailsParse) {
    FakeFileSystem files;
    TKeyValues kv(files, u"\\cstrike\\gameinfo.txt");
    const Status parsed = kv.Parse();
    ASSERT_FALSE(parsed);
    // The error code from the file service is passed through, not replaced by zero.
    EXPECT_NE(parsed.error().code, 0u);
}

}  // namespace
}  // namespace brindle

/*
 * Tests the hashed string list's lookups. IndexOf matches whole lines and IndexOfName matches the
 * text before the first '='. Both ignore case by default and both answer with the last matching
 * line. The tests check that this answer stays right as lines are inserted, deleted, replaced and
 * cleared, and after case sensitivity is switched, and that lines own their objects. A seeded
 * random run compares every hashed answer with a linear search from the end.
 */
#include "ini/hashed_string_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/text.h"

namespace brindle {
namespace {

std::u16string number(int i) { return u16(std::to_string(i)); }

TEST(HashedStringListTest, LookupsReturnTheLastOfEqualLinesAndNames) {
    TRVHashedStringList list;
    list.Add(u"a=1");
    list.Add(u"plain");
    list.Add(u"A=2");
    list.Add(u"plain");
    list.Add(u"b=3");
    // Case is ignored, so 'A=2' is a second line named a; being later, it wins over 'a=1' at index
    // 0.
    EXPECT_EQ(list.IndexOfName(u"a"), 2);
    EXPECT_EQ(list.IndexOf(u"PLAIN"), 3);
    EXPECT_EQ(list.IndexOf(u"a=1"), 0);
    EXPECT_EQ(list.Values(u"A"), u"2");
    EXPECT_EQ(list.IndexOfName(u"plain"), -1);  // lines without "=" have no name
    EXPECT_EQ(list.IndexOf(u"missing"), -1);
}

TEST(HashedStringListTest, TheLastDuplicateStaysTheAnswerAfterInsertsAndDeletesInTheMiddle) {
    TRVHashedStringList list;
    list.Add(u"a=first");
    list.Add(u"b=1");
    list.Add(u"a=second");
    ASSERT_EQ(list.IndexOfName(u"a"), 2);
    // Inserting at 0 shifts every index by one: 'a=second' moves from 2 to 3 and is still the last
    // 'a' line, so stored positions must follow the shift.
    list.Insert(0, u"a=inserted before");  // the later line moves, and stays the answer
    EXPECT_EQ(list.IndexOfName(u"a"), 3);
    EXPECT_EQ(list.Values(u"a"), u"second");
    list.Insert(4, u"a=inserted after");
    EXPECT_EQ(list.Values(u"a"), u"inserted after");
    list.Delete(4);
    EXPECT_EQ(list.Values(u"a"), u"second");
    // After deleting 4 and then 3, the 'a' lines left are 'a=inserted before' at 0 and 'a=first'
    // at 1, so the later one, 'first', answers.
    list.Delete(3);
    EXPECT_EQ(list.Values(u"a"), u"first");
    // Put replaces in place: name b must leave the tables, and name a must enter them at index 2,
    // after 'a=first' at 1.
    list.Put(2, u"a=renamed b");  // b=1 becomes a name "a" line, the last one
    EXPECT_EQ(list.Values(u"a"), u"renamed b");
    EXPECT_EQ(list.IndexOfName(u"b"), -1);
}

TEST(HashedStringListTest, NamePartsAndValues) {
    TRVHashedStringList list;
    list.Add(u"name=value=more");
    list.Add(u"no separator");
    list.Add(u"=empty name");
    list.Add(u"empty value=");
    EXPECT_EQ(list.Names(0), u"name");
    // Only the first '=' splits the line, so the value keeps the second '='.
    EXPECT_EQ(list.ValueFromIndex(0), u"value=more");
    EXPECT_EQ(list.Names(1), u"");
    EXPECT_EQ(list.ValueFromIndex(1), u"");
    // '=empty name' has an empty name before its separator, so an empty name is found there. 'no
    // separator' has no name at all and is passed over.
    EXPECT_EQ(list.IndexOfName(u""), 2);
    EXPECT_EQ(list.Values(u"empty value"), u"");
    EXPECT_EQ(list.IndexOfName(u"empty value"), 3);
    EXPECT_EQ(list.Values(u"missing"), u"");
}

TEST(HashedStringListTest, CaseSensitivityDecidesMatchesAndSwitchingRebuilds) {
    TRVHashedStringList list(true);
    list.Add(u"Key=1");
    list.Add(u"KEY=2");
    EXPECT_EQ(list.IndexOfName(u"Key"), 0);
    EXPECT_EQ(list.IndexOfName(u"key"), -1);
    list.SetCaseSensitive(false);
    // With case ignored, both lines carry the same name and the later one, KEY=2 at index 1,
    // answers.
    EXPECT_EQ(list.IndexOfName(u"key"), 1);
    list.SetCaseSensitive(true);
    // Switching back restores exact matching, so only 'Key' at 0 matches again.
    EXPECT_EQ(list.IndexOfName(u"Key"), 0);
}

TEST(HashedStringListTest, CaseInsensitiveMatchingCoversNonLatinLetters) {
    TRVHashedStringList list;
    list.Add(u"Ключ=значение");
    list.Add(u"Straße=1");
    EXPECT_EQ(list.IndexOfName(u"КЛЮЧ"), 0);
    // Folding must cover Cyrillic letters, not only ASCII; the ß in 'STRAßE' is unchanged, and
    // only the ASCII letters differ in case.
    EXPECT_EQ(list.IndexOfName(u"STRAßE"), 1);
}

TEST(HashedStringListTest, OwnsTheObjectsOfItsLines) {
    TRVHashedStringList sections;
    auto child = std::make_unique<TRVHashedStringList>();
    child->Add(u"k=v");
    // AddObject returns the new line's index and takes ownership of child. The object stays with
    // its line after Put renames that line.
    const int index = sections.AddObject(u"Section", std::move(child));
    sections.Add(u"No object");
    ASSERT_NE(sections.Objects(index), nullptr);
    EXPECT_EQ(sections.Objects(index)->Values(u"k"), u"v");
    EXPECT_EQ(sections.Objects(1), nullptr);
    sections.Put(index, u"Renamed");
    // IndexOf ignores case, so 'renamed' finds 'Renamed'.
    EXPECT_EQ(sections.IndexOf(u"renamed"), 0);
    EXPECT_EQ(sections.Objects(0)->Values(u"k"), u"v");
}

// Naive answers to compare the hashed ones with.
int last_index_of(const std::vector<std::u16string>& lines, std::u16string_view text) {
    // Searching from the end yields the last match, the same rule the hashed list keeps.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        if (equals_ignore_case(lines[static_cast<size_t>(i)], text)) return i;
    }
    return -1;
}

int last_index_of_name(const std::vector<std::u16string>& lines, std::u16string_view name) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const std::u16string& line = lines[static_cast<size_t>(i)];
        const size_t separator = line.find(u'=');
        // A line without '=' never has a name, as in IndexOfName.
        if (separator != std::u16string::npos && equals_ignore_case(line.substr(0, separator), name)) return i;
    }
    return -1;
}

// Random inserts, deletes, replacements and appends over a small set of
// names (so names repeat many times), with look-ups in between so the
// hashes are live while the list changes. After every step each hashed
// answer must equal the naive last-match answer. The list grows past 1,000
// lines, so the tables also grow under edits.
TEST(HashedStringListTest, IncrementalHashesAgreeWithANaiveSearchUnderRandomEdits) {
    // A fixed seed makes every run take the same edits, so a failing step number can be replayed.
    std::mt19937 random(12345);
    TRVHashedStringList list;
    std::vector<std::u16string> model;
    const auto random_line = [&] {
        // Only 40 numbers, so the same names recur many times and most lookups face duplicates.
        const int name = static_cast<int>(random() % 40);
        // Case 0 gives lines without '='. Case 1 gives 'Name' lines, and the default (cases 2 and
        // 3) gives 'name' lines with one of three values, so case-insensitive names mix spellings.
        switch (random() % 4) {
            case 0: return u"plain" + number(name);
            case 1: return u"Name" + number(name) + u"=x";
            default: return u"name" + number(name) + u"=" + number(static_cast<int>(random() % 3));
        }
    };
    for (int step = 0; step < 6000; ++step) {
        const int count = list.Count();
        const unsigned op = random() % 10;
        // An empty list forces an append, since Delete and Put need an existing index. Ops 0 to 3
        // append, 4 and 5 insert, 6 and 7 delete, 8 and 9 replace.
        if (op < 4 || count == 0) {
            const std::u16string line = random_line();
            list.Add(line);
            model.push_back(line);
        } else if (op < 6) {
            // count + 1 positions allow inserting at the end as well as before each line.
            const int at = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            const std::u16string line = random_line();
            list.Insert(at, line);
            model.insert(model.begin() + at, line);
        } else if (op < 8) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count));
            list.Delete(at);
            model.erase(model.begin() + at);
        } else {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count));
            const std::u16string line = random_line();
            list.Put(at, line);
            model[static_cast<size_t>(at)] = line;
        }
        // Checking only every seventh step keeps the run short while still probing between runs of
        // edits.
        if (step % 7 != 0) continue;
        ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
        // The queries are upper-case against mixed-case lines, so every check also tests case
        // folding; every third name is probed.
        for (int name = 0; name < 40; name += 3) {
            const std::u16string plain = u"PLAIN" + number(name);
            const std::u16string key = u"NAME" + number(name);
            ASSERT_EQ(list.IndexOf(plain), last_index_of(model, plain)) << "step " << step;
            ASSERT_EQ(list.IndexOfName(key), last_index_of_name(model, key)) << "step " << step;
            const std::u16string full = u"name" + number(name) + u"=1";
            ASSERT_EQ(list.IndexOf(full), last_index_of(model, full)) << "step " << step;
        }
    }
    // Additions outnumber deletes three to one, so the list grows. Passing 1,000 lines shows the
    // tables had to grow during edits.
    EXPECT_GT(model.size(), 1000u);
    // A final line-by-line comparison checks that the stored text, not only the lookups, kept up
    // with the model.
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list[static_cast<int>(i)], model[i]);
}

TEST(HashedStringListTest, ClearDropsLinesAndLookupsStartAfresh) {
    TRVHashedStringList list;
    for (int i = 0; i < 600; ++i) list.Add(u"k" + number(i) + u"=v");
    EXPECT_EQ(list.IndexOfName(u"k599"), 599);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear must also empty the lookup tables, or k599 would still be found at its old index.
    EXPECT_EQ(list.IndexOfName(u"k599"), -1);
    list.Add(u"k599=again");
    // A line added after Clear must be indexed from 0 again.
    EXPECT_EQ(list.IndexOfName(u"k599"), 0);
}

}  // namespace
}  // namespace brindle

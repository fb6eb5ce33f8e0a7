// Phrase lookup by position, the manager's four-language table and the
// placeholder filling of phrases.

#include <gtest/gtest.h>

#include "engine/engine_test_support.h"
#include "engine/lang_source.h"
#include "engine/manager_phrases.h"
#include "engine/string_template.h"

namespace brindle::engine_test {
namespace {

TEST(LangSource, LooksPhrasesUpByPosition) {
    TQXLangSource source;
    source.SetLangList({u"[EN]", u"1=One", u"2= padded ", u"3=two\\nlines", u"4=ends with \\", u"no equals sign",
                        u"6=a=b", u"[ru]", u"1=Один"});
    struct Case {
        int number;
        std::u16string_view language;
        std::u16string_view phrase;
    };
    const Case cases[] = {
        {1, u"EN", u"One"},
        {2, u"EN", u" padded "},               // nothing is trimmed
        {3, u"EN", u"two\nlines"},             // backslash-n is a line break
        {4, u"EN", u"ends with \\"},           // a lone backslash stays
        {5, u"EN", u"no equals sign"},         // the whole line
        {6, u"EN", u"a=b"},                    // split at the first "="
        {7, u"EN", u"[ru]"},                   // past the section: the next line, as it is
        {1, u"RU", u"Один"},                   // sections are found without regard to case
        {1, u"en", u"One"},
        {2, u"RU", u""},                       // past the end of the table
        {1, u"DE", u""},                       // unknown language
    };
    for (const Case& c : cases) {
        EXPECT_EQ(source.rLangPhrase(c.number, c.language), c.phrase) << c.number;
    }
}

TEST(ManagerPhrases, FrenchRunsIntoGermanAfterItsNineLines) {
    TQXLangSource source;
    source.SetLangList(manager_phrase_table());
    EXPECT_EQ(source.rLangPhrase(10, u"FR"), u"[DE]");
    EXPECT_EQ(source.rLangPhrase(11, u"FR"), u"Installation Anleitung:");
    EXPECT_EQ(source.rLangPhrase(6, u"FR"), u"Installation Error!");
    EXPECT_EQ(source.rLangPhrase(7, u"FR"), u"");
}

TEST(ManagerPhrases, EveryFullLanguageHasItsTwentyFourPhrases) {
    TQXLangSource source;
    source.SetLangList(manager_phrase_table());
    struct Case {
        std::u16string_view language;
        int number;
        std::u16string_view phrase;
    };
    const Case cases[] = {
        {u"EN", manager_phrase::kStartingInstallation, u"Starting the Installation..."},
        {u"EN", manager_phrase::kRollingBack, u"Rolling back changes..."},
        {u"EN", manager_phrase::kExtracting, u"Extracting:   "},
        {u"EN", manager_phrase::kMyDocuments, u"my documents"},
        {u"RU", manager_phrase::kErrorCode, u" Код ошибки -"},
        {u"RU", manager_phrase::kMyDocuments, u"мои документы"},
        {u"DE", manager_phrase::kUninstallationComplete, u"Die installation ist abgeschlossen."},
        {u"DE", manager_phrase::kMyDocuments, u"Meine Dokumente"},
    };
    for (const Case& c : cases) EXPECT_EQ(source.rLangPhrase(c.number, c.language), c.phrase);
    // The last social link: with a trailing blank except in English.
    EXPECT_EQ(source.rLangPhrase(manager_phrase::kLastSocialLink, u"EN").back(), u's');
    EXPECT_EQ(source.rLangPhrase(manager_phrase::kLastSocialLink, u"RU").back(), u' ');
    EXPECT_EQ(source.rLangPhrase(25, u"EN"), u"[RU]");
}

TEST(StringTemplate, ReplacesEveryOccurrenceWithoutRegardToCase) {
    struct Case {
        std::u16string_view text, pattern, value, result;
    };
    const Case cases[] = {
        {u"File %14% in %15%", u"%14%", u"a.txt", u"File a.txt in %15%"},
        {u"%x% and %X%", u"%x%", u"y", u"y and y"},
        {u"Файл ФАЙЛ файл", u"файл", u"F", u"F F F"},
        {u"aaa", u"aa", u"b", u"ba"},  // left to right, no overlaps
        {u"keep", u"", u"x", u"keep"},
        {u"%1%", u"%1%", u"%1%%1%", u"%1%%1%"},  // the value is not searched again
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetStringTemplate(c.text, c.pattern, c.value), c.result);
        EXPECT_EQ(TQXAction::SetStringTemplate(c.text, c.pattern, c.value), c.result);
    }
}

}  // namespace
}  // namespace brindle::engine_test

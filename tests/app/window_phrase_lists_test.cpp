// The three phrase lists: same length and order, and the spacing the
// window shows as it is stored.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/window_phrase_lists.h"
#include "app/window_phrases.h"
#include "base/text.h"

namespace brindle {
namespace {

// The text of a line, as the manager reads it (after the last "=").
std::u16string TextOf(const std::u16string& line) { return line.substr(line.rfind(u'=') + 1); }

TEST(WindowPhraseLists, AllHaveTheSameNumberedLines) {
    const std::vector<std::vector<std::u16string>> lists = {RussianWindowPhrases(), EnglishWindowPhrases(),
                                                            GermanWindowPhrases()};
    for (const auto& list : lists) {
        ASSERT_EQ(list.size(), static_cast<size_t>(window_phrase::kCount));
        for (size_t i = 0; i < list.size(); ++i) {
            // "N=" or "N =": the number is for people, but a line out of
            // place would shift every phrase after it.
            const std::u16string number = u16(std::to_string(i + 1));
            EXPECT_TRUE(list[i].starts_with(number + u"=") || list[i].starts_with(number + u" ="))
                << utf16_to_utf8(list[i]);
            // One "=" only, or the text would lose its beginning.
            EXPECT_EQ(list[i].find(u'='), list[i].rfind(u'=')) << utf16_to_utf8(list[i]);
        }
    }
}

TEST(WindowPhraseLists, SpacingIsKeptAsStored) {
    const auto ru = RussianWindowPhrases();
    const auto en = EnglishWindowPhrases();
    const auto de = GermanWindowPhrases();
    auto phrase = [](const std::vector<std::u16string>& list, int n) { return TextOf(list[n - 1]); };

    EXPECT_EQ(phrase(en, 36), u" \"Start\" button → \"All Programs\"");
    EXPECT_EQ(phrase(ru, 36)[0], u' ');
    EXPECT_EQ(phrase(en, 41), u"Full installation (recommended) ");
    EXPECT_EQ(phrase(ru, 41), u"Полная установка (Рекомендуется)");
    EXPECT_EQ(phrase(ru, 8), u"Добавить Tessaly  в Избранное");
    EXPECT_EQ(phrase(en, 34).back(), u'"');
    EXPECT_NE(phrase(en, 46).find(u"progress.\\nWait"), std::u16string::npos);
    EXPECT_NE(phrase(ru, 46).find(u"установки. \\nДождитесь"), std::u16string::npos);

    EXPECT_EQ(phrase(de, 17)[0], u' ');
    EXPECT_EQ(phrase(de, 25), phrase(ru, 25));
    EXPECT_EQ(phrase(de, 38), phrase(en, 38));
    EXPECT_NE(phrase(de, 4).find(u"der\u00A0Mod\u00A0wird"), std::u16string::npos);
    EXPECT_EQ(de[46], u"47 = Klicken Sie auf die Schaltflache, um die Mod zu entfernen. ");
    EXPECT_EQ(phrase(de, 48).front(), u' ');
    EXPECT_EQ(phrase(de, 48).back(), u' ');
    EXPECT_EQ(phrase(de, 49).front(), u' ');
    EXPECT_NE(phrase(de, 49).back(), u' ');
}

}  // namespace
}  // namespace brindle

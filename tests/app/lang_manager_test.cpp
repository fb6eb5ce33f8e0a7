// The language manager: registration, selection by name, phrase lookup by
// position, and what a failed selection leaves alone.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TzuLang.h"
#include "app/TzuLangManager.h"
#include "app/window_languages.h"

namespace brindle {
namespace {

// Fixture that puts the window's three languages on one manager and records every name passed to
// OnLangChange, so tests can check which change events fired and in what order.
class LangManagerTest : public ::testing::Test {
protected:
    LangManagerTest() {
        // emplace_back builds an owned u16string from the view, so the recorded name outlives the
        // call.
        manager.OnLangChange = [this](std::u16string_view name) { changes.emplace_back(name); };
    }

    TzuLangManager manager;
    // Declared after manager, so it is built after the manager it registers with and destroyed
    // before it.
    WindowLanguages languages{manager};
    std::vector<std::u16string> changes;
};

TEST_F(LangManagerTest, RegistersTheThreeLanguagesInOrderWithNoneCurrent) {
    const auto& list = manager.Languages();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, u"RU");
    EXPECT_EQ(list[0].lang, &languages.LangRUS);
    EXPECT_EQ(list[1].name, u"EN");
    EXPECT_EQ(list[1].lang, &languages.LangENG);
    EXPECT_EQ(list[2].name, u"DE");
    EXPECT_EQ(list[2].lang, &languages.LangDE);
    EXPECT_EQ(languages.LangRUS.LangLabel(), u"Русский");
    EXPECT_EQ(languages.LangENG.LangLabel(), u"English");
    EXPECT_EQ(languages.LangDE.LangLabel(), u"Deutsch");
    for (const auto& entry : list) EXPECT_FALSE(entry.lang->LangImage().Empty());

    // With nothing selected, the index is -1, there is no current language or picture, and every
    // phrase lookup gives empty text.
    EXPECT_EQ(manager.CurrentLang(), nullptr);
    EXPECT_EQ(manager.CurrentIndex(), -1);
    EXPECT_EQ(manager.rLng(0), u"");
    EXPECT_EQ(manager.rLangPicture(), nullptr);
}

TEST_F(LangManagerTest, SelectsByNameWithoutRegardToCase) {
    // The match ignores case, so "en" finds the language registered as "EN" at position 1.
    EXPECT_TRUE(manager.ChangeLanguage(u"en"));
    EXPECT_EQ(manager.CurrentLang(), &languages.LangENG);
    EXPECT_EQ(manager.CurrentIndex(), 1);
    // The language's own name, not the caller's spelling...
    EXPECT_EQ(manager.rDefaultLanguage(), u"EN");
    // ...while the event hears the caller's.
    EXPECT_EQ(changes, (std::vector<std::u16string>{u"en"}));
    // The picture is compared by address: it is the current language's own image.
    EXPECT_EQ(manager.rLangPicture(), &languages.LangENG.LangImage());
    EXPECT_EQ(manager.rLng(12), u"Exit");
}

TEST_F(LangManagerTest, UnknownNameKeepsTheCurrentLanguage) {
    ASSERT_TRUE(manager.ChangeLanguage(u"DE"));
    changes.clear();

    // A failed selection resets only the index to -1. The current language, its name and its
    // phrases stay German, and no event fires.
    EXPECT_FALSE(manager.ChangeLanguage(u"FR"));
    EXPECT_EQ(manager.CurrentIndex(), -1);
    EXPECT_EQ(manager.CurrentLang(), &languages.LangDE);
    EXPECT_EQ(manager.rDefaultLanguage(), u"DE");
    EXPECT_EQ(manager.rLng(12), u"Beenden");
    EXPECT_TRUE(changes.empty());

    // An empty name matches no language and fails in the same way.
    EXPECT_FALSE(manager.ChangeLanguage(u""));
    EXPECT_EQ(manager.CurrentLang(), &languages.LangDE);
}

struct PhraseCase {
    const char16_t* lang;
    int index;  // zero-based: phrase N is N - 1
    std::u16string expected;
};

TEST_F(LangManagerTest, PhrasesOfEachLanguage) {
    const PhraseCase cases[] = {
        {u"RU", 0, u"Выберите папку с установленной игрой:"},
        {u"RU", 7, u"Добавить Tessaly  в Избранное"},
        {u"RU", 35, u" \"Пуск\" → \"Все программы\""},
        {u"RU", 45, u"В настоящий момент уже выполняется другой процесс установки. \nДождитесь его завершения и "
                    u"повторите попытку."},
        {u"RU", 48, u"Невозможно создать папку. Укажите корректный путь!"},
        {u"EN", 0, u"Select folder with the installed game:"},
        {u"EN", 3, u"Installing, please wait…"},
        {u"EN", 39, u"Installing partners` software"},
        {u"EN", 40, u"Full installation (recommended) "},
        {u"EN", 45, u"Another installation is currently in progress.\nWait for the completion and try again."},
        {u"EN", 48, u"Unable to create the folder. Specify the correct path!"},
        {u"DE", 0, u"Wählen Sie den Ordner mit dem installierten Spiel:"},
        {u"DE", 3, u"Bitte warten, der\u00A0Mod\u00A0wird installiert..."},
        {u"DE", 24, u"Откат предыдущих действий..."},
        {u"DE", 37, u"Uninstalling:"},
        // "47 = text ": the blanks around the "=" belong to the text.
        {u"DE", 46, u" Klicken Sie auf die Schaltflache, um die Mod zu entfernen. "},
        {u"DE", 48, u" Der Ordner kann nicht erstellt werden. Geben Sie einen korrekten Pfad an!"},
    };
    // Each case selects its language again, so the cases can come in any order. The failure
    // message gives the one-based phrase number.
    for (const auto& c : cases) {
        ASSERT_TRUE(manager.ChangeLanguage(c.lang));
        EXPECT_EQ(manager.rLng(c.index), c.expected) << "phrase " << c.index + 1;
    }
}

TEST_F(LangManagerTest, PositionsOutsideTheListGiveEmptyText) {
    ASSERT_TRUE(manager.ChangeLanguage(u"RU"));
    // The list holds 49 phrases, so index 49 is the first one past the end. Negative and very
    // large indexes also give empty text.
    EXPECT_EQ(manager.rLng(49), u"");
    EXPECT_EQ(manager.rLng(-1), u"");
    EXPECT_EQ(manager.rLng(1'000'000), u"");
}

TEST(LangPhraseLines, TextIsWhatFollowsTheLastEqualsSign) {
    TzuLangManager manager;
    TzuLang lang;
    lang.SetLangName(u"XX");
    // Phrases go by their place in the list, not by the number before "=": "7=a=b" is at index 0
    // and gives "b". A line with no "=" is kept whole, and "3=" gives empty text.
    lang.SetLanguageList({
        u"7=a=b",
        u"no equals sign",
        u"3=",
        u"4=two\\n\\nbreaks",
        u"5=back\\slash and a trailing \\",
        u"6=\\\\n",
    });
    // Registering with the manager makes the language selectable; the lowercase "xx" still finds
    // it.
    lang.SetLangManager(&manager);
    ASSERT_TRUE(manager.ChangeLanguage(u"xx"));
    EXPECT_EQ(manager.rLng(0), u"b");
    EXPECT_EQ(manager.rLng(1), u"no equals sign");
    EXPECT_EQ(manager.rLng(2), u"");
    // Each backslash-n pair becomes a line break. Any other backslash stays, including a trailing
    // one.
    EXPECT_EQ(manager.rLng(3), u"two\n\nbreaks");
    EXPECT_EQ(manager.rLng(4), u"back\\slash and a trailing \\");
    // The first backslash stays; the second one and the n make the break.
    EXPECT_EQ(manager.rLng(5), u"\\\n");
}

TEST(LangRegistration, NameIsTheOneAtRegistrationAndTheFirstOfTwinsWins) {
    TzuLangManager manager;
    TzuLang first, second;
    first.SetLangName(u"XX");
    first.SetLanguageList({u"1=first"});
    second.SetLangName(u"xx");
    second.SetLanguageList({u"1=second"});
    first.SetLangManager(&manager);
    second.SetLangManager(&manager);
    // Renamed after registering: the list keeps the old name.
    first.SetLangName(u"YY");

    ASSERT_EQ(manager.Languages().size(), 2u);
    EXPECT_EQ(manager.Languages()[0].name, u"XX");
    // Selection matches the name stored at registration, so "YY" fails. "XX" matches both "XX" and
    // "xx", and the first one registered wins: index 0, phrase "first".
    EXPECT_FALSE(manager.ChangeLanguage(u"YY"));
    ASSERT_TRUE(manager.ChangeLanguage(u"XX"));
    EXPECT_EQ(manager.rLng(0), u"first");
    EXPECT_EQ(manager.CurrentIndex(), 0);
    // The reported name is the language's own current name, not the one stored at registration.
    EXPECT_EQ(manager.rDefaultLanguage(), u"YY");
}

TEST_F(LangManagerTest, SettingDefaultLanguageKeepsTheGivenName) {
    // This selects like ChangeLanguage, but the given spelling "de" is stored as the name and
    // passed to the event.
    manager.wDefaultLanguage(u"de");
    EXPECT_EQ(manager.rDefaultLanguage(), u"de");
    EXPECT_EQ(manager.CurrentLang(), &languages.LangDE);
    EXPECT_EQ(manager.CurrentIndex(), 2);
    EXPECT_EQ(changes, (std::vector<std::u16string>{u"de"}));

    // An unknown name changes nothing but the index: the name still
    // belongs to the language in use, so saving it later keeps the choice.
    manager.wDefaultLanguage(u"FR");
    EXPECT_EQ(manager.CurrentIndex(), -1);
    EXPECT_EQ(manager.rDefaultLanguage(), u"de");
    EXPECT_EQ(manager.CurrentLang(), &languages.LangDE);
    EXPECT_EQ(changes.size(), 1u);
}

TEST(LangLifetime, NeitherSideKeepsAFreedPartner) {
    TzuLangManager manager;
    auto keep = std::make_unique<TzuLang>();
    auto gone = std::make_unique<TzuLang>();
    keep->SetLangName(u"AA");
    gone->SetLangName(u"BB");
    gone->SetLanguageList({u"1=bb"});
    keep->SetLangManager(&manager);
    gone->SetLangManager(&manager);
    // At this point the list is AA, BB and the current language BB is at index 1.
    ASSERT_TRUE(manager.ChangeLanguage(u"BB"));

    {
        // A language before the current one goes: the current one moves up.
        TzuLang first;
        first.SetLangName(u"00");
        // "00" is appended third: AA, BB, 00.
        first.SetLangManager(&manager);
        ASSERT_TRUE(manager.ChangeLanguage(u"BB"));
        ASSERT_EQ(manager.CurrentIndex(), 1);
        keep->SetLangManager(nullptr);
        // Removing AA from index 0 shifts BB from index 1 to index 0.
        EXPECT_EQ(manager.CurrentIndex(), 0);
        // Registering again appends AA at the end: BB, 00, AA.
        keep->SetLangManager(&manager);
    }
    // "00" unregisters itself when it is destroyed. It sat after BB, so the index stays 0.
    EXPECT_EQ(manager.CurrentIndex(), 0);

    // Destroying the current language removes it and clears the selection, leaving only AA.
    gone.reset();
    ASSERT_EQ(manager.Languages().size(), 1u);
    EXPECT_EQ(manager.CurrentIndex(), -1);
    EXPECT_EQ(manager.CurrentLang(), nullptr);
    EXPECT_EQ(manager.rLng(0), u"");
    EXPECT_FALSE(manager.ChangeLanguage(u"BB"));

    // A language that moves to another manager leaves the first one.
    TzuLangManager other;
    // A language belongs to one manager at a time, so joining another removes it from the first.
    keep->SetLangManager(&other);
    EXPECT_TRUE(manager.Languages().empty());
    ASSERT_EQ(other.Languages().size(), 1u);

    {
        TzuLangManager short_lived;
        keep->SetLangManager(&short_lived);
    }
    // A manager destroyed while it still holds a language clears that language's link back to it.
    EXPECT_EQ(keep->LangManager(), nullptr);
    EXPECT_TRUE(other.Languages().empty());
}

TEST_F(LangManagerTest, HandlerMaySelectAnotherLanguage) {
    // A handler that switches on, as the window does when it re-applies
    // its language; the second change is raised from inside the first.
    manager.OnLangChange = [this](std::u16string_view name) {
        changes.emplace_back(name);
        // Calls ChangeLanguage again from inside the change event.
        if (name == u"EN") manager.ChangeLanguage(u"DE");
    };
    ASSERT_TRUE(manager.ChangeLanguage(u"EN"));
    // Both events fire in order, and the inner selection is the one that remains.
    EXPECT_EQ(changes, (std::vector<std::u16string>{u"EN", u"DE"}));
    EXPECT_EQ(manager.rDefaultLanguage(), u"DE");
}

}  // namespace
}  // namespace brindle

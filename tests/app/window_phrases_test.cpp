// The main window's texts after a language change, for the window's
// states: installer or uninstaller, automatic or manual, the pages, a run
// in progress, a failed run, partner offers and the unchecked-mod notice.

#include <string>

#include <gtest/gtest.h>

#include "app/TzuLangManager.h"
#include "app/window_languages.h"
#include "app/window_phrases.h"

namespace brindle {
namespace {

using namespace window_phrase;

// Each test switches the shared manager's language through Make and then builds its expected
// values with P. P reads from whatever language was loaded last, so the expectations check which
// phrase the window picks, not its wording.
class WindowPhrasesTest : public ::testing::Test {
protected:
    // Records a failure, without stopping the test, if ChangeLanguage refuses the code. Either way
    // it builds the texts from the manager as it stands after the call.
    WindowPhrases Make(const char16_t* lang, const WindowPhraseInputs& in) {
        EXPECT_TRUE(manager.ChangeLanguage(lang));
        return MakeWindowPhrases(manager, in);
    }
    // Phrase n of the language loaded by the most recent Make.
    std::u16string P(int n) const { return WindowPhrase(manager, n); }

    // Declared before `languages`, which is built from it. Members are initialised in declaration
    // order, so swapping the two would hand `languages` a manager not yet constructed.
    TzuLangManager manager;
    WindowLanguages languages{manager};
};

// One row of the selection-page table: three inputs, and the phrases and Start-menu choice the
// page must then show.
struct SelectionCase {
    bool installator;
    bool automatic;
    bool folderHasGame;
    int selectFolder;  // phrase of lblSelectFolder
    int button;        // phrase of btnInstall
    bool startMenuInfo;  // lblInfo points to the uninstaller in the Start menu (else phrase 37)
};

// Every row runs in English and in Russian. A branch that chose its phrase by the wrong input
// therefore fails in both languages, not just in one wording.
TEST_F(WindowPhrasesTest, SelectionPageForEachModeInTwoLanguages) {
    // Only the automatic installer points to the uninstaller's Start-menu place. The uninstaller's
    // button is kRemove in every row, and its folder label depends only on whether the folder
    // holds the game, never on the mode.
    const SelectionCase cases[] = {
        {true, true, false, kSelectGameFolder, kInstall, true},
        {true, false, false, kSelectManualFolder, kInstall, false},
        // An uninstaller asks for the folder only when its game is gone.
        {false, true, true, kClickToRemove, kRemove, false},
        {false, true, false, kSelectGameFolder, kRemove, false},
        {false, false, false, kSelectGameFolder, kRemove, false},
        {false, false, true, kClickToRemove, kRemove, false},
    };
    for (const char16_t* lang : {u"EN", u"RU"}) {
        for (const auto& c : cases) {
            // Labels each failure with its language and row, since the same loop body runs twelve
            // times.
            SCOPED_TRACE(::testing::Message() << (lang[0] == u'E' ? "EN" : "RU") << " installator=" << c.installator
                                              << " automatic=" << c.automatic << " game=" << c.folderHasGame);
            WindowPhraseInputs in;
            in.Installator = c.installator;
            in.AutoInstall = c.automatic;
            in.FolderHasGame = c.folderHasGame;
            const WindowPhrases out = Make(lang, in);

            EXPECT_EQ(out.lblSelectFolder, P(c.selectFolder));
            EXPECT_EQ(out.btnInstall, P(c.button));
            // The Start-menu line is phrase kUninstallerPlace, the folder name and a closing
            // quote. With the default account the folder carries no number suffix.
            EXPECT_EQ(out.lblInfo, c.startMenuInfo ? P(kUninstallerPlace) + u"GTA San Andreas\"" : P(kVisitAgain));
            // On the selection page the status already holds the success phrase, chosen by
            // Installator alone.
            EXPECT_EQ(out.lblStatus, P(c.installator ? kInstallSucceeded : kRemoveSucceeded));
            EXPECT_EQ(out.btnTypeInstallItems, (std::vector<std::u16string>{P(kTypeAutomatic), P(kTypeManual)}));
            // Index 0 is the automatic entry and 1 the manual one, in the order of
            // btnTypeInstallItems.
            EXPECT_EQ(out.btnTypeInstallItemIndex, c.automatic ? 0 : 1);
            EXPECT_FALSE(out.lblModName) << "the mod's name stays on the selection page";
            // The status colour and both links stay unset here; the failed-run test shows when
            // they are set.
            EXPECT_FALSE(out.lblStatusColor);
            EXPECT_FALSE(out.lblForumLink);
            EXPECT_FALSE(out.lblAdminLink);
        }
    }
}

TEST_F(WindowPhrasesTest, FixedTextsFollowTheLanguage) {
    const WindowPhrases ru = Make(u"RU", {});
    EXPECT_EQ(ru.btnExit, u"Выход");
    EXPECT_EQ(ru.btnOpen, u"обзор");
    EXPECT_EQ(ru.lblSave, u"Запомнить");
    EXPECT_EQ(ru.lblTypeInstall, u"Тип установки");
    EXPECT_EQ(ru.lblToolBar, u"Установить наш тулбар");
    EXPECT_EQ(ru.lblToolBarAbout, u"(подробнее)");
    EXPECT_EQ(ru.lblFavorite, u"Добавить Tessaly  в Избранное");
    EXPECT_EQ(ru.lblShorcut, u"Поместить ярлык Tessaly на рабочий стол");
    EXPECT_EQ(ru.lblCustomInstall, u"Полная установка (Рекомендуется)");
    EXPECT_EQ(ru.lblUserInstall, u"Выборочная установка");
    EXPECT_EQ(ru.imgLangCaption, u"RU");
    EXPECT_EQ(ru.imgLangHint, u"Нажмите, чтобы сменить язык");

    // The code is accepted in lower case, yet the caption comes out as "DE".
    const WindowPhrases de = Make(u"de", {});
    EXPECT_EQ(de.imgLangCaption, u"DE");
    EXPECT_EQ(de.btnExit, u"Beenden");
}

TEST_F(WindowPhrasesTest, RunInProgress) {
    WindowPhraseInputs in;
    in.Running = true;
    // Step 2 is the page after the start; together with Running it gives the progress texts.
    in.Step = 2;
    WindowPhrases out = Make(u"EN", in);
    EXPECT_EQ(out.lblModName, u"Installing:");
    EXPECT_EQ(out.lblStatus, u"Installing, please wait…");

    // The uninstaller's title stays its own on the progress page.
    in.Installator = false;
    // Only Installator differs from the run above. Note that the uninstaller's English status ends
    // in three dots, where the installer's ends in a single ellipsis character.
    out = Make(u"EN", in);
    EXPECT_EQ(out.lblModName, u"Uninstalling:");
    EXPECT_EQ(out.lblStatus, u"Uninstalling, please wait...");
    out = Make(u"RU", in);
    EXPECT_EQ(out.lblModName, u"Процесс удаления:");
}

TEST_F(WindowPhrasesTest, FailedRunShowsRedStatusAndContacts) {
    WindowPhraseInputs in;
    // Reversing together with RunFinished at step 2 is the failed-run page.
    in.Reversing = true;
    in.RunFinished = true;
    in.Step = 2;
    const WindowPhrases out = Make(u"EN", in);
    EXPECT_EQ(out.lblStatus, u"Installation failed!");
    EXPECT_EQ(out.lblStatusColor, kFailedStatusColor);
    // Pins the constant's value, so changing it breaks this test and not only the comparison
    // above.
    EXPECT_EQ(kFailedStatusColor, 0x5151FFu);
    EXPECT_EQ(out.lblInfo, P(kContactUs));
    EXPECT_EQ(out.lblForumLink, u"Forum");
    EXPECT_EQ(out.lblAdminLink, u"Feedback");
    EXPECT_EQ(out.btnInstall, u"Finish");
    // The title keeps the installing wording on the failed page; only the status, info, links and
    // button change.
    EXPECT_EQ(out.lblModName, u"Installing:");

    // A failed uninstall says so in its own words.
    in.Installator = false;
    WindowPhrases uninstall = Make(u"EN", in);
    EXPECT_EQ(uninstall.lblStatus, u"Uninstalling failed!");
    EXPECT_EQ(uninstall.lblStatusColor, kFailedStatusColor);
    EXPECT_EQ(uninstall.lblInfo, P(kContactUs));
    // Russian wording of the same failed uninstall, to show the choice holds beyond English.
    uninstall = Make(u"RU", in);
    EXPECT_EQ(uninstall.lblStatus, u"Удаление не удалось!");
}

TEST_F(WindowPhrasesTest, FinishPageNamesTheAccountsStartMenuFolder) {
    WindowPhraseInputs in;
    in.RunFinished = true;
    in.Step = 2;
    // The account picks the folder suffix. Accounts 0 and 1 give the plain folder name, while 2
    // and above append the number in parentheses, so 12 gives "(12)".
    for (const auto& [account, folder] : std::initializer_list<std::pair<int, std::u16string>>{
             {0, u"GTA San Andreas"}, {1, u"GTA San Andreas"}, {2, u"GTA San Andreas(2)"}, {12, u"GTA San Andreas(12)"}}) {
        in.CurrentAccount = account;
        const WindowPhrases out = Make(u"RU", in);
        EXPECT_EQ(out.lblInfo, P(kUninstallerPlace) + folder + u"\"") << account;
        EXPECT_EQ(out.lblStatus, u"Установка успешно завершена! Удачной игры!");
        EXPECT_EQ(out.btnInstall, u"завершить");
    }
}

// Where the shortcut went to the desktop's applications menu (Linux), the
// finish page names that menu, not "Start" and "All Programs".
TEST_F(WindowPhrasesTest, FinishPageNamesTheDesktopMenuWhereTheShortcutWentThere) {
    struct Case {
        const char16_t* lang;
        std::u16string_view menu;        // what the text must name
        std::u16string_view startMenu;   // what it must not
    };
    // Each language names its own desktop menu and its own Start-menu words, so a text left in
    // another language fails.
    const Case cases[] = {
        {u"EN", u"applications menu", u"All Programs"},
        {u"RU", u"меню приложений", u"Все программы"},
        {u"DE", u"Anwendungsmenü", u"Alle Programme"},
    };
    WindowPhraseInputs in;
    in.RunFinished = true;
    in.Step = 2;
    // Account 2, so the "(2)" suffix is also checked in the desktop-menu form.
    in.CurrentAccount = 2;
    in.DesktopMenu = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang, c.lang + 2));
        const WindowPhrases out = Make(c.lang, in);
        // DesktopMenuUninstallerPlace takes the place of phrase kUninstallerPlace; the folder and
        // closing quote follow it as before.
        EXPECT_EQ(out.lblInfo, DesktopMenuUninstallerPlace(c.lang) + u"GTA San Andreas(2)\"");
        EXPECT_NE(out.lblInfo.find(c.menu), std::u16string::npos);
        EXPECT_EQ(out.lblInfo.find(c.startMenu), std::u16string::npos);
        // The Start-menu phrase must itself contain the searched words. Otherwise their absence
        // above would prove nothing.
        EXPECT_NE(P(kUninstallerPlace).find(c.startMenu), std::u16string::npos);
    }
    // Manual installations and failed runs say what they said.
    in.AutoInstall = false;
    // DesktopMenu has no effect on the manual and failed cases: both keep the phrases they show
    // without it.
    const std::u16string manual = Make(u"EN", in).lblInfo;
    EXPECT_EQ(manual, P(kVisitAgain));
    in.AutoInstall = true;
    in.Reversing = true;
    const std::u16string failed = Make(u"EN", in).lblInfo;
    EXPECT_EQ(failed, P(kContactUs));
}

TEST_F(WindowPhrasesTest, PartnerOffersChangeTheButtonAndTitle) {
    WindowPhraseInputs in;
    in.HasOffers = true;
    // With offers, the selection page's button reads Next instead of Install, and the title is
    // left alone.
    WindowPhrases out = Make(u"EN", in);
    EXPECT_EQ(out.btnInstall, u"Next");
    EXPECT_FALSE(out.lblModName);

    // At step 1 the button switches back to Install and the title names the partner software.
    in.Step = 1;  // the offers page
    out = Make(u"EN", in);
    EXPECT_EQ(out.btnInstall, u"Install");
    EXPECT_EQ(out.lblModName, u"Installing partners` software");

    // Without offers, step 1 is the selection page after a refused start:
    // the mod's name stays.
    in.HasOffers = false;
    // Only HasOffers differs from the call above, and that alone decides whether step 1 changes
    // the title.
    out = Make(u"EN", in);
    EXPECT_EQ(out.btnInstall, u"Install");
    EXPECT_FALSE(out.lblModName);
}

TEST_F(WindowPhrasesTest, UncheckedModNoticeInUpperCase) {
    WindowPhraseInputs in;
    in.Publish = false;
    for (const auto& [lang, attention] : std::initializer_list<std::pair<const char16_t*, std::u16string>>{
             {u"RU", u"ВНИМАНИЕ!"}, {u"EN", u"ATTENTION!"}, {u"DE", u"ACHTUNG!"}}) {
        // The attention label is expected in upper case in every language, while the notice itself
        // is phrase kNotChecked as stored.
        const WindowPhrases out = Make(lang, in);
        EXPECT_FALSE(out.hidePublishWarning);
        EXPECT_EQ(out.lblAchtung, attention);
        EXPECT_EQ(out.lblBublished, P(kNotChecked));
    }

    in.Publish = true;
    // A published mod hides the warning and leaves both of its labels unset.
    const WindowPhrases out = Make(u"RU", in);
    EXPECT_TRUE(out.hidePublishWarning);
    EXPECT_FALSE(out.lblAchtung);
    EXPECT_FALSE(out.lblBublished);
}

// Unlike to_upper, which keeps ß as one unit, DisplayUpperCase turns ß into "SS". The text can
// therefore grow: "Größe" has 5 units and "GRÖSSE" has 6.
TEST(DisplayUpperCase, CyrillicAndGerman) {
    EXPECT_EQ(DisplayUpperCase(u"ёлка, Щука и ъ"), u"ЁЛКА, ЩУКА И Ъ");
    EXPECT_EQ(DisplayUpperCase(u"Größe über äußerst"), u"GRÖSSE ÜBER ÄUSSERST");
    EXPECT_EQ(DisplayUpperCase(u"already UPPER 123!"), u"ALREADY UPPER 123!");
}

TEST(WindowPhrasesWithoutLanguage, EverythingEmpty) {
    TzuLangManager manager;
    // With no language loaded, the lookups give empty text. The button and the attention label
    // come out as empty strings, not as unset fields.
    const WindowPhrases out = MakeWindowPhrases(manager, {});
    EXPECT_EQ(out.btnInstall, u"");
    EXPECT_EQ(out.lblAchtung, u"");
}

}  // namespace
}  // namespace brindle

/*
 * Tests a tabbed grid of picture buttons: its clamped settings and the language fragments that
 * name tabs and pictures. It also covers how pictures are ordered, how replaced models are
 * disabled with a hint, and how clicks on pictures and tabs behave. The fixture gives the control
 * solid tab skins and a picture background. It sets margins of 10 around the grid and between
 * columns, and 20 between rows. Langs holds one section per language: phrase 0 carries a <model>
 * placeholder and phrase 1 a short label. Picture clicks are recorded with their name, index, tab
 * and id.
 */
#include "controls/VelaPageGraphicControl.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "gui/gui_test_support.h"

namespace brindle::controls {
namespace {

using gui::FromTColor;
using gui::test::GuiHarness;
using gui::test::Solid;

// Distinct solid colours let frame pixels show which skin was drawn where.
constexpr gui::TColor kTab = 0x404040, kActive = 0x00A0FF, kBack = 0x203040;

// The chooser window's grid, made smaller: 40 x 30 pictures, three a row.
class PageGraphicTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.SetBounds(0, 0, 400, 300);
        page.SetTabSkin(Solid(20, 18, kTab));
        page.SetActiveTabSkin(Solid(20, 22, kActive));
        page.SetPictureBack(Solid(40, 30, kBack));
        page.TabsTop = 10;
        page.SetTopFirstImageMargin(10);
        page.SetTopImageMargin(20);
        page.SetLeftFirstImageMargin(10);
        page.SetImageMargin(10);
        // Each language section is a bracketed code followed by numbered phrases on CRLF-separated
        // lines.
        page.Langs = u"[en]\r\n0=Model is replaced by <model>\r\n1=Replaced\r\n[ru]\r\n0=Модель заменена на <model>\r\n1=Заменено";
        page.OnImageClick = [this](gui::Control&, std::u16string& name, std::u16string&, int& index,
                                   std::u16string& tab, int& id) {
            clicks.push_back({name, index, tab, id});
        };
    }
    static std::u16string Model(int id, const std::u16string& en) {
        // Builds a picture's name fragment in the same form as the page fragments: an id section
        // with an en line.
        return u"[" + utf8_to_utf16(std::to_string(id)) + u"]\r\nen=" + en;
    }
    void AddModels(int page_index) {
        page.AddImage(u"", page_index, Solid(40, 30, 0x0000FF), true, u"", Model(400, u"Stallion"), 400);
        page.AddImage(u"", page_index, Solid(40, 30, 0x00FF00), true, u"", Model(43948, u"Zebra"), 43948);
        page.AddImage(u"", page_index, Solid(40, 30, 0xFF0000), true, u"", Model(401, u"Bravura"), 401);
        // The language is set after the pictures are added so that their names resolve and they
        // are sorted by them.
        page.SetLanguage(u"en");
    }
    struct Clicked {
        std::u16string name;
        int index;
        std::u16string tab;
        int id;
    };
    GuiHarness h{420, 320};
    VelaPageGraphicControl page{&h.form};
    std::vector<Clicked> clicks;
};

TEST_F(PageGraphicTest, SettingsAndCaptionsFromFragments) {
    page.SetDisableAlphaValue(150);
    // Transparency is capped at 100, the line count is at least 1, and margins are at least 0.
    EXPECT_EQ(page.DisableAlphaValue(), 100);
    page.SetLineCount(0);
    EXPECT_EQ(page.LineCount(), 1);
    page.SetImageMargin(-4);
    EXPECT_EQ(page.ImageMargin(), 0);
    // No fragment has a "de" line, so the first tab shows its en name. The second has no en line
    // and shows "All".
    EXPECT_EQ(page.AddPage(u"[3]\r\nru=Машины\r\nen=Cars", 3, u"de"), 0);
    EXPECT_EQ(page.AddPage(u"[5]\r\nru=Байки", 5, u"de"), 1);
    EXPECT_EQ(page.Tabs(), (std::vector<std::u16string>{u"Cars", u"All"}));
    // Switching to ru renames both tabs and takes the disabled label from phrase 1.
    page.SetLanguage(u"ru");
    EXPECT_EQ(page.Tabs(), (std::vector<std::u16string>{u"Машины", u"Байки"}));
    EXPECT_EQ(page.LabelDisableText, u"Заменено");
    // Phrase 0 gets its <model> placeholder replaced by the argument; an empty argument gives an
    // empty result.
    EXPECT_EQ(page.GenerateLangPhrase(u"Bus"), u"Модель заменена на Bus");
    EXPECT_EQ(page.GenerateLangPhrase(u""), u"");
}

TEST_F(PageGraphicTest, DefaultModelComesFirstAndIsNeverReplaced) {
    // This overload takes a plain tab name instead of a fragment.
    page.AddPage(u"Cars", u"", 3);
    AddModels(0);
    // Model 43948 comes first even though it was added second; the rest follow by name, so Bravura
    // comes before Stallion.
    EXPECT_EQ(page.FGetPicture(0)->model, 43948);
    EXPECT_EQ(page.FGetPicture(1)->name, u"Bravura");
    EXPECT_EQ(page.FGetPicture(2)->name, u"Stallion");
    // The replacement map is applied when the control is drawn, hence the frame before the checks.
    page.SetDisabledNames({{43948, u"Other mod"}, {400, u"Other mod"}});
    h.Frame();
    EXPECT_TRUE(page.FGetPicture(0)->enabled);
    EXPECT_FALSE(page.FGetPicture(2)->enabled);
    // The hint is phrase 0 with the replacing mod's name put in for <model>.
    EXPECT_EQ(page.FGetPicture(2)->hint, u"Model is replaced by Other mod");
}

TEST_F(PageGraphicTest, ClicksOnPicturesAndTabs) {
    page.AddPage(u"[3]\r\nen=Cars", 3, u"en");
    page.AddPage(u"[4]\r\nen=Bikes", 4, u"en");
    AddModels(0);
    std::vector<int> tab_clicks;
    page.OnTabClick = [&](gui::Control&, const std::u16string&, int index) { tab_clicks.push_back(index); };
    h.Frame();
    const gui::Rect r = page.FGetPicture(1)->rect;
    // The second column starts at 10 + 40 + 10 = 60: first margin, picture width, then image
    // margin.
    EXPECT_EQ(r.left, 10 + 50);  // second column
    h.ClickAt(r.left + 5, r.top + 5);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].name, u"Bravura");
    EXPECT_EQ(clicks[0].index, 1);
    EXPECT_EQ(clicks[0].tab, u"Cars");
    EXPECT_EQ(clicks[0].id, 401);
    EXPECT_EQ(h.backend.CurrentCursor(), gui::TCursor::crHandPoint);
    // The second tab (inactive) sits to the right of the active one.
    h.ClickAt(20 + 65 + 30, 10 + 22 - 3);
    EXPECT_EQ(tab_clicks, std::vector<int>{1});
    // A click on an inactive tab both raises OnTabClick and activates that tab.
    EXPECT_EQ(page.ActiveTabIndex(), 1);
    h.Frame();  // a page without pictures draws no grid
}

// Nothing to lay out: no division by a missing picture's height, no scroll
// range, no picture under a click.
TEST_F(PageGraphicTest, APageWithoutPicturesOrWithAnEmptyFirstPictureHasNoGrid) {
    page.AddPage(u"[3]\r\nen=Cars", 3, u"en");
    page.AddPage(u"[4]\r\nen=Bikes", 4, u"en");
    page.SetActiveTab(0);
    // Scrolling a page that has no pictures leaves the scroll range at 0.
    page.Scroll(40);
    EXPECT_EQ(page.GetScrollCount(), 0);
    // With no pictures, the grid area still shows the form's own colour.
    EXPECT_EQ(h.Frame().At(30, 100), FromTColor(h.form.Color()));
    h.ClickAt(30, 100);
    EXPECT_TRUE(clicks.empty());

    // Sorted first by its name, the empty picture sets the grid's size.
    page.AddImage(u"", 0, gui::Picture(), true, u"", Model(400, u"Admiral"), 400);
    page.AddImage(u"", 0, Solid(40, 30, 0x0000FF), true, u"", Model(401, u"Bravura"), 401);
    page.SetLanguage(u"en");
    // "Admiral" sorts before "Bravura", so the empty picture comes first.
    EXPECT_EQ(page.FGetPicture(0)->model, 400);
    EXPECT_EQ(page.GetScrollCount(), 0);
    const gui::Bitmap& f = h.Frame();
    EXPECT_EQ(f.At(15, 50), FromTColor(h.form.Color()));
    // The blue picture in the second column is not drawn, because the empty first picture gives
    // the grid no size.
    EXPECT_NE(f.At(65, 50), FromTColor(0x0000FF));
    h.ClickAt(15, 50);
    h.ClickAt(65, 50);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PageGraphicTest, ASingleTabIsDrawnAsActive) {
    page.AddPage(u"Cars", u"", 3);
    const gui::Bitmap& f = h.Frame();
    EXPECT_EQ(f.At(5, 12), FromTColor(kActive));  // the active skin at TabsTop
}

TEST_F(PageGraphicTest, NothingIsDrawnWithoutTabSkins) {
    // Without the inactive tab skin, neither the tabs nor the pictures are painted.
    page.SetTabSkin(gui::Picture());
    page.AddPage(u"Cars", u"", 3);
    AddModels(0);
    EXPECT_EQ(h.Frame().At(15, 60), FromTColor(h.form.Color()));
}

}  // namespace
}  // namespace brindle::controls

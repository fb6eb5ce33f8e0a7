// The main window's side of the data records (name and description,
// author and uploader, screenshots, model choice), the screenshot viewers
// used alternately, the links and the model chooser's button, driven
// headless on fake services.

#include <gtest/gtest.h>

#include "app/main_window_test_support.h"
#include "app/url_encode.h"
#include "base/bytes.h"
#include "base/text.h"
#include "engine/distribution_site.h"
#include "gui/link_dialog.h"
#include "gui/png_encoder.h"
#include "platform/fake/fake_url_opener.h"
#include "../gui/gui_test_support.h"

namespace brindle::app_test {
namespace {

using engine_test::PackagePlan;
using engine_test::PackageRecord;

// Encodes a single-colour bitmap of the given size as PNG bytes.
std::vector<uint8_t> Png(int width, int height, gui::Pixel colour) {
    return gui::EncodePng(gui::Bitmap(width, height, colour));
}

// Copies the chars byte by byte, so UTF-8 text such as "Вася" becomes its 8 UTF-8 bytes.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Picture i measures (320 + 20i) by (200 + 10i). Three pictures are 320x200, 340x210 and 360x220,
// and the viewer tests check the 320 and 340 widths. The colours repeat every four pictures.
PackageRecord Screenshots(int count) {
    ScrinRecord record;
    const gui::Pixel colours[] = {gui::MakePixel(200, 60, 60), gui::MakePixel(60, 160, 60),
                                  gui::MakePixel(60, 80, 200), gui::MakePixel(200, 200, 60)};
    for (int i = 0; i < count; ++i) {
        record.pictures.push_back(ScrinEntry{4, Png(320 + 20 * i, 200 + 10 * i, colours[i % 4])});
    }
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return PackageRecord{'V', 2, out.take()};
}

// The uploader id goes only into tag 4's numeric field; every other tag gets 0. With tag 10 this
// means no model is preselected.
PackageRecord XTags(std::vector<std::pair<uint32_t, std::string>> values, uint32_t uploaderId = 0) {
    XTagRecord record;
    for (auto& [tag, value] : values) {
        record.tags.push_back(XTag{tag, tag == 4 ? uploaderId : 0, Bytes(value)});
    }
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return PackageRecord{'V', 3, out.take()};
}

// For example, ModelText(267, "Admiral", "Модель") gives
// "[267]\r\nen=Admiral\r\nru=Модель\r\n[N3]\r\n0=model267.dff\r\n".
std::string ModelText(uint32_t id, std::string_view en, std::string_view ru) {
    return "[" + std::to_string(id) + "]\r\nen=" + std::string(en) + "\r\nru=" + std::string(ru) +
           "\r\n[N3]\r\n0=model" + std::to_string(id) + ".dff\r\n";
}

// The names cycle by position through Admiral, Bullet and Cheetah. Models({267, 411, 560}) names
// 560 "Cheetah", and Models({267, 43948}) names 43948 "Bullet", as the tests expect.
PackageRecord Models(std::vector<uint32_t> ids) {
    ModelChoiceRecord record;
    ModelPage page;
    page.kind = model_choice::kAllModelsKind;
    page.caption = "[1]\r\nen=All\r\nru=Все\r\n";
    const char* names[] = {"Admiral", "Bullet", "Cheetah"};
    for (size_t i = 0; i < ids.size(); ++i) {
        page.pictures.push_back(ModelPicture{ids[i], Png(100, 90, gui::MakePixel(90, 90, 200)),
                                             ModelText(ids[i], names[i % 3], "Модель")});
    }
    record.pages.push_back(std::move(page));
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return PackageRecord{'V', 6, out.take()};
}

class MainWindowPresentation : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddRememberedGame(kGame);
    }

    // The plan has header records only. The Process is kept in the fixture, so the returned
    // reference stays valid after Start returns. Links is set after start-up, so only links opened
    // after start-up reach the fake opener.
    TfrmMain& Start(std::vector<PackageRecord> header) {
        PackagePlan plan;
        plan.header = std::move(header);
        machine.AddPackage(kInstaller, plan);
        process = std::make_unique<Process>(machine, kInstaller);
        TfrmMain& w = process->Start();
        w.Links = &links;
        return w;
    }

    // 100 ms of timer time lets a viewer fade fully in or out, as the alpha checks after each call
    // show.
    void Fade() { process->timers.RunFor(process->clock, 100); }

    // Members are destroyed in reverse order. The Process, whose window points at `links`, goes
    // first, before the opener and the machine.
    Machine machine;
    FakeUrlOpener links;
    std::unique_ptr<Process> process;
};

TEST_F(MainWindowPresentation, PackageWithoutCreditsScreenshotsOrModels) {
    // With no header records the window falls back to the package's own name and description.
    TfrmMain& w = Start({});
    EXPECT_TRUE(w.lblModName.Visible());
    EXPECT_EQ(w.lblModName.Caption(), u"Новый автомобиль");
    EXPECT_EQ(w.lblDescription.Caption(), u"First\r\nSecond");
    EXPECT_TRUE(w.lblDescription.Visible());
    // The name sits in its frame at the record's offsets (left 4, top 8).
    EXPECT_EQ(w.lblModName.Left(), w.imgModFrame.Left() + 4);
    EXPECT_EQ(w.lblModName.Top(), w.imgModFrame.Top() + 8);
    // Every control tied to credits, model choice or screenshots stays hidden.
    for (gui::Control* hidden : std::initializer_list<gui::Control*>{
             &w.imgAutorFrame, &w.lblAutorNameCaption, &w.lblAutorName, &w.lblWebCaption, &w.lblUploaderText,
             &w.btnRPM, &w.lblNameReplaseModel, &w.lblReplaseModelText, &w.RVImageScroll}) {
        EXPECT_FALSE(hidden->Visible());
    }
    EXPECT_EQ(w.Width(), main_window::kNarrowWidth);
    ASSERT_TRUE(w.ModelWindow);
    // The chooser exists even without a model record; it just has no pages.
    EXPECT_EQ(w.ModelWindow->VelaPageGraphicControl1.PageCount(), 0);
}

TEST_F(MainWindowPresentation, CreditsFillTheirRowsAndTheUploaderLinkEncodesTheName) {
    // The uploader id 77 is carried in tag 4 but does not appear in the link checked below.
    TfrmMain& w = Start({XTags({{1, "site.example"}, {3, "Ivan"}, {4, "Вася"}}, 77)});
    EXPECT_TRUE(w.imgAutorFrame.Visible());
    EXPECT_TRUE(w.lblAutorNameCaption.Visible());
    EXPECT_EQ(w.lblAutorNameCaption.Caption(), u"Autor:");
    EXPECT_EQ(w.lblAutorName.Caption(), u"Ivan");
    EXPECT_EQ(w.lblWebText.Caption(), u"site.example");
    // No e-mail tag: no e-mail row.
    EXPECT_FALSE(w.lblEmailCaption.Visible());
    EXPECT_FALSE(w.lblEmailText.Visible());
    // Rows one under the other, each value 4 pixels after its caption.
    EXPECT_EQ(w.lblAutorName.Left(), w.lblAutorNameCaption.Left() + w.lblAutorNameCaption.Width() + 4);
    EXPECT_GT(w.lblWebCaption.Top(), w.lblAutorNameCaption.Top());
    EXPECT_TRUE(w.lblUploaderCaption.Visible());
    EXPECT_EQ(w.lblUploaderCaption.Caption(), u"Uploader:");
    EXPECT_EQ(w.lblUploaderText.Caption(), u"Вася");

    // Calls the handler directly; no input goes through the window.
    w.lblUploaderText.OnClick(w.lblUploaderText);
    ASSERT_EQ(links.opened.size(), 1u);
    std::u16string home(distribution_site::kHomePage);
    // The trailing slash is removed so that appending a path does not give a double slash.
    if (home.ends_with(u'/')) home.pop_back();
    // The user path joins "/en/user/", the UTF-8 percent-encoding of the name and a closing slash.
    EXPECT_EQ(links.opened[0], home + u"/en/user/%D0%92%D0%B0%D1%81%D1%8F/");
}

TEST_F(MainWindowPresentation, SiteLinksOpenTheirPages) {
    TfrmMain& w = Start({});
    // The three clicks open, in order, the home page as given, the forum and the feedback page.
    w.Label1.OnClick(w.Label1);
    w.lblForumLink.OnClick(w.lblForumLink);
    w.lblAdminLink.OnClick(w.lblAdminLink);
    std::u16string home(distribution_site::kHomePage);
    if (home.ends_with(u'/')) home.pop_back();
    EXPECT_EQ(links.opened, (std::vector<std::u16string>{std::u16string(distribution_site::kHomePage),
                                                          home + u"/forum/index.php", home + u"/feedback/"}));
}

// Each case pairs an input with its expected encoding. Space becomes %20, "/" becomes %2F, and
// non-ASCII text is turned into UTF-8 first with each byte escaped in upper-case hex. The
// surrogate pair for U+1F600 becomes four bytes, %F0%9F%98%80.
TEST(UrlEncode, KeepsUnreservedAsciiAndEscapesEveryOtherByte) {
    const struct {
        std::u16string_view in;
        std::u16string_view out;
    } cases[] = {
        {u"", u""},
        {u"Az09~._-()", u"Az09~._-()"},
        {u"a b/c?&=+", u"a%20b%2Fc%3F%26%3D%2B"},
        {u"Вася", u"%D0%92%D0%B0%D1%81%D1%8F"},
        {u"%", u"%25"},
        {u"\u00e9\U0001F600", u"%C3%A9%F0%9F%98%80"},
    };
    // The input is streamed as UTF-8, so a failing case names its text.
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << utf16_to_utf8(c.in);
}

TEST_F(MainWindowPresentation, ScreenshotsFillTheStripAndViewersAlternate) {
    TfrmMain& w = Start({Screenshots(3)});
    ASSERT_EQ(w.RVImageScroll.rImagesCount(), 3);
    EXPECT_TRUE(w.RVImageScroll.Visible());
    EXPECT_EQ(w.Width(), main_window::kWidth);
    // There are two viewers, which take turns: a new picture opens in the one not showing.
    TfrmScrinShot& first = *w.ShotViewers[0];
    TfrmScrinShot& second = *w.ShotViewers[1];

    // None showing: viewer 1 with tag 3, centred on the main window.
    (void)w.RVImageScroll.fPicture(0);
    EXPECT_TRUE(first.Visible());
    EXPECT_FALSE(second.Visible());
    EXPECT_EQ(first.Tag, 3);
    EXPECT_EQ(w.ShownShot, 0);
    // The tag and ActiveViewer values seen here go 3/2, then 2/1, then 1/2 as the viewers
    // alternate.
    EXPECT_EQ(w.ActiveViewer, 2);
    EXPECT_EQ(w.ViewerCentre, (gui::Point{w.Width() / 2, w.Height() / 2}));
    EXPECT_EQ(first.Centre().x, w.ViewerCentre.x);
    // The viewer takes the picture's size plus its frame.
    EXPECT_EQ(first.imgScreen.Width(), 320);
    // The frame pictures at indices 8 and 9 widen the window, and those at 3 and 14 make it
    // taller.
    EXPECT_EQ(first.Width(), 320 + first.Image(8).Width() + first.Image(9).Width());
    EXPECT_EQ(first.Height(), 200 + first.Image(3).Height() + first.Image(14).Height());
    EXPECT_EQ(first.imgScreen.Left(), first.Image(1).Width());
    // The close button sits 4 pixels in from the picture's right edge. With a width of 320 its
    // left is 324 minus the button's width.
    EXPECT_EQ(first.btnExit.Left(), 320 - first.btnExit.Width() + 4);
    EXPECT_EQ(first.btnExit.Top(), first.imgScreen.Top() + 4);
    // The bottom row of the frame closes the window.
    EXPECT_EQ(first.Image(12).Top() + first.Image(12).Height(), first.Height());
    EXPECT_FALSE(first.prew.Visible());
    EXPECT_TRUE(first.next.Visible());

    Fade();
    EXPECT_EQ(first.AlphaBlendValue(), 255);
    // The same picture again: nothing happens.
    (void)w.RVImageScroll.fPicture(0);
    EXPECT_FALSE(second.Visible());
    EXPECT_EQ(first.Tag, 3);

    // The pointer over a half of the picture lights the button of that way.
    const gui::Rect screen = first.imgScreen.BoundsRect();
    first.HandleInput({gui::InputKind::MouseMove, screen.right - 5, screen.top + 5});
    EXPECT_TRUE(first.next.Hovered());
    EXPECT_FALSE(first.prew.Hovered());
    first.HandleInput({gui::InputKind::MouseMove, screen.left + 5, screen.top + 5});
    EXPECT_TRUE(first.prew.Hovered());
    EXPECT_FALSE(first.next.Hovered());

    // Dragging the viewer moves the place where the next one appears.
    first.FormMouseDown(gui::TMouseButton::mbLeft, 10, 10);
    first.imgBackMouseMove(40, 30);
    const gui::Point dragged = first.Centre();
    EXPECT_EQ(w.ViewerCentre, dragged);

    // Viewer 1 showing: viewer 2 with tag 2 at the same centre.
    (void)w.RVImageScroll.fPicture(1);
    EXPECT_TRUE(second.Visible());
    EXPECT_EQ(second.Tag, 2);
    EXPECT_EQ(w.ActiveViewer, 1);
    EXPECT_EQ(second.Centre(), dragged);
    // The second picture is 340 wide (320 + 20 × 1).
    EXPECT_EQ(second.imgScreen.Width(), 340);
    // When it has faded in, it hides the other viewer.
    Fade();
    EXPECT_EQ(second.AlphaBlendValue(), 255);
    // The first viewer stays visible under the second until the fade-in ends.
    EXPECT_FALSE(first.Visible());

    // Viewer 2 showing: viewer 1 with tag 1; on the last picture no "next".
    (void)w.RVImageScroll.fPicture(2);
    EXPECT_TRUE(first.Visible());
    EXPECT_EQ(first.Tag, 1);
    EXPECT_EQ(w.ActiveViewer, 2);
    EXPECT_FALSE(first.next.Visible());
    EXPECT_TRUE(first.prew.Visible());
}

TEST_F(MainWindowPresentation, ViewerStepsThroughTheStripAndFadesOutWhenClosed) {
    TfrmMain& w = Start({Screenshots(3)});
    TfrmScrinShot& first = *w.ShotViewers[0];
    TfrmScrinShot& second = *w.ShotViewers[1];
    (void)w.RVImageScroll.fPicture(1);
    EXPECT_EQ(first.ShotIndex, 1);
    // While the fade runs the buttons do nothing.
    first.nextClick();
    EXPECT_FALSE(second.Visible());
    Fade();
    uint16_t right = TfrmScrinShot::kKeyRight;
    first.FormKeyDown(right);
    EXPECT_TRUE(second.Visible());
    EXPECT_EQ(w.ShownShot, 2);
    EXPECT_EQ(second.ShotIndex, 2);
    Fade();
    EXPECT_FALSE(first.Visible());
    // On the last picture the right arrow does nothing.
    second.FormKeyDown(right);
    EXPECT_EQ(w.ShownShot, 2);

    // Closing: the viewer fades out in steps of 15 and hides; the strip
    // shows no screenshot any more.
    second.btnExitClick();
    EXPECT_EQ(w.ShownShot, -1);
    // One millisecond brings one fade step, from 255 down to 240.
    process->timers.RunFor(process->clock, 1);
    EXPECT_EQ(second.AlphaBlendValue(), 240);
    Fade();
    EXPECT_EQ(second.AlphaBlendValue(), 0);
    EXPECT_FALSE(second.Visible());
    EXPECT_FALSE(second.Timer1.Enabled());
    // Once the fade-out ends, the timer stops and the Closing flag is cleared. The other viewer
    // stays hidden.
    EXPECT_FALSE(second.Closing);
    EXPECT_FALSE(first.Visible());
}

TEST_F(MainWindowPresentation, ModelChoiceShowsTheChosenModelAndTheChooserGreysReplacedOnes) {
    TfrmMain& w = Start({XTags({{10, "x"}}), Models({267, 411, 560})});
    // Tag 10 names no model id (0): nothing is preselected yet.
    EXPECT_TRUE(w.btnRPM.Visible());
    EXPECT_EQ(w.btnRPM.Caption(), u"Change");
    TfrmRPM& chooser = *w.ModelWindow;
    ASSERT_EQ(chooser.VelaPageGraphicControl1.PageCount(), 1);
    EXPECT_EQ(chooser.VelaPageGraphicControl1.Tabs()[0], u"All");
    // The third picture's data exists on page 0.
    ASSERT_NE(chooser.VelaPageGraphicControl1.fImageDataList(0, 2), nullptr);

    // Another installed mod replaced model 411.
    (void)machine.registry.write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\x\\models\\411", u"name",
                                       RegistryValue::String(u"Other mod"));
    w.lblReplaseModel.SetAccount(u"name", u"SOFTWARE\\Tessaly\\x\\models");
    EXPECT_TRUE(chooser.Replaced(411));
    EXPECT_FALSE(chooser.Replaced(267));

    w.btnRPMClick();
    EXPECT_TRUE(chooser.Visible());
    // Choosing the model that was added third (the grid shows it sorted).
    ASSERT_TRUE(chooser.OnChoose);
    // Page 0, id 560 and its name. The choice goes into the package INI under RPM, both as the id
    // and as the name.
    chooser.ImageClicked(0, 560, u"Cheetah");
    EXPECT_FALSE(chooser.Visible());
    EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"RPM", u"REPLASE_MODEL", u""), u"560");
    EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"RPM", u"REPLASE_MODEL_NAME", u""), u"Cheetah");
    EXPECT_TRUE(w.lblNameReplaseModel.Visible());
    EXPECT_EQ(w.lblNameReplaseModel.Caption(), u"Replaces:");
    EXPECT_EQ(w.lblReplaseModelText.Caption(), u"Cheetah");
    EXPECT_EQ(w.lblReplaseModelText.Left(), w.lblNameReplaseModel.Left() + w.lblNameReplaseModel.Width() + 4);
    // The chosen model's picture is shown 128 pixels wide.
    EXPECT_EQ(w.imgRPM.Picture().Width(), 128);

    // A replaced model's picture lies on the "replaced" background, which
    // differs from the free one.
    EXPECT_NE(chooser.PreparedPicture(0, 1).Pixels().At(64, 100),
              chooser.PreparedPicture(0, 0).Pixels().At(64, 100));
}

TEST(ModelChooser, WheelMovesTheSliderByAQuarterOrByTheWholeDelta) {
    gui::FakeClock clock;
    gui::TimerQueue timers{clock};
    auto face = gui::Typeface::BuiltIn();
    TfrmRPM chooser(gui::GuiContext{timers, *face});
    // Each case starts from 500 on a range of 0 to 1000.
    chooser.VelaSlider1.SetMax(1000);
    const struct {
        int delta;
        int position;
    } cases[] = {{120, 470}, {-120, 530}, {600, 0}, {-481, 981}, {480, 380}, {60, 500}, {-119, 500}};
    for (const auto& c : cases) {
        chooser.VelaSlider1.SetPosition(500);
        chooser.FormMouseWheel(c.delta);
        EXPECT_EQ(chooser.VelaSlider1.Position(), c.position) << c.delta;
    }
}

TEST_F(MainWindowPresentation, AddOnModelWithoutTheAddOnIsRefusedWithALinkToItsPage) {
    TfrmMain& w = Start({Models({267, 43948})});
    TfrmRPM& chooser = *w.ModelWindow;
    // The first, plain model is accepted. This choice must survive the refusal below.
    chooser.ImageClicked(0, 267, u"Admiral");
    // The chooser is opened again so that the add-on model can be clicked in it.
    w.btnRPMClick();
    chooser.ImageClicked(0, 43948, u"Bullet");
    // Refused: the chooser stays, the first choice stays.
    EXPECT_TRUE(chooser.Visible());
    EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"RPM", u"REPLASE_MODEL", u""), u"267");
    // The refusal opens a link dialog inside the main window rather than a separate box.
    gui::LinkDialog* dialog = w.ModelView()->Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsUp());
    const gui::Rect link = dialog->LinkRect();
    const int x = (link.left + link.right) / 2;
    const int y = (link.top + link.bottom) / 2;
    // The player clicks the link in the shown window.
    w.SetVisible(true);
    w.HandleInput({gui::InputKind::MouseMove, x, y});
    w.HandleInput({gui::InputKind::MouseDown, x, y, gui::TMouseButton::mbLeft});
    w.HandleInput({gui::InputKind::MouseUp, x, y, gui::TMouseButton::mbLeft});
    EXPECT_EQ(links.opened, std::vector<std::u16string>{std::u16string(distribution_site::kAddOnPage)});
}

TEST_F(MainWindowPresentation, DraggingTheBackgroundMovesTheWindow) {
    TfrmMain& w = Start({});
    w.SetBackend(&process->backend);
    // Pressing at (100, 100) and moving to (130, 90) shifts the window by (30, -10) from its
    // origin.
    w.imgBackMouseDown(gui::TMouseButton::mbLeft, 100, 100);
    w.imgBackMouseMove(130, 90);
    EXPECT_EQ(process->backend.Position(), (gui::Point{30, -10}));
    EXPECT_EQ(w.Left(), 30);
    // Without the left button held nothing moves.
    w.imgBack.OnMouseUp(w.imgBack, gui::TMouseButton::mbLeft, 130, 90);
    w.imgBackMouseMove(200, 200);
    EXPECT_EQ(process->backend.Position(), (gui::Point{30, -10}));
    // The back end is detached before the fixture's Process, which owns it, is destroyed.
    w.SetBackend(nullptr);
}

TEST(ModelChooser, EdgePicturesDragTheWindowAndTheCloseButtonClosesIt) {
    gui::FakeClock clock;
    gui::TimerQueue timers{clock};
    auto face = gui::Typeface::BuiltIn();
    gui::HeadlessBackend backend;
    TfrmRPM chooser(gui::GuiContext{timers, *face});
    chooser.SetBackend(&backend);
    chooser.Show();
    // One of the edge pictures. Dragging it from its top left plus 10 pixels moves the window by
    // the pointer's offset of (25, -5).
    TImage& handle = chooser.DragImage(5);
    const int x = handle.Left() + 10;
    const int y = handle.Top() + 10;
    chooser.HandleInput({gui::InputKind::MouseMove, x, y});
    chooser.HandleInput({gui::InputKind::MouseDown, x, y, gui::TMouseButton::mbLeft});
    chooser.HandleInput({gui::InputKind::MouseMove, x + 25, y - 5});
    chooser.HandleInput({gui::InputKind::MouseUp, x + 25, y - 5, gui::TMouseButton::mbLeft});
    EXPECT_EQ(backend.Position(), (gui::Point{25, -5}));
    // The close button hides the chooser.
    chooser.VelaImageButton1Click();
    EXPECT_FALSE(chooser.Visible());
    chooser.SetBackend(nullptr);
}

TEST_F(MainWindowPresentation, DescriptionWheelMovesTheSliderOnlyOverTheText) {
    TfrmMain& w = Start({});
    // Five lines too many for the label: the slider appears with a maximum of 5.
    w.lblDescriptionCaptionChange(5);
    EXPECT_TRUE(w.VelaSlider1.Visible());
    EXPECT_EQ(w.VelaSlider1.Max(), 5);
    // The pointer is not over the text, so the wheel is not handled and the slider stays at 0.
    EXPECT_FALSE(w.FormMouseWheelDown());
    EXPECT_EQ(w.VelaSlider1.Position(), 0);
    w.lblDescriptionMouseEnter();
    EXPECT_TRUE(w.FormMouseWheelDown());
    EXPECT_EQ(w.VelaSlider1.Position(), 1);
    // The label's scroll follows the slider.
    EXPECT_EQ(w.lblDescription.ScrollPos(), 1);
    EXPECT_TRUE(w.FormMouseWheelUp());
    EXPECT_EQ(w.VelaSlider1.Position(), 0);
    w.lblDescriptionMouseLeave();
    EXPECT_FALSE(w.FormMouseWheelDown());
    // A text that fits hides the slider.
    w.lblDescriptionCaptionChange(0);
    EXPECT_FALSE(w.VelaSlider1.Visible());
}

TEST_F(MainWindowPresentation, GoldenFirstPageWithScreenshotsAndModelChooser) {
    TfrmMain& w = Start({XTags({{3, "Ivan"}, {4, "uploader"}, {10, "x"}}), Screenshots(3), Models({267, 411})});
    w.RenderAll();
    // Compares the rendered frame with the stored image, with the tolerance passed as the last
    // argument.
    EXPECT_TRUE(gui::test::MatchesGolden(w.Frame(), BRINDLE_APP_GOLDEN_DIR, "main_window_first_page", 4));
    TfrmRPM& chooser = *w.ModelWindow;
    // Model 411 is marked as taken by another mod, so the chooser's image shows it greyed.
    chooser.SetDisabledNames({{411, u"Other mod"}});
    chooser.RenderAll();
    EXPECT_TRUE(gui::test::MatchesGolden(chooser.Frame(), BRINDLE_APP_GOLDEN_DIR, "model_chooser", 4));
}

}  // namespace
}  // namespace brindle::app_test

// The windows' design: every control keeps the place and size of the
// layout once it wears its pictures, texts stay legible on what lies under
// them, the viewer's frame closes around any screenshot, the chooser's
// shape has clean edges, and golden pictures of the progress and finish
// pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/main_window_test_support.h"
#include "app/window_design.h"
#include "base/bytes.h"
#include "gui/png_encoder.h"
#include "presentation/model_choice_record.h"
#include "presentation/screenshot_record.h"
#include "presentation/xtag_record.h"
#include "../gui/gui_test_support.h"

namespace brindle::app_test {
namespace {

using engine_test::N9Entry;
using engine_test::N9Op;
using engine_test::PackagePlan;
using engine_test::PackageRecord;


PackageRecord Screenshots(gui::Pixel first = gui::MakePixel(200, 90, 60)) {
    ScrinRecord record;
    record.pictures.push_back(ScrinEntry{4, gui::EncodePng(gui::Bitmap(320, 200, first))});
    record.pictures.push_back(ScrinEntry{4, gui::EncodePng(gui::Bitmap(300, 180, gui::MakePixel(60, 140, 90)))});
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return PackageRecord{scrins::kLetter, scrins::kNumber, out.take()};
}

PackageRecord Credits() {
    XTagRecord record;
    for (auto [tag, value] : {std::pair<uint32_t, std::string>{3, "Ivan"}, {2, "ivan@example.org"}, {4, "up"}})
        record.tags.push_back(XTag{tag, tag == 4 ? 5u : 0u, std::vector<uint8_t>(value.begin(), value.end())});
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return PackageRecord{'V', 3, out.take()};
}

// Relative luminance and contrast ratio of two colours, as the common
// legibility guidelines define them.
double Luminance(uint8_t r, uint8_t g, uint8_t b) {
    auto lin = [](uint8_t c) {
        const double s = c / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double Contrast(gui::TColor text, gui::Pixel back) {
    const double a = Luminance(text & 0xFF, (text >> 8) & 0xFF, (text >> 16) & 0xFF);
    const double b = Luminance(gui::PixelR(back), gui::PixelG(back), gui::PixelB(back));
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class WindowDesign : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddRememberedGame(kGame);
    }

    TfrmMain& Start(std::vector<PackageRecord> header, bool fails = false) {
        PackagePlan plan;
        plan.header = std::move(header);
        // One record writes a file large enough for a progress page.
        plan.records.push_back(PackageRecord{
            'N', 9, engine_test::n9_body({N9Entry{N9Op::Write, "big.dat", std::string(10000, 'b')}})});
        if (fails)
            plan.records.push_back(PackageRecord{'N', 9, engine_test::n9_body({N9Entry{N9Op::Fail, "x", ""}})});
        machine.AddPackage(kInstaller, plan);
        process = std::make_unique<Process>(machine, kInstaller);
        return process->Start();
    }

    Machine machine;
    std::unique_ptr<Process> process;
};

TEST_F(WindowDesign, SkinnedControlsKeepThePlacesOfTheLayout) {
    TfrmMain& w = Start({Screenshots()});
    struct Place {
        const char* name;
        gui::Control* control;
        gui::Rect bounds;
    };
    const Place places[] = {
        {"imgBack", &w.imgBack, {0, 0, 1095, 601}},
        {"imgLang", &w.imgLang, {644, 14, 644 + 98, 14 + 42}},
        {"btnExit", &w.btnExit, {742, 14, 742 + 60, 14 + 42}},
        {"btnRPM", &w.btnRPM, {265, 156, 265 + 60, 156 + 21}},
        {"imgModFrame", &w.imgModFrame, {41, 195, 41 + 343, 195 + 27}},
        {"lblDescription", &w.lblDescription, {45, 230, 45 + 319, 230 + 99}},
        {"VelaSlider1", &w.VelaSlider1, {377, 228, 377 + 8, 228 + 100}},
        {"chkCustomInstall", &w.chkCustomInstall, {39, 239, 39 + 16, 239 + 16}},
        {"chkUserInstall", &w.chkUserInstall, {39, 262, 39 + 16, 262 + 16}},
        {"chkSave", &w.chkSave, {260, 399, 260 + 13, 399 + 13}},
        {"imgLine", &w.imgLine, {43, 428, 43 + 329, 428 + 3}},
        {"lblStatus", &w.lblStatus, {42, 430, 42 + 328, 430 + 31}},
        {"lblInfo", &w.lblInfo, {48, 457, 48 + 321, 457 + 42}},
        {"imgPodlojkaEdt", &w.imgPodlojkaEdt, {83, 484, 83 + 169, 484 + 28}},
        {"edtPath", &w.edtPath, {89, 491, 89 + 163, 491 + 16}},
        {"btnOpen", &w.btnOpen, {254, 484, 254 + 70, 484 + 28}},
        {"Progress", &w.Progress, {83, 484, 83 + 241, 484 + 28}},
        {"btnInstall", &w.btnInstall, {172, 527, 172 + 67, 527 + 28}},
        {"lblBublished", &w.lblBublished, {98, 559, 98 + 295, 559 + 43}},
        {"btnUp", &w.btnUp, {902, 3, 902 + 94, 3 + 23}},
        {"btnDwn", &w.btnDwn, {902, 575, 902 + 94, 575 + 23}},
    };
    // Shown and painted, the controls that size themselves from their
    // pictures or texts have done so.
    for (const Place& p : places) p.control->SetVisible(true);
    w.lblDescription.SetCaption(std::u16string(600, u'w'));
    w.lblStatus.SetCaption(u"A status line long enough to need a second line of its own");
    w.lblBublished.SetCaption(u"A notice long enough to need a second line of its own, and a third");
    w.RenderAll();
    w.RenderAll();
    for (const Place& p : places) {
        const gui::Rect r = p.control->BoundsRect();
        EXPECT_TRUE(r.left == p.bounds.left && r.top == p.bounds.top && r.right == p.bounds.right &&
                    r.bottom == p.bounds.bottom)
            << p.name << " at " << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
    }
}

TEST_F(WindowDesign, TextsReadOnWhatLiesUnderThem) {
    // A white first screenshot: the brightest backdrop the open middle can
    // show behind the texts around it.
    TfrmMain& w = Start({Screenshots(gui::MakePixel(255, 255, 255)), Credits()});
    // The run's labels and the model line are shown with texts of their
    // own, as the pages show them.
    for (gui::TLabel* label : std::initializer_list<gui::TLabel*>{
             &w.lblStatus, &w.lblInfo, &w.lblAdminLink, &w.lblForumLink, &w.lblAchtung, &w.lblBublished,
             &w.lblNameReplaseModel, &w.lblReplaseModelText})
        label->SetCaption(u"Sample text");
    struct Text {
        const char* name;
        gui::Control* control;
        gui::TColor colour;
    };
    const Text texts[] = {
        {"lblModName", &w.lblModName, w.lblModName.FontColor()},
        {"lblDescription", &w.lblDescription, w.lblDescription.FontColor()},
        {"lblTypeInstall", &w.lblTypeInstall, w.lblTypeInstall.FontColor()},
        {"lblAutorNameCaption", &w.lblAutorNameCaption, w.lblAutorNameCaption.FontColor()},
        {"lblAutorName", &w.lblAutorName, w.lblAutorName.FontColor()},
        {"lblEmailText", &w.lblEmailText, w.lblEmailText.FontColor()},
        {"lblUploaderText", &w.lblUploaderText, w.lblUploaderText.FontColor()},
        {"lblSelectFolder", &w.lblSelectFolder, w.lblSelectFolder.FontColor()},
        {"lblStatus", &w.lblStatus, w.lblStatus.FontColor()},
        {"lblStatus failed", &w.lblStatus, kFailedStatusColor},
        {"lblInfo", &w.lblInfo, w.lblInfo.FontColor()},
        {"lblAdminLink", &w.lblAdminLink, w.lblAdminLink.FontColor()},
        {"lblForumLink", &w.lblForumLink, w.lblForumLink.FontColor()},
        {"lblAchtung", &w.lblAchtung, w.lblAchtung.FontColor()},
        {"lblBublished", &w.lblBublished, w.lblBublished.FontColor()},
        {"lblVersion", &w.lblVersion, w.lblVersion.FontColor()},
        {"lblNameReplaseModel", &w.lblNameReplaseModel, w.lblNameReplaseModel.FontColor()},
        {"lblReplaseModelText", &w.lblReplaseModelText, w.lblReplaseModelText.FontColor()},
        {"Label1", &w.Label1, w.Label1.FontColor()},
        {"edtPath", &w.edtPath, w.edtPath.GetFont().Color},
        {"btnInstall", &w.btnInstall, w.btnInstall.FontColorNormal()},
        {"btnInstall hover", &w.btnInstall, w.btnInstall.FontColorMouse()},
        {"btnOpen", &w.btnOpen, w.btnOpen.FontColorNormal()},
        {"btnExit", &w.btnExit, w.btnExit.FontColorNormal()},
    };
    // What lies under the texts: the window painted without them (the
    // folder box keeps its backing, the buttons their faces).
    for (const Text& t : texts) t.control->SetVisible(false);
    w.edtPath.SetText(u"");
    w.btnInstall.SetCaption(u"");
    w.btnOpen.SetCaption(u"");
    w.btnExit.SetCaption(u"");
    w.RenderAll();
    const gui::Bitmap& under = w.Frame();
    for (const Text& t : texts) {
        // Buttons: the face's middle row, where the caption sits.
        gui::Rect r = t.control->BoundsRect();
        if (dynamic_cast<controls::VelaStechButton*>(t.control)) {
            const int mid = (r.top + r.bottom) / 2;
            r = {r.left + 8, mid - 4, r.right - 8, mid + 4};
        }
        std::vector<double> ratios;
        // Some places reach past the window's edge (lblBublished ends one
        // row below it): only what the window shows counts.
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, under.Height()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, under.Width()); ++x)
                ratios.push_back(Contrast(t.colour, under.At(x, y)));
        ASSERT_FALSE(ratios.empty()) << t.name;
        // Nearly everywhere under the text (a separator line may cross an
        // edge), at least the usual minimum for body text.
        std::sort(ratios.begin(), ratios.end());
        EXPECT_GE(ratios[ratios.size() / 20], 4.5) << t.name;
    }
}

// The mean colour of the open middle of the window, right of the left
// column and above the footer.
std::array<double, 3> MiddleColour(const gui::Bitmap& frame) {
    std::array<double, 3> sum{};
    int count = 0;
    for (int y = 80; y < 400; ++y)
        for (int x = 430; x < 840; ++x) {
            const gui::Pixel p = frame.At(x, y);
            sum[0] += gui::PixelR(p), sum[1] += gui::PixelG(p), sum[2] += gui::PixelB(p);
            ++count;
        }
    for (double& c : sum) c /= count;
    return sum;
}

TEST_F(WindowDesign, OpenMiddleShowsTheFirstScreenshotThenTheOneLastClickedInTheStrip) {
    TfrmMain& w = Start({Screenshots()});
    w.RenderAll();
    // The first screenshot is reddish: so is the middle, dimmed.
    std::array<double, 3> middle = MiddleColour(w.Frame());
    EXPECT_GT(middle[0], middle[1] + 10);
    EXPECT_GT(middle[0], middle[2] + 10);
    EXPECT_LT(middle[0], 200 * 0.5);
    // The player clicks the second (green) picture of the strip in the
    // shown window.
    w.SetVisible(true);
    const gui::Rect strip = w.RVImageScroll.BoundsRect();
    const int x = strip.left + strip.Width() / 2;
    const int y = strip.top + 135 + 2 + 135 / 2;
    w.HandleInput({gui::InputKind::MouseMove, x, y});
    w.HandleInput({gui::InputKind::MouseDown, x, y, gui::TMouseButton::mbLeft});
    w.HandleInput({gui::InputKind::MouseUp, x, y, gui::TMouseButton::mbLeft});
    EXPECT_EQ(w.BackdropShot, 1);
    // The click still opens the viewer.
    EXPECT_EQ(w.ShownShot, 1);
    EXPECT_TRUE(w.ShotViewers[0]->Visible());
    w.RenderAll();
    middle = MiddleColour(w.Frame());
    EXPECT_GT(middle[1], middle[0] + 10);
    EXPECT_GT(middle[1], middle[2] + 5);
    // Stepping back in the viewer selects the first picture again: the
    // backdrop follows.
    (void)w.RVImageScroll.fPicture(0);
    w.RenderAll();
    middle = MiddleColour(w.Frame());
    EXPECT_GT(middle[0], middle[1] + 10);
}

TEST_F(WindowDesign, StripBandReachesTheWindowsRightEdge) {
    TfrmMain& w = Start({Screenshots()});
    w.RenderAll();
    const gui::Bitmap& f = w.Frame();
    // Rows below the strip's pictures: one shade from the band's outline
    // to the window's edge.
    for (int y : {320, 450, 560}) {
        int other = 0;
        for (int x = 868; x < f.Width(); ++x) other += f.At(x, y) != f.At(868, y);
        EXPECT_EQ(other, 0) << "row " << y;
    }
}

TEST(CoverFit, ScalesEvenlyToCoverAndCropsTheOverflowInTheMiddle) {
    // Each pixel's red and green tell where in the source it came from.
    struct Case {
        int width, height;  // the source
        int step;           // source pixels per shade step
        int to;             // the square covered
        double scale;       // expected: the same along both axes
    };
    for (const Case c : {Case{200, 100, 1, 400, 4.0}, Case{1000, 500, 5, 100, 0.2}}) {
        gui::Bitmap source(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                source.Set(x, y, gui::MakePixel(static_cast<uint8_t>(x / c.step), static_cast<uint8_t>(y / c.step), 0));
        const gui::Bitmap fitted = window_design::CoverFit(source, c.to, c.to);
        ASSERT_EQ(fitted.Width(), c.to);
        ASSERT_EQ(fitted.Height(), c.to);
        // The height fills the square; the width overflows by half its
        // scaled size, cut off equally on both sides.
        const double cropLeft = (c.width * c.scale - c.to) / 2;
        for (int y = 8; y < c.to - 8; y += 7)
            for (int x = 8; x < c.to - 8; x += 7) {
                const double sx = (x + 0.5 + cropLeft) / c.scale, sy = (y + 0.5) / c.scale;
                const gui::Pixel p = fitted.At(x, y);
                EXPECT_NEAR(gui::PixelR(p), sx / c.step, 1.0) << c.width << ": " << x << "," << y;
                EXPECT_NEAR(gui::PixelG(p), sy / c.step, 1.0) << c.width << ": " << x << "," << y;
            }
    }
}

TEST_F(WindowDesign, NarrowWindowShowsTheModsNameAndTypeInLargeType) {
    TfrmMain& w = Start({});
    ASSERT_EQ(w.Width(), main_window::kNarrowWidth);
    const gui::Bitmap plain = window_design::MainBackground(w.Width(), w.Height()).Pixels();
    // What the background draws beyond the plain one: the title, inside
    // the open area right of the left column, clear of the buttons at the
    // top and the footer.
    auto title = [&](const gui::Bitmap& back) {
        gui::Rect box{back.Width(), back.Height(), 0, 0};
        for (int y = 0; y < back.Height(); ++y)
            for (int x = 0; x < back.Width(); ++x)
                if (back.At(x, y) != plain.At(x, y)) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
                }
        return box;
    };
    const gui::Bitmap english = w.imgBack.Picture().Pixels();
    const gui::Rect box = title(english);
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.left, 400);
    EXPECT_LE(box.right, w.Width() - 8);
    EXPECT_GE(box.top, w.btnExit.Top() + w.btnExit.Height());
    EXPECT_LE(box.bottom, 571);
    // Large: the name's line alone is more than twice the labels' height.
    EXPECT_GT(box.Height(), 2 * 2 * 13);
    EXPECT_GT(box.Width(), 200);
    // The name in the light text colour somewhere in it.
    int light = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) light += gui::PixelR(english.At(x, y)) > 180;
    EXPECT_GT(light, 200);
    // The type line speaks the window's language.
    EXPECT_EQ(window_design::ModKindText(63, u"EN"), u"Mod type 63");
    EXPECT_EQ(window_design::ModKindText(0, u"EN"), u"");
    ASSERT_TRUE(w.zuLangManager.ChangeLanguage(u"DE"));
    EXPECT_NE(w.imgBack.Picture().Pixels(), english);
    EXPECT_FALSE(title(w.imgBack.Picture().Pixels()).Empty());
}

TEST_F(WindowDesign, ViewerFrameClosesAroundEveryScreenshot) {
    TfrmMain& w = Start({Screenshots()});
    TfrmScrinShot& viewer = *w.ShotViewers[0];
    const gui::Pixel outline = viewer.Image(1).Picture().Pixels().At(0, 0);
    for (auto [width, height] : {std::pair{320, 200}, std::pair{40, 30}, std::pair{801, 613}}) {
        viewer.LoadPicture(gui::Picture(gui::Bitmap(width, height, gui::MakePixel(250, 250, 250))));
        viewer.RenderAll();
        const gui::Bitmap& f = viewer.Frame();
        ASSERT_EQ(f.Width(), width + viewer.Image(8).Width() + viewer.Image(9).Width());
        // The outline runs unbroken along all four edges of the window.
        int broken = 0;
        for (int x = 0; x < f.Width(); ++x) broken += (f.At(x, 0) != outline) + (f.At(x, f.Height() - 1) != outline);
        for (int y = 0; y < f.Height(); ++y) broken += (f.At(0, y) != outline) + (f.At(f.Width() - 1, y) != outline);
        EXPECT_EQ(broken, 0) << width << "x" << height;
        // Nothing of the window's own colour shows between the pieces.
        int bare = 0;
        for (int y = 0; y < f.Height(); ++y)
            for (int x = 0; x < f.Width(); ++x) bare += f.At(x, y) == gui::FromTColor(TfrmScrinShot::kColor);
        EXPECT_EQ(bare, 0) << width << "x" << height;
    }
}

TEST_F(WindowDesign, ChooserShapeHasCleanEdgesAndHoldsItsControls) {
    TfrmMain& w = Start({});
    TfrmRPM& chooser = *w.ModelWindow;
    chooser.AddPage(u"[1]\r\nen=All\r\n", model_choice::kAllModelsKind, u"en");
    chooser.AddImage(0, u"Admiral", gui::Picture(gui::Bitmap(128, 115, gui::MakePixel(90, 90, 200))), 445, u"");
    chooser.SetVisible(true);
    chooser.RenderAll();
    const gui::Bitmap& f = chooser.Frame();
    const gui::Pixel cut = gui::FromTColor(gui::clFuchsia);
    // Whatever is not cut out is drawn without any of the cut-out colour
    // blended into its edge: a keyed window would show a pink fringe.
    int fringe = 0;
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x) {
            const gui::Pixel p = f.At(x, y);
            if (p == cut) continue;
            const int r = gui::PixelR(p), g = gui::PixelG(p), b = gui::PixelB(p);
            fringe += r > g + 60 && b > g + 60;
        }
    EXPECT_EQ(fringe, 0);
    // The slider, the close button and the grid's first card lie on the
    // shape, none of them over a cut-out pixel.
    for (gui::Rect r : {chooser.VelaSlider1.BoundsRect(), chooser.VelaImageButton1.BoundsRect(),
                        gui::Rect{60, 170, 188, 285}}) {
        int holes = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) holes += f.At(x, y) == cut;
        EXPECT_EQ(holes, 0) << r.left << "," << r.top;
    }
}

TEST_F(WindowDesign, CheckBoxSkinHasSixDistinctLooks) {
    for (int size : {13, 16}) {
        const gui::Picture skin = window_design::CheckBoxSkin(size);
        ASSERT_EQ(skin.Width(), size);
        ASSERT_EQ(skin.Height(), size * 6);
        auto frame = [&](int index) {
            std::vector<gui::Pixel> pixels;
            for (int y = index * size; y < (index + 1) * size; ++y)
                for (int x = 0; x < size; ++x) pixels.push_back(skin.Pixels().At(x, y));
            return pixels;
        };
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b) EXPECT_NE(frame(a), frame(b)) << size << ": " << a << " " << b;
    }
}

TEST_F(WindowDesign, ProgressBarFillsItsTroughFromTheLeft) {
    TfrmMain& w = Start({});
    for (gui::Control* c : std::initializer_list<gui::Control*>{&w.imgPodlojkaEdt, &w.edtPath, &w.btnOpen})
        c->SetVisible(false);
    w.Progress.SetVisible(true);
    const int margin = 4;  // the trough's rim
    const int inner = w.Progress.Width() - 2 * margin;
    const int row = w.Progress.Top() + w.Progress.Height() / 2;
    for (int position : {0, 10, 50, 100}) {
        w.Progress.SetPosition(position);
        w.RenderAll();
        // The fill is the one bright green run across the bar's middle row.
        int first = -1, last = -1;
        for (int x = w.Progress.Left(); x < w.Progress.Left() + w.Progress.Width(); ++x) {
            if (gui::PixelG(w.Frame().At(x, row)) <= 100) continue;
            if (first < 0) first = x;
            last = x;
        }
        const int filled = inner * position / 100;
        if (filled == 0) {
            EXPECT_EQ(first, -1) << position;
            continue;
        }
        EXPECT_EQ(first, w.Progress.Left() + margin) << position;
        EXPECT_EQ(last, w.Progress.Left() + margin + filled - 1) << position;
    }
}

// The pages of a run, compared with their golden pictures.
TEST_F(WindowDesign, GoldenProgressAndFinishPages) {
    TfrmMain& w = Start({Screenshots(), Credits()});
    std::optional<gui::Bitmap> middle;
    w.ProcessMessages = [&] {
        if (middle || w.Progress.Position() < 50) return;
        w.RenderAll();
        middle = w.Frame();
    };
    w.btnInstallClick();
    w.ProcessMessages = nullptr;
    ASSERT_TRUE(middle);
    EXPECT_TRUE(gui::test::MatchesGolden(*middle, BRINDLE_APP_GOLDEN_DIR, "main_window_progress_page", 4));
    w.RenderAll();
    EXPECT_TRUE(gui::test::MatchesGolden(w.Frame(), BRINDLE_APP_GOLDEN_DIR, "main_window_finish_page", 4));
}

TEST_F(WindowDesign, GoldenFailedFinishPage) {
    TfrmMain& w = Start({}, true);
    w.btnInstallClick();
    w.RenderAll();
    EXPECT_TRUE(gui::test::MatchesGolden(w.Frame(), BRINDLE_APP_GOLDEN_DIR, "main_window_failed_page", 4));
}

}  // namespace
}  // namespace brindle::app_test

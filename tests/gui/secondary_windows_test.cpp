// The main window's viewers and model chooser in windows of their own, as
// the installer program opens them, on headless windows: the main window
// centred on the screen, viewers placed on ViewerCentre and sized to their
// picture, the fade that hides the other viewer's window, dragging, and
// the modal chooser.
#include "secondary_windows.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window_test_support.h"
#include "base/bytes.h"
#include "gui/headless_backend.h"
#include "gui/memory_clipboard.h"
#include "gui/png_encoder.h"

namespace brindle::app_test {
namespace {

using engine_test::PackagePlan;
using engine_test::PackageRecord;

std::vector<uint8_t> Png(int width, int height) {
    return gui::EncodePng(gui::Bitmap(width, height, gui::MakePixel(90, 120, 200)));
}

// Screenshots 320 x 200, 340 x 210, ...
PackageRecord Screenshots(int count) {
    ScrinRecord record;
    for (int i = 0; i < count; ++i) record.pictures.push_back(ScrinEntry{4, Png(320 + 20 * i, 200 + 10 * i)});
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return PackageRecord{'V', 2, out.take()};
}

PackageRecord Models() {
    ModelChoiceRecord record;
    ModelPage page;
    page.kind = model_choice::kAllModelsKind;
    page.caption = "[1]\r\nen=All\r\nru=Все\r\n";
    page.pictures.push_back(ModelPicture{411, Png(100, 90), "[411]\r\nen=Banshee\r\nru=Банши\r\n[N3]\r\n0=m.dff\r\n"});
    record.pages.push_back(std::move(page));
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return PackageRecord{'V', 6, out.take()};
}

gui::Point Centre(const gui::Form& form) { return {form.Left() + form.Width() / 2, form.Top() + form.Height() / 2}; }

class SecondaryWindows : public ::testing::Test {
protected:
    TfrmMain& Start(std::vector<PackageRecord> header) {
        machine.AddGame(kGame);
        (void)machine.registry.write_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language",
                                           RegistryValue::String(u"EN"));
        (void)machine.registry.write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\GTA San Andreas",
                                           u"AutoPath", RegistryValue::String(std::u16string(kGame)));
        PackagePlan plan;
        plan.header = std::move(header);
        machine.AddPackage(kInstaller, plan);
        process = std::make_unique<Process>(machine, kInstaller);
        TfrmMain& w = process->Start();
        loop = std::make_unique<gui::MessageLoop>(process->timers);
        loop->Add(w);
        return w;
    }

    // Opens the windows as the program does, on headless windows, and
    // shows the main window centred on the screen.
    void Open(TfrmMain& w) {
        windows = std::make_unique<gui::OwnedWindows>(
            *loop, w,
            [this](const gui::WindowOptions& options) -> Expected<gui::NativeWindow> {
                owners.push_back(options.owner);
                if (failing) return make_error("no display");
                auto backend = std::make_unique<gui::HeadlessBackend>();
                opened.push_back(backend.get());
                return gui::NativeWindow{std::move(backend), std::make_unique<gui::MemoryClipboard>(),
                                         std::make_unique<gui::NoTaskbarProgress>()};
            },
            u"Brindle");
        open_secondary_windows(w, *windows, [this](const Error& error) { failures.push_back(error.message); });
        process->backend.SetWorkArea({0, 0, 1920, 1040});
        w.SetPosition(gui::TPosition::poScreenCenter);
        w.Show();
    }

    void Fade() { process->timers.RunFor(process->clock, 100); }

    void TearDown() override {
        // As the program ends: the secondary windows first.
        windows.reset();
        if (process) loop->Remove(process->Form());
    }

    Machine machine;
    std::unique_ptr<Process> process;
    std::unique_ptr<gui::MessageLoop> loop;
    std::unique_ptr<gui::OwnedWindows> windows;
    std::vector<gui::HeadlessBackend*> opened;
    std::vector<gui::WindowBackend*> owners;
    std::vector<std::string> failures;
    bool failing = false;
};

TEST_F(SecondaryWindows, ViewersAppearOnViewerCentreSizedToTheirPictureAndFadeOverEachOther) {
    TfrmMain& w = Start({Screenshots(3)});
    Open(w);
    ASSERT_EQ(opened.size(), 3u);  // two viewers and the chooser
    EXPECT_EQ(owners, (std::vector<gui::WindowBackend*>(3, &process->backend)));
    // The main window, 1095 x 601, centred on the work area.
    EXPECT_EQ(process->backend.Position(), (gui::Point{412, 219}));
    TfrmScrinShot& first = *w.ShotViewers[0];
    TfrmScrinShot& second = *w.ShotViewers[1];
    gui::HeadlessBackend& firstWindow = *opened[0];
    gui::HeadlessBackend& secondWindow = *opened[1];

    // The first screenshot: viewer 1 on the main window's centre, its window
    // as large as the picture and its frame.
    (void)w.RVImageScroll.fPicture(0);
    EXPECT_EQ(w.ViewerCentre, (gui::Point{412 + 1095 / 2, 219 + 601 / 2}));
    const gui::Point size{320 + first.Image(8).Width() + first.Image(9).Width(),
                          200 + first.Image(3).Height() + first.Image(14).Height()};
    EXPECT_EQ(firstWindow.Size(), size);
    EXPECT_EQ(firstWindow.Position(), (gui::Point{w.ViewerCentre.x - size.x / 2, w.ViewerCentre.y - size.y / 2}));
    EXPECT_TRUE(firstWindow.IsVisible());
    EXPECT_EQ(firstWindow.Opacity(), 0);
    Fade();
    EXPECT_EQ(firstWindow.Opacity(), 255);
    loop->ProcessMessages();
    EXPECT_EQ(firstWindow.LastFrame().Width(), size.x);

    // Dragged by its picture: the window moves and takes ViewerCentre along.
    const gui::Point grab{first.imgScreen.Left() + 10, first.imgScreen.Top() + 10};
    firstWindow.Push({gui::InputKind::MouseMove, grab.x, grab.y});
    firstWindow.Push({gui::InputKind::MouseDown, grab.x, grab.y, gui::TMouseButton::mbLeft});
    firstWindow.Push({gui::InputKind::MouseMove, grab.x + 30, grab.y - 20});
    firstWindow.Push({gui::InputKind::MouseUp, grab.x + 30, grab.y - 20, gui::TMouseButton::mbLeft});
    loop->ProcessMessages();
    const gui::Point dragged = Centre(first);
    EXPECT_EQ(firstWindow.Position(), (gui::Point{first.Left(), first.Top()}));
    EXPECT_EQ(w.ViewerCentre, dragged);
    EXPECT_EQ(dragged.x, 412 + 1095 / 2 + 30);

    // The next screenshot fades in over it in viewer 2, on the dragged
    // centre and with the size of its own picture; viewer 1's window hides
    // when the fade ends.
    (void)w.RVImageScroll.fPicture(1);
    const gui::Point secondSize{340 + second.Image(8).Width() + second.Image(9).Width(),
                                210 + second.Image(3).Height() + second.Image(14).Height()};
    EXPECT_EQ(secondWindow.Size(), secondSize);
    EXPECT_EQ(Centre(second), dragged);
    EXPECT_EQ(secondWindow.Position(), (gui::Point{second.Left(), second.Top()}));
    EXPECT_TRUE(secondWindow.IsVisible());
    EXPECT_TRUE(firstWindow.IsVisible());
    Fade();
    EXPECT_FALSE(firstWindow.IsVisible());
    EXPECT_TRUE(secondWindow.IsVisible());

    // Closed, the viewer fades out and its window hides.
    second.btnExitClick();
    Fade();
    EXPECT_FALSE(secondWindow.IsVisible());
    EXPECT_EQ(w.ShownShot, -1);
}

TEST_F(SecondaryWindows, TheChooserIsModalAndCentredOnTheMainWindow) {
    TfrmMain& w = Start({Models()});
    Open(w);
    ASSERT_EQ(opened.size(), 3u);
    TfrmRPM& chooser = *w.ModelWindow;
    gui::HeadlessBackend& chooserWindow = *opened[2];
    EXPECT_EQ(chooserWindow.Size(), (gui::Point{TfrmRPM::kClientWidth, TfrmRPM::kClientHeight}));

    w.btnRPMClick();
    EXPECT_TRUE(chooserWindow.IsVisible());
    EXPECT_EQ(chooserWindow.Position(),
              (gui::Point{w.Left() + (w.Width() - TfrmRPM::kClientWidth) / 2,
                          w.Top() + (w.Height() - TfrmRPM::kClientHeight) / 2}));
    EXPECT_EQ(w.BlockedBy(), &chooser);
    // A press on the main window raises the chooser and does nothing else.
    const int raised = chooserWindow.RaiseCount();
    const gui::Point button{w.btnRPM.Left() + 5, w.btnRPM.Top() + 5};
    process->backend.Push({gui::InputKind::MouseDown, button.x, button.y, gui::TMouseButton::mbLeft});
    process->backend.Push({gui::InputKind::MouseUp, button.x, button.y, gui::TMouseButton::mbLeft});
    loop->ProcessMessages();
    EXPECT_EQ(chooserWindow.RaiseCount(), raised + 1);

    // A choice closes the chooser and frees the main window.
    chooser.ImageClicked(0, 411, u"Banshee");
    EXPECT_FALSE(chooserWindow.IsVisible());
    EXPECT_EQ(w.BlockedBy(), nullptr);
}

TEST_F(SecondaryWindows, WithoutWindowsTheInstallerWorksOn) {
    TfrmMain& w = Start({Screenshots(2)});
    failing = true;
    Open(w);
    EXPECT_EQ(failures, (std::vector<std::string>(3, "no display")));
    EXPECT_EQ(windows->Count(), 0u);
    EXPECT_EQ(w.ShotViewers[0]->Backend(), nullptr);
    // The strip still answers a click; the viewer has nowhere to show.
    (void)w.RVImageScroll.fPicture(0);
    EXPECT_EQ(w.ShownShot, 0);
    Fade();
    EXPECT_FALSE(w.Freed());
}

}  // namespace
}  // namespace brindle::app_test

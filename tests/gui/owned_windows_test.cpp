// Secondary forms in windows of their own: each gets a window of its size
// owned by the main form's window and joins the loop; the modal one keeps
// the main form quiet; at the end the forms leave the loop and their
// windows before the windows close.
#include "gui/owned_windows.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"
#include "gui/headless_backend.h"
#include "gui/memory_clipboard.h"

namespace brindle::gui {
namespace {

using test::GuiHarness;

// Opens headless windows and remembers what it was asked for.
struct HeadlessWindows {
    std::vector<WindowOptions> asked;
    std::vector<HeadlessBackend*> opened;
    bool fail = false;

    OwnedWindows::WindowMaker Maker() {
        return [this](const WindowOptions& options) -> Expected<NativeWindow> {
            asked.push_back(options);
            if (fail) return make_error("no display");
            auto backend = std::make_unique<HeadlessBackend>();
            opened.push_back(backend.get());
            return NativeWindow{std::move(backend), std::make_unique<MemoryClipboard>(),
                                std::make_unique<NoTaskbarProgress>()};
        };
    }
};

class OwnedWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { main.form.SetBackend(&main.backend); }
    void TearDown() override { main.form.SetBackend(nullptr); }

    GuiHarness main{300, 200};
    MessageLoop loop{main.timers};
    Form viewer{GuiContext{main.timers, *main.face}, 120, 90};
    Form chooser{GuiContext{main.timers, *main.face}, 80, 70};
    HeadlessWindows windows;
};

TEST_F(OwnedWindowsTest, EachFormGetsAWindowOwnedByTheMainOneAndJoinsTheLoop) {
    std::vector<InputKind> seen;
    viewer.OnClose = [&](Form&, TCloseAction& action) {
        seen.push_back(InputKind::CloseRequest);
        action = TCloseAction::caNone;
    };
    {
        OwnedWindows owned(loop, main.form, windows.Maker(), u"Brindle");
        ASSERT_TRUE(owned.Attach(viewer));
        ASSERT_TRUE(owned.Attach(chooser, true));
        EXPECT_EQ(owned.Count(), 2u);
        ASSERT_EQ(windows.asked.size(), 2u);
        EXPECT_EQ(windows.asked[0].owner, &main.backend);
        EXPECT_EQ(windows.asked[0].width, 120);
        EXPECT_EQ(windows.asked[0].height, 90);
        EXPECT_EQ(windows.asked[1].title, u"Brindle");
        EXPECT_EQ(viewer.Backend(), windows.opened[0]);
        EXPECT_EQ(chooser.ModalOwner(), &main.form);
        EXPECT_EQ(viewer.ModalOwner(), nullptr);

        // The loop delivers the viewer's input and paints it.
        windows.opened[0]->Push({InputKind::CloseRequest});
        viewer.Show();
        EXPECT_TRUE(loop.ProcessMessages());
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_GT(windows.opened[0]->PresentCount(), 0);
        // The chooser shown keeps the main form quiet.
        chooser.Show();
        EXPECT_EQ(main.form.BlockedBy(), &chooser);
    }
    // Gone: the forms have no windows, are out of the loop and hold the
    // main form no longer.
    EXPECT_EQ(viewer.Backend(), nullptr);
    EXPECT_EQ(chooser.Backend(), nullptr);
    EXPECT_EQ(main.form.BlockedBy(), nullptr);
    viewer.InvalidateRect(viewer.ClientRect());
    loop.ProcessMessages();
    EXPECT_FALSE(viewer.Dirty().Empty());
}

TEST_F(OwnedWindowsTest, AFormWithoutAWindowStaysOutAndTheRestGoesOn) {
    windows.fail = true;
    OwnedWindows owned(loop, main.form, windows.Maker(), u"Brindle");
    const Status attached = owned.Attach(viewer);
    ASSERT_FALSE(attached);
    EXPECT_EQ(attached.error().message, "no display");
    EXPECT_EQ(viewer.Backend(), nullptr);
    EXPECT_EQ(owned.Count(), 0u);
    // Shown anyway, it paints nowhere and harms nothing.
    viewer.Show();
    EXPECT_FALSE(loop.ProcessMessages());
    OwnedWindows none(loop, main.form, nullptr, u"Brindle");
    EXPECT_FALSE(none.Attach(chooser));
}

}  // namespace
}  // namespace brindle::gui

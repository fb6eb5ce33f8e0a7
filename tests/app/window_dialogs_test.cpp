// The window program's message boxes drawn by the toolkit: on the main
// window while it shows, in a window of their own before it shows or while
// it stays hidden, on standard error (the fallback) without any window;
// and every box of the main window goes that way.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/main_window_test_support.h"
#include "app/window_dialogs.h"
#include "platform/file_util.h"

namespace brindle::app_test {
namespace {

namespace phrase = window_phrase;

void PressKey(gui::MessageBox& box, uint16_t key) {
    gui::InputEvent e{gui::InputKind::KeyDown};
    e.key = key;
    box.OwnerForm()->HandleInput(e);
}

// The box wraps its text into lines; compared without the blanks.
std::u16string WithoutBlanks(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text)
        if (c != u' ' && c != u'\n' && c != u'\r') out.push_back(c);
    return out;
}

std::u16string Joined(const std::vector<std::u16string>& lines) {
    std::u16string out;
    for (const std::u16string& line : lines) out += line;
    return out;
}

struct Boxes {
    gui::FakeClock clock;
    gui::TimerQueue timers{clock};
    std::unique_ptr<gui::Typeface> face = gui::Typeface::BuiltIn();
    FakeDialogs fallback;
    int windowsMade = 0;
    bool windowsFail = false;
    gui::Point madeSize;
    // The key pressed on each box once it shows (Return: the first button,
    // Escape: the last); nullopt asks the box's window to close instead.
    std::optional<uint16_t> key = gui::vk::Return;
    std::vector<std::vector<std::u16string>> lines;
    WindowDialogs dialogs{gui::GuiContext{timers, *face},
                          [this](const gui::WindowOptions& options) -> Expected<gui::NativeWindow> {
                              if (windowsFail) return make_error("no display");
                              ++windowsMade;
                              madeSize = {options.width, options.height};
                              gui::NativeWindow window;
                              window.backend = std::make_unique<gui::HeadlessBackend>();
                              return window;
                          },
                          fallback, u"Brindle"};

    Boxes() {
        dialogs.OnBoxShown = [this](gui::MessageBox& box) {
            lines.push_back(box.TextLines());
            if (key) {
                PressKey(box, *key);
            } else {
                box.OwnerForm()->HandleInput(gui::InputEvent{gui::InputKind::CloseRequest});
            }
        };
    }
};

TEST(WindowDialogs, AnswersComeFromTheToolkitBox) {
    struct Case {
        const char* name;
        DialogButtons buttons;
        std::optional<uint16_t> key;  // nullopt: the box's window is closed
        DialogAnswer expected;
    };
    const Case cases[] = {
        {"OK by Return", DialogButtons::Ok, gui::vk::Return, DialogAnswer::Ok},
        {"OK by Escape", DialogButtons::Ok, gui::vk::Escape, DialogAnswer::Ok},
        {"OK of OK/Cancel", DialogButtons::OkCancel, gui::vk::Return, DialogAnswer::Ok},
        {"Cancel of OK/Cancel", DialogButtons::OkCancel, gui::vk::Escape, DialogAnswer::Cancel},
        {"Yes", DialogButtons::YesNo, gui::vk::Return, DialogAnswer::Yes},
        {"No", DialogButtons::YesNo, gui::vk::Escape, DialogAnswer::No},
        {"Cancel of Yes/No/Cancel", DialogButtons::YesNoCancel, gui::vk::Escape, DialogAnswer::Cancel},
        {"window closed: No", DialogButtons::YesNo, std::nullopt, DialogAnswer::No},
        {"window closed: Cancel", DialogButtons::YesNoCancel, std::nullopt, DialogAnswer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes b;
        b.key = c.key;
        EXPECT_EQ(b.dialogs.message_box(u"Remove the mod?", u"Brindle", DialogKind::Question, c.buttons), c.expected);
        EXPECT_EQ(b.windowsMade, 1);
        EXPECT_TRUE(b.fallback.shown().empty());
    }
}

TEST(WindowDialogs, TheBoxGoesOnTheMainWindowOnlyWhileItShows) {
    Boxes b;
    gui::HeadlessBackend backend;
    gui::Form main(gui::GuiContext{b.timers, *b.face}, 600, 400);
    main.SetBackend(&backend);
    b.dialogs.Attach(&main, nullptr);

    // Not shown yet (start-up, or a hidden hand-off): a window of its own,
    // as tall as the text needs.
    b.dialogs.show_error(u"Incorrect data!", u"Error!");
    EXPECT_EQ(b.windowsMade, 1);
    EXPECT_EQ(b.madeSize, b.dialogs.BoxWindowSize(u"Error!", u"Incorrect data!", DialogButtons::Ok));
    EXPECT_LT(b.madeSize.y, 200);

    const size_t controls = main.Children().size();
    main.Show();
    b.dialogs.show_error(u"The selected folder does not contain GTA San Andreas!", u"");
    EXPECT_EQ(b.windowsMade, 1);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[1], std::vector<std::u16string>{u"The selected folder does not contain GTA San Andreas!"});
    // The box is gone with its answer; the window is usable again.
    EXPECT_EQ(main.Children().size(), controls);
    EXPECT_EQ(main.Focused(), nullptr);
    EXPECT_TRUE(b.fallback.shown().empty());
    b.dialogs.Attach(nullptr, nullptr);
}

// A box whose line goes on with a link: on the shown main window the
// toolkit's link, which opens its address; elsewhere the address in words.
// Where plain boxes are the system's, a link box is still the toolkit's on
// the main window.
TEST(WindowDialogs, LinkBoxesCarryAClickableLinkOnTheMainWindow) {
    const std::u16string address = u"https://brindle.invalid/skin-selector.html";
    const DialogLink link{u"Skin Selector", address, u"installiert"};
    for (const bool systemBoxes : {false, true}) {
        SCOPED_TRACE(systemBoxes ? "plain boxes are the system's" : "every box is the toolkit's");
        Boxes b;
        b.dialogs.SetPlainBoxesToFallback(systemBoxes);
        std::vector<std::u16string> opened;
        b.dialogs.OnOpenLink = [&opened](const std::u16string& target) { opened.push_back(target); };
        gui::HeadlessBackend backend;
        gui::Form main(gui::GuiContext{b.timers, *b.face}, 600, 400);
        main.SetBackend(&backend);
        b.dialogs.Attach(&main, nullptr);

        // Before the window shows: the address in words.
        b.dialogs.link_box(u"Sie haben nicht den", link, u"Error!", DialogKind::Error);
        const std::u16string inWords = u"Sie haben nicht den Skin Selector (" + address + u") installiert";
        if (systemBoxes) {
            ASSERT_EQ(b.fallback.shown().size(), 1u);
            EXPECT_EQ(b.fallback.shown()[0].address, address);
            EXPECT_EQ(b.fallback.shown()[0].text, inWords);
            EXPECT_EQ(b.windowsMade, 0);
        } else {
            ASSERT_EQ(b.lines.size(), 1u);
            EXPECT_EQ(WithoutBlanks(Joined(b.lines[0])), WithoutBlanks(inWords));
            EXPECT_EQ(b.windowsMade, 1);
        }

        // On the shown window: a link dialog; a click on the link opens the
        // address, OK answers the box.
        main.Show();
        bool linkShown = false;
        b.dialogs.OnBoxShown = [&](gui::MessageBox& box) {
            auto* dialog = dynamic_cast<gui::LinkDialog*>(&box);
            ASSERT_NE(dialog, nullptr);
            linkShown = true;
            EXPECT_EQ(WithoutBlanks(Joined(dialog->TextLines())),
                      WithoutBlanks(u"Sie haben nicht den Skin Selector installiert"));
            const gui::Rect area = dialog->LinkRect();
            const int x = (area.left + area.right) / 2;
            const int y = (area.top + area.bottom) / 2;
            main.HandleInput({gui::InputKind::MouseMove, x, y});
            main.HandleInput({gui::InputKind::MouseDown, x, y, gui::TMouseButton::mbLeft});
            main.HandleInput({gui::InputKind::MouseUp, x, y, gui::TMouseButton::mbLeft});
            PressKey(box, gui::vk::Return);
        };
        const size_t boxesBefore = b.fallback.shown().size();
        b.dialogs.link_box(u"Sie haben nicht den", link, u"Error!", DialogKind::Error);
        EXPECT_TRUE(linkShown);
        EXPECT_EQ(opened, std::vector<std::u16string>{address});
        EXPECT_EQ(b.fallback.shown().size(), boxesBefore);
        b.dialogs.Attach(nullptr, nullptr);
    }
}

TEST(WindowDialogs, WithoutAnyWindowTheFallbackShowsTheBox) {
    Boxes b;
    b.windowsFail = true;
    b.fallback.queue_answer(DialogAnswer::Yes);
    EXPECT_EQ(b.dialogs.message_box(u"Incorrect data!", u"", DialogKind::Error, DialogButtons::YesNo),
              DialogAnswer::Yes);
    ASSERT_EQ(b.fallback.shown().size(), 1u);
    EXPECT_EQ(b.fallback.shown()[0].text, u"Incorrect data!");
    // An empty caption is the program's name, as on a system box.
    EXPECT_EQ(b.fallback.shown()[0].caption, u"Brindle");
    EXPECT_EQ(b.fallback.shown()[0].kind, DialogKind::Error);
}

// Every message the main window shows is a toolkit box: on the window
// once it shows, in a box window of its own during start-up.
TEST(WindowDialogs, TheMainWindowsMessagesAreToolkitBoxes) {
    struct Case {
        const char* name;
        std::function<void(Machine&)> setUp;
        // After start-up, with the window shown; null: the box comes at start-up.
        std::function<void(Process&, TfrmMain&)> act;
        int phraseNumber;
        bool ownWindow;
    };
    const Case cases[] = {
        {"folder without the game",
         [](Machine& m) { m.AddRememberedGame(kGame); },
         [](Process&, TfrmMain& w) {
             w.edtPath.SetText(u"\\games\\none\\");
             w.btnInstallClick();
         },
         phrase::kNoGameInFolder, false},
        {"another installation",
         [](Machine& m) { m.AddRememberedGame(kGame); },
         [](Process& p, TfrmMain& w) {
             p.locks.fail_with(5);
             w.btnInstallClick();
         },
         phrase::kAnotherInstallation, false},
        {"game running at the start of the run",
         [](Machine& m) { m.AddRememberedGame(kGame); },
         [](Process& p, TfrmMain& w) {
             p.machine.processes.set_running({u"gta_sa.exe"});
             w.btnInstallClick();
         },
         phrase::kGameRunningInstall, false},
        {"game running at start-up",
         [](Machine& m) {
             m.AddRememberedGame(kGame);
             m.processes.set_running({u"gta-sa.exe"});
         },
         nullptr, phrase::kGameRunningInstall, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        c.setUp(machine);
        machine.AddPackage(kInstaller);
        Process p(machine, kInstaller, {}, u"", true);
        std::vector<std::u16string> texts;
        p.windowDialogs.OnBoxShown = [&](gui::MessageBox& box) {
            std::u16string text;
            for (const auto& line : box.TextLines()) text += line;
            texts.push_back(WithoutBlanks(text));
            PressKey(box, gui::vk::Return);
        };
        TfrmMain& w = p.Start();
        if (c.act) {
            w.Show();
            c.act(p, w);
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], WithoutBlanks(w.Phrase(c.phraseNumber)));
        EXPECT_EQ(p.boxWindows, c.ownWindow ? 1 : 0);
        EXPECT_TRUE(p.dialogs.shown().empty());
        EXPECT_FALSE(w.RunFinished);
    }
}

TEST(WindowDialogs, AFailingStepShowsItsBoxOnTheWindowAndRollsBack) {
    Machine machine;
    machine.AddRememberedGame(kGame);
    machine.AddPackage(kInstaller, failing_plan("added.txt"));
    Process p(machine, kInstaller, {}, u"", true);
    int boxes = 0;
    p.windowDialogs.OnBoxShown = [&](gui::MessageBox& box) {
        ++boxes;
        PressKey(box, gui::vk::Return);
    };
    TfrmMain& w = p.Start();
    w.Show();
    w.btnInstallClick();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(p.boxWindows, 0);
    EXPECT_TRUE(p.dialogs.shown().empty());
    EXPECT_TRUE(w.RunFinished);
    EXPECT_TRUE(w.zuActionManager.Reversing());
    EXPECT_FALSE(file_exists(machine.files, std::u16string(kGame) + u"added.txt"));
}

}  // namespace
}  // namespace brindle::app_test

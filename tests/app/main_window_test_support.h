#pragma once
// The main window on fake services: a "machine" (files, registry, locks,
// windows, processes, Start menu) that several installers can share, each
// installer a window with its own dialogs and message endpoints, and
// packages built in code.

#include <memory>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "app/window_dialogs.h"
#include "engine/engine_test_support.h"
#include "gui/clock.h"
#include "gui/headless_backend.h"
#include "gui/timer.h"
#include "gui/typeface.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_folder_browser.h"
#include "platform/fake/fake_named_locks.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_self_delete.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_start_menu.h"
#include "platform/fake/fake_window_messages.h"

namespace brindle::app_test {

inline constexpr std::u16string_view kGame = u"\\games\\sa\\";
inline constexpr std::u16string_view kOtherGame = u"\\games\\sa2\\";
inline constexpr std::u16string_view kInstaller = u"\\downloads\\car.exe";
inline constexpr std::u16string_view kDocuments = u"\\users\\player\\Documents";
inline constexpr std::u16string_view kManagerWindow = u"CorvexUtil";
// The registry key the game's installer writes (the game folder is read from it).
inline const std::u16string kGameKey = u"SOFTWARE\\Tessaly\\GTA San Andreas";

// What all installers on one machine share.
struct Machine {
    FakeFileSystem files;
    FakeRegistry registry;
    FakeLockTable locks;
    FakeWindowTable windows;
    FakeProcesses processes;
    FakeStartMenu startMenu;

    // A game folder: the game's executable in it.
    void AddGame(std::u16string_view folder);
    // A game folder the installers already know: English chosen on an
    // earlier start and the folder saved as the game's AutoPath.
    void AddRememberedGame(std::u16string_view folder);
    // A package at `path`: records "N5" with no entries (a run that does
    // nothing and succeeds) unless `records` are given.
    void AddPackage(std::u16string_view path, engine_test::PackagePlan plan = {});
};

engine_test::PackagePlan uninstaller_plan(std::u16string_view recordedFolder);
// A package whose one record fails its step ("N9" op Fail), after another
// that writes `written` into the game folder.
engine_test::PackagePlan failing_plan(const std::string& written);

// One running installer: its own dialogs, lock holder, message endpoint,
// clock and window.
class Process {
public:
    // `drive`: the system folder's drive ("C:"), empty for none. With
    // `toolkitBoxes` the window's boxes are the toolkit's (windowDialogs,
    // falling back to `dialogs`), as the Linux program has them.
    Process(Machine& machine, std::u16string_view program, std::vector<std::u16string> arguments = {},
            std::u16string_view drive = u"", bool toolkitBoxes = false, std::u16string_view home = u"");
    ~Process();

    // Runs FormCreate, with a test action "N9" linked like the others.
    TfrmMain& Start();
    TfrmMain& Form() { return *form_; }
    // Delivers what arrived for the window.
    void Pump() { form_->PollWindowMessages(); }

    Machine& machine;
    FakeDialogs dialogs;
    FakeShell shell{std::u16string(kDocuments), &machine.files};
    FakeSelfDelete selfDelete;
    FakeNamedLocks locks{machine.locks};
    FakeWindowMessages messages{machine.windows};
    FakeFolderBrowser browser;
    gui::FakeClock clock;
    gui::TimerQueue timers{clock};
    std::unique_ptr<gui::Typeface> face = gui::Typeface::BuiltIn();
    gui::HeadlessBackend backend;
    int pickerShown = 0;
    // Box windows of their own are headless; `boxWindows` counts them.
    int boxWindows = 0;
    WindowDialogs windowDialogs{gui::GuiContext{timers, *face},
                                [this](const gui::WindowOptions&) -> Expected<gui::NativeWindow> {
                                    ++boxWindows;
                                    gui::NativeWindow window;
                                    window.backend = std::make_unique<gui::HeadlessBackend>();
                                    return window;
                                },
                                dialogs, u"Brindle"};

private:
    std::unique_ptr<TfrmMain> form_;
    std::unique_ptr<engine_test::N9Action> n9_;
};

// The mod manager's side: its utility window and what it received.
class ModManager {
public:
    explicit ModManager(Machine& machine, std::u16string_view name = kManagerWindow);

    // Messages 1043 it received, by wParam.
    std::vector<uint64_t> Received();
    // Orders the installer whose window name is `name` + "_MOD" to start.
    Status OrderStart(std::u16string_view name = kManagerWindow);

private:
    FakeWindowMessages messages_;
    std::unique_ptr<MessageInbox> inbox_;
    std::vector<uint64_t> received_;
};

// The hand-off command line for `folder`.
std::vector<std::u16string> hand_off_args(std::u16string_view folder, std::u16string_view window = kManagerWindow);

}  // namespace brindle::app_test

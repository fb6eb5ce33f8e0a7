#include "app_run.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/TfrmLanguage.h"
#include "app/frm_main.h"
#include "app/window_dialogs.h"
#include "base/path.h"
#include "base/terminal_text.h"
#include "base/text.h"
#include "common/exit_codes.h"
#include "common/game_folder_services.h"
#include "common/native_program.h"
#include "common/package_check.h"
#include "common/program_folders.h"
#include "common/program_self_delete.h"
#include "common/program_shell.h"
#include "gui/clock.h"
#include "gui/folder_chooser.h"
#include "gui/headless_backend.h"
#include "gui/message_loop.h"
#include "gui/native_window.h"
#include "gui/owned_windows.h"
#include "gui/timer.h"
#include "gui/typeface.h"
#include "offers/c32_api.h"
#include "offers/c32_settings.h"
#include "platform/app_services.h"
#include "platform/file_util.h"
#include "platform/native_file_system.h"
#include "platform/native_services.h"
#include "platform/url_opener.h"
#include "secondary_windows.h"

namespace brindle {

namespace {

// The drive part of the system folder ("C:"). Outside Windows, the "C:"
// drive of the Wine prefix the game or the package lies in, or none.
std::u16string system_drive(const std::u16string& wine_prefix) {
#ifdef _WIN32
    (void)wine_prefix;
    if (const wchar_t* drive = _wgetenv(L"SystemDrive"); drive && drive[0] && drive[1] == L':') {
        return std::u16string{static_cast<char16_t>(drive[0]), u':'};
    }
    return u"C:";
#else
    if (wine_prefix.empty()) return {};
    return wine_prefix + (wine_prefix.back() == u'/' ? u"drive_c" : u"/drive_c");
#endif
}

#ifndef _WIN32
// The user's home folder, where the game folder box starts on a system
// without drives (Windows starts at the system drive).
std::u16string home_folder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? utf8_to_utf16(home) : std::u16string();
}
#endif

// Shows the language picker as its own window and waits for it.
void show_picker(gui::GuiContext context, TfrmMain& form, gui::MessageLoop& loop, bool owned) {
    TfrmLanguage picker(context, form.zuLangManager, owned ? &form : nullptr);
    auto window = gui::MakeNativeWindow({u"Brindle", picker.Width(), picker.Height()});
    if (!window) return;  // the current language stays
    picker.SetBackend(window->backend.get());
    // A request to close the application (the main window's close box, a
    // signal) closes the picker too, so the program can end.
    const auto mainClose = form.OnClose;
    form.OnClose = [&](gui::Form& sender, gui::TCloseAction& action) {
        if (mainClose) mainClose(sender, action);
        picker.Close();
    };
    picker.RunModal(loop);
    form.OnClose = mainClose;
    picker.SetBackend(nullptr);
}

// The folder chooser drawn by our toolkit, for desktops without a picker
// program; waits for the answer like a modal dialog.
std::optional<std::u16string> choose_folder(gui::GuiContext context, FileSystem& files, TfrmMain& form,
                                            gui::MessageLoop& loop, std::u16string_view title,
                                            std::u16string_view start, std::u16string_view list, bool check) {
    auto subfolders = [&files](std::u16string_view folder) {
        std::vector<std::u16string> names;
        if (auto entries = files.list_folder(folder)) {
            for (const FolderEntry& entry : *entries)
                if (entry.is_folder) names.push_back(entry.name);
        }
        return names;
    };
    gui::FolderChooser chooser(context, subfolders, kNativeSeparator);
    auto window =
        gui::MakeNativeWindow({std::u16string(title), gui::FolderChooser::kWidth, gui::FolderChooser::kHeight});
    if (!window) return std::nullopt;
    chooser.SetBackend(window->backend.get());
    gui::FolderChooser::FolderCheck allowed;
    if (check) {
        allowed = [&form, list = std::u16string(list)](std::u16string_view folder) {
            return form.FolderHasGame(std::u16string(folder) + kNativeSeparator, list);
        };
    }
    bool done = false;
    std::optional<std::u16string> chosen;
    std::u16string from(start);
    while (from.size() > 1 && (from.back() == u'/' || from.back() == u'\\')) from.pop_back();
    chooser.Browse(std::u16string(title), from, allowed, [&](std::optional<std::u16string> folder) {
        chosen = std::move(folder);
        done = true;
    });
    loop.Add(chooser);
    while (!done && !chooser.Freed()) {
        if (!loop.ProcessMessages()) chooser.Backend()->WaitEvent(50);
    }
    loop.Remove(chooser);
    chooser.SetBackend(nullptr);
    return chosen;
}

// The partner-offer SDK built into the program.
PartnerOfferApi partner_offer_api() {
    PartnerOfferApi api;
    api.ApiInit = [](const char16_t* place) { return c32ApiInit(place); };
    api.LoadSettingsSync = [] { return c32LoadSettingsSync(); };
    api.InstallAsync = [](TC32Slides* slides, TC32InstallCallback callback) {
        return c32InstallAsync(slides, callback);
    };
    api.Finalize = [] { return c32Finalize(); };
    return api;
}

// The offer lines the window never shows, from the SDK's settings file
// beside the program; why that file was ignored or turned offers off goes
// to the log.
std::vector<std::u16string> suppressed_offer_texts() {
    if (const std::string note = offers::c32_settings_note(); !note.empty())
        write_text(OutputStream::Err, u"brindle: " + strip_terminal_controls(utf8_to_utf16(note)) + u"\n");
    return offers::c32_suppressed_offers();
}

// The package check before the window: kDone when the package may run,
// otherwise the exit code, after the "Incorrect data!" box (the reason on
// standard error).
int refuse_unusable_package(FileSystem& files, const std::u16string& package, Dialogs& dialogs) {
    auto look = look_at_package(files, package, u"'" + package + u"'");
    const auto* refusal = std::get_if<PackageRefusal>(&look);
    if (refusal == nullptr) return exit_code::kDone;
    write_text(OutputStream::Err, u"brindle: " + strip_terminal_controls(refusal->why) + u"\n");
    dialogs.show_error(u"Incorrect data!", u"Error!");
    return refusal->exit_status;
}

}  // namespace

int run_application(const std::u16string& package, const std::vector<std::u16string>& keys) {
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    const std::unique_ptr<Shell> systemShell = make_native_shell(*files);
    const std::unique_ptr<SelfDeleteService> selfDelete = make_program_self_delete(*files);
    NativeAppServices app = make_native_app_services();

    gui::SteadyClock clock;
    gui::TimerQueue timers(clock);
    const std::unique_ptr<gui::Typeface> face = gui::Typeface::BuiltIn();
    gui::GuiContext context{timers, *face};

    // Windows has message boxes of its own, which show every plain box;
    // a box with a link is the toolkit's there too, on the main window.
    // Elsewhere every box of the window and the engine is the toolkit's;
    // only where no window opens at all does a box become a line on
    // standard error.
    const std::unique_ptr<Dialogs> systemDialogs = make_native_dialogs();
    WindowDialogs windowDialogs(context, gui::MakeNativeWindow, *systemDialogs, u"Brindle");
#ifdef _WIN32
    windowDialogs.SetPlainBoxesToFallback(true);
#endif
    Dialogs& dialogs = windowDialogs;

    // The package's own name and folder are used for its uninstaller.
    auto absolute = absolute_path(*files, package, kNativeSeparator);
    if (!absolute) {
        dialogs.show_error(utf8_to_utf16(absolute.error().message), u"Brindle");
        return exit_code::kFailed;
    }
    // The whole package is looked at before the window shows or anything
    // runs, as brindle-cli does: a damaged one is refused at once instead
    // of failing (and rolling back) in the middle of an installation.
    if (const int refused = refuse_unusable_package(*files, *absolute, dialogs); refused != exit_code::kDone) {
        return refused;
    }

    TMParams params;
    const bool handOff = params.ReadParams(keys) == TMParams::kHandOff;
    // A game under Wine keeps its registry, documents and running game in
    // its prefix. The hand-off names the game folder; otherwise the
    // package's own folder tells (an installer saved inside the prefix).
    GameFolderServices system =
        game_folder_services(handOff ? params.GameFolder : std::u16string(path_parent(*absolute)));
    if (!system.note.empty()) write_text(OutputStream::Err, system.note + u"\n");
    const std::unique_ptr<Registry> registry = std::move(system.registry);
    app.processes = std::move(system.processes);
    ProgramShell programShell(*systemShell, system.documents);
    Shell* const shell = &programShell;

    // A hidden window needs no window system: the mod manager talks to it
    // through the message service.
    gui::HeadlessBackend hidden;
    gui::NativeWindow shown;
    if (!handOff) {
        auto window = gui::MakeNativeWindow({u"Brindle", main_window::kWidth, main_window::kHeight});
        if (!window) {
            dialogs.show_error(u"The window cannot be opened: " + utf8_to_utf16(window.error().message),
                               u"Brindle");
            return exit_code::kFailed;
        }
        shown = std::move(*window);
    }

    std::u16string runner;
#ifndef _WIN32
    // Here a Windows uninstaller is run through this program.
    if (auto self = own_program_path()) runner = *self;
#endif
    MainWindowServices services{
        EngineServices{*files, dialogs, *shell, *selfDelete, registry.get(), system.registry_folder},
        app.view(),
        context,
        *absolute,
        system_drive(system.wine_prefix),
        keys,
        native_folder_browser_available(),
        runner,
        partner_offer_api(),
        suppressed_offer_texts(),
    };
#ifndef _WIN32
    // The uninstaller's shortcut goes to the desktop's applications menu.
    services.desktop_menu = true;
    services.home_folder = home_folder();
#endif

    try {
        TfrmMain form(std::move(services));
        form.SetBackend(handOff ? static_cast<gui::WindowBackend*>(&hidden) : shown.backend.get());
        // The status log's copy and the run's progress on the taskbar (none
        // when hidden).
        form.SetClipboard(shown.clipboard.get());
        form.Taskbar = shown.taskbar.get();
        // The window's links open with the desktop's default handler.
        const std::unique_ptr<UrlOpener> links = make_native_url_opener();
        form.Links = links.get();
        // The window's own OnClose fades it out and frees it, which ends the
        // loop below; a close refused during a run starts no fade.
        gui::MessageLoop loop(timers);
        loop.Add(form);
        // Boxes cover the window once it shows, and their links open as the
        // window's do; detached before it goes.
        windowDialogs.Attach(&form, &loop);
        windowDialogs.OnOpenLink = [&form](const std::u16string& address) { form.OpenUrl(address); };
        struct Detach {
            WindowDialogs& boxes;
            ~Detach() {
                boxes.OnOpenLink = nullptr;
                boxes.Attach(nullptr, nullptr);
            }
        } detach{windowDialogs};
        form.ProcessMessages = [&loop] { (void)loop.ProcessMessages(); };
        form.WaitMessages = [&form](uint32_t ms) { form.Backend()->WaitEvent(ms); };
        if (!handOff) {
            form.ShowLanguagePicker = [&](bool owned) { show_picker(context, form, loop, owned); };
            form.ShowOwnFolderChooser = [&](std::u16string_view title, std::u16string_view start,
                                            std::u16string_view list, bool check) {
                return choose_folder(context, *files, form, loop, title, start, list, check);
            };
        }

        form.FormCreate();
        // Declared after the form and the loop: its forms leave the loop
        // and their windows before the windows close.
        gui::OwnedWindows secondary(loop, form, gui::MakeNativeWindow, u"Brindle");
        if (!form.Terminated() && form.ShowMainForm()) {
            if (!handOff) {
                open_secondary_windows(form, secondary, [](const Error& error) {
                    write_text(OutputStream::Err,
                               u"A secondary window cannot be opened: " + utf8_to_utf16(error.message) + u"\n");
                });
                form.SetPosition(gui::TPosition::poScreenCenter);
            }
            form.Show();
        }
        while (!form.Terminated() && !form.Freed()) {
            bool busy = loop.ProcessMessages();
            if (form.PollWindowMessages()) busy = true;
            if (busy) continue;
            // Wake for the next timer (a fade steps every 25 ms), at the
            // latest after 50 ms.
            uint32_t wait = 50;
            if (const auto due = timers.NextDue()) {
                const uint64_t now = clock.NowMs();
                wait = *due <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(*due - now, 50));
            }
            if (handOff) {
                form.WaitWindowMessages(wait);
            } else {
                form.Backend()->WaitEvent(wait);
            }
        }
        loop.Remove(form);
        // A package the engine could not load after all.
        if (form.PackageRefused()) return exit_code::kDamaged;
    } catch (const std::exception& error) {
        dialogs.show_error(utf8_to_utf16(error.what()), u"Brindle");
        return exit_code::kFailed;
    }
    return exit_code::kDone;
}

}  // namespace brindle

/*
 * Drives the installer's main window without a screen through a fixed series of runs on one shared
 * in-memory machine, and writes a PNG of each page it reaches. walk seeds a Machine with a game
 * folder, registry values and one or more packages. It then opens a Session for each run. Each
 * Session builds its own window, with its own dialogs, clock, timers and backend, over that same
 * Machine, so files one run writes are seen by the next. Album encodes frames and keeps their
 * names in the order they are saved, and walk returns that list. The order of the runs matters:
 * the uninstallation looks for the uninstaller the installation wrote, and the failing run needs a
 * folder planted in the game folder after both.
 */
#include "walkthrough.h"

#include <fstream>
#include <memory>

#include "app/frm_main.h"
#include "app/uninstaller_place.h"
#include "base/path.h"
#include "base/text.h"
#include "gui/clock.h"
#include "gui/headless_backend.h"
#include "gui/memory_clipboard.h"
#include "gui/png_encoder.h"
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
#include "platform/file_util.h"
#include "walkthrough_offers.h"
#include "walkthrough_package.h"

namespace brindle::walkthrough {

namespace {

// Installers are placed in this machine folder; the trailing backslash lets walk append a bare
// file name.
constexpr std::u16string_view kDownloads = u"\\downloads\\";
// Built, along with the plain installer below, only when no package from disk is given.
constexpr std::u16string_view kFailingInstaller = u"\\downloads\\sports-car-broken.exe";
constexpr std::u16string_view kPlainInstaller = u"\\downloads\\sports-car-plain.exe";
constexpr std::u16string_view kDocuments = u"\\users\\player\\Documents";
// Registry key whose AutoPath value walk sets to the game folder.
const std::u16string kGameKey = u"SOFTWARE\\Tessaly\\GTA San Andreas";
// Time the window's timers get before a picture (fades, scrolling).
constexpr uint64_t kSettleMs = 1000;

// What every installer on the machine shares.
struct Machine {
    // Every Session refers to these members, so the Machine must outlive all sessions; walk keeps
    // each Session in an inner scope for this.
    FakeFileSystem files;
    FakeRegistry registry;
    FakeLockTable locks;
    FakeWindowTable windows;
    FakeProcesses processes;
    FakeStartMenu startMenu;
};

// One installer program with its window.
class Session {
public:
    // `offers`: the partner-offer SDK the window is bound to (none: no
    // offers page).
    Session(Machine& machine, std::u16string_view program, PartnerOfferApi offers = {})
        : shell_(std::u16string(kDocuments), &machine.files), locks_(machine.locks), messages_(machine.windows) {
        // The machine-wide fakes are passed by reference, so every session shares them. The
        // dialogs, shell, self-delete and folder browser belong to this session alone, and the
        // locks and messages are built over the machine's tables.
        MainWindowServices services{
            .engine = EngineServices{machine.files, dialogs_, shell_, selfDelete_, &machine.registry},
            .app = AppServices{&locks_, &machine.processes, &browser_, &machine.startMenu, &messages_},
            .gui = gui::GuiContext{timers_, *face_},
            .program_path = std::u16string(program),
            .system_drive = u"C:",
            .arguments = {},
            .shortcut_runner = u"",
            .offers = std::move(offers),
        };
        // The backend and clipboard are attached before FormCreate and Show, so they are in place
        // when the window is created and first shown.
        form_ = std::make_unique<TfrmMain>(std::move(services));
        form_->SetBackend(&backend_);
        form_->SetClipboard(&clipboard_);
        form_->FormCreate();
        form_->Show();
    }

    TfrmMain& form() { return *form_; }
    gui::FakeClock& clock() { return clock_; }
    gui::TimerQueue& timers() { return timers_; }
    const FakeDialogs& dialogs() const { return dialogs_; }

    // Lets the timers run, then paints the whole window.
    const gui::Bitmap& Frame() {
        // Each call advances the fake clock by another kSettleMs and fires the timers that come
        // due, so fades and scrolling have finished before the paint.
        timers_.RunFor(clock_, kSettleMs);
        form_->RenderAll();
        return form_->Frame();
    }

private:
    FakeDialogs dialogs_;
    FakeShell shell_;
    FakeSelfDelete selfDelete_;
    FakeNamedLocks locks_;
    FakeWindowMessages messages_;
    FakeFolderBrowser browser_;
    gui::FakeClock clock_;
    // Declared after clock_, so the clock is already constructed when the queue is given it.
    gui::TimerQueue timers_{clock_};
    std::unique_ptr<gui::Typeface> face_ = gui::Typeface::BuiltIn();
    gui::HeadlessBackend backend_;
    gui::MemoryClipboard clipboard_;
    // Declared last, so it is destroyed first, before the fakes and the typeface the window refers
    // to.
    std::unique_ptr<TfrmMain> form_;
};

// Writes frames as PNG files into one folder. A name is recorded only after its write succeeds.
class Album {
public:
    explicit Album(std::filesystem::path out) : out_(std::move(out)) {}

    Status Save(const std::string& name, const gui::Bitmap& frame) {
        const std::vector<uint8_t> png = gui::EncodePng(frame);
        // An existing file with the same name is overwritten.
        std::ofstream file(out_ / name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // The stream state, checked once after the write, catches both a failed open and a failed
        // write.
        if (!file) return make_error("cannot write " + (out_ / name).string(), 0);
        names_.push_back(name);
        return {};
    }
    const std::vector<std::string>& Names() const { return names_; }

private:
    std::filesystem::path out_;
    std::vector<std::string> names_;
};

// Runs the install button of a window on its selection page and keeps a
// picture of the progress page from the middle of the run.
Status RunWithProgressPicture(Session& s, Album& album, const std::string& name) {
    TfrmMain& w = s.form();
    std::optional<gui::Bitmap> middle;
    gui::Bitmap last;
    // While btnInstallClick runs, each ProcessMessages call repaints and keeps a frame. Once
    // Position reaches 50 the frame is kept as the middle picture and later calls do nothing. If
    // 50 is never reached, the last frame painted is used instead.
    w.ProcessMessages = [&] {
        if (middle) return;
        w.RenderAll();
        if (w.Progress.Position() >= 50) {
            middle = w.Frame();
        } else {
            last = w.Frame();
        }
    };
    w.btnInstallClick();
    // Cleared so that later actions do not call into a lambda whose captures, middle and last, end
    // when this function returns.
    w.ProcessMessages = nullptr;
    // last is default-constructed, so a width of zero means the hook never painted a frame.
    if (!middle && last.Width() == 0) return make_error("the run showed no progress page", 0);
    return album.Save(name, middle ? *middle : last);
}

// The log's menu popped up by a right click in the log.
void PopUpLogMenu(TfrmMain& w) {
    const gui::Rect at = w.lblDescription.AbsoluteRect();
    // Aims one third of the way into the log label, e.g. a rect at left 10 with width 300 gives x
    // 110.
    const int x = at.left + at.Width() / 3, y = at.top + at.Height() / 3;
    // The pointer moves there first, so the press lands where the window believes the mouse is.
    w.HandleInput({gui::InputKind::MouseMove, x, y});
    w.HandleInput({gui::InputKind::MouseDown, x, y, gui::TMouseButton::mbRight});
    w.HandleInput({gui::InputKind::MouseUp, x, y, gui::TMouseButton::mbRight});
}

// Reads a whole file from the real disk and writes it at a machine path, replacing any existing
// file.
Status PutNative(FileSystem& fs, const std::filesystem::path& from, std::u16string_view to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return make_error("cannot read " + from.string(), 0);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The parent folder of `to`, i.e. everything before its last backslash.
    BRINDLE_CHECK(create_folders(fs, std::u16string(to.substr(0, to.rfind(u'\\')))));
    BRINDLE_TRY(auto file, fs.open(to, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
    return file->write(bytes);
}

// Copies the files below a folder on disk into a folder of the machine.
Status PutNativeFolder(FileSystem& fs, const std::filesystem::path& from, const std::u16string& to) {
    std::error_code ec;
    // This form reports errors through ec instead of throwing; each increment below does the same.
    std::filesystem::recursive_directory_iterator it(from, ec), end;
    if (ec) return make_error("cannot read " + from.string() + ": " + ec.message(), 0);
    for (; it != end; it.increment(ec)) {
        if (ec) return make_error("cannot read " + from.string() + ": " + ec.message(), 0);
        // Only files are copied, so an empty folder on disk is not recreated.
        if (!it->is_regular_file()) continue;
        // The relative path comes in generic form with '/', which is turned into backslashes. For
        // example, from /x the file /x/data/a.dat becomes data\a.dat. It is appended to `to`,
        // which must already end in a separator, as gameFolder does.
        std::u16string relative = utf8_to_utf16(std::filesystem::relative(it->path(), from).generic_string());
        for (char16_t& c : relative)
            if (c == u'/') c = u'\\';
        BRINDLE_CHECK(PutNative(fs, it->path(), to + relative));
    }
    return {};
}

}  // namespace

Expected<std::vector<std::string>> walk(const WalkOptions& options) {
    std::error_code ec;
    // Succeeds on a folder that already exists.
    std::filesystem::create_directories(options.out, ec);
    if (ec) return make_error("cannot create " + options.out.string() + ": " + ec.message(), 0);
    Album album(options.out);

    // The folder as the program holds it, with its trailing separator.
    std::u16string gameFolder = options.game;
    // For example, \games\sa becomes \games\sa\. An empty game becomes \.
    if (gameFolder.empty() || (gameFolder.back() != u'\\' && gameFolder.back() != u'/')) gameFolder += u'\\';
    // A separator or colon is rejected so the installer sits directly in the downloads folder. Its
    // file name also names the uninstaller below.
    if (options.installer_name.empty() || options.installer_name.find_first_of(u"\\/:") != std::u16string::npos) {
        return make_error("the installer's file name must be a plain file name", 0);
    }
    const std::u16string installer = std::u16string(kDownloads) + options.installer_name;

    Machine machine;
    BRINDLE_CHECK(create_folders(machine.files, gameFolder));
    {
        // The inner scope closes this file before any installer runs.
        BRINDLE_TRY(auto exe, machine.files.open(gameFolder + u"gta_sa.exe", FileAccess::Write,
                                                 kShareNone, FileDisposition::CreateAlways));
        const std::string game = "game";
        BRINDLE_CHECK(exe->write({reinterpret_cast<const uint8_t*>(game.data()), game.size()}));
    }
    BRINDLE_CHECK(create_folders(machine.files, gameFolder + u"data"));
    // Copied after gta_sa.exe is written, so a file of that name in game_files replaces it.
    if (options.game_files) BRINDLE_CHECK(PutNativeFolder(machine.files, *options.game_files, gameFolder));
    BRINDLE_CHECK(create_folders(machine.files, kDocuments));
    BRINDLE_CHECK(machine.registry.write_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language",
                                               RegistryValue::String(u"EN")));
    BRINDLE_CHECK(machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, u"AutoPath",
                                               RegistryValue::String(gameFolder)));
    // A package from disk is copied unchanged. Otherwise three packages are generated, each from
    // its own scratch folder so their sources do not mix: the normal one, one that fails, and one
    // without screenshots.
    if (options.package) {
        BRINDLE_CHECK(PutNative(machine.files, *options.package, installer));
    } else {
        BRINDLE_CHECK(make_demo_package(machine.files, u"\\packing", installer));
        BRINDLE_CHECK(make_demo_package(machine.files, u"\\packing-broken", kFailingInstaller, true));
        BRINDLE_CHECK(make_demo_package(machine.files, u"\\packing-plain", kPlainInstaller, false, false));
    }

    // The installation.
    {
        Session s(machine, installer);
        TfrmMain& w = s.form();
        // A window that has already terminated right after construction closed itself during
        // creation.
        if (w.Terminated()) return make_error("the installer did not start (is it a package?)", 0);
        BRINDLE_CHECK(album.Save("install-1-selection-en.png", s.Frame()));
        // The language is switched to RU for one picture and back to EN, so the pages that follow
        // are in EN.
        w.zuLangManager.ChangeLanguage(u"RU");
        BRINDLE_CHECK(album.Save("install-1-selection-ru.png", s.Frame()));
        w.zuLangManager.ChangeLanguage(u"EN");
        BRINDLE_CHECK(RunWithProgressPicture(s, album, "install-2-progress.png"));
        BRINDLE_CHECK(album.Save("install-3-finish.png", s.Frame()));
        PopUpLogMenu(w);
        BRINDLE_CHECK(album.Save("install-4-log-menu.png", s.Frame()));
        // The menu is closed first, so the Finish click reaches the button.
        w.mnuLog.CloseUp();
        w.btnInstallClick();  // "Finish"
    }

    // The uninstallation, by the uninstaller the installation wrote.
    const std::u16string uninstaller = uninstaller_place(gameFolder, path_file_name(installer), u"");
    if (file_exists(machine.files, uninstaller)) {
        Session s(machine, uninstaller);
        TfrmMain& w = s.form();
        BRINDLE_CHECK(album.Save("uninstall-1-selection.png", s.Frame()));
        BRINDLE_CHECK(RunWithProgressPicture(s, album, "uninstall-2-progress.png"));
        BRINDLE_CHECK(album.Save("uninstall-3-finish.png", s.Frame()));
        w.btnInstallClick();
    }

    // An installation that fails and is rolled back.
    if (!options.package) {
        // A folder (not empty) where the package puts a file.
        const std::u16string blocked = gameFolder + std::u16string(kBrokenTarget);
        // This folder sits at the path the failing package's second record targets. The file
        // inside keeps it from being empty.
        BRINDLE_CHECK(create_folders(machine.files, blocked));
        BRINDLE_TRY(auto keep, machine.files.open(blocked + u"\\keep.txt", FileAccess::Write, kShareNone,
                                                  FileDisposition::CreateAlways));
        // The handle is closed before the installer runs.
        keep.reset();
        Session s(machine, kFailingInstaller);
        TfrmMain& w = s.form();
        // No selection picture is taken; the click starts the run directly, and the next frame
        // shows its finish page.
        w.btnInstallClick();
        BRINDLE_CHECK(album.Save("install-failed-finish.png", s.Frame()));
    }

    // A package without screenshots: the narrow window, with the mod's
    // name and type where the screenshot would be.
    if (!options.package) {
        // Only the first page is pictured; the window is never run.
        Session s(machine, kPlainInstaller);
        BRINDLE_CHECK(album.Save("install-1-selection-narrow.png", s.Frame()));
    }

    // The partner-offers page between the selection page and the run, with
    // offers from a stand-in SDK; the walk-through leaves it without a run.
    if (!options.package) {
        // Declared before s, so it is destroyed after the window, which Api requires.
        DemoOffers offers;
        Session s(machine, installer, offers.Api());
        s.form().btnInstallClick();
        BRINDLE_CHECK(album.Save("install-offers.png", s.Frame()));
    }
    // The names in the order they were saved.
    return album.Names();
}

}  // namespace brindle::walkthrough

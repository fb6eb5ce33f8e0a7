/*
 * Sets up fake machines for main-window tests. Machine holds the stores that several installers
 * share and seeds them with games, remembered settings and built packages. Process wires one
 * TfrmMain to that machine's shared tables plus its own dialogs, shell, locks, browser and message
 * endpoint, and ModManager listens on the other end of the hand-off messages. A test fills the
 * Machine, constructs any ModManager, then constructs a Process and calls Start; the Process owns
 * the form, so it must outlive the reference Start returns.
 */
#include "app/main_window_test_support.h"

#include "platform/file_util.h"

namespace brindle::app_test {

using engine_test::N9Entry;
using engine_test::N9Op;
using engine_test::PackagePlan;
using engine_test::PackageRecord;

void Machine::AddGame(std::u16string_view folder) {
    (void)create_folders(files, folder);
    engine_test::put_file(files, std::u16string(folder) + u"gta_sa.exe", "game");
}

// The language goes under the current user and the folder under the local-machine game key; both
// roots live in the one fake registry that every installer on the machine reads.
void Machine::AddRememberedGame(std::u16string_view folder) {
    AddGame(folder);
    (void)registry.write_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language", RegistryValue::String(u"EN"));
    (void)registry.write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\GTA San Andreas", u"AutoPath",
                               RegistryValue::String(std::u16string(folder)));
}

void Machine::AddPackage(std::u16string_view path, PackagePlan plan) {
    // Only an empty record list is filled with the default N5 record; plans that carry records
    // keep them unchanged.
    if (plan.records.empty()) plan.records.push_back(PackageRecord{'N', 5, {0, 0, 0, 0}});
    (void)create_folders(files, std::u16string(path.substr(0, path.rfind(u'\\'))));
    engine_test::put_file(files, path, engine_test::build_package(plan).bytes);
}

PackagePlan uninstaller_plan(std::u16string_view recordedFolder) {
    PackagePlan plan;
    plan.description.mode = mod_description::kModeUninstaller;
    // The folder is stored as UTF-8 in the description, and the startup tests compare it with the
    // remembered AutoPath.
    plan.description.uninstall_path = utf16_to_utf8(recordedFolder);
    return plan;
}

PackagePlan failing_plan(const std::string& written) {
    PackagePlan plan;
    // The write record comes first, so the write has already run when the second record's Fail
    // step is reached.
    plan.records.push_back(PackageRecord{'N', 9, engine_test::n9_body({N9Entry{N9Op::Write, written, "new"}})});
    plan.records.push_back(PackageRecord{'N', 9, engine_test::n9_body({N9Entry{N9Op::Fail, "x", ""}})});
    return plan;
}

Process::Process(Machine& m, std::u16string_view program, std::vector<std::u16string> arguments,
                 std::u16string_view drive, bool toolkitBoxes, std::u16string_view home)
    : machine(m) {
    // With toolkitBoxes the engine's boxes go through windowDialogs, which draws them in headless
    // windows counted by boxWindows; otherwise the FakeDialogs record them directly.
    Dialogs& boxes = toolkitBoxes ? static_cast<Dialogs&>(windowDialogs) : dialogs;
    // Files, registry, processes and Start menu come from the Machine, while dialogs, shell,
    // locks, browser and messages belong to this Process, so two Processes on one Machine see each
    // other's files but not each other's boxes.
    MainWindowServices services{
        EngineServices{machine.files, boxes, shell, selfDelete, &machine.registry},
        AppServices{&locks, &machine.processes, &browser, &machine.startMenu, &messages},
        gui::GuiContext{timers, *face},
        std::u16string(program),
        std::u16string(drive),
        std::move(arguments),
        true,
        u"",
        PartnerOfferApi{},  // no offers
        {},
    };
    services.home_folder = std::u16string(home);
    form_ = std::make_unique<TfrmMain>(std::move(services));
    // The backend is set before FormCreate so titles and window state land in the headless backend
    // the tests read.
    form_->SetBackend(&backend);
    // The toolkit boxes need the form as their owner, so they are attached only once the form
    // exists.
    if (toolkitBoxes) windowDialogs.Attach(form_.get(), nullptr);
    // Replaces the language picker: each call is counted and English is chosen at once, so a start
    // without a remembered language goes on without input.
    form_->ShowLanguagePicker = [this](bool) {
        ++pickerShown;
        form_->zuLangManager.ChangeLanguage(u"EN");
    };
    // The N9 test action works on the shared files and is linked to the form's action manager, so
    // it can only be made after the form.
    n9_ = std::make_unique<engine_test::N9Action>(machine.files);
    n9_->SetActionManager(&form_->zuActionManager);
}

Process::~Process() {
    // windowDialogs is detached first so it never points at a destroyed form; the form is then
    // reset before the N9 action that was linked to it.
    windowDialogs.Attach(nullptr, nullptr);
    form_.reset();
    n9_.reset();
}

TfrmMain& Process::Start() {
    // Construction only wires services; all start-up behaviour the tests check, including
    // termination, happens inside FormCreate.
    form_->FormCreate();
    return *form_;
}

ModManager::ModManager(Machine& machine, std::u16string_view name) : messages_(machine.windows) {
    // If listening fails, inbox_ stays null and Received returns only what was already stored.
    auto inbox = messages_.listen(main_window::kManagerUtilityClass, name);
    if (inbox) inbox_ = std::move(*inbox);
}

std::vector<uint64_t> ModManager::Received() {
    // Drains every waiting message and keeps only the wParam of hand-off messages. The whole
    // history is returned, so a later call returns the earlier values plus new ones.
    while (inbox_) {
        auto message = inbox_->poll();
        if (!message) break;
        if (message->message == main_window::kHandOffMessage) received_.push_back(message->wparam);
    }
    return received_;
}

Status ModManager::OrderStart(std::u16string_view name) {
    // The window is addressed by the main window class and name + "_MOD", the caption it takes
    // from its w- argument; wParam is kStartNow and lParam 0.
    return messages_.send(main_window::kMainWindowClass, std::u16string(name) + u"_MOD",
                          WindowMessage{main_window::kHandOffMessage, main_window::kStartNow, 0});
}

std::vector<std::u16string> hand_off_args(std::u16string_view folder, std::u16string_view window) {
    // Only h- and w- are given, so tests using these arguments leave the package's MODEL_PARAM
    // section alone.
    return {u"h-", std::u16string(folder), u"w-", std::u16string(window)};
}

}  // namespace brindle::app_test

// The hand-off from the mod manager: the window messages it exchanges with
// the installer, and the per-game-folder lock that keeps two installers off
// one folder.

#include "app/frm_main.h"

#include "base/md5.h"
#include "base/text.h"

namespace brindle {

using namespace main_window;

namespace {
// WM_CLOSE: another program asks the window to close.
constexpr uint32_t kCloseMessage = 0x0010;
}  // namespace

bool TfrmMain::LockGameFolder(std::u16string_view folder) {
    if (lock_) return true;  // this installer holds it already
    NamedLocks* locks = services_.app.locks;
    if (!locks) return true;
    // One lock for the folder however it is spelled.
    auto taken = locks->take_folder(folder);
    // A lock that cannot be asked for refuses the run like a taken one: two
    // installers on one folder must never both proceed.
    if (!taken || !*taken) return false;
    lock_ = std::move(*taken);
    return true;
}

void TfrmMain::UnlockGameFolder() { lock_.reset(); }

void TfrmMain::SendToManager(uint64_t wparam) {
    if (wparam == kSucceeded || wparam == kFailed) {
        if (resultSent_) return;
        resultSent_ = true;
    }
    if (!ManagerWindow || !services_.app.messages) return;
    // A missing window receives nothing.
    (void)services_.app.messages->send(kManagerUtilityClass, *ManagerWindow,
                                       WindowMessage{kHandOffMessage, wparam, 0});
}

bool TfrmMain::HandOffRunAllowed() const {
    return HandOff && !handOffRunStarted_ && !Running && !RunFinished && !terminated_;
}

void TfrmMain::WndProc(const WindowMessage& message) {
    // Closed like by its close box: the window's guard refuses it during a
    // run, and a hidden window ends at once.
    if (message.message == kCloseMessage) {
        Close();
        return;
    }
    if (message.message != kHandOffMessage || message.wparam != kStartNow) return;
    // Only the mod manager that started this installer orders its run, and
    // only once.
    if (!HandOffRunAllowed()) return;
    try {
        btnInstallClick();
    } catch (...) {
        Terminate();
    }
}

bool TfrmMain::PollWindowMessages() {
    // Message 1126 of the partner-offer SDK's threads.
    bool any = PollPartnerMessages();
    if (!inbox_) return any;
    while (auto message = inbox_->poll()) {
        any = true;
        WndProc(*message);
        if (terminated_) break;
    }
    return any;
}

void TfrmMain::WaitWindowMessages(uint32_t ms) {
    if (inbox_) inbox_->wait(ms);
}

}  // namespace brindle

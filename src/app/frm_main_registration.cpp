// The window's registration calls: the work is ModRegistration's, shared
// with the command-line programs; the window keeps CurrentAccount in step.

#include "app/frm_main.h"

namespace brindle {

void TfrmMain::SaveModInfo() {
    (void)Registration.SaveModInfo();
    // Takes the account back from Registration after the save, because the save may have changed
    // it.
    CurrentAccount = Registration.CurrentAccount();
}

void TfrmMain::RemoveModInfo() { (void)Registration.RemoveModInfo(); }

void TfrmMain::CreateShorcutToProgramms() {
    (void)Registration.CreateShorcutToProgramms();
    CurrentAccount = Registration.CurrentAccount();
}

void TfrmMain::DeleteShorcutFromProgramms() {
    (void)Registration.DeleteShorcutFromProgramms();
    CurrentAccount = Registration.CurrentAccount();
}

void TfrmMain::SetCreatingBacup() { Registration.SetCreatingBacup(); }

int TfrmMain::GetCurrentAccount(std::u16string_view game) {
    // Registration is given the window's account first and read back afterwards, so both hold the
    // same number after the call.
    Registration.SetCurrentAccount(CurrentAccount);
    const int account = Registration.GetCurrentAccount(game);
    CurrentAccount = Registration.CurrentAccount();
    return account;
}

void TfrmMain::zuActionManagerSetAccount(std::u16string& wPath, std::u16string& wData) {
    // The same hand-over as GetCurrentAccount: the window's account goes in, and Registration's
    // account comes back.
    Registration.SetCurrentAccount(CurrentAccount);
    Registration.zuActionManagerSetAccount(zuActionManager, wPath, wData);
    CurrentAccount = Registration.CurrentAccount();
}

// The uninstaller's place is decided by Registration alone.
std::u16string TfrmMain::UninstallFileOfRun() { return Registration.UninstallerPlace(); }

}  // namespace brindle

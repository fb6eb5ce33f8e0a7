// The shell's folder picker.

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "base/path.h"
#include "platform/app_services.h"

namespace brindle {

namespace {

// Handed to the callback through `lParam`. A null `check` marks a picker opened without a check.
struct BrowseState {
    std::wstring start;
    const FolderBrowser::FolderCheck* check = nullptr;
};

void set_status(HWND dialog, std::u16string_view path) {
    const std::u16string text = folder_status_text(path);
    ::SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Centres over the owner, or over the desktop work area when there is none. For example, an
// 800-wide owner at left 0 and a 400-wide dialog give a left edge of 0 + (800 - 400) / 2 = 200.
void centre_on(HWND dialog, HWND owner) {
    RECT outer{};
    RECT own{};
    if (owner != nullptr) {
        ::GetWindowRect(owner, &outer);
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &outer, 0);
    }
    ::GetWindowRect(dialog, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    ::SetWindowPos(dialog, nullptr, outer.left + (outer.right - outer.left - width) / 2,
                   outer.top + (outer.bottom - outer.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Runs on the dialog's thread for each notification and always returns 0. On start it centres the
// dialog and preselects the start folder. On each selection change it updates the status line and,
// for a checked picker, whether OK is enabled.
int CALLBACK browse_callback(HWND dialog, UINT message, LPARAM param, LPARAM data) {
    auto* state = reinterpret_cast<BrowseState*>(data);
    if (message == BFFM_INITIALIZED) {
        centre_on(dialog, ::GetParent(dialog));
        // An empty start leaves the dialog's own first selection.
        if (!state->start.empty()) {
            ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(state->start.c_str()));
            set_status(dialog, reinterpret_cast<const char16_t*>(state->start.c_str()));
        }
    } else if (message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        // This fails for items that are not file-system folders and leaves `path` empty, so OK
        // stays disabled for them.
        const bool is_folder = ::SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(param), path) != FALSE;
        const std::u16string folder(reinterpret_cast<const char16_t*>(path));
        // An empty check leaves OK as the dialog set it.
        if (state->check != nullptr && *state->check) {
            const bool allowed = is_folder && (*state->check)(path_without_trailing_separator(folder));
            ::SendMessageW(dialog, BFFM_ENABLEOK, 0, allowed ? TRUE : FALSE);
        }
        // Shown with a trailing separator, as the folder will be used.
        set_status(dialog, folder.empty() || is_path_separator(folder.back()) ? folder : folder + u"\\");
    }
    return 0;
}

class Win32FolderBrowser final : public FolderBrowser {
public:
    std::optional<std::u16string> browse(std::u16string_view title, std::u16string_view start_folder) override {
        return run(title, start_folder, nullptr);
    }
    std::optional<std::u16string> browse_checked(std::u16string_view title, std::u16string_view start_folder,
                                                 const FolderCheck& check) override {
        return run(title, start_folder, &check);
    }

private:
    // Gives no value when the user cancels or no file-system path can be had from the choice.
    // Otherwise it gives the path without a trailing separator.
    static std::optional<std::u16string> run(std::u16string_view title, std::u16string_view start_folder,
                                             const FolderCheck* check) {
        // The picker's newer look needs COM on this thread.
        const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Living on the stack is enough, since `SHBrowseForFolderW` returns only after the dialog
        // has closed.
        BrowseState state;
        // `wchar_t` is 16 bits on Windows, so each unit is copied unchanged.
        state.start.assign(start_folder.begin(), start_folder.end());
        state.check = check;
        const std::wstring caption(title.begin(), title.end());
        BROWSEINFOW info{};
        // The callback centres the dialog over this window.
        info.hwndOwner = ::GetActiveWindow();
        info.lpszTitle = caption.c_str();
        // Only the older look shows the status line and honours disabling
        // OK, so a checked picker uses it.
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | (check != nullptr ? BIF_STATUSTEXT : BIF_NEWDIALOGSTYLE);
        info.lpfn = browse_callback;
        info.lParam = reinterpret_cast<LPARAM>(&state);
        std::optional<std::u16string> chosen;
        if (PIDLIST_ABSOLUTE list = ::SHBrowseForFolderW(&info)) {
            wchar_t path[MAX_PATH] = {};
            if (::SHGetPathFromIDListW(list, path)) {
                chosen = std::u16string(path_without_trailing_separator(reinterpret_cast<const char16_t*>(path)));
            }
            ::CoTaskMemFree(list);
        }
        // Both S_OK and S_FALSE must be balanced. A failed call, such as on a thread already set
        // to another apartment model, must not be.
        if (SUCCEEDED(com)) ::CoUninitialize();
        return chosen;
    }
};

}  // namespace

// The shell picker exists on every Windows system this code runs on.
bool native_folder_browser_available() { return true; }

std::unique_ptr<FolderBrowser> make_native_folder_browser() { return std::make_unique<Win32FolderBrowser>(); }

}  // namespace brindle

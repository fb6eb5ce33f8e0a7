// The Start menu on Windows: shell links (".lnk" files) in the all-users
// programs folder.

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/app_services.h"
#include "platform/file_util.h"
#include "platform/folder_tree.h"
#include "platform/native_file_system.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Reinterprets the UTF-16 buffer for the wide API without copying, so the pointer is valid only
// while `text` lives.
const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

Status check_name(std::u16string_view name) {
    // Rejects names that would leave the folder or split into a path: empty names, the dot
    // entries, either separator, a drive colon, and an embedded NUL, which the explicit length of
    // 4 keeps in the set.
    if (name.empty() || name == u"." || name == u".." ||
        name.find_first_of(std::u16string_view(u"/\\:\0", 4)) != std::u16string_view::npos) {
        return make_error("not a valid shortcut name: " + utf16_to_utf8(name), win_error::kInvalidName);
    }
    return {};
}

std::u16string link_path(std::u16string_view folder, std::u16string_view name) {
    // The trailing separator is dropped first, then ".lnk" is appended to the name: Tool becomes
    // Tool.lnk in that folder.
    return path_join(path_without_trailing_separator(folder), std::u16string(name) + u".lnk");
}

Error com_error(const char* what, HRESULT result) {
    // Only Win32-facility results carry a system error code in their low word; 0x80070005 gives 5.
    // Any other HRESULT becomes the general failure code.
    return make_error(what, HRESULT_FACILITY(result) == FACILITY_WIN32 ? static_cast<uint32_t>(HRESULT_CODE(result))
                                                                       : win_error::kGenFailure);
}

// Releases a COM interface when it goes out of scope.
template <class T>
struct ComPtr {
    T* p = nullptr;
    // Each holder releases its interface once, so a holder must stay the only owner of its
    // pointer.
    ~ComPtr() {
        if (p != nullptr) p->Release();
    }
};

Status save_link(const std::u16string& path, const std::u16string& target, const std::u16string& arguments) {
    ComPtr<IShellLinkW> link;
    HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                        reinterpret_cast<void**>(&link.p));
    if (FAILED(result)) return com_error("cannot create a shell link", result);
    const std::u16string folder(path_parent(target));
    // The setter results are not checked; only creation, the persist query and the save can fail
    // the call. The link starts in the target's own folder and shows the target's first icon.
    link.p->SetPath(wide(target));
    link.p->SetArguments(wide(arguments));
    link.p->SetWorkingDirectory(wide(folder));
    link.p->SetIconLocation(wide(target), 0);
    link.p->SetShowCmd(SW_SHOWNORMAL);
    ComPtr<IPersistFile> file;
    result = link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p));
    if (FAILED(result)) return com_error("cannot save a shell link", result);
    // TRUE makes the saved file the link's current file.
    result = file.p->Save(wide(path), TRUE);
    if (FAILED(result)) return com_error("cannot save the shell link", result);
    return {};
}

class Win32StartMenu final : public StartMenu {
public:
    Win32StartMenu() : files_(make_native_file_system()) {}

    Expected<std::u16string> programs_folder() override {
        wchar_t path[MAX_PATH] = {};
        const HRESULT result = ::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
        if (FAILED(result)) return com_error("the Start-menu programs folder is not available", result);
        return std::u16string(path_without_trailing_separator(reinterpret_cast<const char16_t*>(path)));
    }

    Status create_shortcut(std::u16string_view folder, std::u16string_view name, std::u16string_view target,
                           std::u16string_view arguments) override {
        BRINDLE_CHECK(check_name(name));
        BRINDLE_CHECK(create_folders(*files_, folder));
        // Initializes COM for this call only. If the thread is already initialized in another
        // mode, the call fails but the link is still attempted. Uninitialize pairs only with a
        // successful initialize, and S_FALSE counts as successful.
        const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Status saved = save_link(link_path(folder, name), std::u16string(target), std::u16string(arguments));
        if (SUCCEEDED(com)) ::CoUninitialize();
        return saved;
    }

    bool shortcut_exists(std::u16string_view folder, std::u16string_view name) override {
        // An invalid name reports no shortcut instead of an error.
        return check_name(name) && file_exists(*files_, link_path(folder, name));
    }

    Status delete_shortcut(std::u16string_view folder, std::u16string_view name) override {
        BRINDLE_CHECK(check_name(name));
        const std::u16string path = link_path(folder, name);
        // A missing shortcut counts as deleted, so repeated removals succeed.
        if (!file_exists(*files_, path)) return {};
        return files_->remove_file(path);
    }

    Status delete_folder(std::u16string_view folder) override { return remove_folder_tree(*files_, folder); }

private:
    std::unique_ptr<FileSystem> files_;
};

}  // namespace

std::unique_ptr<StartMenu> make_native_start_menu() { return std::make_unique<Win32StartMenu>(); }

}  // namespace brindle

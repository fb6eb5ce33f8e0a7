// The Start menu on Linux desktops: desktop entries in the user's
// applications folder. There is no menu for all users a program may write
// to without administrator rights, so the user's own takes its place.

#include "platform/app_services.h"
#include "platform/native_file_system.h"
#include "platform/posix/desktop_entry_start_menu.h"

namespace brindle {

namespace {

class PosixStartMenu final : public StartMenu {
public:
    PosixStartMenu() : files_(make_native_file_system()) {}

    Expected<std::u16string> programs_folder() override {
        BRINDLE_TRY(std::u16string folder, user_applications_folder());
        return folder;
    }
    Status create_shortcut(std::u16string_view folder, std::u16string_view name, std::u16string_view target,
                           std::u16string_view arguments) override {
        return entries().create_shortcut(folder, name, target, arguments);
    }
    bool shortcut_exists(std::u16string_view folder, std::u16string_view name) override {
        return entries().shortcut_exists(folder, name);
    }
    Status delete_shortcut(std::u16string_view folder, std::u16string_view name) override {
        return entries().delete_shortcut(folder, name);
    }
    Status delete_folder(std::u16string_view folder) override { return entries().delete_folder(folder); }

private:
    // The entries work on the folders they are given; the applications
    // folder is asked only by programs_folder.
    StartMenu& entries() {
        if (!entries_) entries_ = make_desktop_entry_start_menu(*files_, {});
        return *entries_;
    }

    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<StartMenu> entries_;
};

}  // namespace

std::unique_ptr<StartMenu> make_native_start_menu() { return std::make_unique<PosixStartMenu>(); }

}  // namespace brindle

/*
 * Keeps shortcuts in a map keyed by the upper-case folder and upper-case name, plus a set of the
 * folders that shortcuts were created in. Every interface call except shortcut_exists is logged in
 * calls_ and fails first on an injected code. find and has_folder use the same key folding but log
 * nothing.
 */
#include "platform/fake/fake_start_menu.h"

#include "base/path.h"
#include "base/text.h"

namespace brindle {

namespace {

// Two spellings that differ only in case, or only by a trailing separator as
// path_without_trailing_separator strips it, share one key.
std::u16string folder_key(std::u16string_view folder) {
    return to_upper(path_without_trailing_separator(folder));
}

// Whether `path` is `folder` or lies inside it.
bool is_within(const std::u16string& path, const std::u16string& folder) {
    // The separator test keeps "C:\APPS" from counting as inside "C:\APP", while "C:\APP\X" does
    // count.
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || is_path_separator(path[folder.size()]);
}

}  // namespace

Expected<std::u16string> FakeStartMenu::programs_folder() {
    calls_.push_back(Call::ProgramsFolder);
    if (fail_code_ != 0) return make_error("the Start-menu folder is not available", fail_code_);
    return programs_;
}

Status FakeStartMenu::create_shortcut(std::u16string_view folder, std::u16string_view name, std::u16string_view target,
                                      std::u16string_view arguments) {
    calls_.push_back(Call::CreateShortcut);
    if (fail_code_ != 0) return make_error("the shortcut could not be created", fail_code_);
    auto key = folder_key(folder);
    // The folder stays recorded after its shortcuts are deleted; only delete_folder removes it.
    folders_.insert(key);
    // A second shortcut with the same folder and name replaces the first.
    shortcuts_[Key{key, to_upper(name)}] = Shortcut{std::u16string(target), std::u16string(arguments)};
    return {};
}

bool FakeStartMenu::shortcut_exists(std::u16string_view folder, std::u16string_view name) {
    return find(folder, name) != nullptr;
}

Status FakeStartMenu::delete_shortcut(std::u16string_view folder, std::u16string_view name) {
    calls_.push_back(Call::DeleteShortcut);
    if (fail_code_ != 0) return make_error("the shortcut could not be deleted", fail_code_);
    // Deleting a shortcut that does not exist still succeeds.
    shortcuts_.erase(Key{folder_key(folder), to_upper(name)});
    return {};
}

Status FakeStartMenu::delete_folder(std::u16string_view folder) {
    calls_.push_back(Call::DeleteFolder);
    if (fail_code_ != 0) return make_error("the folder could not be deleted", fail_code_);
    auto key = folder_key(folder);
    // Removes the folder and every shortcut and recorded folder below it. An unknown folder is
    // still a success.
    std::erase_if(shortcuts_, [&](const auto& entry) { return is_within(entry.first.first, key); });
    std::erase_if(folders_, [&](const auto& entry) { return is_within(entry, key); });
    return {};
}

const FakeStartMenu::Shortcut* FakeStartMenu::find(std::u16string_view folder, std::u16string_view name) const {
    auto found = shortcuts_.find(Key{folder_key(folder), to_upper(name)});
    return found == shortcuts_.end() ? nullptr : &found->second;
}

bool FakeStartMenu::has_folder(std::u16string_view folder) const { return folders_.count(folder_key(folder)) != 0; }

}  // namespace brindle

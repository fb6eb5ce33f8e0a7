#pragma once
// Start-menu shortcuts for tests: kept in memory by folder and name; the
// folders and the calls made are recorded.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/start_menu.h"

namespace brindle {

class FakeStartMenu final : public StartMenu {
public:
    struct Shortcut {
        std::u16string target;
        std::u16string arguments;
    };
    enum class Call { ProgramsFolder, CreateShortcut, DeleteShortcut, DeleteFolder };

    explicit FakeStartMenu(std::u16string programs = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs")
        : programs_(std::move(programs)) {}

    Expected<std::u16string> programs_folder() override;
    Status create_shortcut(std::u16string_view folder, std::u16string_view name, std::u16string_view target,
                           std::u16string_view arguments) override;
    bool shortcut_exists(std::u16string_view folder, std::u16string_view name) override;
    Status delete_shortcut(std::u16string_view folder, std::u16string_view name) override;
    Status delete_folder(std::u16string_view folder) override;

    // Makes every call fail with `code` (0: succeed again).
    void fail_with(uint32_t code) { fail_code_ = code; }

    // The shortcut `name` in `folder`, or null. Folders are compared
    // without regard to case, as on Windows.
    const Shortcut* find(std::u16string_view folder, std::u16string_view name) const;
    bool has_folder(std::u16string_view folder) const;
    size_t shortcut_count() const { return shortcuts_.size(); }
    const std::vector<Call>& calls() const { return calls_; }

private:
    using Key = std::pair<std::u16string, std::u16string>;  // folder and name, upper case

    std::u16string programs_;
    std::map<Key, Shortcut> shortcuts_;
    std::set<std::u16string> folders_;  // upper case
    std::vector<Call> calls_;
    uint32_t fail_code_ = 0;
};

}  // namespace brindle

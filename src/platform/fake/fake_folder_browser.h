#pragma once
// The folder picker for tests: answered from a queue of prepared choices
// (cancelled when the queue is empty); every call is recorded.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_browser.h"

namespace brindle {

class FakeFolderBrowser final : public FolderBrowser {
public:
    struct Call {
        std::u16string title;
        std::u16string start_folder;
        bool checked = false;  // made through browse_checked
    };

    std::optional<std::u16string> browse(std::u16string_view title, std::u16string_view start_folder) override;
    // Answers as browse(), but a prepared folder the check refuses counts
    // as cancelled, as the picker would not have let the user choose it.
    std::optional<std::u16string> browse_checked(std::u16string_view title, std::u16string_view start_folder,
                                                 const FolderCheck& check) override;

    // The next answer: a folder, or nullopt for a cancelled picker.
    void queue_answer(std::optional<std::u16string> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<Call>& calls() const { return calls_; }

private:
    std::deque<std::optional<std::u16string>> answers_;
    std::vector<Call> calls_;
};

}  // namespace brindle

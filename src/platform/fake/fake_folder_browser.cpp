/*
 * Answers folder pickers from the queue filled by queue_answer and records every call.
 * browse_checked goes through browse, then marks that record and applies the check.
 */
#include "platform/fake/fake_folder_browser.h"

namespace brindle {

std::optional<std::u16string> FakeFolderBrowser::browse(std::u16string_view title, std::u16string_view start_folder) {
    calls_.push_back(Call{std::u16string(title), std::u16string(start_folder)});
    if (answers_.empty()) return std::nullopt;
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace brindle

namespace brindle {

std::optional<std::u16string> FakeFolderBrowser::browse_checked(std::u16string_view title,
                                                                std::u16string_view start_folder,
                                                                const FolderCheck& check) {
    auto answer = browse(title, start_folder);
    // browse has just pushed this call's record, so back() is that record and calls_ cannot be
    // empty here.
    calls_.back().checked = true;
    // An empty check lets every answer through. A cancelled answer stays cancelled and is never
    // checked.
    if (answer && check && !check(*answer)) return std::nullopt;
    return answer;
}

}  // namespace brindle

/*
 * The action base: identifier parsing, registration with a manager, default operations that do
 * nothing and succeed, and helpers through which actions use the manager for folders, phrases,
 * failure reports and undo records. Each helper that needs the manager checks for it first and
 * gives an empty result or an error without one. The link is kept on both sides: SetActionManager
 * leaves the old manager before joining the new one, and the destructor unlinks, removing the
 * action from its manager.
 */
#include "engine/action.h"

#include <cassert>

#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "engine/install_log.h"
#include "engine/step_failure_message.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

TQXAction::TQXAction(FileSystem& files, std::u16string componentId)
    : files_(files), componentId_(std::move(componentId)) {
    // Identifiers are fixed by each class: a letter and a decimal number
    // for the engine components, a bare number for an X-tag's handler.
    assert(!componentId_.empty());
    // The log is a diagnostic aid; failing to empty it must not stop the
    // program from starting.
    (void)empty_install_log(files_);
}

TQXAction::~TQXAction() { SetActionManager(nullptr); }

void TQXAction::SetActionManager(TQXActionManager* manager) {
    // Linking to the same manager again does nothing, so the action is not added to it a second
    // time.
    if (manager == manager_) return;
    if (manager_ != nullptr) manager_->RemoveAction(*this);
    manager_ = manager;
    if (manager_ == nullptr) return;
    OnError = manager_->OnError;
    const char16_t letter = IdSimbo();
    // V registers as a data record and N as an install action; any other letter stays linked but
    // unregistered.
    if (letter == u'V' || letter == u'N') manager_->AddAction(*this, letter == u'V');
}

char16_t TQXAction::IdSimbo() const { return componentId_.empty() ? u'\0' : componentId_.front(); }

uint32_t TQXAction::IdNum() const {
    uint32_t number = 0;
    // The characters after the letter, read in decimal: "N12" gives 12; the value wraps modulo
    // 2^32 on overflow.
    for (size_t i = 1; i < componentId_.size(); ++i) {
        const char16_t c = componentId_[i];
        assert(c >= u'0' && c <= u'9');
        number = number * 10 + static_cast<uint32_t>(c - u'0');
    }
    return number;
}

// CheckID accepts any game, WriteToReadme asks for no separator, and GetDataSize of 0 means no
// header entry.
Status TQXAction::InstallMod() { return {}; }
void TQXAction::GetLinks() {}
Status TQXAction::ReadData() { return {}; }

Status TQXAction::GetData(std::vector<uint8_t>& buffer) {
    buffer.clear();
    return {};
}

uint64_t TQXAction::GetDataSize() { return 0; }
bool TQXAction::WriteToReadme() { return false; }
bool TQXAction::CheckID(uint32_t) { return true; }
void TQXAction::SetAccount(const std::u16string&, const std::u16string&) {}
void TQXAction::SetLanguage() {}
void TQXAction::Finish() {}
Status TQXAction::BeforeInstall() { return {}; }
std::u16string TQXAction::GetDiscriptionAction() { return {}; }
void TQXAction::LoadXtags() {}

Status TQXAction::SetLog(std::u16string_view line) { return append_install_log(files_, line); }

Expected<std::u16string> TQXAction::ChDirToGame(std::u16string_view folderName) {
    if (manager_ == nullptr) return make_error("the action is not linked to a manager", win_error::kInvalidParameter);
    const TEnviromentData folder = manager_->EnVarPath(folderName);
    // Without a folder path the game folder becomes current, and the empty result tells the caller
    // so.
    if (folder.Path.empty()) {
        BRINDLE_CHECK(files_.set_current_folder(manager_->GamePath()));
        return std::u16string();
    }
    // The folder and its parents are created first, then it becomes current with a trailing
    // backslash; the returned path has none.
    BRINDLE_CHECK(create_folders(files_, folder.Path));
    BRINDLE_CHECK(files_.set_current_folder(folder.Path + u"\\"));
    return folder.Path;
}

std::u16string TQXAction::Phrase(int number) const {
    if (manager_ == nullptr) return {};
    return rLangPhrase(number, manager_->CurrentLanguage());
}

Error TQXAction::FailStep(std::u16string_view text, std::u16string_view caption, const Error& cause) {
    // Reported to the manager only when linked; the returned error carries the cause's code and a
    // message built from the text and the cause either way.
    if (manager_ != nullptr) manager_->ReportStepFailure(text, caption);
    return make_error(step_failure_message(text, cause), cause.code);
}

Error TQXAction::FailStep(std::u16string_view text, const DialogLink& link, std::u16string_view caption,
                         const Error& cause) {
    if (manager_ != nullptr) manager_->ReportStepFailure(text, link, caption);
    // The link's text is also part of the returned message, through link_box_text.
    return make_error(step_failure_message(link_box_text(text, link), cause), cause.code);
}

bool TQXAction::UndoWanted() const { return manager_ != nullptr && manager_->UndoRecordsWanted(); }

Expected<UndoRecord> TQXAction::BeginUndo(size_t link) {
    // Which links a class has is fixed by the class itself.
    assert(link < links_.size());
    // Checked again for builds without asserts; an unlinked action gets the same error.
    if (manager_ == nullptr || link >= links_.size()) {
        return make_error("no undoing action for " + utf16_to_utf8(componentId_), win_error::kInvalidParameter);
    }
    // The undoing action is named by 'N' and the number from its link.
    return manager_->BeginUndoRecord('N', links_[link]);
}

}  // namespace brindle

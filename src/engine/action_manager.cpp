// The action manager's state, events, registration, environment folders,
// undo-record and first-touch services. Loading is in
// action_manager_load.cpp, running in action_manager_run.cpp.

#include "engine/action_manager.h"

#include <algorithm>
#include <utility>

#include "base/path.h"
#include "base/text.h"
#include "engine/action.h"
#include "engine/manager_phrases.h"
#include "engine/package_path.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr size_t kReadmeSeparatorLength = 61;

// Builds the comparison key for a path by turning every separator into a backslash and
// upper-casing the result. For example, "c:/Game/a.txt" and "C:\GAME\A.TXT" give the same key.
std::u16string touch_key(std::u16string_view path) {
    return to_upper(path_with_separators(path, u'\\'));
}

}  // namespace

// Takes over the writer and leaves the source holding null. Only one UndoRecord can then abort or
// commit a given record.
UndoRecord::UndoRecord(UndoRecord&& other) noexcept : writer_(std::exchange(other.writer_, nullptr)) {}

UndoRecord::~UndoRecord() {
    // Aborts a record that was neither committed nor moved away, so dropping it removes what was
    // written. The abort's status is ignored because a destructor cannot report it.
    if (writer_ != nullptr && writer_->RecordOpen()) (void)writer_->AbortRecord();
}

Status UndoRecord::Write(std::span<const uint8_t> bytes) {
    // A null writer means the record was committed or moved from; every call then fails with the
    // same error.
    if (writer_ == nullptr) return make_error("the undo record is closed", win_error::kInvalidHandle);
    return writer_->Write(bytes);
}

Status UndoRecord::WriteU32(uint32_t value) {
    if (writer_ == nullptr) return make_error("the undo record is closed", win_error::kInvalidHandle);
    return writer_->WriteU32(value);
}

Status UndoRecord::CopyFrom(File& source, uint64_t size, std::u16string_view name) {
    if (writer_ == nullptr) return make_error("the undo record is closed", win_error::kInvalidHandle);
    return writer_->CopyFrom(source, size, name);
}

Status UndoRecord::Next(char letter, uint32_t number) {
    if (writer_ == nullptr) return make_error("the undo record is closed", win_error::kInvalidHandle);
    return writer_->NextRecord(letter, number);
}

Status UndoRecord::Commit() {
    if (writer_ == nullptr) return make_error("the undo record is closed", win_error::kInvalidHandle);
    // writer_ is cleared before CommitRecord runs. Whatever the commit returns, the destructor
    // will not abort this record afterwards.
    UninstallerWriter* writer = std::exchange(writer_, nullptr);
    return writer->CommitRecord();
}

TQXActionManager::TQXActionManager(EngineServices services)
    : services_(services),
      packageIni_(std::make_unique<TRVMemIniFile>(&services.files, std::u16string(kPackageIniName))),
      journalIni_(std::make_unique<TRVMemIniFile>(&services.files)),
      readmeSeparator_(kReadmeSeparatorLength, '-') {
    // Registers the manager's own phrase table so that Phrase() can look numbers up in
    // CurrentLanguage.
    SetLangList(manager_phrase_table());
    EnVarInit();
}

TQXActionManager::~TQXActionManager() {
    (void)ScheduleSelfDelete();
    // Runs after ScheduleSelfDelete, which still needs lastOutcome_ and fileName_ as the run left
    // them.
    CloseUninstaller();
    package_.Close();
    // The actions may outlive the manager; they must not keep its address.
    const std::vector<TQXAction*> linked = [&] {
        std::vector<TQXAction*> all = installActions_;
        all.insert(all.end(), dataActions_.begin(), dataActions_.end());
        return all;
    }();
    for (TQXAction* action : linked) action->SetActionManager(nullptr);
}

void TQXActionManager::wCurrentLanguage(std::u16string language) {
    // An unchanged language returns early, so data records are not notified again.
    if (language == currentLanguage_) return;
    currentLanguage_ = std::move(language);
    for (TQXAction* action : dataActions_) action->SetLanguage();
}

void TQXActionManager::wGamePath(std::u16string_view path) {
    // An empty path drops the confinement and raises no OnSetAccount.
    if (path.empty()) {
        gamePath_.clear();
        confinedGame_ = {};
        return;
    }
    gamePath_ = std::u16string(path);
    // Guarantees a trailing separator: "C:\Games\SA" becomes "C:\Games\SA\", while a path already
    // ending in '/' is kept as it is.
    if (!is_path_separator(gamePath_.back())) gamePath_ += u'\\';
    confinedGame_ = ConfinedFolder(services_.files, gamePath_);
    if (!OnSetAccount) return;
    // The handler receives empty strings and fills them in; whatever it leaves is passed to every
    // data record.
    std::u16string wPath;
    std::u16string wData;
    OnSetAccount(*this, wPath, wData);
    for (TQXAction* action : dataActions_) action->SetAccount(wPath, wData);
}

void TQXActionManager::wProgress(uint64_t n) {
    // Progress always accumulates; OnProgress is raised only once a nonzero maximum is known.
    progress_ += n;
    if (progressMax_ != 0 && OnProgress) OnProgress(*this);
}

bool TQXActionManager::ClaimFirstTouch(std::u16string_view fullPath) {
    // insert reports false for a key already present, so only the first claim succeeds.
    // backedUpFiles_ keeps that claim's own spelling.
    if (!backedUpKeys_.insert(touch_key(fullPath)).second) return false;
    backedUpFiles_.emplace_back(fullPath);
    return true;
}

bool TQXActionManager::FirstAnnouncement(std::u16string_view fullPath) {
    // Uses its own set, independent of backups, so a file is announced once even when nothing is
    // saved.
    return announced_.insert(touch_key(fullPath)).second;
}

bool TQXActionManager::ClaimFirstTouch(std::u16string_view container, std::u16string_view item) {
    // '|' cannot occur in a Windows path, so no container and item pair can
    // stand for another pair or for a whole file.
    std::u16string claimed(container);
    // claimed keeps the caller's spelling for BackedUpFiles. The key normalises the container
    // fully but only upper-cases the item, so "c:/G/a.ini" with "Key" gives "C:\G\A.INI|KEY".
    claimed += u'|';
    claimed += item;
    std::u16string key = touch_key(container);
    key += u'|';
    key += to_upper(item);
    if (!backedUpKeys_.insert(std::move(key)).second) return false;
    backedUpFiles_.push_back(std::move(claimed));
    return true;
}

void TQXActionManager::AddAction(TQXAction& action, bool data) {
    auto registered = [&](const std::vector<TQXAction*>& list) {
        return std::find(list.begin(), list.end(), &action) != list.end();
    };
    // Checks both lists, so an action sits in at most one of them and the kind given at its first
    // registration is kept.
    if (registered(installActions_) || registered(dataActions_)) return;
    (data ? dataActions_ : installActions_).push_back(&action);
}

void TQXActionManager::RemoveAction(TQXAction& action) {
    std::erase(installActions_, &action);
    std::erase(dataActions_, &action);
}

uint64_t TQXActionManager::FileSize(std::u16string_view path) {
    auto file = services_.files.open(path, FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
    // Both an open failure and a failed size query give 0, the same as an empty file.
    if (!file) return 0;
    return (*file)->size().value_or(0);
}

bool TQXActionManager::RelativeForceDir(std::u16string_view path) {
    if (path.empty()) return false;
    std::u16string folder(path);
    // Appending a separator makes the last level end in one, so the loop below also visits it.
    if (!is_path_separator(folder.back())) folder += u'\\';
    for (size_t i = 0; i < folder.size(); ++i) {
        if (!is_path_separator(folder[i])) continue;
        // Each separator closes a prefix. For example, "a\b" is walked as "a\" and then "a\b\".
        const std::u16string_view level = std::u16string_view(folder).substr(0, i + 1);
        // A root ("\", "\\", "C:\") is there or cannot be made.
        if (level.find_first_not_of(u"\\/") == std::u16string_view::npos) continue;
        if (folder_exists(services_.files, level)) continue;
        if (!services_.files.create_folder(path_without_trailing_separator(level))) {
            // A failed creation still counts as success when the folder exists afterwards.
            if (!folder_exists(services_.files, level)) return false;
        }
    }
    return true;
}

void TQXActionManager::EnVarInit() {
    // Clears all three slots; only slot 0 is filled, and an unknown documents folder leaves its
    // path empty.
    enviroment_ = {};
    enviroment_[0].Name = std::u16string(kDocumentsFolder);
    enviroment_[0].Path = services_.shell.documents_folder().value_or(std::u16string());
    enviroment_[0].Phrase = manager_phrase::kMyDocuments;
    // Every slot is confined, the empty ones included.
    for (size_t i = 0; i < enviroment_.size(); ++i)
        confinedEnviroment_[i] = ConfinedFolder(services_.files, enviroment_[i].Path);
}

TEnviromentData TQXActionManager::EnVarPath(std::u16string_view name) const {
    // Only slot 0 is compared, exactly and case-sensitively.
    if (name == enviroment_[0].Name) return enviroment_[0];
    return {};
}

Expected<std::u16string> TQXActionManager::ResolvePackagePath(std::u16string_view folderName,
                                                              std::u16string_view path) const {
    const TEnviromentData folder = EnVarPath(folderName);
    // An unknown name, or a known folder with an empty path, falls back to the game folder.
    const std::u16string& base = folder.Path.empty() ? gamePath_ : folder.Path;
    if (base.empty()) return make_error("no target folder is set", win_error::kPathNotFound);
    // The game path carries a trailing separator, so it is stripped before joining.
    return resolve_package_path(services_.files, path_without_trailing_separator(base), path);
}

bool TQXActionManager::UndoRecordsWanted() const {
    // Requires all four conditions: installer mode, automatic mode, backups enabled and an open
    // uninstaller.
    return installator_ && autoInstall_ && creatingBacup_ && uninstaller_ != nullptr;
}

Expected<UndoRecord> TQXActionManager::BeginUndoRecord(char letter, uint32_t number) {
    if (!UndoRecordsWanted()) return make_error("no uninstaller is being written", win_error::kInvalidHandle);
    // A failed BeginRecord is returned as is. On success, the returned UndoRecord owns the open
    // record.
    BRINDLE_CHECK(uninstaller_->BeginRecord(letter, number));
    return UndoRecord(uninstaller_.get());
}

Status TQXActionManager::AppendUndoRecord(char letter, uint32_t number, std::span<const uint8_t> body) {
    // When no undo records are wanted, this returns success without writing anything.
    if (!UndoRecordsWanted()) return {};
    BRINDLE_TRY(UndoRecord record, BeginUndoRecord(letter, number));
    // If the write fails, the record is destroyed and its destructor aborts the partial record.
    BRINDLE_CHECK(record.Write(body));
    return record.Commit();
}

bool TQXActionManager::FailureBoxesShown() const {
    // A rollback runs silently to its end; its failures are listed.
    const bool rollingBack = reversing_ && !installator_;
    return !silent_ && !rollingBack;
}

void TQXActionManager::ReportStepFailure(std::u16string_view text, std::u16string_view caption) {
    // Marks the step as reported and sends the text through OnAction as the status path with an
    // empty prefix, whether or not a box is shown.
    stepReported_ = true;
    DoAction(std::u16string(text), std::u16string());
    if (FailureBoxesShown()) services_.dialogs.show_error(text, caption);
}

void TQXActionManager::ReportStepFailure(std::u16string_view text, const DialogLink& link,
                                         std::u16string_view caption) {
    stepReported_ = true;
    DoAction(link_box_text(text, link), std::u16string());
    if (FailureBoxesShown()) services_.dialogs.link_box(text, link, caption, DialogKind::Error);
}

void TQXActionManager::DoAction(std::u16string path, std::u16string data, std::u16string_view target) {
    // The target is visible only while OnAction runs and is cleared right after.
    actionTarget_ = target;
    if (OnAction) OnAction(*this, path, data);
    actionTarget_.clear();
}

Status TQXActionManager::ScheduleSelfDelete() {
    if (selfDeleteDone_) return {};
    // Only a completed uninstall run with SelfDelete set, Silent clear and a known file name
    // schedules the deletion.
    if (lastOutcome_ != RunOutcome::Completed || installator_ || !selfDelete_ || silent_ || fileName_.empty()) {
        return {};
    }
    // The flag is set before the call, so a failed request is not retried, not even by the
    // destructor.
    selfDeleteDone_ = true;
    return services_.selfDelete.delete_after_exit(fileName_);
}

}  // namespace brindle

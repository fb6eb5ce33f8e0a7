// Running a package: the uninstaller's frame, the record loop, the failure
// protocol, the rollback through the partial uninstaller, and the end of a
// run.

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "base/path.h"
#include "base/text.h"
#include "engine/action.h"
#include "engine/action_manager.h"
#include "base/memory_stream.h"
#include "engine/byte_source.h"
#include "engine/distribution_site.h"
#include "engine/empty_folders.h"
#include "engine/manager_phrases.h"
#include "engine/readme_text.h"
#include "engine/record_id.h"
#include "ini/ini_file.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

namespace {
constexpr std::u16string_view kReadmeDescriptionSection = u"MOD_DESCRIPTION";
}  // namespace

namespace {

// Every install record: identifier (5 bytes) and an entry count (4).
constexpr uint64_t kMinRecordSize = 9;

// Beside the uninstaller, so the rename that puts it in place stays on one
// volume.
constexpr std::u16string_view kFrameSuffix = u".brindle-tmp";

// Versions of the game with a "res_mods" folder whose text folders an
// uninstall may leave empty.
constexpr std::array<std::u16string_view, 13> kResModsVersions = {
    u"0.8.4", u"0.8.5", u"0.8.6", u"0.8.7", u"0.8.8", u"0.8.9", u"0.9.0",
    u"0.9.1", u"0.9.2", u"0.9.3", u"0.9.4", u"0.9.5", u"0.8.10"};

std::u16string number_text(uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

RunOutcome TQXActionManager::Start() {
    if (busy_) {
        lastError_ = make_error("a run is already in progress", win_error::kInvalidParameter);
        return RunOutcome::NotStarted;
    }
    failures_.clear();
    lastError_ = {};
    if (!loaded_ || !package_.IsOpen()) {
        lastError_ = make_error("no package is loaded", win_error::kInvalidHandle);
        lastOutcome_ = RunOutcome::NotStarted;
        return lastOutcome_;
    }

    DoAction(Phrase(installator_ ? manager_phrase::kStartingInstallation : manager_phrase::kStartingUninstallation),
             std::u16string());
    busy_ = true;
    actionFailed_ = false;
    backedUpFiles_.clear();
    backedUpKeys_.clear();
    announced_.clear();
    selfDeleteDone_ = false;

    auto refuse = [&](Error error) {
        lastError_ = std::move(error);
        busy_ = false;
        writingUninstaller_ = false;
        lastOutcome_ = RunOutcome::NotStarted;
        return lastOutcome_;
    };
    if (!autoInstall_) {
        if (Status prepared = PrepareManualFolder(); !prepared) return refuse(std::move(prepared).error());
    }
    writingUninstaller_ = installator_ && autoInstall_ && creatingBacup_;
    if (writingUninstaller_) {
        if (Status created = CreateUninstaller(); !created) {
            // Shown even in a silent run: nothing can be installed safely.
            ShowUninstallerError(created.error());
            return refuse(std::move(created).error());
        }
    }
    if (!autoInstall_) PrepareReadme();

    RunOutcome outcome = RunOutcome::Completed;
    if (RunPass().failed) {
        outcome = installator_ && RollbackApplies() ? Rollback() : RunOutcome::Failed;
    }

    if (writingUninstaller_) CloseUninstaller();
    writingUninstaller_ = false;
    if (!autoInstall_) {
        if (Status saved = FinalizeReadme(); !saved && outcome == RunOutcome::Completed) {
            // The shortcut beside the readme could not be written.
            lastError_ = saved.error();
            failures_.push_back(utf8_to_utf16(saved.error().message));
            outcome = RunOutcome::Failed;
        }
    }
    package_.Close();
    loaded_ = false;
    for (TQXAction* action : dataActions_) action->Finish();
    busy_ = false;
    if (idGame_ == 1 && !installator_) RemoveEmptyTextFolders();
    lastOutcome_ = outcome;
    if (OnFinish) OnFinish(*this);
    return outcome;
}

TQXActionManager::PassResult TQXActionManager::RunPass() {
    PassResult result;
    package_.SetConsumed({});
    auto count = package_.ReadU32("record count");
    Status fits = count ? package_.CheckCount(*count, kMinRecordSize, "install records:") : Status(count.error());
    if (!fits) {
        StepFailed(nullptr, fits.error());
        result.failed = true;
        return result;
    }
    recordCount_ = *count;
    progressMax_ = package_.Remaining();
    package_.SetConsumed([this](uint64_t bytes) { wProgress(bytes); });

    bool inStep = true;
    for (uint32_t i = 0; i < recordCount_ && inStep; ++i) {
        auto letter = package_.ReadU8("install record identifier");
        auto number = letter ? package_.ReadU32("install record identifier") : Expected<uint32_t>(letter.error());
        if (!number) {
            StepFailed(nullptr, number.error());
            result.failed = true;
            break;
        }
        const std::u16string id = record_id_text(*letter, *number);
        TQXAction* action = FindInstallAction(id);
        // A record nobody reads cannot be stepped over: what follows it
        // would be read out of step.
        if (action == nullptr || !action->CheckID(idGame_)) {
            StepFailed(nullptr, package_damaged("install record " + utf16_to_utf8(id) + " (number " +
                                                std::to_string(i + 1) + ") belongs to no install action of this program"));
            result.failed = true;
            break;
        }
        if (!RunStep(*action, inStep)) {
            result.failed = true;
            // An installation stops at its first failure; an uninstall goes
            // on restoring what it can while the stream can be followed.
            if (installator_) break;
        }
    }
    package_.SetConsumed({});

    if (result.failed && installator_) return result;
    if (autoInstall_) {
        if (!RunBeforeInstall()) result.failed = true;
    } else {
        BuildReadmeInstructions();
    }
    return result;
}

bool TQXActionManager::RunStep(TQXAction& action, bool& inStep) {
    actionFailed_ = false;
    stepReported_ = false;
    Status done;
    try {
        done = action.InstallMod();
    } catch (const std::exception& e) {
        done = make_error("unexpected error in " + utf16_to_utf8(action.ComponentID()) + ": " + e.what());
        inStep = false;
    } catch (...) {
        done = make_error("unexpected error in " + utf16_to_utf8(action.ComponentID()));
        inStep = false;
    }
    if (package_.Failed()) inStep = false;
    if (done && !actionFailed_) {
        AddDoneAction(action.ComponentID());
        return true;
    }
    if (done) done = make_error(utf16_to_utf8(action.ComponentID()) + " failed");
    StepFailed(&action, done.error());
    return false;
}

bool TQXActionManager::RunBeforeInstall() {
    bool ok = true;
    for (TQXAction* action : std::vector<TQXAction*>(installActions_)) {
        actionFailed_ = false;
        stepReported_ = false;
        Status done;
        try {
            done = action->BeforeInstall();
        } catch (const std::exception& e) {
            done = make_error("unexpected error in " + utf16_to_utf8(action->ComponentID()) + ": " + e.what());
        } catch (...) {
            done = make_error("unexpected error in " + utf16_to_utf8(action->ComponentID()));
        }
        if (done && !actionFailed_) continue;
        if (done) done = make_error(utf16_to_utf8(action->ComponentID()) + " failed");
        StepFailed(action, done.error());
        ok = false;
        if (installator_) break;
    }
    return ok;
}

void TQXActionManager::StepFailed(TQXAction* action, const Error& error) {
    const std::u16string text = utf8_to_utf16(error.message);
    if (!stepReported_) DoAction(text, std::u16string());
    stepReported_ = false;
    failures_.push_back(text);
    if (lastError_.message.empty()) lastError_ = error;
    if (action != nullptr && action->OnError) action->OnError(*action);
    actionFailed_ = true;
    if (installator_ && RollbackApplies()) reversing_ = true;
}

bool TQXActionManager::RollbackApplies() const { return writingUninstaller_ && uninstaller_ != nullptr; }

RunOutcome TQXActionManager::Rollback() {
    DoAction(Phrase(manager_phrase::kRollingBack), std::u16string());
    // The uninstaller on disk is complete after every committed record, so
    // even a failed close leaves it fit to run.
    if (Status closed = Reverse(); !closed) failures_.push_back(utf8_to_utf16(closed.error().message));
    writingUninstaller_ = false;

    fileName_ = uninstallFile_;
    selfDelete_ = false;
    const Status loaded = LoadData();
    installator_ = false;
    reversing_ = true;
    DoAction(std::u16string(), std::u16string());
    if (!loaded) {
        failures_.push_back(u"the partial uninstaller cannot be opened: " + utf8_to_utf16(loaded.error().message));
        return RunOutcome::RollbackIncomplete;
    }
    if (RunPass().failed) {
        package_.Close();
        loaded_ = false;
        return RunOutcome::RollbackIncomplete;
    }
    package_.Close();
    loaded_ = false;
    // The uninstaller is spent: everything it saved is back in place. A
    // retry must write fresh backups instead of reusing it.
    if (Status removed = services_.files.remove_file(uninstallFile_); !removed) {
        failures_.push_back(u"the spent uninstaller could not be removed: " +
                            utf8_to_utf16(removed.error().message));
    }
    return RunOutcome::RolledBack;
}

Status TQXActionManager::Reverse() {
    if (uninstaller_ == nullptr) return make_error("no uninstaller is being written", win_error::kInvalidHandle);
    Status closed = uninstaller_->Close();
    undoCount_ = uninstaller_->UndoCount();
    uninstaller_.reset();
    return closed;
}

void TQXActionManager::CloseUninstaller() {
    if (uninstaller_ != nullptr) (void)Reverse();
}

Status TQXActionManager::CreateUninstaller() {
    FileSystem& files = services_.files;
    if (uninstallFile_.empty()) return make_error("no path is set for the uninstaller", win_error::kPathNotFound);
    // An uninstaller already there belongs to an earlier installation of
    // this mod into this folder and holds the originals from before it: it
    // is kept and reused, never truncated.
    if (file_exists(files, uninstallFile_)) {
        creatingBacup_ = false;
        writingUninstaller_ = false;
        return {};
    }

    const std::u16string temp = uninstallFile_ + std::u16string(kFrameSuffix);
    BRINDLE_TRY(auto frame, files.open(temp, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
    uint64_t recordsEnd = 0;
    Status written = [&]() -> Status {
        BRINDLE_CHECK(WriteBaseProgramm(*frame));
        BRINDLE_CHECK(WriteDataHeaderProgramm(*frame));
        std::array<uint8_t, 4> count{};
        BRINDLE_CHECK(frame->write(count));
        BRINDLE_TRY(recordsEnd, frame->position());
        BRINDLE_CHECK(WriteOffsetToData(*frame));
        return frame->flush();
    }();
    frame.reset();
    if (written) written = files.rename(temp, uninstallFile_, false);
    if (!written) {
        (void)files.remove_file(temp);
        return written;
    }
    // From here on a failure takes the frame away again: it holds no
    // record yet, and a refused run leaves nothing behind.
    const std::u16string_view folder = path_parent(uninstallFile_);
    if (Status flushed = files.flush_folder(folder.empty() ? u"." : folder); !flushed) {
        (void)files.remove_file(uninstallFile_);
        return flushed;
    }
    auto opened = files.open(uninstallFile_, FileAccess::Write, kShareRead, FileDisposition::OpenExisting);
    if (!opened) {
        (void)files.remove_file(uninstallFile_);
        return std::move(opened).error();
    }
    undoCount_ = 0;
    uninstaller_ = std::make_unique<UninstallerWriter>(
        std::move(*opened), countFieldPos_, recordsEnd, 0,
        UninstallerTrailer{dataOffset_, certificateEntry_ != 0 && certificateSize_ != 0});
    return {};
}

Status TQXActionManager::WriteBaseProgramm(File& handle) {
    File* package = package_.Handle();
    if (package == nullptr) return make_error("no package is open", win_error::kInvalidHandle);
    BRINDLE_TRY(FileByteSource source, FileByteSource::open(*package));
    Status copied = write_program_image(handle, source, dataOffset_, certificateEntry_);
    // The image was read through the package's own handle.
    Status back = package_.Seek(package_.Position());
    if (!copied) return copied;
    return back;
}

Status TQXActionManager::WriteDataHeaderProgramm(File& handle) {
    std::vector<UninstallerHeaderEntry> entries;
    for (TQXAction* action : dataActions_) {
        if (action->GetDataSize() == 0) continue;
        UninstallerHeaderEntry entry{'V', action->IdNum(), {}};
        Status produced;
        try {
            produced = action->GetData(entry.body);
        } catch (const std::exception& e) {
            produced = make_error(std::string("unexpected error: ") + e.what());
        } catch (...) {
            produced = make_error("unexpected error");
        }
        if (!produced) {
            Error error = std::move(produced).error();
            error.message = "header entry " + utf16_to_utf8(action->ComponentID()) + ": " + error.message;
            return error;
        }
        // The entry is exactly what GetData gave; the size announced before
        // only decides whether there is one.
        if (!entry.body.empty()) entries.push_back(std::move(entry));
    }
    BRINDLE_CHECK(write_data_header(handle, entries));
    BRINDLE_TRY(countFieldPos_, handle.position());
    return {};
}

Status TQXActionManager::WriteOffsetToData(File& handle) {
    BRINDLE_TRY(const uint64_t end, handle.seek(0, SeekFrom::End));
    const UninstallerTrailer trailer{dataOffset_, certificateEntry_ != 0 && certificateSize_ != 0};
    return handle.write(trailer.Bytes(end));
}

void TQXActionManager::ShowUninstallerError(const Error& error) {
    std::u16string text = Phrase(manager_phrase::kCannotContinue) + u" " + Phrase(manager_phrase::kUninstallFileError) +
                          u" " + Phrase(manager_phrase::kErrorCode) + u" ";
    // A refusal that is no system error (a game folder path too long for
    // the uninstaller) is said in words; a code 0 would tell nothing.
    text += error.code != 0 ? number_text(error.code) : utf8_to_utf16(error.message);
    services_.dialogs.show_error(text, Phrase(manager_phrase::kInstallationError));
}

Status TQXActionManager::PrepareManualFolder() {
    std::u16string_view name = path_file_name(fileName_);
    if (const size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos && dot != 0) name = name.substr(0, dot);
    wGamePath(path_join(gamePath_, name));
    return create_folders(services_.files, gamePath_);
}

// The readme of manual mode (heading, numbered instructions, author and
// links) is built in these three places; until it exists manual mode
// extracts without one.
// The readme of manual mode is built in three stages: the mod's name and
// description before the records run, the numbered instructions after
// them, then the credits and the footer, and it is saved with an internet
// shortcut to the distribution site beside it.
void TQXActionManager::PrepareReadme() {
    // A manager that extracts twice writes the second readme afresh.
    readmeLines_.clear();
    const std::u16string separator = utf8_to_utf16(readmeSeparator_);
    readmeLines_.push_back(packageIni_->ReadString(kReadmeDescriptionSection, u"MOD_NAME", u""));
    readmeLines_.push_back(separator);
    MemoryStream stream;
    if (packageIni_->ReadBinaryStream(kReadmeDescriptionSection, u"DESCRIPTION", stream) != 0) {
        const std::vector<uint8_t>& bytes = stream.data();
        const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
        const std::u16string text = utf8_to_utf16(std::string_view(
            reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(end - bytes.begin())));
        if (!text.empty()) {
            append_text_lines(readmeLines_, text);
            readmeLines_.push_back(separator);
        }
    }
    readmeLines_.push_back(Phrase(manager_phrase::kInstructions));
}

void TQXActionManager::BuildReadmeInstructions() {
    const std::u16string separator = utf8_to_utf16(readmeSeparator_);
    // The actions note themselves in "ALL" in the order they first ran.
    const std::vector<std::u16string> ran = journalIni_->ReadSection(u"ALL");
    for (size_t k = 0; k < ran.size(); ++k) {
        for (TQXAction* action : installActions_) {
            if (action->ComponentID() != ran[k]) continue;
            append_text_lines(readmeLines_,
                              utf8_to_utf16(std::to_string(k + 1)) + u") " + action->GetDiscriptionAction());
            if (action->WriteToReadme()) readmeLines_.push_back(separator);
        }
    }
}

Status TQXActionManager::FinalizeReadme() {
    struct Credit {
        std::u16string_view section;
        std::u16string_view key;
        int phrase;
    };
    constexpr std::array kCredits{
        Credit{u"AUTOR_DESCRIPTION", u"AUTOR_NAME", manager_phrase::kAuthor},
        Credit{u"AUTOR_DESCRIPTION", u"AUTOR_WEB", manager_phrase::kAuthorSite},
        Credit{u"UPLOADER_DESCRIPTION", u"UPLOADER_NAME", manager_phrase::kAddedByUser},
    };
    bool credited = false;
    for (const Credit& credit : kCredits) {
        const std::u16string value = packageIni_->ReadString(credit.section, credit.key, u"");
        if (value.empty()) continue;
        readmeLines_.push_back(Phrase(credit.phrase) + value);
        credited = true;
    }
    if (credited) readmeLines_.push_back(utf8_to_utf16(readmeSeparator_));
    readmeLines_.push_back(Phrase(manager_phrase::kDownloadedFrom));
    for (int phrase = manager_phrase::kFollowUs; phrase <= manager_phrase::kLastSocialLink; ++phrase)
        readmeLines_.push_back(Phrase(phrase));

    FileSystem& files = services_.files;
    // A readme that cannot be saved is left out without a word: the files
    // themselves are extracted.
    (void)write_file_atomic(files, path_join(gamePath_, u"readme.txt"), readme_file_bytes(readmeLines_));
    TRVIniFile shortcut(files, path_join(gamePath_, std::u16string(distribution_site::kDomain) + u".url"));
    return shortcut.WriteString(u"InternetShortcut", u"URL", distribution_site::kHomePage);
}

void TQXActionManager::RemoveEmptyTextFolders() {
    // A level that is a folder link leads out of the game folder: nothing
    // below it is the game's to remove.
    auto plain_folder = [&](std::u16string_view path) {
        auto attributes = services_.files.attributes(path);
        return attributes && (*attributes & file_attr::kDirectory) != 0 &&
               (*attributes & file_attr::kReparsePoint) == 0;
    };
    const std::u16string resMods = gamePath_ + u"res_mods";
    if (!plain_folder(resMods)) return;
    for (const auto version : kResModsVersions) {
        const std::u16string versionFolder = resMods + u"\\" + std::u16string(version);
        if (!plain_folder(versionFolder)) continue;
        const std::u16string folder = versionFolder + u"\\text";
        if (plain_folder(folder)) (void)remove_empty_folder_tree(services_.files, folder);
    }
}

void TQXActionManager::AddDoneAction(const std::u16string& id) {
    const auto at = std::lower_bound(doneActions_.begin(), doneActions_.end(), id,
                                     [](const std::u16string& a, const std::u16string& b) {
                                         return compare_ignore_case(a, b) < 0;
                                     });
    if (at != doneActions_.end() && equals_ignore_case(*at, id)) return;
    doneActions_.insert(at, id);
}

TQXAction* TQXActionManager::FindInstallAction(std::u16string_view id) const {
    for (TQXAction* action : installActions_) {
        if (action->ComponentID() == id) return action;
    }
    return nullptr;
}

}  // namespace brindle

#pragma once
// TQXActionManager: the engine's centre. It opens a package, lets the data
// records read its header, and runs the install records in order through
// the registered install actions. Three modes:
//
//  - installer, automatic: carries out the records and writes an
//    uninstaller of undo records while it goes (when CreatingBacup is set);
//  - installer, manual (AutoInstall clear): extracts into a folder named
//    after the package and writes a readme;
//  - uninstaller: the package is an uninstaller (its "V1" mode byte is 2)
//    and its records restore the game.
//
// When a step fails during an installation that writes an uninstaller, the
// manager closes the uninstaller written so far and runs it at once, which
// puts the game back; the spent uninstaller is then deleted. Everywhere
// else (manual mode, an installation over an existing uninstaller, an
// uninstall, the rollback itself) a failing step never starts a rollback:
// it is reported, and the run ends as failed with every saved original
// kept.
//
// Services come in through EngineServices; the manager keeps no global
// state. Everything runs on the caller's thread: Start returns when the run
// is over, and the events are raised from inside it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "engine/lang_source.h"
#include "engine/package_reader.h"
#include "engine/uninstaller_writer.h"
#include "ini/mem_ini_file.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/self_delete.h"
#include "platform/shell.h"

namespace brindle {

class TQXAction;
class TQXActionManager;

struct EngineServices {
    FileSystem& files;
    Dialogs& dialogs;
    Shell& shell;
    SelfDeleteService& selfDelete;
    // The registry the registry action writes; null where a program has
    // none (its records then fail with a clear error).
    Registry* registry = nullptr;
    // The game folder's text as the registry records it (hashed into key
    // names, stored in "install"). Null: the folder as written. A game in a
    // Wine prefix is named as the Windows programs there see it.
    std::function<std::u16string(std::u16string_view)> registry_folder = nullptr;
};

// A named folder records may target instead of the game folder.
struct TEnviromentData {
    std::u16string Name;
    std::u16string Path;  // absolute, without trailing separator
    int Phrase = 0;       // the manager's phrase naming it for the player
};

inline constexpr std::u16string_view kDocumentsFolder = u"DOCUMENTS";

// How a call of Start ended.
enum class RunOutcome {
    NotStarted,          // refused before anything was written (see LastError)
    Completed,           // every record ran
    RolledBack,          // a step failed and the rollback put everything back
    Failed,              // a step failed where no rollback applies; see Failures
    RollbackIncomplete,  // a step failed and the rollback could not restore everything
};

// An undo record being appended to the uninstaller. Dropping it without
// Commit removes it again, so an action that fails halfway leaves the
// uninstaller as it was.
class UndoRecord {
public:
    UndoRecord(UndoRecord&& other) noexcept;
    UndoRecord& operator=(UndoRecord&&) = delete;
    ~UndoRecord();

    Status Write(std::span<const uint8_t> bytes);
    Status WriteU32(uint32_t value);
    // Streams exactly `size` bytes from `source`'s position (a saved
    // original); `name` names the file in errors.
    Status CopyFrom(File& source, uint64_t size, std::u16string_view name);
    // Ends this record and begins another that is committed with it.
    Status Next(char letter, uint32_t number);
    // Makes the record (and those begun with Next) part of the uninstaller,
    // on disk, before the caller makes the change it undoes.
    Status Commit();

private:
    friend class TQXActionManager;
    explicit UndoRecord(UninstallerWriter* writer) : writer_(writer) {}

    UninstallerWriter* writer_;
};

class TQXActionManager : public TQXLangSource {
public:
    using TNotifyEvent = std::function<void(TQXLangSource& sender)>;
    // wPath is the object, wData the prefix; a status line shows wData
    // followed by wPath. Handlers may change both.
    using TActionEvent = std::function<void(TQXLangSource& sender, std::u16string& wPath, std::u16string& wData)>;

    // The game every program of this build serves, as named in the
    // registry paths of installed mods.
    static constexpr std::u16string_view kGameTitle = u"GTA San Andreas";
    // The package table's file, loaded from the current folder when present.
    static constexpr std::u16string_view kPackageIniName = u"data.config";

    // Creates the ini tables (loading "data.config" and "data.ini" from the
    // current folder when they exist) and the environment-folder table.
    explicit TQXActionManager(EngineServices services);
    // Unlinks the actions and, after a completed uninstall, has the
    // uninstaller removed (see ScheduleSelfDelete).
    ~TQXActionManager() override;

    // Events.
    TNotifyEvent OnError;  // handed to every action linked afterwards
    TNotifyEvent OnFinish;
    TNotifyEvent OnProgress;
    TActionEvent OnSetAccount;
    TActionEvent OnAction;

    const EngineServices& Services() const { return services_; }

    // Published properties.
    const std::u16string& FileName() const { return fileName_; }
    void SetFileName(std::u16string fileName) { fileName_ = std::move(fileName); }
    const std::u16string& CurrentLanguage() const { return currentLanguage_; }
    // A changed language is passed on to every data record (SetLanguage).
    void wCurrentLanguage(std::u16string language);
    const std::u16string& GamePath() const { return gamePath_; }
    // Stores the folder with a trailing separator, confines it on the file
    // service, and raises OnSetAccount, passing what its handler leaves to
    // every data record's SetAccount. An empty value only clears it.
    void wGamePath(std::u16string_view path);
    // GamePath as the registry names it (see EngineServices::registry_folder);
    // file operations use GamePath itself.
    std::u16string RegisteredGamePath() const {
        return services_.registry_folder ? services_.registry_folder(gamePath_) : gamePath_;
    }
    bool AutoInstall() const { return autoInstall_; }
    void SetAutoInstall(bool value) { autoInstall_ = value; }

    // Mode and run state.
    bool Installator() const { return installator_; }
    void SetInstallator(bool value) { installator_ = value; }
    bool Busy() const { return busy_; }
    bool Publish() const { return publish_; }
    void SetPublish(bool value) { publish_ = value; }
    uint32_t IdMod() const { return idMod_; }
    void SetIdMod(uint32_t value) { idMod_ = value; }
    uint32_t IdGame() const { return idGame_; }
    void SetIdGame(uint32_t value) { idGame_ = value; }
    uint32_t TypeMod() const { return typeMod_; }
    void SetTypeMod(uint32_t value) { typeMod_ = value; }
    const std::u16string& GameTitle() const { return gameTitle_; }
    void SetGameTitle(std::u16string title) { gameTitle_ = std::move(title); }
    const std::u16string& Description() const { return description_; }
    void SetDescription(std::u16string text) { description_ = std::move(text); }

    // Bytes of the record stream consumed; never reset. wProgress adds `n`
    // and raises OnProgress while ProgressMax is not zero.
    uint64_t Progress() const { return progress_; }
    void wProgress(uint64_t n);
    uint64_t ProgressMax() const { return progressMax_; }

    uint32_t HeaderCount() const { return headerCount_; }
    uint32_t RecordCount() const { return recordCount_; }
    uint32_t DataOffset() const { return dataOffset_; }
    uint64_t PackageSize() const { return packageSize_; }
    uint32_t CertificateSize() const { return certificateSize_; }

    // The open package, for ReadData and InstallMod.
    PackageReader& PackageHandle() { return package_; }

    const std::u16string& UninstallFile() const { return uninstallFile_; }
    void SetUninstallFile(std::u16string path) { uninstallFile_ = std::move(path); }
    // The uninstaller being written, or null.
    UninstallerWriter* UninstallHandle() { return uninstaller_.get(); }
    uint32_t UndoCount() const { return uninstaller_ ? uninstaller_->UndoCount() : undoCount_; }
    uint64_t CountFieldPos() const { return countFieldPos_; }

    bool CreatingBacup() const { return creatingBacup_; }
    void SetCreatingBacup(bool value) { creatingBacup_ = value; }
    bool Silent() const { return silent_; }
    void SetSilent(bool value) { silent_ = value; }
    bool SelfDelete() const { return selfDelete_; }
    void SetSelfDelete(bool value) { selfDelete_ = value; }
    bool Reversing() const { return reversing_; }
    void SetReversing(bool value) { reversing_ = value; }
    bool ActionFailed() const { return actionFailed_; }
    void SetActionFailed(bool value) { actionFailed_ = value; }

    const std::vector<TQXAction*>& InstallActions() const { return installActions_; }
    const std::vector<TQXAction*>& DataActions() const { return dataActions_; }
    // Identifiers of the install actions whose steps succeeded, sorted and
    // without duplicates (compared without case).
    const std::vector<std::u16string>& DoneActions() const { return doneActions_; }

    // Targets already saved into the uninstaller in this run, as claimed.
    const std::vector<std::u16string>& BackedUpFiles() const { return backedUpFiles_; }
    // True the first time in a run that a whole file (its full resolved
    // path) is claimed; names are compared without case and with either
    // separator. Only the first touch saves the original, so an uninstall
    // restores the state before the run however often the file changed.
    bool ClaimFirstTouch(std::u16string_view fullPath);
    // The same for an item inside a container: an entry of an archive, a
    // key of a settings file.
    bool ClaimFirstTouch(std::u16string_view container, std::u16string_view item);
    // True the first time in a run that a file (its full resolved path) is
    // announced as being changed, whether or not an uninstaller is written:
    // a file edited by many entries shows one status line.
    bool FirstAnnouncement(std::u16string_view fullPath);

    TRVMemIniFile& PackageIni() { return *packageIni_; }
    TRVMemIniFile& JournalIni() { return *journalIni_; }
    std::vector<std::u16string>& ReadmeLines() { return readmeLines_; }
    const std::string& ReadmeSeparator() const { return readmeSeparator_; }
    std::vector<std::u16string>& ActionLog() { return actionLog_; }

    // Registration, from TQXAction::SetActionManager. Adding an action that
    // is already registered changes nothing.
    void AddAction(TQXAction& action, bool data);
    void RemoveAction(TQXAction& action);

    // Opens FileName and reads its header, handing every entry to the data
    // record with the same identifier. Refuses (and closes the package) a
    // package that fails any check: bad PE image, missing "FILE" resource,
    // DataOffset outside the file, counts that cannot fit, a header
    // identifier that is repeated or that no data record claims, an entry
    // its record cannot read. Errors about content start with "package
    // damaged: "; a file that cannot be opened gives the system's error.
    Status LoadData();
    // Opens FileName and locates the payload. False when the file cannot be
    // opened; an error when it is not a package.
    Expected<bool> ReadOffset();

    // Runs the install records of the loaded package. Synchronous.
    RunOutcome Start();
    // Closes the uninstaller being written, complete with the undo records
    // of the steps done so far, so that it can be run.
    Status Reverse();

    // The parts of an uninstaller (the frame written before any record).
    Status WriteBaseProgramm(File& handle);
    Status WriteDataHeaderProgramm(File& handle);
    Status WriteOffsetToData(File& handle);

    // Readme of manual mode: the seams where it is built.
    void PrepareReadme();
    // Fails when the internet shortcut beside the readme cannot be written.
    Status FinalizeReadme();

    // The size of a file opened for reading with read sharing; 0 when it
    // cannot be opened.
    uint64_t FileSize(std::u16string_view path);
    // Creates every level of `path` (relative to the current folder or
    // absolute); false for an empty path or the first level that can be
    // neither found nor created.
    bool RelativeForceDir(std::u16string_view path);

    // Fills the environment-folder table: slot 0 is "DOCUMENTS", the user's
    // documents folder, with phrase 24. Slots 1 and 2 stay empty.
    void EnVarInit();
    // The slot named exactly `name` (case matters), or an empty entry.
    TEnviromentData EnVarPath(std::u16string_view name) const;

    // The full path a record's `path` names: inside the environment folder
    // `folderName` when it is one, else inside the game folder. The one
    // place where paths from package data are confined (package_path.h).
    Expected<std::u16string> ResolvePackagePath(std::u16string_view folderName, std::u16string_view path) const;

    // Undo records, for install actions. Wanted only in installer mode,
    // automatic mode, with CreatingBacup, while the uninstaller is open.
    bool UndoRecordsWanted() const;
    Expected<UndoRecord> BeginUndoRecord(char letter, uint32_t number);
    // A whole record at once; succeeds without writing when none is wanted.
    Status AppendUndoRecord(char letter, uint32_t number, std::span<const uint8_t> body);

    // Failure reporting, for TQXAction::FailStep.
    bool FailureBoxesShown() const;
    void ReportStepFailure(std::u16string_view text, std::u16string_view caption);
    // The same with a link on the box's line (its address written out in
    // the status line).
    void ReportStepFailure(std::u16string_view text, const DialogLink& link, std::u16string_view caption);

    // A status line through OnAction. `target`, when the action knows it,
    // is the file's path below the game folder (or the environment folder)
    // that the status is about; the event's own path is only its name.
    void DoAction(std::u16string path, std::u16string data, std::u16string_view target = {});
    // During OnAction: the `target` of the status raised, "" when none was
    // given. A console shows it in place of the bare name.
    const std::u16string& ActionTarget() const { return actionTarget_; }
    // Phrase `number` of the manager's own table in CurrentLanguage.
    std::u16string Phrase(int number) const { return rLangPhrase(number, currentLanguage_); }

    // Results of the last Start.
    RunOutcome LastOutcome() const { return lastOutcome_; }
    // Why the run was refused or failed first.
    const Error& LastError() const { return lastError_; }
    // Every failed step of the last run, in order, as reported.
    const std::vector<std::u16string>& Failures() const { return failures_; }

    // Removes the package file that has just uninstalled the game: after a
    // completed uninstall run, when SelfDelete is set and Silent is clear.
    // Done at most once; the destructor calls it.
    Status ScheduleSelfDelete();

private:
    struct PassResult {
        bool failed = false;
    };

    Status LoadHeader();
    void CloseUninstaller();
    Status CreateUninstaller();
    Status PrepareManualFolder();
    void BuildReadmeInstructions();
    void ShowUninstallerError(const Error& error);
    PassResult RunPass();
    // Runs one step; false when it failed. `inStep` is cleared when the
    // package stream can no longer be followed.
    bool RunStep(TQXAction& action, bool& inStep);
    bool RunBeforeInstall();
    void StepFailed(TQXAction* action, const Error& error);
    bool RollbackApplies() const;
    RunOutcome Rollback();
    void RemoveEmptyTextFolders();
    void AddDoneAction(const std::u16string& id);
    TQXAction* FindInstallAction(std::u16string_view id) const;

    EngineServices services_;

    std::u16string fileName_;
    std::u16string actionTarget_;
    std::u16string currentLanguage_;
    std::u16string gamePath_;
    bool autoInstall_ = false;

    bool installator_ = true;
    bool busy_ = false;
    bool publish_ = false;
    uint32_t idMod_ = 0;
    uint32_t idGame_ = 0;
    uint32_t typeMod_ = 0;
    std::u16string gameTitle_{kGameTitle};
    std::u16string description_;

    uint64_t progress_ = 0;
    uint64_t progressMax_ = 0;
    uint32_t headerCount_ = 0;
    uint32_t recordCount_ = 0;
    uint32_t dataOffset_ = 0;
    uint64_t packageSize_ = 0;
    uint32_t certificateSize_ = 0;
    // File offset of the certificate-table entry in the PE header; 0 when
    // the package carries no certificate.
    uint64_t certificateEntry_ = 0;
    PackageReader package_;
    bool loaded_ = false;

    std::u16string uninstallFile_;
    std::unique_ptr<UninstallerWriter> uninstaller_;
    uint32_t undoCount_ = 0;
    uint64_t countFieldPos_ = 0;
    // This run writes an uninstaller (decided when it starts).
    bool writingUninstaller_ = false;

    bool creatingBacup_ = false;
    bool silent_ = false;
    bool selfDelete_ = true;
    bool reversing_ = false;
    bool actionFailed_ = false;

    std::vector<TQXAction*> installActions_;
    std::vector<TQXAction*> dataActions_;
    std::vector<std::u16string> doneActions_;
    std::vector<std::u16string> backedUpFiles_;
    std::set<std::u16string> backedUpKeys_;
    std::set<std::u16string> announced_;

    std::unique_ptr<TRVMemIniFile> packageIni_;
    std::unique_ptr<TRVMemIniFile> journalIni_;
    std::vector<std::u16string> readmeLines_;
    std::string readmeSeparator_;
    std::vector<std::u16string> actionLog_;
    std::array<TEnviromentData, 3> enviroment_;
    // The game folder and the environment folders are confined on the file
    // service while the manager has them (FileSystem::confine): nothing
    // below them, our own files included, is reached through a link.
    ConfinedFolder confinedGame_;
    std::array<ConfinedFolder, 3> confinedEnviroment_;

    RunOutcome lastOutcome_ = RunOutcome::NotStarted;
    Error lastError_;
    std::vector<std::u16string> failures_;
    // The running step reported its failure itself (FailStep).
    bool stepReported_ = false;
    bool selfDeleteDone_ = false;
};

}  // namespace brindle

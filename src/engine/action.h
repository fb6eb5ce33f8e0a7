#pragma once
// TQXAction: the base of every install action ("N" identifiers) and every
// data record ("V" identifiers). It gives each one an identifier, a link to
// the manager that drives it, a transfer-buffer size, a stream for the data
// it hands to an uninstaller, the identifiers of the actions that undo it,
// and the operations through which the manager drives it.
//
// Contract of InstallMod: read exactly one record body from the manager's
// PackageHandle and carry it out. A step that fails returns the error; it
// must still have consumed its whole record unless a read from the package
// failed, so that an uninstall can go on with the next record. An action
// that changes something an uninstaller must put back first claims the
// target (ClaimFirstTouch on the manager) and, when it is the first touch,
// appends its undo record (BeginUndo) before the change.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "base/memory_stream.h"
#include "engine/lang_source.h"
#include "engine/string_template.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

namespace brindle {

class TQXActionManager;
class UndoRecord;

class TQXAction : public TQXLangSource {
public:
    using TNotifyEvent = std::function<void(TQXLangSource& sender)>;

    static constexpr uint32_t kDefaultBufferSize = 0x100000;

    // `componentId` is the class's identifier, a letter and a number ("N1",
    // "V1"). Empties an existing "TessalyInstallMods.log" in the current
    // folder, so a run's log starts with the actions' creation.
    TQXAction(FileSystem& files, std::u16string componentId);
    // Leaves the manager it was registered with.
    ~TQXAction() override;

    // Raised by the manager after this action's step has failed.
    TNotifyEvent OnError;
    // The record shows its data in the window's controls (data records
    // that show data); install actions ignore it.
    bool Visible = true;

    TQXActionManager* ActionManager() const { return manager_; }
    // Links the action to `manager` and registers it there once, as a data
    // record ("V") or an install action ("N"); other letters are not
    // registered. The manager's OnError becomes the action's. Null unlinks.
    void SetActionManager(TQXActionManager* manager);

    const std::u16string& ComponentID() const { return componentId_; }
    char16_t IdSimbo() const;
    uint32_t IdNum() const;

    uint32_t BufferSize() const { return bufferSize_; }
    void SetBufferSize(uint32_t size) { bufferSize_ = size; }
    // Back to 1 MiB, for actions that shrink the buffer for a last chunk.
    void RefreshBufferSize() { bufferSize_ = kDefaultBufferSize; }

    MemoryStream& DataStream() { return dataStream_; }
    const std::vector<uint32_t>& Links() const { return links_; }

    // The operations, in the order of their slots.
    virtual Status InstallMod();
    // Fills Links; concrete classes call it at the end of their constructor.
    virtual void GetLinks();
    virtual Status ReadData();
    // The bytes of this record's header entry in an uninstaller: buffer is
    // replaced by exactly what is written.
    virtual Status GetData(std::vector<uint8_t>& buffer);
    // 0 = no header entry for this action.
    virtual uint64_t GetDataSize();
    // True when the manager should add a separator line after this action's
    // readme lines.
    virtual bool WriteToReadme();
    virtual bool CheckID(uint32_t gameId);
    virtual void SetAccount(const std::u16string& wPath, const std::u16string& wData);
    virtual void SetLanguage();
    virtual void Finish();
    // Deferred work after the last record of an automatic run.
    virtual Status BeforeInstall();
    virtual std::u16string GetDiscriptionAction();
    virtual void LoadXtags();

    // Appends `line` to "TessalyInstallMods.log" in the current folder when
    // that file exists (never creates it), keeping its encoding.
    Status SetLog(std::u16string_view line);

    // The folder a record targets: `folderName` looked up among the
    // manager's environment folders. An unknown or empty name means the game
    // folder: it becomes the current folder and "" is returned. A known one
    // is created with its parents when missing, becomes the current folder,
    // and its path (without trailing separator) is returned.
    Expected<std::u16string> ChDirToGame(std::u16string_view folderName);

    static std::u16string SetStringTemplate(std::u16string_view text, std::u16string_view pattern,
                                            std::u16string_view value) {
        return brindle::SetStringTemplate(text, pattern, value);
    }

protected:
    FileSystem& Files() const { return files_; }
    void SetLinks(std::vector<uint32_t> links) { links_ = std::move(links); }

    // Phrase `number` in the manager's CurrentLanguage ("" without manager).
    std::u16string Phrase(int number) const;

    // The failure protocol: reports `text` as this step's failure (a status
    // line, and a task-modal error box under `caption` when the manager
    // shows failures) and returns the error for InstallMod to return.
    Error FailStep(std::u16string_view text, std::u16string_view caption, const Error& cause);
    // The same for a box whose line goes on with a link (a page where the
    // player finds what is missing).
    Error FailStep(std::u16string_view text, const DialogLink& link, std::u16string_view caption, const Error& cause);

    // Whether undo records go to an uninstaller in this run.
    bool UndoWanted() const;
    // Starts an undo record for the action whose number is Links[link].
    Expected<UndoRecord> BeginUndo(size_t link = 0);

private:
    FileSystem& files_;
    std::u16string componentId_;
    TQXActionManager* manager_ = nullptr;
    uint32_t bufferSize_ = kDefaultBufferSize;
    MemoryStream dataStream_;
    std::vector<uint32_t> links_;
};

}  // namespace brindle

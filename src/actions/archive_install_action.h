#pragma once
// TQXActionGTAInstallSA ("N3"): puts the mod's models and textures into the
// game's IMG archives. An entry that exists gets the new data (its name
// stays as the archive has it), a missing one is added. While installing,
// the player's model choice renames entries first (archive_model_rules.h);
// a name that is still longer than an archive holds is refused.
//
// The new data of a record's entries goes into each archive's free space
// as it streams from the package, except that an entry that exists gets it
// in its own place when it fits there: its undo record is written before
// (during an installation) and the data then overwrites the old. When the
// record is done with an archive, the other undo records are written (the
// first touch of each entry in the run saves its previous data as an "N3"
// record, replayed by this action, or for an added entry an "N4" record
// that removes it again), and only then
// is the archive's directory changed. A failing entry leaves the record's
// directory changes uncommitted. In an uninstaller the saved entries come
// back to this action under the names they carry.
//
// Manual mode extracts the files into one folder per archive ("To import
// to gta3.img", numbered for a second archive of the same name) and notes
// them for the readme.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "actions/archive_record.h"
#include "actions/img_archive.h"
#include "engine/action.h"

namespace brindle {

class TQXActionGTAInstallSA final : public TQXAction {
public:
    static constexpr std::u16string_view kComponentId = u"N3";
    // Links: the record that puts an entry back (this action), and the one
    // that removes an added entry (the archive delete action).
    static constexpr uint32_t kRestoreLink = 3;
    static constexpr uint32_t kDeleteLink = 4;

    explicit TQXActionGTAInstallSA(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;
    bool WriteToReadme() override;
    std::u16string GetDiscriptionAction() override;

    // Adds the mark entry to the archive at `path` when it is missing: true
    // when it was added (the archive had not been seen before).
    Expected<bool> WriteMetka(std::u16string_view path);

    // The error box text for a failed installation step.
    std::u16string ShowErrorMessageInstall(const Error& cause) const;

    // The entry being carried out, after any renaming.
    const ArchiveEntryHeader& Data() const { return data_; }

private:
    struct Run;

    Status InstallEntry(Run& run, uint64_t& left);
    // Writes the undo records of the open archive's staged edits, then
    // commits them, and closes the archive.
    Status CommitArchive(Run& run);
    Status ExtractEntry(Run& run, uint64_t& left);
    Error Fail(const Error& cause, std::u16string_view refusal = {});

    ArchiveEntryHeader data_;
    // Manual mode: the extraction folder number of each archive met (by
    // path, without case), and the highest number per archive file name.
    std::map<std::u16string, uint32_t> archiveNumbers_;
    std::map<std::u16string, uint32_t> folderNumbers_;
};

}  // namespace brindle

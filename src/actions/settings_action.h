#pragma once
// TQXActionGTASettings ("N6"): changes settings lines in the game's text
// data files, typically the vehicle handling table. Every line of the file
// that begins with an entry's key (blanks and tabs ignored, letter case
// not) gets the entry's value after the key, padded so that short keys
// put their values at column 14.
//
// The key may be overridden by PackageIni section "N6", key = the entry's
// Index in decimal, which the model choice fills when the mod goes onto
// another model.
//
// Undo: before the first change of a file in the run its original bytes go
// to the uninstaller as a copy record (settings_file_edit.h), so an
// uninstall restores the file exactly, whatever the entries did to it. The
// edited file keeps its encoding and line breaks and replaces the old one
// atomically. A file that is missing or empty ends the record silently (a
// mod for an optional file); one that cannot be read as text, or cannot be
// written, fails the step. Manual mode notes the changes in the journal
// and writes them into the readme.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "actions/settings_record.h"
#include "actions/settings_text_file.h"
#include "actions/text_edit_record.h"
#include "engine/action.h"

namespace brindle {

class TQXActionGTASettings final : public TQXAction {
public:
    static constexpr std::u16string_view kComponentId = u"N6";
    // Links: this action, and the copy action, which puts a saved original
    // back.
    static constexpr uint32_t kOwnLink = 6;
    static constexpr uint32_t kRestoreLink = 1;

    // wPath is the key, wData the line's previous value part.
    using TFindEvent = std::function<void(TQXAction& sender, std::u16string& wPath, std::u16string& wData)>;

    explicit TQXActionGTASettings(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;
    bool WriteToReadme() override;
    std::u16string GetDiscriptionAction() override;

    // Raised for every line ReplaceStr changes.
    TFindEvent OnNewFindedString;

    // `text` without its blanks and tabs; `positions` gets, for every blank
    // or tab but the last character, the 1-based position the next other
    // character will have once they are gone.
    static std::u16string DeleteSpecSimbo(std::u16string_view text, std::vector<size_t>& positions);
    // How many leading characters of `line`, blanks included, the squeezed
    // `key` covers.
    static size_t GetKeyCount(std::u16string_view line, std::u16string_view key);
    // Gives every line of `file` that begins with `key` the value `value`;
    // the number of lines changed.
    size_t ReplaceStr(EditedTextFile& file, std::u16string_view key, std::u16string_view value);

    const SettingsEntry& Data() const { return data_; }

private:
    using Outcome = TextEditOutcome;

    Expected<Outcome> Apply();
    void NoteInJournal();
    Error Fail(const Error& cause);

    SettingsEntry data_;
};

}  // namespace brindle

#pragma once
// TQXActionReplaseString ("N5"): edits text files line by line. It finds
// lines by a search text (a line that begins with it, equals it, or
// contains it; letter case counts) and replaces the line, inserts a new
// line before or after it, deletes it, or changes the text inside it.
//
// Undo: before the first change of a file in the run its original bytes go
// to the uninstaller as a copy record (settings_file_edit.h); an uninstall
// puts back exactly the file from before the run. Edited files keep their
// encoding and line breaks and replace the old file atomically. A missing
// or empty file ends the record silently; one that cannot be read as
// text, or cannot be written, fails the step. Manual mode notes the edits
// in the journal and describes them in the readme.

#include <cstdint>
#include <string>

#include "actions/replace_string_record.h"
#include "actions/settings_text_file.h"
#include "actions/text_edit_record.h"
#include "engine/action.h"

namespace brindle {

class TQXActionReplaseString final : public TQXAction {
public:
    static constexpr std::u16string_view kComponentId = u"N5";
    // Links: this action, and the copy action, which puts a saved original
    // back.
    static constexpr uint32_t kOwnLink = 5;
    static constexpr uint32_t kRestoreLink = 1;

    explicit TQXActionReplaseString(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;
    bool WriteToReadme() override;
    std::u16string GetDiscriptionAction() override;

    // Applies one edit to `file`; the number of changes made. `inPlace`, when
    // given, receives the number of insertions found made already.
    static size_t FindString(EditedTextFile& file, std::u16string_view search, std::u16string_view replace,
                             TSearchType searchType, TReplaseType replaceType, bool wholeLine,
                             size_t* inPlace = nullptr);
    // The new text of `line` for a change inside it, for a match of
    // `searchLength` characters at the 1-based `position`.
    static std::u16string ReplaseString(std::u16string_view line, std::u16string_view replace, size_t searchLength,
                                        size_t position, TReplaseType type);

    const ReplaceStringEdit& Data() const { return data_; }

private:
    using Outcome = TextEditOutcome;

    Expected<Outcome> Apply();
    void NoteInJournal();
    Error Fail(const Error& cause);

    ReplaceStringEdit data_;
};

}  // namespace brindle

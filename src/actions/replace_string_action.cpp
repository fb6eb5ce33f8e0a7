/*
 * Carries out the N5 text edits of a package. InstallMod reads each edit into data_ and, through
 * run_text_edit_record, either applies it at once or, in manual mode, notes it in the journal for
 * WriteToReadme to describe later. Apply checks the edit's types, finds and loads the target file,
 * and hands it to FindString. FindString walks a snapshot of the lines, finds hits with matches()
 * and changes the file through ReplaseString or whole-line inserts and deletes. The file is saved
 * only when it was changed or already holds the edit. Fail turns an error of any step into the
 * step's error text, naming data_.Path.
 */
#include "actions/replace_string_action.h"

#include <algorithm>

#include "actions/replace_string_phrases.h"
#include "actions/text_edit_record.h"
#include "actions/settings_file_edit.h"
#include "actions/target_path.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Journal section and key names as the journal stores them. The numbered keys take the edit's
// number as a suffix, so the third edit's search text is under SEARCH_STRING3.
constexpr std::u16string_view kAllSection = u"ALL";
constexpr std::u16string_view kEditsSection = u"IMG_STRINGS";
constexpr std::u16string_view kCount = u"STRINGS";
constexpr std::u16string_view kSearch = u"SEARCH_STRING";
constexpr std::u16string_view kReplace = u"REPLASE_STRING";
constexpr std::u16string_view kSearchType = u"SERCH_TYPE";
constexpr std::u16string_view kReplaceType = u"REPLASE_TYPE";
constexpr std::u16string_view kInserting = u"INSERTING_STRING";
constexpr std::u16string_view kPath = u"PATH";
constexpr std::u16string_view kEnvPath = u"ENV_PATH";

std::u16string decimal(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }
std::u16string numbered(std::u16string_view name, uint64_t n) { return std::u16string(name) + decimal(n); }

// The trimmed text must be all digits. A non-digit, or a value already above 1,000,000,000 when
// another digit follows, gives 0 instead. For example "12" gives 12, "1a" gives 0, and an empty
// text gives 0.
uint64_t journal_number(std::u16string_view text) {
    uint64_t number = 0;
    for (const char16_t c : trim(text)) {
        if (c < u'0' || c > u'9' || number > 1000000000u) return 0;
        number = number * 10 + static_cast<uint64_t>(c - u'0');
    }
    return number;
}

// The 1-based positions of the search text in `line` by the search type.
std::vector<size_t> matches(std::u16string_view line, std::u16string_view search, TSearchType type) {
    std::vector<size_t> found;
    switch (type) {
        case TSearchType::BeginsWith:
            // substr clips to a shorter line, so a line shorter than the search text never
            // compares equal.
            if (line.substr(0, search.size()) == search) found.push_back(1);
            break;
        case TSearchType::Equals:
            if (line == search) found.push_back(1);
            break;
        case TSearchType::Contains:
            // Each search starts one past the previous hit, so overlapping hits count: "aa" in
            // "aaaa" gives positions 1, 2 and 3.
            for (size_t at = line.find(search); at != std::u16string_view::npos; at = line.find(search, at + 1)) {
                found.push_back(at + 1);
            }
            break;
    }
    return found;
}

}  // namespace

// GetLinks fills the links at construction in the order own then restore, which Apply relies on
// when it uses Links()[1].
TQXActionReplaseString::TQXActionReplaseString(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(replace_string_phrase_table());
    GetLinks();
}

void TQXActionReplaseString::GetLinks() { SetLinks({kOwnLink, kRestoreLink}); }

std::u16string TQXActionReplaseString::GetDiscriptionAction() { return Phrase(replace_string_phrase::kHeading); }

// With line "abcXYdef", replace "--", searchLength 2 and position 4, start is 3. InsertBefore
// gives "abc--XYdef" and InsertAfter gives "abcXY--". Replace gives the bare "--" (the whole line,
// not only the match), and Delete gives an empty line that stays in the file.
std::u16string TQXActionReplaseString::ReplaseString(std::u16string_view line, std::u16string_view replace,
                                                     size_t searchLength, size_t position, TReplaseType type) {
    // min keeps the cut inside the line for a position past its end.
    const size_t start = std::min(line.size(), position - 1);
    switch (type) {
        case TReplaseType::Replace: return std::u16string(replace);
        case TReplaseType::InsertBefore:
            return std::u16string(line.substr(0, start)) + std::u16string(replace) + std::u16string(line.substr(start));
        case TReplaseType::InsertAfter:
            // The match is kept and the text put after it; what followed
            // the match is dropped.
            return std::u16string(line.substr(0, std::min(line.size(), start + searchLength))) + std::u16string(replace);
        case TReplaseType::Delete: return {};
    }
    // A replace type outside the enum leaves the line as it was.
    return std::u16string(line);
}

// With wholeLine false, each match sets the line to ReplaseString's result; with it true, the
// match drives a whole-line replace, insert or delete. found counts insertions skipped because
// their copies were there already, and reaches the caller only through inPlace. An empty search
// returns before *inPlace is written, so the caller's own value stays.
size_t TQXActionReplaseString::FindString(EditedTextFile& file, std::u16string_view search,
                                          std::u16string_view replace, TSearchType searchType,
                                          TReplaseType replaceType, bool wholeLine, size_t* inPlace) {
    size_t found = 0;
    // An empty search text would match every line, everywhere.
    if (search.empty()) return 0;
    // The lines are copied first, so the loop reads the unedited text while inserts and deletes
    // move the file's lines under it.
    std::vector<std::u16string> snapshot;
    snapshot.reserve(file.LineCount());
    for (size_t i = 0; i < file.LineCount(); ++i) snapshot.push_back(file.Line(i));
    // Copies of the replace text right next to line `at`, upwards or downwards.
    auto copies = [&](size_t at, bool above) {
        // Counts from the nearest neighbour outwards and stops at the first line that differs. For
        // example, with the replace text on lines at-1 and at-2 and something else on at-3, the
        // count above is 2.
        size_t n = 0;
        if (above) {
            while (n < at && file.Line(at - n - 1) == replace) ++n;
        } else {
            while (at + n + 1 < file.LineCount() && file.Line(at + n + 1) == replace) ++n;
        }
        return n;
    };
    // Maps a line of the snapshot to its place in the edited file.
    std::ptrdiff_t shift = 0;
    size_t changes = 0;
    // shift rises by one per inserted line and falls by one per deleted line, so snapshot line l
    // sits at l + shift in the file.
    for (size_t l = 0; l < snapshot.size(); ++l) {
        const std::u16string& line = snapshot[l];
        // The matched line's place; insertions before it move it down.
        size_t live = static_cast<size_t>(static_cast<std::ptrdiff_t>(l) + shift);
        // The n-th match of a line wants n copies of an inserted line next
        // to it; those already there (a second installation) are not added
        // again, whichever side they go.
        size_t nth = 0;
        for (const size_t position : matches(line, search, searchType)) {
            ++nth;
            // Each match rebuilds from the snapshot's line, not the file's current one. So with
            // several hits the line ends as the last hit's result, while changes counts every hit.
            if (!wholeLine) {
                file.SetLine(live, ReplaseString(line, replace, search.size(), position, replaceType));
                ++changes;
                continue;
            }
            bool lineDone = false;
            switch (replaceType) {
                case TReplaseType::Replace:
                    file.SetLine(live, std::u16string(replace));
                    ++changes;
                    lineDone = true;
                    break;
                case TReplaseType::InsertBefore:
                    // A matched line that itself equals the replace text also counts as done. For
                    // two Contains hits, the first finds 0 copies above and inserts, and the
                    // second finds 1 < 2 and inserts again. On a second installation both find
                    // enough copies and only raise found.
                    if (file.Line(live) != replace && copies(live, true) < nth) {
                        file.InsertLine(live, std::u16string(replace));
                        ++live;
                        ++shift;
                        ++changes;
                    } else {
                        ++found;
                    }
                    break;
                case TReplaseType::InsertAfter:
                    // The new line goes below the matched one, so live stays put and only the
                    // lines further down shift.
                    if (copies(live, false) < nth) {
                        file.InsertLine(live + 1, std::u16string(replace));
                        ++shift;
                        ++changes;
                    } else {
                        ++found;
                    }
                    break;
                case TReplaseType::Delete:
                    // The matched line goes, and shift falls so the next snapshot line maps to the
                    // place this one had.
                    file.DeleteLine(live);
                    --shift;
                    ++changes;
                    lineDone = true;
                    break;
            }
            // A line is replaced or deleted once, however often it holds
            // the search text; deleting again would remove its neighbour.
            if (lineDone) break;
        }
    }
    // A whole-line replacement that finds no line to replace may find the
    // lines it makes.
    if (changes == 0 && wholeLine && replaceType == TReplaseType::Replace) {
        // Counts every line of the file that equals the replace text, not only lines the search
        // matched.
        for (size_t i = 0; i < file.LineCount(); ++i) found += file.Line(i) == replace ? 1 : 0;
    }
    if (inPlace != nullptr) *inPlace = found;
    return changes;
}

Status TQXActionReplaseString::InstallMod() {
    TQXActionManager* manager = ActionManager();
    // Without a manager there is no package to read; the error carries the invalid-parameter code.
    if (manager == nullptr) return make_error("N5 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    BRINDLE_TRY(const uint32_t count, package.ReadU32("N5 edit count"));
    // CheckCount vets the edit count against the entry size before any edit is read.
    BRINDLE_CHECK(package.CheckCount(count, replace_string_entry::kSize, "N5 edits:"));
    return run_text_edit_record(
        *manager, package, {count, replace_string_entry::kSize, "N5 edits"},
        [&]() -> Expected<Outcome> {
            auto edit = read_replace_string_edit(package);
            if (!edit) {
                // data_ is cleared so that nothing of the previous edit remains for Fail's
                // message.
                data_ = ReplaceStringEdit{};
                return std::move(edit).error();
            }
            data_ = std::move(*edit);
            // In auto-install mode the edit is applied now; otherwise it only goes to the journal,
            // and Done lets the record go on.
            if (manager->AutoInstall()) return Apply();
            NoteInJournal();
            return Outcome::Done;
        },
        [&](const Error& cause) { return Fail(cause); });
}

Expected<TQXActionReplaseString::Outcome> TQXActionReplaseString::Apply() {
    TQXActionManager& manager = *ActionManager();
    // The raw numbers are checked here, before the casts to the enums below; a search type 3 or a
    // replace type 4 is refused.
    if (data_.SearchType > static_cast<uint32_t>(TSearchType::Contains) ||
        data_.ReplaceType > static_cast<uint32_t>(TReplaseType::Delete)) {
        return make_error("unknown search type " + std::to_string(data_.SearchType) + " or replace type " +
                          std::to_string(data_.ReplaceType) + " in an N5 edit");
    }
    BRINDLE_TRY(const TargetPath target, resolve_target(manager, Files(), data_.EnVar, data_.Path));
    if (announce_file(manager, target.Full)) {
        manager.DoAction(std::u16string(path_file_name(target.Full)), Phrase(replace_string_phrase::kChangingFile),
                         target.Relative);
    }
    auto file = EditedTextFile::Load(Files(), target.Full);
    if (!file) {
        const uint32_t code = file.error().code;
        // A missing file or folder is not an error but FileMissing, as is an empty file below.
        if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) return Outcome::FileMissing;
        return std::move(file).error();
    }
    if (file->LineCount() == 0) return Outcome::FileMissing;
    size_t inPlace = 0;
    const size_t changes =
        FindString(*file, data_.Search, data_.Replace, static_cast<TSearchType>(data_.SearchType),
                   static_cast<TReplaseType>(data_.ReplaceType), data_.WholeLine, &inPlace);
    // An edit whose lines are there already (a second installation) writes
    // the file unchanged all the same: the file is part of what the package
    // installed, and a check of the installation finds it by that write.
    if (changes == 0 && inPlace == 0) return Outcome::Done;
    // Links()[1] is kRestoreLink, the second link GetLinks sets.
    BRINDLE_CHECK(save_edited_file(manager, Files(), Links()[1], target, data_.EnVar, *file));
    return Outcome::Done;
}

void TQXActionReplaseString::NoteInJournal() {
    TQXActionManager& manager = *ActionManager();
    TRVMemIniFile& journal = manager.JournalIni();
    // The component is registered in the ALL section once, however many edits are noted.
    if (!journal.ValueExists(kAllSection, ComponentID())) {
        (void)journal.WriteString(kAllSection, ComponentID(), ComponentID());
    }
    // The edit counter goes up by one and numbers this edit's keys. A counter that does not read
    // as a number counts as 0, so numbering starts again at 1.
    const uint64_t n = journal_number(journal.ReadString(kEditsSection, kCount, u"0")) + 1;
    (void)journal.WriteString(kEditsSection, kCount, decimal(n));
    (void)journal.WriteString(kEditsSection, numbered(kSearch, n), data_.Search);
    (void)journal.WriteString(kEditsSection, numbered(kReplace, n), data_.Replace);
    (void)journal.WriteString(kEditsSection, numbered(kSearchType, n), decimal(data_.SearchType));
    (void)journal.WriteString(kEditsSection, numbered(kReplaceType, n), decimal(data_.ReplaceType));
    (void)journal.WriteString(kEditsSection, numbered(kInserting, n), data_.WholeLine ? u"-1" : u"0");
    (void)journal.WriteString(kEditsSection, numbered(kPath, n), data_.Path);
    (void)journal.WriteString(kEditsSection, numbered(kEnvPath, n), manager.EnVarPath(data_.EnVar).Path);
}

bool TQXActionReplaseString::WriteToReadme() {
    using namespace replace_string_phrase;
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return false;
    TRVMemIniFile& journal = manager->JournalIni();
    std::vector<std::u16string>& lines = manager->ReadmeLines();
    // The heading phrase is added even when no edit follows.
    lines.push_back(Phrase(kMakeChanges));
    bool wrote = false;
    const uint64_t count = journal_number(journal.ReadString(kEditsSection, kCount, u"0"));
    for (uint64_t n = 1; n <= count; ++n) {
        std::u16string envPath = journal.ReadString(kEditsSection, numbered(kEnvPath, n), u"");
        // A backslash is appended so the folder and the relative path join. When no environment
        // path was noted, the game folder is shown through its phrase instead.
        if (!envPath.empty() && envPath.back() != u'\\') envPath += u'\\';
        const std::u16string path = journal.ReadString(kEditsSection, numbered(kPath, n), u"");
        const std::u16string search = journal.ReadString(kEditsSection, numbered(kSearch, n), u"");
        const std::u16string replace = journal.ReadString(kEditsSection, numbered(kReplace, n), u"");
        // Entries missing a path, a search text or a replace text are left out of the readme.
        if (path.empty() || search.empty() || replace.empty()) continue;
        lines.emplace_back();
        lines.push_back(envPath.empty() ? Phrase(kInTheFile) + u" - [" + Phrase(kGameFolder) + u"]\\" + path
                                        : Phrase(kInTheFile) + u" - " + envPath + path);
        lines.push_back(Phrase(kFindTheLine));
        const std::u16string searchType = journal.ReadString(kEditsSection, numbered(kSearchType, n), u"");
        // Only the stored values 0, 1 and 2 have a phrase; any other search type writes no search
        // line.
        const int found = searchType == u"0" ? kBeginsWith : searchType == u"1" ? kEquals : searchType == u"2" ? kContains : 0;
        if (found != 0) lines.push_back(Phrase(found) + u" " + search + u" " + Phrase(kAnd) + u" ");
        const std::u16string replaceType = journal.ReadString(kEditsSection, numbered(kReplaceType, n), u"");
        // Replace type 3 (delete) maps to 0 here, so a deleting edit gets no change line.
        const int change = replaceType == u"0" ? kReplaceIt : replaceType == u"1" ? kInsertBefore
                           : replaceType == u"2" ? kInsertAfter : 0;
        if (change != 0) lines.push_back(Phrase(change) + u" " + replace);
        wrote = true;
    }
    return wrote;
}

Error TQXActionReplaseString::Fail(const Error& cause) {
    using namespace replace_string_phrase;
    std::u16string text = Phrase(kErrorAccessing) + data_.Path + u"\n";
    // Code 0 shows the error's own message; any other code shows the error-code phrase followed by
    // the number in decimal.
    text += cause.code == 0 ? utf8_to_utf16(cause.message) : Phrase(kErrorCode) + u" " + decimal(cause.code);
    return FailStep(text, Phrase(kErrorCaption), cause);
}

}  // namespace brindle

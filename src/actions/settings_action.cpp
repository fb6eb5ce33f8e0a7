/*
 * Carries out the N6 settings entries, each naming a file under the game folder, a key and a new
 * value. Every line that, ignoring blanks, begins with the key and has a blank right after it is
 * rewritten as the key, padding and the value. InstallMod reads each entry into data_ and lets
 * PackageIni name another key for the entry's index. It then applies the entry through Apply or,
 * in manual mode, notes it in the journal by file. Apply saves only when a line changed, and
 * WriteToReadme later lists the noted lines per file.
 */
#include "actions/settings_action.h"

#include "actions/settings_action_phrases.h"
#include "actions/text_edit_record.h"
#include "actions/settings_file_edit.h"
#include "actions/step_error_text.h"
#include "actions/target_path.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr std::u16string_view kAllSection = u"ALL";
constexpr std::u16string_view kFilesSection = u"IMG_SETTINGS";
constexpr std::u16string_view kFileSectionPrefix = u"IMG_SETTINGS_";
constexpr std::u16string_view kSearchKey = u"SEARCH_KEY";
constexpr std::u16string_view kReplaceValue = u"REPLACE_VALUE";
// Values of keys shorter than this start at column 14.
constexpr size_t kKeyColumn = 12;

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string decimal(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }

// A counter must be all digits after trim; anything else, or too large a value, reads as 0.
uint64_t journal_number(const std::u16string& text) {
    uint64_t number = 0;
    for (const char16_t c : trim(text)) {
        if (c < u'0' || c > u'9' || number > 1000000000u) return 0;
        number = number * 10 + static_cast<uint64_t>(c - u'0');
    }
    return number;
}

}  // namespace

TQXActionGTASettings::TQXActionGTASettings(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(settings_phrase_table());
    GetLinks();
}

void TQXActionGTASettings::GetLinks() { SetLinks({kOwnLink, kRestoreLink}); }

std::u16string TQXActionGTASettings::GetDiscriptionAction() {
    return Phrase(settings_phrase::kHeading) + Phrase(settings_phrase::kMakeChanges);
}

// For each blank except one in the last character, positions gets the 1-based place in the
// squeezed text that follows it. For example "ab  cd" squeezes to "abcd" with positions {3, 3},
// and "  fov 70" gives "fov70" with {1, 1, 4}.
std::u16string TQXActionGTASettings::DeleteSpecSimbo(std::u16string_view text, std::vector<size_t>& positions) {
    positions.clear();
    size_t before = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (!blank(text[i])) continue;
        positions.push_back(i + 1 - before);
        ++before;
    }
    std::u16string squeezed;
    for (const char16_t c : text) {
        if (!blank(c)) squeezed += c;
    }
    return squeezed;
}

// Counts the line's leading characters that spell the key, with blanks skipped but counted, up to
// the first character that is neither; the line's last character is never examined. Line "fov 70"
// with key "fov" gives 4 (three letters and the blank), so the old value starts at index 4.
size_t TQXActionGTASettings::GetKeyCount(std::u16string_view line, std::u16string_view key) {
    std::u16string squeezed;
    for (const char16_t c : key) {
        if (c != u' ') squeezed += c;
    }
    size_t consumed = 0;
    size_t skipped = 0;
    for (size_t position = 1; position < line.size(); ++position) {
        const char16_t c = line[position - 1];
        if (blank(c)) {
            ++consumed;
            ++skipped;
            continue;
        }
        const size_t at = position - skipped;  // 1-based in the key
        if (squeezed.size() < at || c != squeezed[at - 1]) break;
        ++consumed;
    }
    return consumed;
}

size_t TQXActionGTASettings::ReplaceStr(EditedTextFile& file, std::u16string_view key, std::u16string_view value) {
    std::vector<size_t> ignored;
    const std::u16string squeezedKey(trim(DeleteSpecSimbo(key, ignored)));
    // An empty key would match every line that starts with a blank.
    if (squeezedKey.empty()) return 0;
    // A short key's value starts at column 14: key "fov" gets 9 spaces plus one more, so 3 + 9 + 1
    // = 13 characters come before it. A key of 12 or more squeezed characters gets only the single
    // space.
    const std::u16string replacement = std::u16string(key) +
                                       std::u16string(squeezedKey.size() < kKeyColumn ? kKeyColumn - squeezedKey.size() : 0, u' ') +
                                       u" " + std::u16string(value);
    size_t changed = 0;
    for (size_t index = 0; index < file.LineCount(); ++index) {
        const std::u16string& line = file.Line(index);
        std::vector<size_t> positions;
        std::u16string squeezed(trim(DeleteSpecSimbo(line, positions)));
        // Only as many squeezed characters as the key has are compared, so "fov70" matches key
        // "fov". The check below then asks for a blank right after them, which turns away "fovx
        // 70".
        if (squeezed.size() > squeezedKey.size()) squeezed.resize(squeezedKey.size());
        if (squeezed != squeezedKey) continue;
        // The key must end where the line's first run of blanks begins, not
        // inside a longer word.
        if (std::find(positions.begin(), positions.end(), squeezedKey.size() + 1) == positions.end()) continue;
        // The old value is cut out before SetLine replaces the line that `line` refers to.
        std::u16string previous = line.substr(std::min(line.size(), GetKeyCount(line, squeezedKey)));
        std::u16string used(key);
        file.SetLine(index, replacement);
        ++changed;
        // Every matching line is replaced. When the callback is set, it gets the key and the old
        // value for each one.
        if (OnNewFindedString) OnNewFindedString(*this, used, previous);
    }
    return changed;
}

Status TQXActionGTASettings::InstallMod() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("N6 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    BRINDLE_TRY(const uint32_t count, package.ReadU32("N6 entry count"));
    BRINDLE_CHECK(package.CheckCount(count, settings_entry::kSize, "N6 entries:"));
    return run_text_edit_record(
        *manager, package, {count, settings_entry::kSize, "N6 entries"},
        [&]() -> Expected<Outcome> {
            auto entry = read_settings_entry(package);
            if (!entry) {
                data_ = SettingsEntry{};
                return std::move(entry).error();
            }
            data_ = std::move(*entry);
            // A model choice may name another key for this entry.
            const std::u16string override = manager->PackageIni().ReadString(kComponentId, decimal(data_.Index), u"");
            // An empty override keeps the key from the record.
            if (!override.empty()) data_.Key = override;
            if (manager->AutoInstall()) return Apply();
            NoteInJournal();
            return Outcome::Done;
        },
        [&](const Error& cause) { return Fail(cause); });
}

Expected<TQXActionGTASettings::Outcome> TQXActionGTASettings::Apply() {
    TQXActionManager& manager = *ActionManager();
    // The empty EnVar puts the file under the game folder.
    BRINDLE_TRY(const TargetPath target, resolve_target(manager, Files(), u"", data_.Path));
    if (announce_file(manager, target.Full)) {
        manager.DoAction(std::u16string(path_file_name(target.Full)), Phrase(settings_phrase::kChanging),
                         target.Relative);
    }
    auto file = EditedTextFile::Load(Files(), target.Full);
    if (!file) {
        const uint32_t code = file.error().code;
        if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) return Outcome::FileMissing;
        return std::move(file).error();
    }
    if (file->LineCount() == 0) return Outcome::FileMissing;
    // No changed line means nothing to save, and the file stays as it was.
    if (ReplaceStr(*file, data_.Key, data_.Value) == 0) return Outcome::Done;
    BRINDLE_CHECK(save_edited_file(manager, Files(), Links()[1], target, u"", *file));
    return Outcome::Done;
}

void TQXActionGTASettings::NoteInJournal() {
    TRVMemIniFile& journal = ActionManager()->JournalIni();
    // The component is registered in the ALL section once, however many entries are noted.
    if (!journal.ValueExists(kAllSection, ComponentID())) {
        (void)journal.WriteString(kAllSection, ComponentID(), ComponentID());
    }
    // Each file keeps its own counter under IMG_SETTINGS, keyed by its path. Its entries go to the
    // section named IMG_SETTINGS_ plus the path, where REPLACE_VALUE holds the whole readme line:
    // key, a space, then value.
    const uint64_t n = journal_number(journal.ReadString(kFilesSection, data_.Path, u"0")) + 1;
    const std::u16string section = std::u16string(kFileSectionPrefix) + data_.Path;
    (void)journal.WriteString(section, std::u16string(kSearchKey) + decimal(n), data_.Key);
    (void)journal.WriteString(section, std::u16string(kReplaceValue) + decimal(n), data_.Key + u" " + data_.Value);
    (void)journal.WriteString(kFilesSection, data_.Path, decimal(n));
}

bool TQXActionGTASettings::WriteToReadme() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return false;
    TRVMemIniFile& journal = manager->JournalIni();
    std::vector<std::u16string>& lines = manager->ReadmeLines();
    bool wrote = false;
    // Each name read from the IMG_SETTINGS section serves both as the file path shown and as the
    // key of that file's counter.
    for (const std::u16string& file : journal.ReadSection(kFilesSection)) {
        lines.emplace_back();
        lines.push_back(Phrase(settings_phrase::kInTheFile) + u" - [" + Phrase(settings_phrase::kGameFolder) + u"]\\" +
                        file);
        lines.push_back(Phrase(settings_phrase::kReplaceLines) + Phrase(settings_phrase::kWith));
        const std::u16string section = std::u16string(kFileSectionPrefix) + file;
        const uint64_t count = journal_number(journal.ReadString(kFilesSection, file, u"0"));
        for (uint64_t n = 1; n <= count; ++n) {
            const std::u16string key = journal.ReadString(section, std::u16string(kSearchKey) + decimal(n), u"");
            const std::u16string value = journal.ReadString(section, std::u16string(kReplaceValue) + decimal(n), u"");
            // Entries with an empty key or stored line are skipped; only the stored line is shown.
            if (key.empty() || value.empty()) continue;
            lines.push_back(value);
            wrote = true;
        }
    }
    return wrote;
}

Error TQXActionGTASettings::Fail(const Error& cause) {
    // The reason part comes from step_error_reason, given the error-code phrase.
    const std::u16string text = Phrase(settings_phrase::kChanging) + data_.Path + u"\n" +
                                step_error_reason(cause, Phrase(settings_phrase::kErrorCode));
    return FailStep(text, Phrase(settings_phrase::kErrorCaption), cause);
}

}  // namespace brindle

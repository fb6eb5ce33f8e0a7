/*
 * Handles the "V6" model choice entry: pages of model pictures, each carrying a text that holds
 * per-language names and ini action sections. ReadData gathers the entry from the package piece by
 * piece through ReadEntry, decodes it with ModelChoiceRecord and only then resets its state.
 * ReadReplace fills grid_, which holds (page, picture) index pairs into record_, adds the pages
 * and pictures to the view, and preselects the default model named by X-tag 10. ImageClick records
 * a choice: it rewrites DataStream with a one-model entry for the uninstaller, writes the choice
 * into the package ini and merges the model's fragment into it. The display methods read
 * modelText_, chosen_ and the phrase table to lay out the caption and value labels.
 */
#include "presentation/model_choice_data.h"

#include <algorithm>
#include <string>

#include "base/bytes.h"
#include "base/memory_stream.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "engine/distribution_site.h"
#include "engine/package_reader.h"
#include "ini/mem_ini_file.h"
#include "platform/file_util.h"
#include "platform/win_error.h"
#include "presentation/picture_decoder.h"
#include "presentation/xtag_data.h"

namespace brindle {

namespace {

using namespace model_choice;

// These are keys of the phrase table below, and each language section maps them to its text.
constexpr int kPhraseCaption = 1;
constexpr int kPhraseChange = 2;
constexpr int kPhraseNotInstalled = 3;
constexpr int kPhraseAddOnName = 4;
constexpr int kPhraseAddOnPage = 5;
constexpr int kPhraseAttention = 6;
constexpr int kPhraseAfterLink = 7;

std::u16string decimal(uint32_t value) { return utf8_to_utf16(std::to_string(value)); }

std::vector<std::u16string> phrase_table() {
    // The add-on name and page lines are the same in every language section.
    const std::u16string name = u"4=" + std::u16string(distribution_site::kAddOnName);
    const std::u16string page = u"5=" + std::u16string(distribution_site::kAddOnPage);
    return {
        u"[en]",
        u"1=Replaces:",
        u"2=Change",
        u"3=You have not installed",
        name,
        page,
        u"6=Attention!",
        u"7=",
        u"[ru]",
        u"1=Заменяет:",
        u"2=Изменить",
        u"3=У вас не установлен",
        name,
        page,
        u"6=Внимание!",
        u"7=",
        u"[de]",
        u"1=Ersetzt:",
        u"2=Veraendern",
        u"3=Sie haben nicht den",
        name,
        page,
        u"6=Hinweis!",
        u"7=installiert",
        // The French section has only the caption, in Russian, and an
        // empty button caption.
        u"[fr]",
        u"1=Заменяет:",
        u"2=",
    };
}

// The fragment's lines from its first section on. Lines before it would
// land in whatever section the table ends with.
std::vector<std::u16string> fragment_lines(std::u16string_view fragment) {
    std::vector<std::u16string> lines;
    bool inSection = false;
    size_t start = 0;
    // The <= takes a final line that has no line break; an empty fragment yields one empty line,
    // which is dropped because it is not in a section.
    while (start <= fragment.size()) {
        size_t end = fragment.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) end = fragment.size();
        const std::u16string_view line = trim(fragment.substr(start, end - start));
        // For example "x=1\r\n[N3]\r\n0=a" gives "[N3]" and "0=a", and the leading line is
        // dropped.
        if (!inSection && line.size() >= 2 && line.front() == u'[' && line.back() == u']') inSection = true;
        if (inSection) lines.emplace_back(line);
        // CR LF counts as one break, while a lone CR or LF also ends a line, so CR CR leaves an
        // empty line between them.
        if (end < fragment.size() && fragment[end] == u'\r' && end + 1 < fragment.size() && fragment[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// Every "[N" (either case) becomes "[DEFAULT_N": the default model's action
// sections are kept beside the chosen model's.
std::u16string as_default_sections(std::u16string_view fragment) {
    std::u16string out;
    out.reserve(fragment.size() + 64);
    for (size_t i = 0; i < fragment.size(); ++i) {
        // "[N3]" and "[n3]" both become "[DEFAULT_N3]", while "[X]" stays as it is.
        if (fragment[i] == u'[' && i + 1 < fragment.size() && (fragment[i + 1] == u'N' || fragment[i + 1] == u'n')) {
            out += u"[DEFAULT_N";
            ++i;
            continue;
        }
        out += fragment[i];
    }
    return out;
}

std::optional<uint32_t> model_number(std::u16string_view text) {
    // Eleven or more digits cannot fit 32 bits; a ten-digit value such as 4294967296 is caught by
    // the check below, and uint64_t cannot overflow on ten digits.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (const char16_t c : text) {
        // A sign, a space or any other non-digit makes the text no number.
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace

TQXReplaseModel::TQXReplaseModel(FileSystem& files) : TQXAction(files, u"V6") {
    SetLangList(phrase_table());
    GetLinks();
}

bool TQXReplaseModel::Reversing() const { return ActionManager() != nullptr && ActionManager()->Reversing(); }

bool TQXReplaseModel::ShowsChoice() const { return Visible && !Reversing(); }

std::optional<uint32_t> TQXReplaseModel::ChosenModel() const {
    // There is no chosen model until a click succeeds, even though a preselection has already set
    // chosenId_.
    if (!chosen_) return std::nullopt;
    return chosenId_;
}

std::u16string TQXReplaseModel::Lang() const {
    return ActionManager() != nullptr ? ActionManager()->CurrentLanguage() : std::u16string();
}

Status TQXReplaseModel::ReadEntry(std::vector<uint8_t>& entry) {
    // Only ReadData calls this, and it has already checked that the manager is not null.
    PackageReader& package = ActionManager()->PackageHandle();
    // Appends count bytes from the package to entry, after the package has checked the count and
    // the total is known to stay within kMaxEntryBytes.
    auto take = [&](uint64_t count, const std::string& field) -> Status {
        BRINDLE_CHECK(package.CheckCount(count, 1, field));
        // Compared with what is left of the limit, never added to the size.
        if (count > kMaxEntryBytes - entry.size()) {
            return package_damaged(field + " " + std::to_string(count) + " makes the model choices larger than " +
                                   std::to_string(kMaxEntryBytes) + " bytes");
        }
        const size_t at = entry.size();
        entry.resize(at + static_cast<size_t>(count));
        return package.Read(std::span<uint8_t>(entry).subspan(at), field);
    };
    BRINDLE_CHECK(take(kEntryHeadSize, "model marker and page count"));
    // The head holds a 4-byte marker followed by a 16-bit page count at offset 4.
    const uint16_t pages = load_u16(&entry[4]);
    BRINDLE_CHECK(package.CheckCount(pages, kPageHeadSize, "model pages:"));
    for (uint32_t p = 0; p < pages; ++p) {
        const std::string where = "model page " + std::to_string(p);
        const size_t head = entry.size();
        BRINDLE_CHECK(take(kPageHeadSize, where + " head"));
        // Fields are read through the head's offset and never through a held pointer, because each
        // take may resize and move the buffer; the picture count is at 2 and the caption length at
        // 6.
        const uint32_t pictures = load_u32(&entry[head + 2]);
        const uint32_t caption = load_u32(&entry[head + 6]);
        BRINDLE_CHECK(take(caption, where + " caption length"));
        BRINDLE_CHECK(package.CheckCount(pictures, kPictureHeadSize, where + " pictures:"));
        for (uint32_t i = 0; i < pictures; ++i) {
            const std::string at = where + " picture " + std::to_string(i);
            const size_t pictureHead = entry.size();
            BRINDLE_CHECK(take(kPictureHeadSize, at + " head"));
            // In a picture head the picture size is at 4 and the text size at 8.
            const uint32_t pictureSize = load_u32(&entry[pictureHead + 4]);
            const uint32_t textSize = load_u32(&entry[pictureHead + 8]);
            BRINDLE_CHECK(take(pictureSize, at + " size"));
            BRINDLE_CHECK(take(textSize, at + " text size"));
        }
    }
    return {};
}

Status TQXReplaseModel::ReadData() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("V6 is not linked to a manager", win_error::kInvalidParameter);

    std::vector<uint8_t> entry;
    // ReadEntry only gathers bytes by the lengths they state; decode checks what the bytes
    // contain.
    BRINDLE_CHECK(ReadEntry(entry));
    ByteReader reader(entry);
    auto decoded = ModelChoiceRecord::decode(reader);
    if (!decoded) return package_damaged(std::move(decoded).error().message);

    // The entry is whole and sound: only now is anything replaced.
    record_ = std::move(*decoded);
    grid_.clear();
    decodable_.clear();
    allPage_.reset();
    problems_.clear();
    chosen_ = false;
    chosenId_ = 0;
    chosenText_.clear();
    modelText_.clear();
    firstChoiceApplied_ = false;
    // Until a model is chosen the uninstaller gets an entry without one.
    ByteWriter empty;
    empty.u32(kUninstallerMarker);
    empty.u16(0);
    // The uninstaller's entry without a choice is 6 bytes: the marker and a zero page count.
    DataStream() = MemoryStream(empty.take());
    // A second read (the rollback reads the uninstaller's entry) replaces
    // the grid's pages rather than adding to them.
    if (view_ != nullptr) view_->ClearPages();

    // The change button appears only for an entry carrying kChoiceMarker, and only when the choice
    // is shown.
    if (record_.marker == kChoiceMarker && !Reversing() && Visible && view_ != nullptr) {
        view_->ShowReplaceButton(Phrase(kPhraseChange));
    }
    ReadReplace();
    SetDataToControls();
    return {};
}

void TQXReplaseModel::ReadReplace() {
    TRVMemIniFile& ini = ActionManager()->PackageIni();
    for (size_t p = 0; p < record_.pages.size(); ++p) {
        const ModelPage& page = record_.pages[p];
        // grid_ and the view's pages are appended in the same order, so a grid index is also the
        // view's page index.
        GridPage tab{utf8_to_utf16(page.caption), page.kind, {}};
        const int index = static_cast<int>(grid_.size());
        if (view_ != nullptr) (void)view_->AddPage(tab.caption, tab.kind, Lang());
        grid_.push_back(std::move(tab));
        // Pictures on pages read before the all-models page are not copied to it.
        if (page.kind == kAllModelsKind) allPage_ = index;

        decodable_.emplace_back();
        for (size_t i = 0; i < page.pictures.size(); ++i) {
            const ModelPicture& picture = page.pictures[i];
            const std::u16string text = utf8_to_utf16(picture.text);
            const std::u16string name = GetModelName(text, picture.model_id);
            auto info = picture_info(picture.picture);
            // decodable_ follows record_.pages with one flag per picture.
            decodable_.back().push_back(bool(info));
            if (!info) {
                problems_.push_back("model " + std::to_string(picture.model_id) +
                                    ": its picture is not shown: " + info.error().message);
            }
            // An undecodable picture is still listed, with empty image bytes, so it can still be
            // chosen.
            const std::span<const uint8_t> png =
                info ? std::span<const uint8_t>(picture.picture) : std::span<const uint8_t>();
            auto add = [&](int tab) {
                grid_[static_cast<size_t>(tab)].pictures.emplace_back(p, i);
                if (view_ != nullptr) view_->AddImage(tab, name, png, picture.model_id);
            };
            add(index);
            // The all-models page gets its own copy unless the picture already belongs to it.
            if (allPage_ && *allPage_ != index) add(*allPage_);

            // The package names its default model by X-tag 10's id; "0" or
            // no number names none. The first picture of it is preselected.
            if (chosen_) continue;
            const auto wanted = model_number(ini.ReadString(TQXXTEGData::kSection, u"10_ID", u"0"));
            if (wanted && *wanted != 0 && *wanted == picture.model_id) {
                // The index is that of the picture just appended; Preselect goes on to ImageClick,
                // which sets chosen_ and so stops later matches.
                Preselect(index, static_cast<int>(grid_[static_cast<size_t>(index)].pictures.size() - 1),
                          picture.model_id);
            }
        }
    }
    if (view_ != nullptr) view_->SetGridLanguage(Lang());
}

void TQXReplaseModel::Preselect(int page, int index, uint32_t model) {
    TRVMemIniFile& ini = ActionManager()->PackageIni();
    // The page and index passed in are those of a picture just added, so the lookup finds it.
    const ModelPicture* picture = PictureAt(page, index);
    const std::u16string text = utf8_to_utf16(picture->text);
    if (view_ != nullptr) {
        if (ShowsChoice()) view_->ShowMainImage(page, index);
        modelText_ = GetModelName(text, model);
        view_->SetModelText(modelText_, u"");
    }
    (void)ini.WriteString(kRpmSection, u"REPLACE_MODEL", decimal(model));
    chosenId_ = model;
    chosenText_ = text;
    MergeIntoPackageIni(as_default_sections(text));
    if (view_ != nullptr) view_->SetActivePage(page);
    if (model == kAddOnModel) {
        for (const std::u16string_view section : {u"DEFAULT_N3", u"N3"}) {
            (void)ini.WriteString(section, u"0", u"null");
            (void)ini.WriteString(section, u"1", u"null");
        }
    }
    (void)ImageClick(u"", page, index);
    // ImageClick was given an empty name, but with chosen_ now set this rebuilds modelText_ from
    // the chosen text.
    SetDataToControls();
}

const ModelPicture* TQXReplaseModel::PictureAt(int page, int index) const {
    if (page < 0 || static_cast<size_t>(page) >= grid_.size()) return nullptr;
    const auto& pictures = grid_[static_cast<size_t>(page)].pictures;
    if (index < 0 || static_cast<size_t>(index) >= pictures.size()) return nullptr;
    // The pairs point into record_, and ReadData clears grid_ whenever it replaces record_.
    const auto [p, i] = pictures[static_cast<size_t>(index)];
    return &record_.pages[p].pictures[i];
}

bool TQXReplaseModel::ImageClick(std::u16string_view name, int page, int index) {
    TQXActionManager* manager = ActionManager();
    const ModelPicture* picture = PictureAt(page, index);
    if (manager == nullptr || picture == nullptr) return false;
    const uint32_t id = picture->model_id;

    // A missing add-on stops a click only when auto-installing and only after a first choice has
    // gone through, so the preselection itself is never stopped.
    if (id == kAddOnModel && manager->AutoInstall() && firstChoiceApplied_ &&
        !file_exists(Files(), manager->GamePath() + std::u16string(kAddOnFile))) {
        if (view_ != nullptr) {
            view_->ShowLinkDialog(Phrase(kPhraseNotInstalled), Phrase(kPhraseAfterLink), Phrase(kPhraseAttention),
                                  Phrase(kPhraseAddOnName), Phrase(kPhraseAddOnPage));
        }
        return false;
    }
    firstChoiceApplied_ = true;
    if (view_ != nullptr) view_->Selected(name, page, index);

    // The uninstaller keeps exactly the chosen model.
    ByteWriter entry;
    // If the choice cannot be encoded, false is returned and the earlier DataStream and choice are
    // kept.
    if (Status encoded = ModelChoiceRecord::chosen(*picture).encode(entry); !encoded) return false;
    DataStream() = MemoryStream(entry.take());

    const std::u16string text = utf8_to_utf16(picture->text);
    if (view_ != nullptr) {
        if (ShowsChoice()) view_->ShowMainImage(page, index);
        modelText_ = std::u16string(name);
        view_->SetModelText(modelText_, u"");
    }
    chosen_ = true;
    chosenId_ = id;
    chosenText_ = text;

    TRVMemIniFile& ini = manager->PackageIni();
    (void)ini.WriteString(TQXXTEGData::kSection, u"10_ID", decimal(id));
    SetDataToControls();
    // The chosen model's action sections win over any earlier copies.
    MergeIntoPackageIni(text);
    (void)ini.WriteString(kRpmSection, u"REPLASE_MODEL", decimal(id));
    // The model text is read as an ini: the section named by the id holds a name per language, and
    // the English name is recorded.
    TRVMemIniFile names(nullptr, u"");
    names.SetDataString(text);
    (void)ini.WriteString(kRpmSection, u"REPLASE_MODEL_NAME", names.ReadString(decimal(id), u"en", u""));
    return true;
}

bool TQXReplaseModel::ApplyDefaultChoice() {
    // An existing choice is kept; otherwise the first picture on the first non-empty page is
    // clicked.
    if (chosen_) return true;
    for (size_t page = 0; page < grid_.size(); ++page) {
        if (grid_[page].pictures.empty()) continue;
        const ModelPicture* picture = PictureAt(static_cast<int>(page), 0);
        return ImageClick(GetModelName(utf8_to_utf16(picture->text), picture->model_id), static_cast<int>(page), 0);
    }
    return false;
}

void TQXReplaseModel::MergeIntoPackageIni(std::u16string_view fragment) {
    TRVMemIniFile& ini = ActionManager()->PackageIni();
    std::vector<std::u16string> lines = ini.GetStrings();
    // The fragment's lines, section headers included, are appended after the ini's existing lines.
    for (std::u16string& line : fragment_lines(fragment)) lines.push_back(std::move(line));
    ini.SetStrings(lines);
}

std::u16string TQXReplaseModel::GetModelName(std::u16string_view text, uint32_t id) const {
    TRVMemIniFile names(nullptr, u"");
    names.SetDataString(text);
    const std::u16string section = decimal(id);
    // With language "de" and no "de" key the English name is used; if there is neither, the name
    // is empty.
    std::u16string name = names.ReadString(section, Lang(), u"");
    if (name.empty()) name = names.ReadString(section, u"en", u"");
    return name;
}

uint64_t TQXReplaseModel::GetDataSize() { return DataStream().size(); }

Status TQXReplaseModel::GetData(std::vector<uint8_t>& buffer) {
    buffer = DataStream().data();
    return {};
}

void TQXReplaseModel::SetAccount(const std::u16string& wPath, const std::u16string& wData) {
    InstalledModels list;
    // Only the value name "name" loads the list; any other value name gives the view an empty
    // list.
    if (wPath == u"name") list = GetInstalledModsInfo(wData, wPath);
    if (view_ != nullptr) view_->SetDisabledNames(list);
}

TQXReplaseModel::InstalledModels TQXReplaseModel::GetInstalledModsInfo(const std::u16string& key,
                                                                       const std::u16string& valueName) {
    InstalledModels list;
    Registry* registry = ActionManager() != nullptr ? ActionManager()->Services().registry : nullptr;
    if (registry == nullptr) return list;
    auto models = registry->subkeys(RegistryRoot::LocalMachine, key);
    // A missing key or a failed read gives an empty list rather than an error.
    if (!models) return list;
    for (const std::u16string& model : *models) {
        auto value = registry->read_value(RegistryRoot::LocalMachine, key + u"\\" + model, valueName);
        // Only non-empty string values count as installed models.
        if (value && value->type == RegistryType::String && !value->text.empty()) {
            list.emplace_back(model, value->text);
        }
    }
    return list;
}

void TQXReplaseModel::SetLanguage() {
    if (view_ == nullptr) return;
    view_->SetGridLanguage(Lang());
    if (chosen_) modelText_ = GetModelName(chosenText_, chosenId_);
    const std::u16string caption = Phrase(kPhraseCaption);
    // A language with an empty phrase gets these fallbacks; the French section's empty "2=" shows
    // "Change" on the button.
    view_->SetModelCaption(caption.empty() ? std::u16string(u"Replaced") : caption);
    const std::u16string change = Phrase(kPhraseChange);
    view_->SetReplaceButtonCaption(change.empty() ? std::u16string(u"Change") : change);
    SetDataToControls();
}

void TQXReplaseModel::Finish() {
    if (view_ != nullptr) view_->HideReplaceButton();
}

void TQXReplaseModel::RefreshDataControls() {
    if (Visible) SetDataToControls();
}

void TQXReplaseModel::SetDataToControls() {
    if (view_ == nullptr) return;
    view_->SetModelCaption(Phrase(kPhraseCaption));
    // Labels are only ever shown here, never hidden.
    if (!modelText_.empty() && !Reversing() && Visible) view_->SetLabelsVisible(true);
    if (chosen_) {
        modelText_ = GetModelName(chosenText_, chosenId_);
        view_->SetModelText(modelText_, u"");
    }
    SetPosLabels();
    view_->SetGridLanguage(Lang());
}

void TQXReplaseModel::SetPosLabels() {
    if (view_ == nullptr || !view_->LabelsVisible()) return;
    const ViewRect frame = view_->Frame();
    const int captionWidth = view_->CaptionWidth();
    const std::u16string shown = cut_to_width(modelText_, captionWidth, frame.width,
                                              [&](std::u16string_view text) { return view_->ValueTextWidth(text); });
    // A text that was cut carries the full name as its hint, and an uncut one carries none.
    view_->SetModelText(shown, shown != modelText_ ? std::u16string_view(modelText_) : std::u16string_view());
    // Centres caption and value together in the frame: left 10, width 300, caption 60 and value
    // 100 give 10 + 150 - 80 = 80, and the value starts at 144.
    const int left = frame.left + frame.width / 2 - (captionWidth + view_->ValueTextWidth(shown)) / 2;
    view_->PlaceLabels(left, left + captionWidth + 4, view_->CaptionTop());
}

}  // namespace brindle

/*
 * Reads the X-tag entry from the manager's package, publishes each tag's text and id in
 * PackageIni's "XTags" section, keeps a byte copy of the entry, and passes the values to the
 * consumers that lay them out in an XTagView. A reader and its consumers point at each other:
 * SetXTAGData registers through AddXtagControl, and each side clears the link when it is
 * destroyed. ReadData checks and buffers every tag before writing anything, then calls LoadXtags
 * on each consumer. A consumer reads its values back from "XTags", copies them to its own section
 * and, when Visible, shows them through SetDataToControls and SetPosLabels, which cut each value
 * to fit and place it. GetData later rebuilds the entry from PackageIni.
 */
#include "presentation/xtag_data.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "base/bytes.h"
#include "base/memory_stream.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "engine/package_reader.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Gives the ini key for a tag, e.g. 10 gives u"10".
std::u16string decimal(uint32_t value) { return utf8_to_utf16(std::to_string(value)); }

// Gives the key that holds a tag's id, e.g. 10 gives u"10_ID".
std::u16string id_key(uint32_t tag) { return decimal(tag) + u"_ID"; }

// Indexes values_ and displayed_, which hold one slot for each of the four XTagRow values.
size_t row_index(XTagRow row) { return static_cast<size_t>(row); }

// The phrase numbers match the counter SetDataToControls passes to Phrase, which counts 1, 2, 3 in
// Rows order.
std::vector<std::u16string> autor_phrase_table() {
    return {
        u"[ru]", u"1=Автор:", u"2=Email:", u"3=Сайт автора:", u"4=Добавил:",
        u"[en]", u"1=Autor:", u"2=Email:", u"3=Web Site to Autor:", u"4=Uploader:",
        u"[fr]", u"1=Auteur:", u"2=Email:", u"3=Site:", u"4=Mis a jour par:",
        u"[de]", u"1=Der Autor:", u"2=Email:", u"3=Seite:", u"4=Uploader:",
    };
}

std::vector<std::u16string> uploader_phrase_table() {
    return {
        u"[ru]", u"1=Добавил:", u"[en]", u"1=Uploader:", u"[fr]", u"1=Mis a jour par:", u"[de]", u"1=Uploader:",
    };
}

}  // namespace

// ---- The reader -----------------------------------------------------------

TQXXTEGData::TQXXTEGData(FileSystem& files) : TQXAction(files, u"V3") { GetLinks(); }

// Only consumers of type TQXXTagAction that still point here are unlinked, so their own
// SetXTAGData or destructor does not call back into this reader.
TQXXTEGData::~TQXXTEGData() {
    for (TQXAction* consumer : consumers_) {
        if (auto* xtag = dynamic_cast<TQXXTagAction*>(consumer); xtag != nullptr && xtag->xtagData_ == this) {
            xtag->xtagData_ = nullptr;
        }
    }
}

// Keeps each consumer at most once, so LoadXtags runs once per consumer on each read.
void TQXXTEGData::AddXtagControl(TQXAction& consumer) {
    if (std::find(consumers_.begin(), consumers_.end(), &consumer) == consumers_.end()) {
        consumers_.push_back(&consumer);
    }
}

void TQXXTEGData::RemoveXtagControl(TQXAction& consumer) { std::erase(consumers_, &consumer); }

// Nothing is published and nothing is kept until every tag has been read; an error on any tag
// leaves count_, the kept entry and PackageIni as they were.
Status TQXXTEGData::ReadData() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("V3 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();

    BRINDLE_TRY(const uint32_t count, package.ReadU32("X-tag count"));
    BRINDLE_CHECK(package.CheckCount(count, xtag::kHeadSize, "X-tags:"));

    // The entry is kept for the uninstaller: count, then every head and value.
    ByteWriter entry;
    entry.u32(count);
    TRVMemIniFile& ini = manager->PackageIni();
    std::array<uint8_t, xtag::kHeadSize> head{};
    std::vector<uint8_t> value;
    // Published only once the whole entry is read: a damaged entry leaves
    // PackageIni as it was.
    struct Read {
        uint32_t tag;
        uint32_t id;
        std::u16string text;
    };
    std::vector<Read> tags;
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(package.Read(head, "X-tag head"));
        const uint32_t tag = load_u32(&head[0]);
        const uint32_t id = load_u32(&head[4]);
        // Widened to 64 bits so the size comparison below is made without 32-bit wrap.
        const uint64_t length = load_u32(&head[8]);
        BRINDLE_CHECK(package.CheckCount(length, 1, "X-tag " + std::to_string(tag) + " value length"));
        // Compares the length with the room left after this head, so the kept entry (count, heads
        // and values) never exceeds MemoryStream::kMaxSize.
        if (length > MemoryStream::kMaxSize - entry.size() - xtag::kHeadSize) {
            return package_damaged("X-tag " + std::to_string(tag) + " value length " + std::to_string(length) +
                                   " makes the entry larger than " + std::to_string(MemoryStream::kMaxSize) +
                                   " bytes");
        }
        value.resize(static_cast<size_t>(length));
        BRINDLE_CHECK(package.Read(value, "X-tag value"));

        // The consumers get the text up to the first NUL, while the kept entry gets the raw bytes;
        // a NUL inside the value therefore shows only in the entry.
        tags.push_back(Read{tag, id, utf8_to_utf16(xtag::value_text(value))});
        entry.bytes(head);
        entry.bytes(value);
    }
    // A repeated tag number writes the same two keys again. The results of the writes are ignored.
    for (const Read& t : tags) {
        (void)ini.WriteString(kSection, decimal(t.tag), t.text);
        (void)ini.WriteString(kSection, id_key(t.tag), decimal(t.id));
    }
    // These two lines are reached only on success, so GetDataSize and Count describe the last
    // entry that was read completely.
    count_ = count;
    DataStream() = MemoryStream(entry.take());

    // A consumer may leave during the loop; walk a copy.
    const std::vector<TQXAction*> consumers = consumers_;
    // A consumer added during this loop is not in the copy, so it is not called on this read.
    for (TQXAction* consumer : consumers) consumer->LoadXtags();
    return {};
}

// Before GetData this is the size of the entry as read; after it, the size of the rebuilt entry.
uint64_t TQXXTEGData::GetDataSize() { return DataStream().size(); }

Status TQXXTEGData::GetData(std::vector<uint8_t>& buffer) {
    buffer.clear();
    // If nothing has been read yet, the result is an empty buffer and success.
    if (DataStream().size() == 0) return {};
    ByteReader reader(DataStream().data());
    auto stored = XTagRecord::decode(reader);
    // The kept entry is the one ReadData checked and wrote.
    if (!stored) return make_error("the kept X-tag entry cannot be read: " + stored.error().message);

    // Without a manager, each tag keeps its stored text and id.
    const TRVMemIniFile* ini = ActionManager() != nullptr ? &ActionManager()->PackageIni() : nullptr;
    XTagRecord rebuilt;
    rebuilt.tags.reserve(stored->tags.size());
    for (const XTag& t : stored->tags) {
        XTag out{t.tag, t.id, {}};
        // The stored text serves as the default for the ini lookup. Bytes after a NUL are dropped
        // in every case, e.g. a stored value "abc\0xy" is rebuilt as the 3 bytes "abc".
        std::string text = xtag::value_text(t.value);
        if (ini != nullptr) {
            text = utf16_to_utf8(ini->ReadString(kSection, decimal(t.tag), utf8_to_utf16(text)));
            // A missing key reads as empty, which does not parse, so the stored id stays.
            if (auto id = parse_xtag_id(ini->ReadString(kSection, id_key(t.tag), u""))) out.id = *id;
        }
        out.value.assign(text.begin(), text.end());
        rebuilt.tags.push_back(std::move(out));
    }
    ByteWriter writer;
    BRINDLE_CHECK(rebuilt.encode(writer));
    if (writer.size() > MemoryStream::kMaxSize) {
        return make_error("the rebuilt X-tag entry of " + std::to_string(writer.size()) + " bytes is too large");
    }
    // Copied before take() empties the writer; the kept stream then holds the rebuilt entry.
    buffer = writer.data();
    DataStream() = MemoryStream(writer.take());
    return {};
}

// Examples: "12.7" gives 12, ".5" gives 0, "5." gives 5, "-1" gives 4294967295, "-2147483648"
// gives 2147483648, and "", "+", ".", " 5" and "4294967296" give nothing.
std::optional<uint32_t> parse_xtag_id(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    uint64_t whole = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        whole = whole * 10 + static_cast<uint64_t>(text[i] - u'0');
        // Checked after each digit, so whole stays below 2^32 and the next multiplication by 10
        // cannot overflow 64 bits.
        if (whole > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        // Fraction digits are counted, so ".5" is a number, but they do not change the value,
        // which truncates it.
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        }
    }
    if (digits == 0 || i != text.size()) return std::nullopt;
    if (!negative) return static_cast<uint32_t>(whole);
    // The most negative value allowed is -2^31.
    if (whole > uint64_t{1} << 31) return std::nullopt;
    // Two's complement in 32 bits, e.g. -5 gives 4294967291.
    return static_cast<uint32_t>(-static_cast<int64_t>(whole));
}

// Example: "abcdefgh" that never fits becomes "abcd...", then "abc...", "ab..." and finally
// "a...". Text of 4 characters or fewer comes back unchanged even if it is too wide. The text is
// measured again on every round.
std::u16string cut_to_width(std::u16string_view text, int margin, int width,
                            const std::function<int(std::u16string_view)>& measure) {
    std::u16string out(text);
    while (width < measure(out) + margin && out.size() > 4) {
        out.pop_back();
        out.replace(out.size() - 3, 3, u"...");
    }
    return out;
}

// ---- The consumers --------------------------------------------------------

TQXXTagAction::TQXXTagAction(FileSystem& files) : TQXAction(files, u"0") {}

TQXXTagAction::~TQXXTagAction() { SetXTAGData(nullptr); }

// Leaves the old reader before joining the new one. It does not load values; they arrive with the
// reader's next ReadData.
void TQXXTagAction::SetXTAGData(TQXXTEGData* reader) {
    if (xtagData_ == reader) return;
    if (xtagData_ != nullptr) xtagData_->RemoveXtagControl(*this);
    xtagData_ = reader;
    if (xtagData_ != nullptr) xtagData_->AddXtagControl(*this);
}

// Hides this consumer's rows in the new view only; the old view is left as it is.
void TQXXTagAction::SetView(XTagView* view) {
    view_ = view;
    if (view_ == nullptr) return;
    for (const XTagRow row : Rows()) view_->HideRow(row);
}

// Example: 50 becomes 30 and 0 becomes 4.
void TQXXTagAction::SetLeftFirstLabel(int value) {
    leftFirstLabel_ = std::clamp(value, kMinLabelOffset, kMaxLabelOffset);
}

void TQXXTagAction::RefreshDataControls() {
    if (Visible) SetDataToControls();
}

// Also sets this consumer's manager to null when there is no reader, or when the reader has no
// manager, so Phrase and PackageIni always follow the reader.
TQXActionManager* TQXXTagAction::LinkedManager() {
    TQXActionManager* manager = xtagData_ != nullptr ? xtagData_->ActionManager() : nullptr;
    if (ActionManager() != manager) SetActionManager(manager);
    return manager;
}

// Empty when there is no manager or when ReadData published no value for the tag.
std::u16string TQXXTagAction::ReadXtag(uint32_t tag) {
    TQXActionManager* manager = LinkedManager();
    if (manager == nullptr) return {};
    return manager->PackageIni().ReadString(TQXXTEGData::kSection, decimal(tag), u"");
}

const std::u16string& TQXXTagAction::RowValue(XTagRow row) const { return values_[row_index(row)]; }

void TQXXTagAction::SetRowValue(XTagRow row, std::u16string value) { values_[row_index(row)] = std::move(value); }

// Centres the caption together with the shown value, e.g. frame left 10 and width 200, caption 40
// and value 60 give 10 + 100 - 50 = 60. It reads displayed_, so SetSizeLabels must run first, and
// the view must be set.
int TQXXTagAction::CaptionLeft(XTagRow row, const ViewRect& frame, int captionWidth) const {
    if (!LabelsCenter) return frame.left;
    const int valueWidth = view_->ValueTextWidth(row, displayed_[row_index(row)]);
    return frame.left + frame.width / 2 - (captionWidth + valueWidth) / 2;
}

void TQXXTagAction::SetSizeLabels(XTagRow row, int margin, int width) {
    if (view_ == nullptr) return;
    const std::u16string& full = RowValue(row);
    std::u16string cut =
        cut_to_width(full, margin, width, [&](std::u16string_view text) { return view_->ValueTextWidth(row, text); });
    // The hint is the full text only when the value was cut; otherwise it is empty and no hint is
    // shown.
    view_->SetValueText(row, cut, cut != full ? std::u16string_view(full) : std::u16string_view());
    displayed_[row_index(row)] = std::move(cut);
}

// The author block.

TQXCustomHeaderData::TQXCustomHeaderData(FileSystem& files) : TQXXTagAction(files) {
    SetLangList(autor_phrase_table());
}

std::vector<XTagRow> TQXCustomHeaderData::Rows() const { return {XTagRow::AutorName, XTagRow::EMail, XTagRow::Web}; }

void TQXCustomHeaderData::SetTopFirstLabel(int value) {
    topFirstLabel_ = std::clamp(value, kMinLabelOffset, kMaxLabelOffset);
}

// Tags 3, 2 and 1 fill the name, e-mail and web rows. They are copied to "AUTOR_DESCRIPTION" even
// when empty.
void TQXCustomHeaderData::LoadXtags() {
    SetRowValue(XTagRow::AutorName, ReadXtag(xtag::kAutorName));
    SetRowValue(XTagRow::EMail, ReadXtag(xtag::kAutorMail));
    SetRowValue(XTagRow::Web, ReadXtag(xtag::kAutorWeb));
    if (TQXActionManager* manager = LinkedManager()) {
        TRVMemIniFile& ini = manager->PackageIni();
        (void)ini.WriteString(kSection, u"AUTOR_NAME", AutorName());
        (void)ini.WriteString(kSection, u"AUTOR_WEB", Web());
        (void)ini.WriteString(kSection, u"AUTOR_MAIL", EMail());
    }
    if (Visible) SetDataToControls();
}

void TQXCustomHeaderData::SetDataToControls() {
    if (View() == nullptr) return;
    // Called only for its side effect, so that Phrase uses the reader's manager.
    LinkedManager();
    int phrase = 1;
    for (const XTagRow row : Rows()) {
        // A row with an empty value is neither shown nor hidden here; the counter still advances,
        // so each row keeps its phrase number.
        if (!RowValue(row).empty()) View()->ShowRow(row, Phrase(phrase), RowValue(row));
        ++phrase;
    }
    SetPosLabels();
}

void TQXCustomHeaderData::SetPosLabels() {
    XTagView* view = View();
    if (view == nullptr) return;
    // Sent to the back so that the labels drawn over the frame stay visible.
    view->SendFrameToBack();
    const ViewRect frame = view->Frame();
    int y = frame.top;
    bool placed = false;
    for (const XTagRow row : Rows()) {
        if (!view->RowVisible(row)) continue;
        const int captionWidth = view->CaptionWidth(row);
        SetSizeLabels(row, captionWidth + LeftFirstLabel(), frame.width);
        const int left = CaptionLeft(row, frame, captionWidth);
        view->PlaceRow(row, left, left + captionWidth + 4, y + topFirstLabel_);
        // Example: two rows of height 15 with TopFirstLabel 4 are placed at top+4 and top+19, and
        // the frame becomes 30 + 8 = 38 high. If no row is visible, the frame's height is left as
        // it is.
        y += view->CaptionHeight(row);
        placed = true;
    }
    // Enclose the rows, with the same space below the last as above the
    // first.
    if (placed) view->SetFrameHeight(y - frame.top + 2 * topFirstLabel_);
}

// The uploader line.

TQXUpploaderDescriptionData::TQXUpploaderDescriptionData(FileSystem& files) : TQXXTagAction(files) {
    SetLangList(uploader_phrase_table());
}

std::vector<XTagRow> TQXUpploaderDescriptionData::Rows() const { return {XTagRow::Uploader}; }

// Tag 4 is kept both as the row text and as UTF-8 in uploaderName_, and is copied to
// "UPLOADER_DESCRIPTION".
void TQXUpploaderDescriptionData::LoadXtags() {
    const std::u16string name = ReadXtag(xtag::kUploaderName);
    SetRowValue(XTagRow::Uploader, name);
    uploaderName_ = utf16_to_utf8(name);
    if (TQXActionManager* manager = LinkedManager()) {
        (void)manager->PackageIni().WriteString(kSection, u"UPLOADER_NAME", name);
    }
    if (Visible) SetDataToControls();
}

void TQXUpploaderDescriptionData::SetDataToControls() {
    if (View() == nullptr) return;
    LinkedManager();
    const std::u16string& name = RowValue(XTagRow::Uploader);
    if (!name.empty()) View()->ShowRow(XTagRow::Uploader, Phrase(1), name);
    SetPosLabels();
}

// If the row is hidden, nothing moves. Unlike the author block, the margin holds no LeftFirstLabel
// and the frame is neither resized nor sent back.
void TQXUpploaderDescriptionData::SetPosLabels() {
    XTagView* view = View();
    if (view == nullptr || !view->RowVisible(XTagRow::Uploader)) return;
    const ViewRect frame = view->Frame();
    const int captionWidth = view->CaptionWidth(XTagRow::Uploader);
    SetSizeLabels(XTagRow::Uploader, captionWidth, frame.width);
    const int left = CaptionLeft(XTagRow::Uploader, frame, captionWidth);
    view->PlaceRow(XTagRow::Uploader, left, left + captionWidth + 4, view->CaptionTop(XTagRow::Uploader));
}

}  // namespace brindle

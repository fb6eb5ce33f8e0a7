/*
 * Reads the "V1" mod description entry from the manager's package and spreads its numbers and
 * texts into the manager and the MOD_DESCRIPTION section of the package ini. It also keeps the raw
 * block and description in DataStream so they can be written back. ReadData reads the fixed block
 * first to learn the description length, then reads the description and hands the whole entry to
 * ModDescriptionRecord::decode. The manager and the ini are touched only after decoding succeeds.
 * GetData copies DataStream and patches the mode byte and the uninstall path field in place, so it
 * yields an empty buffer until a ReadData has filled the stream.
 */
#include "presentation/mod_description_data.h"

#include <algorithm>
#include <cstring>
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

using namespace mod_description;

// Numbers go into the ini as decimal text, so 42 is stored as u"42".
std::u16string decimal(uint32_t value) { return utf8_to_utf16(std::to_string(value)); }

// The description is shown and stored up to a NUL inside it; the bytes
// after it are kept only for the uninstaller's copy.
std::u16string text_up_to_nul(std::span<const uint8_t> bytes) {
    // Without a NUL the whole span is taken; with the bytes 'A', 'B', 0, 'C' the text is "AB".
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<size_t>(nul - bytes.begin())));
}

}  // namespace

TQXModDescriptionData::TQXModDescriptionData(FileSystem& files) : TQXAction(files, u"V1") { GetLinks(); }

void TQXModDescriptionData::SetView(ModDescriptionView* view) {
    view_ = view;
    // A null view is allowed, because each display method returns early when view_ is null.
    if (view_ == nullptr) return;
    view_->SetModNameVisible(false);
    view_->SetDescriptionVisible(false);
}

void TQXModDescriptionData::SetTopFirstLabel(int value) {
    // Out-of-range values move to the nearest bound: 2 becomes 4 and 50 becomes 30.
    topFirstLabel_ = std::clamp(value, kMinLabelOffset, kMaxLabelOffset);
}

void TQXModDescriptionData::SetLeftFirstLabel(int value) {
    leftFirstLabel_ = std::clamp(value, kMinLabelOffset, kMaxLabelOffset);
}

// Without a manager the record counts as not reversing, so display goes ahead.
bool TQXModDescriptionData::Reversing() const { return ActionManager() != nullptr && ActionManager()->Reversing(); }

Status TQXModDescriptionData::ReadData() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("V1 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();

    // The fixed block is read on its own first, so the description length at offset 3086 is known
    // before the description is read.
    std::vector<uint8_t> entry(kBlockSize);
    BRINDLE_CHECK(package.Read(entry, "mod description block"));
    const uint64_t length = load_u32(&entry[kDescriptionLengthOffset]);
    // The package checks the claimed length, one byte per item, before the buffer grows to it.
    BRINDLE_CHECK(package.CheckCount(length, 1, "description bytes:"));
    // The entry is kept in memory for the uninstaller, within the limit of
    // a memory stream (which also keeps the sum below a 32-bit size_t).
    if (length > MemoryStream::kMaxSize - kBlockSize) {
        // An oversized description makes the package count as damaged, and it is never shortened.
        return package_damaged("description of " + std::to_string(length) + " bytes is larger than " +
                               std::to_string(MemoryStream::kMaxSize - kBlockSize));
    }
    // Block and description must sit next to each other, as decode expects; a length of 10 gives a
    // 3100-byte entry.
    entry.resize(kBlockSize + static_cast<size_t>(length));
    BRINDLE_CHECK(package.Read(std::span<uint8_t>(entry).subspan(kBlockSize), "description"));

    ByteReader reader(entry);
    // Decode checks each text field for its NUL again and compares the length with the bytes
    // actually read.
    auto decoded = ModDescriptionRecord::decode(reader);
    if (!decoded) return package_damaged(std::move(decoded).error().message);
    const ModDescriptionRecord& record = decoded->record;

    // A mode other than 1 or 2 leaves the manager's installer flag as it was.
    if (record.mode == kModeInstaller) manager->SetInstallator(true);
    if (record.mode == kModeUninstaller) manager->SetInstallator(false);
    manager->SetPublish(record.publish != 0);
    manager->SetIdMod(record.mod_id);
    manager->SetIdGame(record.game_id);
    manager->SetTypeMod(record.type);

    modName_ = utf8_to_utf16(record.mod_name);
    // Cleared so that a reload with an empty description does not keep the previous text.
    description_.clear();
    TRVMemIniFile& ini = manager->PackageIni();
    (void)ini.WriteString(kSection, u"MOD_NAME", modName_);
    (void)ini.WriteString(kSection, u"PUBLISH", decimal(record.publish));
    (void)ini.WriteString(kSection, u"ID_GAME", decimal(record.game_id));
    (void)ini.WriteString(kSection, u"ID_MOD", decimal(record.mod_id));
    (void)ini.WriteString(kSection, u"TYPE_MOD", decimal(record.type));
    (void)ini.WriteString(kSection, u"DEFAULT_PATH", utf8_to_utf16(record.default_path));
    (void)ini.WriteString(kSection, u"UNINSTALL_PATH", utf8_to_utf16(record.uninstall_path));

    block_ = decoded->block;
    // The entry this record gives an uninstaller says "uninstaller".
    if (manager->Installator()) block_[kModeOffset] = kModeUninstaller;
    // A reload (the rollback reads the partial uninstaller) replaces what an
    // earlier load kept.
    DataStream().clear();
    // The stream now holds the block followed by the description, which is what GetDataSize
    // reports and GetData copies.
    BRINDLE_CHECK(DataStream().write(block_));
    if (length != 0) {
        BRINDLE_CHECK(DataStream().write(record.description));
        description_ = text_up_to_nul(record.description);
        // The ini gets every description byte as a binary value, while the manager gets only the
        // text up to the NUL.
        MemoryStream bytes(record.description);
        (void)ini.WriteBinaryStream(kSection, u"DESCRIPTION", bytes);
        manager->SetDescription(description_);
    }

    // Controls are filled only when the record is visible and not reversing, so a rollback reads
    // without showing anything.
    if (Visible && !Reversing()) SetDataToControls();
    return {};
}

uint64_t TQXModDescriptionData::GetDataSize() { return DataStream().size(); }

Status TQXModDescriptionData::GetData(std::vector<uint8_t>& buffer) {
    buffer = DataStream().data();
    // Before any successful ReadData the stream is shorter than a block, and the result is success
    // with an empty buffer.
    if (buffer.size() < kBlockSize) {
        buffer.clear();
        return {};
    }
    // Without a manager the path is empty, which leaves the uninstall path field all zeros.
    const std::u16string gamePath = ActionManager() != nullptr ? ActionManager()->GamePath() : std::u16string();
    const std::string path = utf16_to_utf8(gamePath);
    // The path is checked before anything is written, so a refused path leaves an empty buffer and
    // never a half-patched one.
    if (Status fits = check_text_field(path, kUninstallPathField); !fits) {
        buffer.clear();
        return make_error("the game folder cannot be recorded in the uninstaller: " + fits.error().message,
                          fits.error().code);
    }
    buffer[kModeOffset] = kModeUninstaller;
    uint8_t* field = buffer.data() + kUninstallPathOffset;
    // Zeroing all 1024 bytes first removes the old path's tail and supplies the terminating NUL,
    // since check_text_field allows at most 1023 bytes.
    std::memset(field, 0, kTextFieldSize);
    std::memcpy(field, path.data(), path.size());
    return {};
}

void TQXModDescriptionData::SetDataToControls() {
    if (view_ == nullptr) return;
    // An empty name leaves the name label hidden, as SetView left it.
    if (!modName_.empty()) {
        view_->SetModNameText(modName_);
        // The label cuts a long name with an ellipsis, so a name wider than the label also gets
        // its full text as a hint.
        if (view_->ModNameTextWidth(modName_) > view_->ModNameWidth()) view_->SetModNameHint(modName_);
        if (!Reversing()) view_->SetModNameVisible(true);
    }
    if (!description_.empty() && !Reversing()) {
        view_->SetDescriptionText(description_);
        view_->SetDescriptionVisible(true);
    }
    SetPosLabels();
}

void TQXModDescriptionData::SetPosLabels() {
    if (view_ == nullptr) return;
    view_->SendModNameFrameToBack();
    // The frame goes to the back even when the name is hidden; placing and sizing need a visible
    // name.
    if (!view_->ModNameVisible()) return;
    // Setting the text again lets an auto-sizing label take its size.
    view_->SetModNameText(modName_);
    const ViewRect frame = view_->ModNameFrame();
    // For a frame at (100, 50) with the default offsets 4 and 8, the name is placed at (104, 58).
    view_->PlaceModName(frame.left + leftFirstLabel_, frame.top + topFirstLabel_);
    // The width left for the name: a 200-pixel frame with a left offset of 4 gives 196.
    SetSizeLabels(leftFirstLabel_, frame.width - leftFirstLabel_);
}

void TQXModDescriptionData::SetSizeLabels(int margin, int width) {
    if (view_ == nullptr) return;
    // Names of four characters or fewer never get this treatment; for example margin 4, width 196
    // and a 10-character name 250 pixels wide gives 196 < 254, so the hint is set and the label
    // comes to the front.
    if (width < view_->ModNameTextWidth(modName_) + margin && modName_.size() > 4) {
        view_->SetModNameHint(modName_);
        view_->BringModNameToFront();
        view_->SetModNameText(modName_);
    }
}

}  // namespace brindle

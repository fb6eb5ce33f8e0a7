// Opening a package: locating the payload through the "FILE" resource and
// reading the data header into the data records. Every count and offset is
// checked against the bytes the file holds before it is used, so that a
// damaged package is refused before anything is written.

#include <algorithm>
#include <array>
#include <exception>
#include <set>
#include <string>

#include "base/bytes.h"
#include "base/text.h"
#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/byte_source.h"
#include "engine/data_offset_resource.h"
#include "engine/pe_image.h"
#include "engine/pe_layout.h"
#include "engine/record_id.h"

namespace brindle {

namespace {

// An identifier: letter (1 byte) and number (4 bytes).
constexpr uint64_t kIdentifierSize = 5;
// Every install record's body begins with its uint32 entry count.
constexpr uint64_t kMinRecordSize = kIdentifierSize + 4;

Error damaged_entry(std::u16string_view id, Error error) {
    // A view rather than a moved-out copy: GCC 12 at -O3 takes the moved
    // string for uninitialized.
    std::string_view message = error.message;
    if (message.starts_with(kPackageDamaged)) message.remove_prefix(kPackageDamaged.size());
    return package_damaged("header entry " + utf16_to_utf8(id) + ": " + std::string(message));
}

// Where the payload may end: the certificate table, which signing appends
// after it, is not part of the package.
uint64_t payload_end(const PeImage& image, uint32_t data_offset, uint64_t size) {
    const PeDirectory& certificates = image.certificates;
    if (certificates.address != 0 && certificates.address >= data_offset) return certificates.address;
    return size;
}

Expected<uint64_t> certificate_entry_offset(ByteSource& source, const PeImage& image) {
    std::array<uint8_t, 4> field{};
    BRINDLE_CHECK(source.read_at(pe::kDosNewHeaderOffset, field, "DOS header"));
    const uint64_t directories = image.pe32_plus ? pe::kPe32PlusDirectories : pe::kPe32Directories;
    return uint64_t{load_u32(field.data())} + pe::kSignatureSize + pe::kCoffHeaderSize + directories +
           pe::kCertificateDirectoryIndex * pe::kDirectoryEntrySize;
}

}  // namespace

Expected<bool> TQXActionManager::ReadOffset() {
    package_.Close();
    loaded_ = false;
    auto opened =
        services_.files.open(fileName_, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting);
    if (!opened) {
        lastError_ = std::move(opened).error();
        return false;
    }
    std::unique_ptr<File> file = std::move(*opened);

    BRINDLE_TRY(FileByteSource source, FileByteSource::open(*file));
    auto image = read_pe_image(source);
    if (!image) return package_damaged(std::move(image).error().message);
    auto data_offset = read_data_offset(source);
    if (!data_offset) return package_damaged(std::move(data_offset).error().message);

    const uint64_t size = source.size();
    if (*data_offset > size) {
        return package_damaged("DataOffset " + std::to_string(*data_offset) + " lies past the end of the package (" +
                               std::to_string(size) + " bytes)");
    }
    if (const uint64_t extent = pe_image_extent(*image); *data_offset < extent) {
        return package_damaged("DataOffset " + std::to_string(*data_offset) +
                               " lies inside the program image, whose sections end at " + std::to_string(extent));
    }

    dataOffset_ = *data_offset;
    packageSize_ = size;
    certificateSize_ = image->certificates.size;
    certificateEntry_ = 0;
    if (image->certificates.address != 0) {
        BRINDLE_TRY(certificateEntry_, certificate_entry_offset(source, *image));
    }
    BRINDLE_CHECK(package_.Open(std::move(file), dataOffset_, payload_end(*image, dataOffset_, size)));
    return true;
}

Status TQXActionManager::LoadData() {
    headerCount_ = 0;
    recordCount_ = 0;
    auto opened = ReadOffset();
    if (!opened) {
        package_.Close();
        lastError_ = opened.error();
        return std::move(opened).error();
    }
    if (!*opened) return lastError_;
    if (Status header = LoadHeader(); !header) {
        package_.Close();
        lastError_ = header.error();
        return header;
    }
    loaded_ = true;
    return {};
}

Status TQXActionManager::LoadHeader() {
    // Progress counts the record stream only.
    package_.SetConsumed({});
    BRINDLE_TRY(const uint32_t count, package_.ReadU32("header count"));
    BRINDLE_CHECK(package_.CheckCount(count, kIdentifierSize, "header entries:"));

    std::set<std::u16string> seen;
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_TRY(const uint8_t letter, package_.ReadU8("header entry identifier"));
        BRINDLE_TRY(const uint32_t number, package_.ReadU32("header entry identifier"));
        const std::u16string id = record_id_text(letter, number);
        if (!seen.insert(id).second) {
            return package_damaged("header entry " + utf16_to_utf8(id) + " appears twice");
        }
        const auto found = std::find_if(dataActions_.begin(), dataActions_.end(),
                                        [&](const TQXAction* action) { return action->ComponentID() == id; });
        // Entries carry no length: one nobody reads cannot be stepped over.
        if (found == dataActions_.end()) {
            return package_damaged("header entry " + utf16_to_utf8(id) + " belongs to no data record of this program");
        }
        TQXAction* action = *found;
        Status read;
        try {
            read = action->ReadData();
        } catch (const std::exception& e) {
            read = make_error(std::string("unexpected error: ") + e.what());
        } catch (...) {
            read = make_error("unexpected error");
        }
        if (!read) return damaged_entry(id, std::move(read).error());
        // The data records keep the header's order, which is the order an
        // uninstaller's header is written in.
        dataActions_.erase(std::find(dataActions_.begin(), dataActions_.end(), action));
        dataActions_.insert(dataActions_.begin() + std::min<size_t>(i, dataActions_.size()), action);
    }
    headerCount_ = count;

    // Look at the record count now, so that an impossible one refuses the
    // package before a run writes anything.
    const uint64_t records = package_.Position();
    BRINDLE_TRY(const uint32_t record_count, package_.ReadU32("record count"));
    BRINDLE_CHECK(package_.CheckCount(record_count, kMinRecordSize, "install records:"));
    BRINDLE_CHECK(package_.Seek(records));
    recordCount_ = record_count;
    return {};
}

}  // namespace brindle

/*
 * Builds the bodies of archive install and delete records from manifest JSON. Each item's archive
 * path and entry name are checked, and its header is trial-encoded, so errors carry the item's
 * manifest path before anything is written. An install record keeps only source paths and headers.
 * File contents are read later, when the returned writer runs, which also sets each DataSize from
 * the file's size at that moment. A delete record is encoded at once into bytes that its writer
 * only emits.
 */
#include "brindle-pack/archive_record_manifest.h"

#include <limits>
#include <utility>
#include <vector>

#include "actions/archive_record.h"
#include "actions/img_directory.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/package_path.h"
#include "platform/file_util.h"

namespace brindle::pack {

namespace {

struct ArchiveSource {
    std::u16string source;  // empty for a delete entry
    ArchiveEntryHeader header;
};

Expected<const nlohmann::json*> required_array(ManifestObject& fields, std::string_view key) {
    const nlohmann::json* value = fields.get(key);
    // A missing key and a value of the wrong type get separate messages, the latter naming the
    // type found.
    if (value == nullptr) return fields.field_error(key, "missing");
    if (!value->is_array()) return fields.field_error(key, "expected an array, found " + json_type_text(*value));
    return value;
}

// The archive path and entry name of one item, checked as the installer
// will check them.
Status read_target(ManifestObject& item, std::optional<std::string> defaultName, ArchiveEntryHeader& header) {
    BRINDLE_TRY(const auto archive, item.text("archive"));
    // "archive" is required. The confined form from confine_package_path is what goes into the
    // header.
    if (!archive) return item.field_error("archive", "missing");
    auto confined = confine_package_path(utf8_to_utf16(*archive));
    if (!confined) return item.field_error("archive", confined.error().message);
    BRINDLE_TRY(const auto name, item.text("name"));
    // For install items the name defaults to the source's file name; delete items pass no default
    // and must give "name".
    if (!name && !defaultName) return item.field_error("name", "missing");
    const std::u16string wide = utf8_to_utf16(name ? *name : *defaultName);
    // When the name came from the source file, the error is reported against "source", the field
    // the author actually wrote.
    if (auto bytes = img_name_bytes(wide); !bytes) return item.field_error(name ? "name" : "source", bytes.error().message);
    header.ArchivePath = std::move(*confined);
    header.Name = wide;
    ByteWriter probe;
    // The header is trial-encoded into a throwaway writer before DataSize is known, so an
    // oversized header fails during manifest parsing with the item's path rather than while
    // writing.
    if (Status fits = encode_archive_entry_header(probe, header); !fits) {
        return item.field_error("archive", fits.error().message);
    }
    return {};
}

Status write_archive_entry(RecordBodyWriter& out, FileSystem& fs, const ArchiveSource& file) {
    BRINDLE_TRY(const auto opened, fs.open(file.source, FileAccess::Read, kShareRead, FileDisposition::OpenExisting));
    BRINDLE_TRY(const uint64_t size, opened->size());
    // DataSize is 32 bits, so a file of 4,294,967,296 bytes or more is refused.
    if (size > std::numeric_limits<uint32_t>::max()) {
        return make_error("\"" + utf16_to_utf8(file.source) + "\" holds " + std::to_string(size) +
                          " bytes; an archive record holds less than 4 GiB per file");
    }
    ArchiveEntryHeader header = file.header;
    // The size is read when the record is written, not when the manifest was parsed.
    header.DataSize = static_cast<uint32_t>(size);
    ByteWriter bytes;
    BRINDLE_CHECK(encode_archive_entry_header(bytes, header));
    BRINDLE_CHECK(out.write(bytes.data()));
    // Exactly `size` bytes are copied, matching the DataSize just encoded.
    return out.copy_from(*opened, size, file.source);
}

}  // namespace

Expected<BodyWriterFn> build_archive_install_record(ManifestObject& fields, const ManifestContext& context) {
    BRINDLE_TRY(const nlohmann::json* files, required_array(fields, "files"));
    std::vector<ArchiveSource> entries;
    for (size_t i = 0; i < files->size(); ++i) {
        BRINDLE_TRY(ManifestObject item,
                    ManifestObject::open((*files)[i], fields.path("files") + "[" + std::to_string(i) + "]"));
        BRINDLE_TRY(const auto source, item.text("source"));
        if (!source) return item.field_error("source", "missing");
        std::u16string path = context.resolve(*source);
        // Existence is checked now so a missing source is reported against its manifest entry
        // instead of failing later in the writer.
        if (!file_exists(context.fs, path)) return item.field_error("source", "\"" + *source + "\" is not a file");
        ArchiveSource entry{path, {}};
        BRINDLE_CHECK(read_target(item, utf16_to_utf8(path_file_name(path)), entry.header));
        BRINDLE_CHECK(item.check_no_unknown_keys());
        entries.push_back(std::move(entry));
    }
    // The record's own keys are checked only after every item has been accepted.
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    if (entries.size() > std::numeric_limits<uint32_t>::max()) return fields.field_error("files", "too many files");
    // The writer keeps a pointer to context.fs, so that FileSystem must outlive the returned
    // BodyWriterFn.
    FileSystem* fs = &context.fs;
    return BodyWriterFn([fs, entries = std::move(entries)](RecordBodyWriter& out) -> Status {
        // Install body layout: a u32 entry count, then for each file its header followed by its
        // bytes.
        BRINDLE_CHECK(out.write_u32(static_cast<uint32_t>(entries.size())));
        for (const ArchiveSource& entry : entries) BRINDLE_CHECK(write_archive_entry(out, *fs, entry));
        return {};
    });
}

Expected<BodyWriterFn> build_archive_delete_record(ManifestObject& fields, const ManifestContext& context) {
    (void)context;
    BRINDLE_TRY(const nlohmann::json* list, required_array(fields, "entries"));
    ByteWriter body;
    // The count must fit the u32 written first; checking before the loop keeps the body from
    // holding a wrong count.
    if (list->size() > std::numeric_limits<uint32_t>::max()) return fields.field_error("entries", "too many entries");
    body.u32(static_cast<uint32_t>(list->size()));
    for (size_t i = 0; i < list->size(); ++i) {
        BRINDLE_TRY(ManifestObject item,
                    ManifestObject::open((*list)[i], fields.path("entries") + "[" + std::to_string(i) + "]"));
        ArchiveEntryHeader header;
        BRINDLE_CHECK(read_target(item, std::nullopt, header));
        BRINDLE_CHECK(item.check_no_unknown_keys());
        BRINDLE_CHECK(encode_archive_entry_header(body, header));
    }
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    // The encoded bytes are moved into the writer, which emits the same bytes each time it runs.
    return BodyWriterFn([bytes = body.take()](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace brindle::pack

/*
 * Turns the fields of copy and delete records into body writers. For a copy record, add_files and
 * add_folders read the `files` and `folders` arrays into one list of SourceFile. record_path
 * checks each target against the installer's path rules and the entry encoder. build_copy_record
 * then returns a closure that, when the package is written, writes the count and streams each file
 * through write_copy_entry. A delete record's paths are checked and encoded at once, so its
 * closure only writes bytes already made. ManifestObject remembers each key it reads, so each
 * object calls check_no_unknown_keys only after all its fields are read.
 */
#include "brindle-pack/file_record_manifest.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "actions/copy_record.h"
#include "actions/delete_record.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/package_path.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle::pack {

namespace {

// Folders deeper than this are refused rather than walked: a folder link
// that leads back up would otherwise never end.
constexpr int kMaxFolderDepth = 64;

// One file of a copy record: where it comes from and the record's name.
struct SourceFile {
    // The resolved path on disk; it is opened only when the record is written.
    std::u16string source;
    // The record's path and environment variable, written into the entry header.
    DeleteEntry name;
};

// A record path: checked by the installer's rules and kept in canonical
// form ('\' separators), which fits its field.
Expected<std::u16string> record_path(const ManifestObject& fields, std::string_view key, std::string_view text) {
    // Confinement comes first. The confined path is then encoded into a throwaway writer, so a
    // path the entry format cannot hold is refused now, reported against `key`, instead of when
    // the package is written.
    auto confined = confine_package_path(utf8_to_utf16(text));
    if (!confined) return fields.field_error(key, confined.error().message);
    ByteWriter probe;
    if (Status fits = encode_delete_entry(probe, {*confined, u""}); !fits) {
        return fields.field_error(key, fits.error().message);
    }
    return std::move(*confined);
}

// Reads the optional `environment` field; an absent field gives an empty string. The name is
// encoded beside the placeholder path u"x", which lets the entry encoder refuse a name it cannot
// hold.
Expected<std::u16string> environment(ManifestObject& fields) {
    BRINDLE_TRY(const auto name, fields.text("environment"));
    if (!name) return std::u16string();
    const std::u16string wide = utf8_to_utf16(*name);
    ByteWriter probe;
    if (Status fits = encode_delete_entry(probe, {u"x", wide}); !fits) {
        return fields.field_error("environment", fits.error().message);
    }
    return wide;
}

// Gives nullptr for an absent key and leaves the caller to decide whether that is an error; a
// present value that is not an array is an error. The get call marks the key as known either way.
Expected<const nlohmann::json*> array_field(ManifestObject& fields, std::string_view key) {
    const nlohmann::json* value = fields.get(key);
    if (value != nullptr && !value->is_array()) {
        return fields.field_error(key, "expected an array, found " + json_type_text(*value));
    }
    return value;
}

// Every file below `folder`, as paths relative to it, sorted so that a
// package comes out the same on every system.
Status list_files(FileSystem& fs, const std::u16string& folder, const std::u16string& prefix, int depth,
                  std::vector<std::u16string>& out) {
    // depth is 0 at the top folder, so folders down to kMaxFolderDepth levels below it are walked
    // and the next level is refused.
    if (depth > kMaxFolderDepth) {
        return make_error("\"" + utf16_to_utf8(folder) + "\" lies more than " + std::to_string(kMaxFolderDepth) +
                          " folders deep");
    }
    BRINDLE_TRY(auto entries, fs.list_folder(folder));
    // Names are compared without case first, then by code unit, so names that differ only in case
    // still get a fixed order: "A.txt" (0x41) comes before "a.txt" (0x61).
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int order = compare_ignore_case(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (const FolderEntry& entry : entries) {
        // Names are joined with '\', the canonical separator: prefix "data" and entry "x.dff" give
        // "data\x.dff".
        const std::u16string relative = prefix.empty() ? entry.name : prefix + u"\\" + entry.name;
        if (entry.is_folder) {
            // A subfolder is walked where it sorts, so its files follow directly and the listing
            // is depth-first.
            BRINDLE_CHECK(list_files(fs, path_join(folder, entry.name), relative, depth + 1, out));
        } else {
            out.push_back(relative);
        }
    }
    return {};
}

// Each item needs `source`. Without `target`, the record path is the file name alone: source
// "build/car.dff" installs as "car.dff". A path error names whichever field supplied the path.
Status add_files(ManifestObject& fields, const ManifestContext& context, std::vector<SourceFile>& out) {
    BRINDLE_TRY(const nlohmann::json* files, array_field(fields, "files"));
    if (files == nullptr) return {};
    for (size_t i = 0; i < files->size(); ++i) {
        BRINDLE_TRY(ManifestObject item,
                    ManifestObject::open((*files)[i], fields.path("files") + "[" + std::to_string(i) + "]"));
        BRINDLE_TRY(const auto source, item.text("source"));
        if (!source) return item.field_error("source", "missing");
        BRINDLE_TRY(const auto target, item.text("target"));
        BRINDLE_TRY(const std::u16string envVar, environment(item));
        BRINDLE_CHECK(item.check_no_unknown_keys());
        std::u16string path = context.resolve(*source);
        // Only existence is checked here; the size is read when the file is opened for writing.
        if (!file_exists(context.fs, path)) return item.field_error("source", "\"" + *source + "\" is not a file");
        const std::string name = target ? *target : utf16_to_utf8(path_file_name(path));
        BRINDLE_TRY(std::u16string recordPath, record_path(item, target ? "target" : "source", name));
        out.push_back({std::move(path), {std::move(recordPath), envVar}});
    }
    return {};
}

// Each folder adds every file below it, in list_files order, under the optional `target` prefix;
// an empty or absent target puts the files at the root. With target "models" and the file
// "cars\a.dff", the record path is "models\cars\a.dff".
Status add_folders(ManifestObject& fields, const ManifestContext& context, std::vector<SourceFile>& out) {
    BRINDLE_TRY(const nlohmann::json* folders, array_field(fields, "folders"));
    if (folders == nullptr) return {};
    for (size_t i = 0; i < folders->size(); ++i) {
        BRINDLE_TRY(ManifestObject item,
                    ManifestObject::open((*folders)[i], fields.path("folders") + "[" + std::to_string(i) + "]"));
        BRINDLE_TRY(const auto source, item.text("source"));
        if (!source) return item.field_error("source", "missing");
        BRINDLE_TRY(const auto target, item.text("target"));
        BRINDLE_TRY(const std::u16string envVar, environment(item));
        BRINDLE_CHECK(item.check_no_unknown_keys());
        const std::u16string folder = context.resolve(*source);
        if (!folder_exists(context.fs, folder)) {
            return item.field_error("source", "\"" + *source + "\" is not a folder");
        }
        std::u16string prefix;
        if (target && !target->empty()) {
            // The prefix is checked alone, so an unfit target is reported against `target`. Each
            // joined path is checked again, against `source`, because joining can still give a
            // path the checks refuse.
            BRINDLE_TRY(prefix, record_path(item, "target", *target));
        }
        std::vector<std::u16string> relative;
        // Listing failures, such as too deep a folder or a read error, are reported against the
        // item's `source`.
        if (Status listed = list_files(context.fs, folder, u"", 0, relative); !listed) {
            return item.field_error("source", listed.error().message);
        }
        for (const std::u16string& file : relative) {
            const std::u16string name = prefix.empty() ? file : prefix + u"\\" + file;
            BRINDLE_TRY(std::u16string recordPath, record_path(item, "source", utf16_to_utf8(name)));
            out.push_back({path_join(folder, file), {std::move(recordPath), envVar}});
        }
    }
    return {};
}

// The size comes from the file as it is opened, so a file changed since the manifest was read is
// packed as it is now. The header holds the size in 32 bits: 4294967295 bytes is accepted and
// 4294967296 is refused. Exactly `size` bytes follow the header.
Status write_copy_entry(RecordBodyWriter& out, FileSystem& fs, const SourceFile& file) {
    BRINDLE_TRY(const auto opened, fs.open(file.source, FileAccess::Read, kShareRead, FileDisposition::OpenExisting));
    BRINDLE_TRY(const uint64_t size, opened->size());
    if (size > std::numeric_limits<uint32_t>::max()) {
        return make_error("\"" + utf16_to_utf8(file.source) + "\" holds " + std::to_string(size) +
                          " bytes; a copy record holds less than 4 GiB per file");
    }
    ByteWriter header;
    BRINDLE_CHECK(encode_copy_entry_header(header, {file.name, static_cast<uint32_t>(size)}));
    BRINDLE_CHECK(out.write(header.data()));
    return out.copy_from(*opened, size, file.source);
}

}  // namespace

// The same walk a `folders` entry uses, so a manifest made by init lists files in the order a pack
// would.
Expected<std::vector<std::u16string>> list_files_below(FileSystem& fs, const std::u16string& folder) {
    std::vector<std::u16string> files;
    BRINDLE_CHECK(list_files(fs, folder, u"", 0, files));
    return files;
}

// Files come before folders in the record, each group in manifest order. The count must fit the
// record's 32-bit count field. The closure holds the file system by pointer, so the file system
// must outlive the returned writer.
Expected<BodyWriterFn> build_copy_record(ManifestObject& fields, const ManifestContext& context) {
    std::vector<SourceFile> files;
    BRINDLE_CHECK(add_files(fields, context, files));
    BRINDLE_CHECK(add_folders(fields, context, files));
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    if (files.size() > std::numeric_limits<uint32_t>::max()) return fields.field_error("files", "too many files");
    FileSystem* fs = &context.fs;
    return BodyWriterFn([fs, files = std::move(files)](RecordBodyWriter& out) -> Status {
        BRINDLE_CHECK(out.write_u32(static_cast<uint32_t>(files.size())));
        for (const SourceFile& file : files) BRINDLE_CHECK(write_copy_entry(out, *fs, file));
        return {};
    });
}

// Each `paths` item is either a string or an object with `path` and an optional `environment`.
// Unlike a copy record, the array is required. An empty array passes this loop and goes to
// encode_delete_record.
Expected<BodyWriterFn> build_delete_record(ManifestObject& fields, const ManifestContext& context) {
    (void)context;
    BRINDLE_TRY(const nlohmann::json* paths, array_field(fields, "paths"));
    if (paths == nullptr) return fields.field_error("paths", "missing");
    std::vector<DeleteEntry> entries;
    for (size_t i = 0; i < paths->size(); ++i) {
        const nlohmann::json& value = (*paths)[i];
        // The location used in errors, such as "paths[2]" under the record's own path.
        const std::string where = fields.path("paths") + "[" + std::to_string(i) + "]";
        std::string path;
        std::u16string envVar;
        if (value.is_string()) {
            path = value.get<std::string>();
        } else {
            BRINDLE_TRY(ManifestObject item, ManifestObject::open(value, where));
            BRINDLE_TRY(const auto text, item.text("path"));
            if (!text) return item.field_error("path", "missing");
            path = *text;
            BRINDLE_TRY(envVar, environment(item));
            BRINDLE_CHECK(item.check_no_unknown_keys());
        }
        // A trailing separator means "a folder the installation created"
        // to an uninstall; an installer's record has no use for it.
        if (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
            return make_error(where + ": \"" + path + "\" ends with a separator; name the file or folder without it");
        }
        auto confined = confine_package_path(utf8_to_utf16(path));
        if (!confined) return make_error(where + ": " + confined.error().message);
        entries.push_back({std::move(*confined), std::move(envVar)});
    }
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    // The whole body is encoded now, so an encoding failure is reported while the manifest is
    // read; the writer only writes the stored bytes.
    auto body = encode_delete_record(entries);
    if (!body) return fields.field_error("paths", body.error().message);
    return BodyWriterFn([bytes = std::move(*body)](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace brindle::pack

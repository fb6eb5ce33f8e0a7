/*
 * Builds inspect's JSON document from an InspectReport with a JsonWriter, as one top-level object
 * with its fields in a fixed order. The order is file, size, kind, image, payload, header,
 * description, screenshots, tags, models, records and payload_end, then files when present, then
 * intact, verdict and problem. Parts the report lacks are written as null rather than left out, so
 * those keys are always present. The exception is "files", which appears only when report.targets
 * is set. Each helper writes one nested value after its caller has written the key, or it writes
 * keys into an object the caller opened.
 */
#include <string>

#include "base/text.h"
#include "brindle-cli/inspect_output.h"
#include "brindle-cli/json_writer.h"
#include "common/native_program.h"

namespace brindle {

namespace {

// "size" runs from the entry's own offset, with its head, to the end of its body. Offset 100,
// body_offset 112 and body_size 50 give size 62 and end 162. An unknown body size makes both null.
void entry_json(JsonWriter& json, const InspectedEntry& entry) {
    json.begin_object();
    json.key("id").value(entry_id_text(entry.id));
    json.key("kind").value(entry_kind_name(entry.id));
    json.key("offset").number(entry.offset);
    json.key("body_offset").number(entry.body_offset);
    if (entry.body_size) {
        json.key("size").number(entry.body_offset + *entry.body_size - entry.offset);
        json.key("end").number(entry.body_offset + *entry.body_size);
    } else {
        json.key("size").null();
        json.key("end").null();
    }
    // Unlike size and end, entry_count is left out when unset rather than written as null.
    if (entry.entry_count) {
        json.key("entry_count").number(*entry.entry_count);
    }
    json.end_object();
}

// report.description must be set; inspect_json checks this before calling.
void description_json(JsonWriter& json, const InspectReport& report) {
    const ModDescriptionRecord& d = *report.description;
    json.begin_object();
    json.key("mode").number(d.mode);
    json.key("type").number(d.type);
    json.key("mod_id").number(d.mod_id);
    json.key("game_id").number(d.game_id);
    json.key("publish").number(d.publish);
    json.key("mod_name").value(d.mod_name);
    json.key("default_path").value(d.default_path);
    json.key("uninstall_path").value(d.uninstall_path);
    json.key("description_length").number(report.description_length);
    json.key("description").value(std::string(d.description.begin(), d.description.end()));
    // This is true only when the bytes held equal the declared length. A declared 500 with 300
    // held gives false.
    json.key("description_complete").flag(d.description.size() == report.description_length);
    json.end_object();
}

// Writes four keys into an object the caller has opened. "problem" is always written, as the empty
// string when the picture decoded.
void picture_json(JsonWriter& json, const std::optional<PictureInfo>& info, const std::string& problem) {
    if (info) {
        json.key("picture").value(picture_kind_name(info->kind));
        json.key("width").number(info->width);
        json.key("height").number(info->height);
    } else {
        json.key("picture").null();
        json.key("width").null();
        json.key("height").null();
    }
    json.key("problem").value(problem);
}

void screenshots_json(JsonWriter& json, const std::vector<InspectedScreenshot>& shots) {
    json.begin_array();
    for (const InspectedScreenshot& shot : shots) {
        json.begin_object();
        json.key("index").number(shot.index);
        json.key("format").number(shot.format);
        json.key("format_name").value(screenshot_format_name(shot.format));
        json.key("offset").number(shot.offset);
        json.key("size").number(shot.size);
        picture_json(json, shot.info, shot.problem);
        json.end_object();
    }
    json.end_array();
}

void tags_json(JsonWriter& json, const XTagRecord& tags) {
    json.begin_array();
    for (const XTag& tag : tags.tags) {
        json.begin_object();
        json.key("tag").number(tag.tag);
        json.key("name").value(xtag_name(tag.tag));
        json.key("id").number(tag.id);
        // The value bytes are copied unchanged. read_data_records has already re-encoded them
        // through UTF-16.
        json.key("value").value(std::string(tag.value.begin(), tag.value.end()));
        json.end_object();
    }
    json.end_array();
}

void models_json(JsonWriter& json, const InspectedModels& models) {
    json.begin_object();
    json.key("marker").number(models.marker);
    // "choice" is true only when the marker equals model_choice::kChoiceMarker; the raw marker is
    // written beside it.
    json.key("choice").flag(models.marker == model_choice::kChoiceMarker);
    json.key("pages").begin_array();
    for (const InspectedModelPage& page : models.pages) {
        json.begin_object();
        // The kind is a signed 16-bit number; the writer knows only
        // unsigned ones, so a negative kind is given as its text.
        if (page.kind >= 0) {
            // A kind of 0 or more is written as a number.
            json.key("kind").number(static_cast<uint64_t>(page.kind));
        } else {
            // A negative kind is written as a string, so -1 appears as "-1".
            json.key("kind").value(std::to_string(page.kind));
        }
        json.key("all_models").flag(page.kind == model_choice::kAllModelsKind);
        json.key("caption").value(page.caption);
        json.key("models").begin_array();
        for (const InspectedModel& model : page.models) {
            json.begin_object();
            json.key("model_id").number(model.model_id);
            json.key("name").value(model.name);
            json.key("picture_size").number(model.picture_size);
            picture_json(json, model.info, model.problem);
            json.key("text").value(model.text);
            json.end_object();
        }
        json.end_array();
        json.end_object();
    }
    json.end_array();
    json.end_object();
}

// A missing mode, or any mode other than installer or uninstaller, gives "unknown".
std::string kind_of(const InspectReport& report) {
    if (!report.mode) return "unknown";
    if (*report.mode == mod_description::kModeInstaller) return "installer";
    if (*report.mode == mod_description::kModeUninstaller) return "uninstaller";
    return "unknown";
}

}  // namespace

std::string inspect_json(const InspectReport& report) {
    const PackageInspection& inspection = report.inspection;
    JsonWriter json;
    json.begin_object();
    json.key("file").value(utf16_to_utf8(report.path));
    json.key("size").number(inspection.file_size);
    json.key("kind").value(kind_of(report));

    json.key("image").begin_object();
    // pe32_plus chooses between the only two format strings written.
    json.key("format").value(inspection.pe32_plus ? "PE32+" : "PE32");
    json.key("machine").number(inspection.machine);
    json.key("data_offset").number(inspection.data_offset);
    json.key("certificate_offset").number(inspection.certificates.address);
    json.key("certificate_size").number(inspection.certificates.size);
    json.end_object();

    json.key("payload").begin_object();
    // The payload's offset is the same data_offset written under "image".
    json.key("offset").number(inspection.data_offset);
    json.key("end").number(inspection.payload_end);
    json.end_object();

    json.key("header").begin_object();
    if (inspection.header_count) {
        json.key("count").number(*inspection.header_count);
    } else {
        json.key("count").null();
    }
    json.key("entries").begin_array();
    for (const InspectedEntry& entry : inspection.header) entry_json(json, entry);
    json.end_array();
    json.end_object();

    json.key("description");
    if (report.description) {
        description_json(json, report);
    } else {
        json.null();
    }

    json.key("screenshots");
    if (report.screenshots) {
        screenshots_json(json, *report.screenshots);
    } else {
        json.null();
    }
    json.key("tags");
    if (report.tags) {
        tags_json(json, *report.tags);
    } else {
        json.null();
    }
    json.key("models");
    if (report.models) {
        models_json(json, *report.models);
    } else {
        json.null();
    }

    json.key("records").begin_object();
    // The records are named "undo" for an uninstaller and "install" otherwise, including a file of
    // unknown kind.
    json.key("kind").value(report.uninstaller() ? "undo" : "install");
    json.key("count_offset").number(inspection.record_count_offset);
    if (inspection.record_count) {
        json.key("count").number(*inspection.record_count);
    } else {
        json.key("count").null();
    }
    json.key("entries").begin_array();
    for (const InspectedEntry& entry : inspection.records) entry_json(json, entry);
    json.end_array();
    json.end_object();

    json.key("payload_end");
    if (inspection.end) {
        json.begin_object();
        json.key("offset").number(inspection.end->offset);
        json.key("size").number(inspection.end->size);
        json.key("form").value(payload_end_name(inspection.end->form));
        json.end_object();
    } else {
        json.null();
    }

    if (report.targets) {
        json.key("files").begin_array();
        for (const RecordTarget& target : *report.targets) {
            json.begin_object();
            json.key("record").value(entry_id_text(target.record));
            json.key("use").value(target_use_name(target.use));
            json.key("folder").value(utf16_to_utf8(target.folder));
            // The path is converted to native separators before UTF-8 encoding, as in the text
            // form.
            json.key("path").value(utf16_to_utf8(native_path_text(target.path)));
            json.key("entry").value(utf16_to_utf8(target.entry));
            json.end_object();
        }
        json.end_array();
    }
    // "intact" is true only for the Intact verdict. An Interrupted file gives false here, though
    // its exit code is 0.
    json.key("intact").flag(report.verdict == InspectVerdict::Intact);
    json.key("verdict").value(verdict_name(report.verdict));
    json.key("problem").value(report.problem);
    json.end_object();
    return json.text();
}

}  // namespace brindle

/*
 * Renders an InspectReport as the text form of `inspect`. TextReport appends UTF-8 lines to out_
 * in a fixed order: the file, the program image, the header entries with their decoded data
 * records, the install or undo records, the payload end, and the verdict. inspect_text converts
 * that text to UTF-16 and, when targets were collected, appends a Files section. Field aligns
 * labels so that every value starts in the same column, and small helpers format ranges, hex
 * numbers, pictures and multi-line fragments.
 */
#include <cstdio>
#include <string>

#include "base/text.h"
#include "brindle-cli/inspect_output.h"
#include "common/native_program.h"

namespace brindle {

namespace {

// 24 chars hold "0x", up to 16 hex digits for a 64-bit value, and the terminator.
std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Expects to >= from. For example, range(100, 164) gives "100..164 (64 bytes)".
std::string range(uint64_t from, uint64_t to) {
    return std::to_string(from) + ".." + std::to_string(to) + " (" + std::to_string(to - from) + " bytes)";
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Collects the whole text in one pass of Build. It is used as a temporary inside inspect_text, so
// the referenced report outlives it.
class TextReport {
public:
    explicit TextReport(const InspectReport& report) : report_(report), inspection_(report.inspection) {}

    std::string Build();

private:
    void Field(std::string_view name, const std::string& value);
    void Image();
    void Description();
    void Screenshots();
    void Tags();
    void Models();
    void Entry(const InspectedEntry& entry, const std::string& label);

    const InspectReport& report_;
    // A shortcut to report_.inspection, bound in the constructor.
    const PackageInspection& inspection_;
    std::string out_;
};

// Pads "name:" to 17 chars, or adds at least one space, so values start at column 18. For example,
// "File:" (5 chars) gets 12 spaces and "Header entries:" (15) gets 2.
void TextReport::Field(std::string_view name, const std::string& value) {
    std::string line(name);
    line += ':';
    line.append(line.size() < 17 ? 17 - line.size() : 1, ' ');
    out_ += line + value + "\n";
}

// Header entries and the decoded data records appear only when a header count was read. Records
// are numbered from 1 and headed "Undo records" for an uninstaller.
std::string TextReport::Build() {
    Field("File", utf16_to_utf8(native_path_text(report_.path)) + " (" + std::to_string(inspection_.file_size) +
                      " bytes)");
    Image();
    if (inspection_.header_count) {
        Field("Header entries", std::to_string(*inspection_.header_count));
        for (const InspectedEntry& entry : inspection_.header) Entry(entry, "");
        Description();
        Screenshots();
        Tags();
        Models();
    }
    if (inspection_.record_count) {
        Field(report_.uninstaller() ? "Undo records" : "Install records", std::to_string(*inspection_.record_count));
        size_t number = 0;
        for (const InspectedEntry& entry : inspection_.records) Entry(entry, std::to_string(++number));
    }
    if (inspection_.end) {
        Field("Payload end", range(inspection_.end->offset, inspection_.end->offset + inspection_.end->size) + "  " +
                                 std::string(payload_end_name(inspection_.end->form)));
    }
    std::string verdict(verdict_name(report_.verdict));
    // The problem is appended after a colon, e.g. "damaged: the payload end is missing: the file
    // is cut short".
    if (!report_.problem.empty()) verdict += ": " + report_.problem;
    Field("Verdict", verdict);
    return out_;
}

// A data_offset of 0 means no program image was found, so nothing is printed. A payload_end of 0
// stops before the Kind and Payload lines.
void TextReport::Image() {
    if (inspection_.data_offset == 0) return;
    Field("Program image", std::string(inspection_.pe32_plus ? "PE32+" : "PE32") + ", machine " +
                               hex(inspection_.machine) + ", " + std::to_string(inspection_.data_offset) +
                               " bytes (DataOffset)");
    if (inspection_.certificates.address != 0) {
        Field("Signature", "certificate table at " + std::to_string(inspection_.certificates.address) + ", " +
                               std::to_string(inspection_.certificates.size) + " bytes");
    }
    if (inspection_.payload_end == 0) return;
    std::string kind = "unknown (no mod description)";
    // Without a mode byte the kind reads "unknown (no mod description)"; a mode byte that is
    // neither known value is shown by number.
    if (report_.mode) {
        const uint8_t mode = *report_.mode;
        kind = mode == mod_description::kModeInstaller     ? "installer"
               : mode == mod_description::kModeUninstaller ? "uninstaller"
                                                           : "unknown (mode " + std::to_string(mode) + ")";
    }
    Field("Kind", kind);
    Field("Payload", range(inspection_.data_offset, inspection_.payload_end));
}

// Header entries pass an empty label, and records pass their number, e.g. "  3. ".
void TextReport::Entry(const InspectedEntry& entry, const std::string& label) {
    std::string line = "  ";
    if (!label.empty()) line += label + ". ";
    line += entry_id_text(entry.id);
    if (const std::string_view kind = entry_kind_name(entry.id); !kind.empty()) line += " (" + std::string(kind) + ")";
    line += "  ";
    // With a known body size, the range runs from the entry's start to the end of its body;
    // otherwise only the start is known.
    if (entry.body_size) {
        line += range(entry.offset, entry.body_offset + *entry.body_size);
    } else {
        line += "at " + std::to_string(entry.offset) + ", length unknown";
    }
    if (entry.entry_count) line += ", " + std::to_string(*entry.entry_count) + " entries";
    out_ += line + "\n";
}

// Lines are indented six spaces to sit under the header entry lines. The byte count is the
// declared length, not the cut text kept in the report.
void TextReport::Description() {
    if (!report_.description) return;
    const ModDescriptionRecord& d = *report_.description;
    auto text_or_none = [](const std::string& text) { return text.empty() ? std::string("(none)") : quoted(text); };
    out_ += "      name " + quoted(d.mod_name) + ", mode " + std::to_string(d.mode) + ", type " +
            std::to_string(d.type) + ", mod id " + std::to_string(d.mod_id) + ", game id " + std::to_string(d.game_id) +
            ", published " + (d.publish != 0 ? "yes" : "no") + "\n";
    out_ += "      default path   " + text_or_none(d.default_path) + "\n";
    out_ += "      uninstall path " + text_or_none(d.uninstall_path) + "\n";
    out_ += "      description    " + std::to_string(report_.description_length) + " bytes\n";
}

// A decoded picture shows its kind and dimensions; otherwise problem carries the reason.
std::string picture_text(const std::optional<PictureInfo>& info, const std::string& problem) {
    if (info) {
        return std::string(picture_kind_name(info->kind)) + " " + std::to_string(info->width) + " x " +
               std::to_string(info->height);
    }
    return "not shown: " + problem;
}

// A fragment's lines on one line, " | " between them.
std::string one_line(std::string_view text) {
    std::string out;
    size_t start = 0;
    // CR and LF both split, and empty pieces are dropped. So "a\r\nb" gives "a | b", and "\n\nx"
    // gives "x".
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) {
            if (!out.empty()) out += " | ";
            out.append(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// An unknown format byte is shown as a number with "(stepped over)". Known formats show the
// picture or why it is not shown.
void TextReport::Screenshots() {
    if (!report_.screenshots) return;
    out_ += "      screenshots    " + std::to_string(report_.screenshots->size()) + "\n";
    for (const InspectedScreenshot& shot : *report_.screenshots) {
        std::string line = "        " + std::to_string(shot.index) + ". ";
        const std::string_view format = screenshot_format_name(shot.format);
        if (format.empty()) {
            line += "format " + std::to_string(shot.format) + " (stepped over)";
        } else {
            line += std::string(format) + ", " + picture_text(shot.info, shot.problem);
        }
        out_ += line + ", " + std::to_string(shot.size) + " bytes at " + std::to_string(shot.offset) + "\n";
    }
}

// Values are printed as raw bytes in quotes, and the id appears only when it is non-zero.
void TextReport::Tags() {
    if (!report_.tags) return;
    out_ += "      tags           " + std::to_string(report_.tags->tags.size()) + "\n";
    for (const XTag& tag : report_.tags->tags) {
        std::string line = "        " + std::to_string(tag.tag);
        if (const std::string_view name = xtag_name(tag.tag); !name.empty()) line += " (" + std::string(name) + ")";
        line += " " + quoted(std::string(tag.value.begin(), tag.value.end()));
        if (tag.id != 0) line += ", id " + std::to_string(tag.id);
        out_ += line + "\n";
    }
}

// Pages are numbered from 0, and captions and model texts are flattened to one line each.
void TextReport::Models() {
    if (!report_.models) return;
    const InspectedModels& models = *report_.models;
    out_ += "      models         marker " + std::to_string(models.marker) +
            (models.marker == model_choice::kChoiceMarker ? " (a choice)" : "") + ", " +
            std::to_string(models.pages.size()) + " pages\n";
    for (size_t p = 0; p < models.pages.size(); ++p) {
        const InspectedModelPage& page = models.pages[p];
        out_ += "        page " + std::to_string(p) + ", kind " + std::to_string(page.kind) +
                (page.kind == model_choice::kAllModelsKind ? " (all models)" : "") + ", caption " +
                quoted(one_line(page.caption)) + "\n";
        for (const InspectedModel& model : page.models) {
            out_ += "          model " + std::to_string(model.model_id) + " " + quoted(model.name) + ", picture " +
                    picture_text(model.info, model.problem) + " (" + std::to_string(model.picture_size) +
                    " bytes)\n";
            out_ += "            " + one_line(model.text) + "\n";
        }
    }
}

}  // namespace

// The Files section is added only for inspect --files, and "(none)" marks an empty list.
std::u16string inspect_text(const InspectReport& report) {
    std::u16string out = utf8_to_utf16(TextReport(report).Build());
    if (!report.targets) return out;
    out += u"Files:\n";
    if (report.targets->empty()) out += u"  (none)\n";
    for (const RecordTarget& target : *report.targets) {
        std::u16string line = u"  " + utf8_to_utf16(target_use_name(target.use));
        // Pads the use column so paths start at column 11. "  writes" (8 chars) gets 2 spaces and
        // "  deletes" (9) gets 1; the min() cap keeps at least one space.
        line.append(10 - std::min<size_t>(9, line.size()), u' ');
        // A folder, when present, is shown in angle brackets before the native separator.
        if (!target.folder.empty()) line += u"<" + target.folder + u">" + kNativeSeparator;
        line += native_path_text(target.path);
        if (!target.entry.empty()) line += u": " + target.entry;
        out += line + u"  (" + utf8_to_utf16(entry_id_text(target.record)) + u")\n";
    }
    return out;
}

}  // namespace brindle

/*
 * Holds the two tables that map manifest keys and record numbers to their builders.
 * header_entry_kinds hands out the header table in its fixed order, and find_record_kind finds a
 * record kind by the number in its "N" identifier. Both tables are constexpr arrays with static
 * storage, so the span and the pointers handed out stay valid for the whole run.
 */
#include "brindle-pack/manifest_entry_kinds.h"

#include <algorithm>
#include <array>

#include "brindle-pack/archive_record_manifest.h"
#include "brindle-pack/file_record_manifest.h"
#include "brindle-pack/mod_description_manifest.h"
#include "brindle-pack/models_manifest.h"
#include "brindle-pack/registry_manifest.h"
#include "brindle-pack/screenshots_manifest.h"
#include "brindle-pack/tags_manifest.h"
#include "brindle-pack/text_edit_manifest.h"

namespace brindle::pack {

namespace {

// Of these rows, only the description is required. Row order is the order entries are written.
constexpr std::array kHeaderEntryKinds{
    HeaderEntryKind{"description", {mod_description::kLetter, mod_description::kNumber}, true, build_mod_description},
    HeaderEntryKind{"screenshots", {'V', 2}, false, build_screenshots},
    HeaderEntryKind{"tags", {'V', 3}, false, build_tags},
    HeaderEntryKind{"models", {'V', 6}, false, build_models},
};

constexpr std::array kRecordKinds{
    RecordKind{1, "copy", build_copy_record},
    RecordKind{2, "delete", build_delete_record},
    RecordKind{3, "archive install", build_archive_install_record},
    RecordKind{4, "archive delete", build_archive_delete_record},
    RecordKind{5, "replace string", build_replace_string_record},
    RecordKind{6, "settings", build_settings_record},
    RecordKind{7, "registry", build_registry_record},
};

}  // namespace

std::span<const HeaderEntryKind> header_entry_kinds() { return kHeaderEntryKinds; }

// A linear search of the record table: 3 gives the archive install row, and 8 gives nullptr.
const RecordKind* find_record_kind(uint32_t number) {
    const auto found =
        std::find_if(kRecordKinds.begin(), kRecordKinds.end(), [&](const RecordKind& k) { return k.number == number; });
    return found == kRecordKinds.end() ? nullptr : &*found;
}

}  // namespace brindle::pack

#include "brindle-pack/manifest_entry_kinds.h"

#include <algorithm>
#include <array>

#include "brindle-pack/file_record_manifest.h"
#include "brindle-pack/mod_description_manifest.h"

namespace brindle::pack {

namespace {

constexpr std::array kHeaderEntryKinds{
    HeaderEntryKind{"description", {mod_description::kLetter, mod_description::kNumber}, true, build_mod_description},
    HeaderEntryKind{"screenshots", {'V', 2}, false, nullptr},
    HeaderEntryKind{"tags", {'V', 3}, false, nullptr},
    HeaderEntryKind{"models", {'V', 6}, false, nullptr},
};

constexpr std::array kRecordKinds{
    RecordKind{1, "copy", build_copy_record},
    RecordKind{2, "delete", build_delete_record},
    RecordKind{3, "archive install", nullptr},
    RecordKind{4, "archive delete", nullptr},
    RecordKind{5, "replace string", nullptr},
    RecordKind{6, "settings", nullptr},
    RecordKind{7, "registry", nullptr},
};

}  // namespace

std::span<const HeaderEntryKind> header_entry_kinds() { return kHeaderEntryKinds; }

const RecordKind* find_record_kind(uint32_t number) {
    const auto found =
        std::find_if(kRecordKinds.begin(), kRecordKinds.end(), [&](const RecordKind& k) { return k.number == number; });
    return found == kRecordKinds.end() ? nullptr : &*found;
}

}  // namespace brindle::pack

#pragma once
// The kinds of header entries and install records a manifest can describe,
// each with the function that turns its manifest object into a body. A new
// kind plugs in as one builder function and its row in the table in
// manifest_entry_kinds.cpp.

#include <cstdint>
#include <span>
#include <string_view>

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"

namespace brindle::pack {

// Reads the kind's fields (refusing unknown ones) and gives the function
// that writes its body. A kind without one yet takes only raw bodies.
using EntryBuilder = Expected<BodyWriterFn> (*)(ManifestObject& fields, const ManifestContext& context);

// A header entry is a top-level key of the manifest holding an object;
// entries are written in the order of this table.
struct HeaderEntryKind {
    std::string_view key;
    PackageEntryId id;
    bool required = false;
    EntryBuilder build = nullptr;
};

// An install record is an object in the manifest's "records" array whose
// "id" names the kind.
struct RecordKind {
    uint32_t number = 0;  // of the identifier "N<number>"
    std::string_view name;
    EntryBuilder build = nullptr;
};

inline constexpr char kRecordLetter = 'N';

std::span<const HeaderEntryKind> header_entry_kinds();
// nullptr for a number no install action has.
const RecordKind* find_record_kind(uint32_t number);

}  // namespace brindle::pack

#pragma once
// The course of a record of a text-file action (settings, replace-string):
// its fixed-size entries are carried out in turn. An entry whose file is not
// there ends the record, its other entries passed over, as they are about
// the same file. A failing entry stops an installation; an uninstall goes
// on with the next and reports its first failure.

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/expected.h"
#include "engine/action_manager.h"
#include "engine/package_reader.h"

namespace brindle {

enum class TextEditOutcome { Done, FileMissing };

struct TextEditRecord {
    uint32_t count = 0;
    uint64_t entrySize = 0;
    std::string_view what;  // names the entries in errors, e.g. "N5 edits"
};

// `runEntry` reads the next entry and carries it out; `fail` reports an
// entry that failed (a damaged package stops at once, unreported).
Status run_text_edit_record(TQXActionManager& manager, PackageReader& package, const TextEditRecord& record,
                            const std::function<Expected<TextEditOutcome>()>& runEntry,
                            const std::function<Error(const Error&)>& fail);

}  // namespace brindle

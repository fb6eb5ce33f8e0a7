/*
 * Runs a record's entries in turn through runEntry, stopping at once when the package itself
 * failed.
 */
#include "actions/text_edit_record.h"

namespace brindle {

Status run_text_edit_record(TQXActionManager& manager, PackageReader& package, const TextEditRecord& record,
                            const std::function<Expected<TextEditOutcome>()>& runEntry,
                            const std::function<Error(const Error&)>& fail) {
    Status result;
    for (uint32_t i = 0; i < record.count; ++i) {
        Expected<TextEditOutcome> done = runEntry();
        if (!done && package.Failed()) return std::move(done).error();
        if (done && *done == TextEditOutcome::FileMissing) {
            // Passes over the unread entries: with count 5 and a miss at i = 1, that is 3 entries
            // of entrySize bytes.
            BRINDLE_CHECK(package.Skip(uint64_t{record.count - i - 1} * record.entrySize, record.what));
            break;
        }
        if (done) continue;
        Error failed = fail(done.error());
        if (manager.Installator()) return failed;
        // Only the first failure is kept, though fail ran for each.
        if (result) result = std::move(failed);
    }
    return result;
}

}  // namespace brindle

#include "actions/saved_original.h"

#include <algorithm>
#include <limits>

#include "actions/copy_record.h"
#include "base/path.h"
#include "base/text.h"

namespace brindle {

namespace {
// The uninstaller waits for the slice before the one just written: a
// small slice keeps that wait short.
constexpr uint64_t kSaveSlice = uint64_t{1} << 20;
}  // namespace

Status write_original_entry(UndoRecord& record, FileSystem& files, const std::u16string& full, const DeleteEntry& name,
                            uint32_t share, const std::function<void()>& between) {
    BRINDLE_TRY(auto file, files.open(full, FileAccess::Read, share, FileDisposition::OpenExisting));
    // The size of the open file: what is saved is exactly what was measured.
    BRINDLE_TRY(const uint64_t size, file->size());
    if (size > std::numeric_limits<uint32_t>::max()) {
        return make_error("\"" + utf16_to_utf8(path_for_display(full)) + "\" is too large to be saved in the uninstaller (" +
                          std::to_string(size) + " bytes; less than 4 GiB fit)");
    }
    ByteWriter head;
    BRINDLE_CHECK(encode_copy_entry_header(head, {name, static_cast<uint32_t>(size)}));
    BRINDLE_CHECK(record.Write(head.data()));
    for (uint64_t left = size; left != 0;) {
        const uint64_t slice = std::min(left, kSaveSlice);
        BRINDLE_CHECK(record.CopyFrom(*file, slice, full));
        left -= slice;
        if (between) between();
    }
    return {};
}

Status save_original(TQXActionManager& manager, FileSystem& files, uint32_t restoreNumber, const std::u16string& full,
                     const DeleteEntry& name, uint32_t share) {
    BRINDLE_TRY(UndoRecord record, manager.BeginUndoRecord('N', restoreNumber));
    BRINDLE_CHECK(record.WriteU32(1));
    BRINDLE_CHECK(write_original_entry(record, files, full, name, share, [&manager] { manager.wProgress(0); }));
    return record.Commit();
}

}  // namespace brindle

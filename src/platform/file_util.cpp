#include "platform/file_util.h"

#include <limits>
#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Beside the target, so the final rename stays on one volume.
constexpr std::u16string_view kTempSuffix = u".brindle-tmp";

Status write_and_flush(File& file, std::span<const uint8_t> data) {
    BRINDLE_CHECK(file.write(data));
    return file.flush();
}

}  // namespace

bool file_exists(FileSystem& fs, std::u16string_view path) {
    const auto attributes = fs.attributes(path);
    return attributes && !(*attributes & file_attr::kDirectory);
}

bool folder_exists(FileSystem& fs, std::u16string_view path) {
    const auto attributes = fs.attributes(path);
    return attributes && (*attributes & file_attr::kDirectory);
}

Expected<std::vector<uint8_t>> read_file(FileSystem& fs, std::u16string_view path, uint64_t max_size) {
    // Others may read along, but no one may change the file meanwhile.
    BRINDLE_TRY(auto file, fs.open(path, FileAccess::Read, kShareRead, FileDisposition::OpenExisting));
    BRINDLE_TRY(const uint64_t size, file->size());
    if (size > max_size || size > std::numeric_limits<size_t>::max()) {
        return make_error("cannot read \"" + utf16_to_utf8(path) + "\": it holds " + std::to_string(size) +
                              " bytes, more than the " + std::to_string(max_size) + " allowed",
                          win_error::kNotEnoughMemory);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    BRINDLE_TRY(const size_t got, file->read(bytes));
    bytes.resize(got);
    return bytes;
}

Status write_file_atomic(FileSystem& fs, std::u16string_view path, std::span<const uint8_t> data) {
    std::u16string temp(path_without_trailing_separator(path));
    temp += kTempSuffix;
    // The temporary file is closed before it moves: Windows cannot rename a
    // file that is open without kShareDelete. What stands under its name
    // and cannot be opened (a link in a confined folder) is not ours to
    // remove.
    {
        BRINDLE_TRY(auto file, fs.open(temp, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
        if (Status written = write_and_flush(*file, data); !written) {
            file.reset();
            (void)fs.remove_file(temp);
            return written;
        }
    }
    if (Status moved = fs.rename(temp, path, true); !moved) {
        (void)fs.remove_file(temp);
        return moved;
    }
    std::u16string_view folder = path_parent(path);
    return fs.flush_folder(folder.empty() ? u"." : folder);
}

Status create_folders(FileSystem& fs, std::u16string_view path) {
    // Walk up to the nearest folder that exists, then create downwards.
    std::vector<std::u16string_view> missing;
    std::u16string_view folder = path_without_trailing_separator(path);
    while (!folder.empty() && !folder_exists(fs, folder)) {
        missing.push_back(folder);
        const std::u16string_view parent = path_without_trailing_separator(path_parent(folder));
        if (parent == folder) break;  // a root that does not exist
        folder = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        Status created = fs.create_folder(*it);
        // Someone else may have created it meanwhile.
        if (!created && !(created.error().code == win_error::kAlreadyExists && folder_exists(fs, *it)))
            return created;
    }
    return {};
}

}  // namespace brindle

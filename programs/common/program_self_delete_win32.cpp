/*
 * Windows side of removing a spent uninstaller: a request for any file other than the running
 * program goes straight to the native service. For the running program, its image up to the data
 * offset is read and handed to the native service along with the path. The same program, started
 * with the helper's arguments, comes back through run_cleanup_helper, which removes the
 * uninstaller, then the emptied uninstaller folder, and schedules its own removal at restart.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "common/native_program.h"
#include "common/program_folders.h"
#include "common/program_self_delete.h"
#include "engine/data_offset_resource.h"
#include "platform/native_services.h"
#include "platform/win32/win32_long_path.h"
#include "platform/win32/win32_self_delete.h"

namespace brindle {

namespace {

// Chunks of at most 1 MiB (1,048,576 bytes): a 3.5 MiB image takes at least four reads.
constexpr size_t kChunk = 1 << 20;

// The program image of `program` (its first DataOffset bytes), without the
// payload and the originals it holds.
Expected<std::vector<uint8_t>> read_program_image(FileSystem& files, std::u16string_view program) {
    BRINDLE_TRY(auto source,
                files.open(program, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    BRINDLE_TRY(const uint32_t image_size, read_data_offset(*source));
    // Reading the data offset may leave the position elsewhere; the image starts at byte 0.
    BRINDLE_CHECK(source->seek(0, SeekFrom::Begin));
    std::vector<uint8_t> image(image_size);
    for (size_t done = 0; done < image.size();) {
        const size_t want = std::min<size_t>(image.size() - done, kChunk);
        BRINDLE_TRY(const size_t got, source->read(std::span<uint8_t>(image.data() + done, want)));
        // Short reads just continue; a read of 0 before image_size bytes means the file is shorter
        // than its data offset says.
        if (got == 0) return make_error("the program image ended early", 38);
        done += got;
    }
    return image;
}

class ProgramSelfDelete final : public SelfDeleteService {
public:
    explicit ProgramSelfDelete(FileSystem& files) : files_(files) {}

    Status delete_after_exit(std::u16string_view path) override {
        const auto own = own_program_path();
        // An unknown own path or another file, as with brindle-cli, needs no image.
        if (!own || !same_path(*own, path)) return make_native_self_delete(files_)->delete_after_exit(path);
        // Without a helper the native service leaves the file for removal
        // at the next restart.
        auto image = read_program_image(files_, path);
        // A failed image read does not fail the request; an empty image is passed instead.
        return make_native_self_delete(files_, image ? std::move(*image) : std::vector<uint8_t>())
            ->delete_after_exit(path);
    }

private:
    FileSystem& files_;
};

}  // namespace

std::unique_ptr<SelfDeleteService> make_program_self_delete(FileSystem& files) {
    return std::make_unique<ProgramSelfDelete>(files);
}

std::optional<int> run_cleanup_helper(std::span<const std::u16string> args) {
    if (args.size() != 6 || args[0] != u"--wait-pid" || args[2] != u"--delete" || args[4] != u"--handle")
        return std::nullopt;
    auto number = [](std::u16string_view text) -> std::optional<uint64_t> {
        // At most 19 decimal digits, so even 9,999,999,999,999,999,999 fits in uint64_t without
        // overflow.
        if (text.empty() || text.size() > 19) return std::nullopt;
        uint64_t value = 0;
        for (const char16_t c : text) {
            if (c < u'0' || c > u'9') return std::nullopt;
            value = value * 10 + static_cast<uint64_t>(c - u'0');
        }
        return value;
    };
    const auto pid = number(args[1]);
    const auto handle = number(args[5]);
    // Arguments of the helper's shape with a bad number or a PID above 32 bits give exit code 1,
    // not nullopt.
    if (!pid || !handle || *pid > UINT32_MAX) return 1;
    const Status removed =
        run_self_delete_helper(static_cast<uint32_t>(*pid), reinterpret_cast<void*>(static_cast<uintptr_t>(*handle)),
                               args[3]);
    // The uninstaller's folder inside the game folder goes with its last
    // uninstaller, as it does when brindle-cli removes one.
    const std::u16string_view folder = path_parent(args[3]);
    // RemoveDirectoryW fails on a folder that still holds anything, so other uninstallers keep it.
    if (removed && equals_ignore_case(path_file_name(folder), kUninstallerFolder)) {
        ::RemoveDirectoryW(win32_long_path(folder).c_str());
    }
    // The helper cannot remove itself: it and its private folder go at the
    // next restart, in that order.
    if (const auto own = own_program_path()) {
        // wchar_t on Windows is 16 bits, so each char16_t copies over unchanged.
        const std::wstring wide(own->begin(), own->end());
        ::MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        const std::u16string_view own_folder = path_parent(*own);
        // Only a folder with this prefix is scheduled; the file goes first because the folder must
        // be empty when its turn comes.
        if (path_file_name(own_folder).starts_with(u"brindle-cleanup-")) {
            const std::wstring folder(own_folder.begin(), own_folder.end());
            ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        }
    }
    return removed ? 0 : 1;
}

}  // namespace brindle

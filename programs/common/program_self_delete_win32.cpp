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

constexpr size_t kChunk = 1 << 20;

std::u16string from_wide(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

// Writes the program image of `program` (its first DataOffset bytes) as a
// new file in the temporary folder.
Expected<std::u16string> write_helper(FileSystem& files, std::u16string_view program) {
    wchar_t folder[MAX_PATH + 1] = {};
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0) return make_error("no temporary folder", ::GetLastError());
    const std::u16string helper =
        from_wide(folder) + u"brindle-cleanup-" + from_wide(std::to_wstring(::GetCurrentProcessId()).c_str()) + u".exe";

    BRINDLE_TRY(auto source,
                files.open(program, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    BRINDLE_TRY(const uint32_t image_size, read_data_offset(*source));
    BRINDLE_CHECK(source->seek(0, SeekFrom::Begin));
    BRINDLE_TRY(auto out, files.open(helper, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
    std::vector<uint8_t> buffer(kChunk);
    for (uint64_t left = image_size; left > 0;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        BRINDLE_TRY(const size_t got, source->read(std::span<uint8_t>(buffer.data(), want)));
        if (got == 0) {
            out.reset();
            (void)files.remove_file(helper);
            return make_error("the program image ended early", 38);
        }
        if (Status written = out->write(std::span<const uint8_t>(buffer.data(), got)); !written) {
            out.reset();
            (void)files.remove_file(helper);
            return std::move(written).error();
        }
        left -= got;
    }
    return helper;
}

class ProgramSelfDelete final : public SelfDeleteService {
public:
    explicit ProgramSelfDelete(FileSystem& files) : files_(files) {}

    Status delete_after_exit(std::u16string_view path) override {
        const auto own = own_program_path();
        if (!own || !same_path(*own, path)) return make_native_self_delete(files_)->delete_after_exit(path);
        // Without a helper the native service leaves the file for removal
        // at the next restart.
        auto helper = write_helper(files_, path);
        return make_native_self_delete(files_, helper ? *helper : std::u16string())->delete_after_exit(path);
    }

private:
    FileSystem& files_;
};

}  // namespace

std::unique_ptr<SelfDeleteService> make_program_self_delete(FileSystem& files) {
    return std::make_unique<ProgramSelfDelete>(files);
}

std::optional<int> run_cleanup_helper(std::span<const std::u16string> args) {
    if (args.size() != 4 || args[0] != u"--wait-pid" || args[2] != u"--delete") return std::nullopt;
    uint32_t pid = 0;
    for (const char16_t c : args[1]) {
        if (c < u'0' || c > u'9') return 1;
        pid = pid * 10 + static_cast<uint32_t>(c - u'0');
    }
    const Status removed = run_self_delete_helper(pid, args[3]);
    // The uninstaller's folder inside the game folder goes with its last
    // uninstaller, as it does when brindle-cli removes one.
    const std::u16string_view folder = path_parent(args[3]);
    if (removed && equals_ignore_case(path_file_name(folder), kUninstallerFolder)) {
        ::RemoveDirectoryW(win32_long_path(folder).c_str());
    }
    if (const auto own = own_program_path()) {
        const std::wstring wide(own->begin(), own->end());
        ::MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    return removed ? 0 : 1;
}

}  // namespace brindle

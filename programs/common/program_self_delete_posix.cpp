// A POSIX system lets a running program's file be unlinked, so no helper
// is needed: the system's service removes the uninstaller at once.

#include "common/program_self_delete.h"

#include "base/path.h"
#include "base/text.h"
#include "common/program_folders.h"
#include "platform/native_services.h"

namespace brindle {

namespace {

class ProgramSelfDelete final : public SelfDeleteService {
public:
    explicit ProgramSelfDelete(FileSystem& files) : files_(files), native_(make_native_self_delete(files)) {}

    Status delete_after_exit(std::u16string_view path) override {
        BRINDLE_CHECK(native_->delete_after_exit(path));
        // The uninstaller's folder inside the game folder goes with its
        // last uninstaller, as the Windows helper removes it; a folder
        // holding anything else stays.
        const std::u16string_view folder = path_parent(path);
        if (equals_ignore_case(path_file_name(folder), kUninstallerFolder)) (void)files_.remove_folder(folder);
        return {};
    }

private:
    FileSystem& files_;
    std::unique_ptr<SelfDeleteService> native_;
};

}  // namespace

std::unique_ptr<SelfDeleteService> make_program_self_delete(FileSystem& files) {
    return std::make_unique<ProgramSelfDelete>(files);
}

std::optional<int> run_cleanup_helper(std::span<const std::u16string> args) {
    (void)args;
    return std::nullopt;
}

}  // namespace brindle

// A POSIX system lets a running program's file be unlinked, so no helper
// is needed: the system's service removes the uninstaller at once.

#include "common/program_self_delete.h"

#include "platform/native_services.h"

namespace brindle {

std::unique_ptr<SelfDeleteService> make_program_self_delete(FileSystem& files) {
    return make_native_self_delete(files);
}

std::optional<int> run_cleanup_helper(std::span<const std::u16string> args) {
    (void)args;
    return std::nullopt;
}

}  // namespace brindle

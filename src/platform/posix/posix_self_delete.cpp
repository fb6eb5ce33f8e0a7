// On POSIX systems a running program's file can be unlinked at once: the
// process keeps its mapping, and the name is gone for everyone else.

#include "platform/native_services.h"

namespace brindle {

namespace {

class PosixSelfDelete final : public SelfDeleteService {
public:
    explicit PosixSelfDelete(FileSystem& files) : files_(files) {}

    Status delete_after_exit(std::u16string_view path) override { return files_.remove_file(path); }

private:
    FileSystem& files_;
};

}  // namespace

std::unique_ptr<SelfDeleteService> make_native_self_delete(FileSystem& files, std::vector<uint8_t> helper_image) {
    (void)helper_image;  // no waiting is needed here
    return std::make_unique<PosixSelfDelete>(files);
}

}  // namespace brindle

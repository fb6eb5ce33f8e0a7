#pragma once
// A file service that passes every call to another and makes one chosen
// call fail, counting calls from the moment it is armed: opens, reads,
// writes, flushes, renames, removals, attribute and folder calls alike. A
// test walks the failure over every call of a run, one run each.

#include <cstdint>
#include <memory>

#include "platform/file_system.h"

namespace brindle::actions_test {

class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    // The `n`th call from now (1 = the next) fails with `code` (a Windows
    // code, 112 for a full disk); every other call goes through.
    void FailAt(uint64_t n, uint32_t code);
    // The `n`th call and every one after it fail, as if the process had
    // been killed there: nothing more reaches the files.
    void FailFrom(uint64_t n, uint32_t code);
    // Calls made since FailAt, and whether the failure happened.
    uint64_t Calls() const { return calls_; }
    bool Fired() const { return fired_; }
    // Counts one call; the error when it is the chosen one.
    Status Tick(std::string_view what);

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override;
    Expected<uint32_t> attributes(std::u16string_view path) override;
    Status set_attributes(std::u16string_view path, uint32_t attributes) override;
    Status remove_file(std::u16string_view path) override;
    Status rename(std::u16string_view from, std::u16string_view to, bool replace_existing) override;
    Status create_folder(std::u16string_view path) override;
    Status remove_folder(std::u16string_view path) override;
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) override;
    Expected<std::u16string> current_folder() override;
    Status set_current_folder(std::u16string_view path) override;
    Status flush_folder(std::u16string_view path) override;
    Status flush_files(std::span<const std::u16string> paths) override;
    Status flush_folders(std::span<const std::u16string> paths) override;

private:
    FileSystem& inner_;
    uint64_t failAt_ = 0;
    uint32_t code_ = 0;
    uint64_t calls_ = 0;
    bool fired_ = false;
    bool sticky_ = false;
};

}  // namespace brindle::actions_test

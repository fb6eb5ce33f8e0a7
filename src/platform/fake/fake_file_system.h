#pragma once
// An in-memory file system for unit tests, with the Windows behaviour the
// real backends have: names compared without case but kept as created, '\'
// and '/' both separators, share modes, the read-only attribute, Windows
// error codes and a current folder.
//
// There is one volume. A path starting with a separator (or a drive such as
// "C:", which is ignored) starts at the root "\"; any other path starts at
// the current folder, initially the root. "." and ".." are resolved from
// the text, as Windows does.
//
// Differences from a real volume, kept on purpose: a file removed while a
// handle is open (with kShareDelete) disappears from its folder at once,
// and a single file holds at most 1 GiB (112 beyond).
//
// Thread-safe: the file system and its open files share one lock. Open
// files may outlive the file system.

#include <cstdint>
#include <memory>

#include "platform/file_system.h"

namespace brindle {

class FakeFileSystem final : public FileSystem {
public:
    FakeFileSystem();
    ~FakeFileSystem() override;
    FakeFileSystem(const FakeFileSystem&) = delete;
    FakeFileSystem& operator=(const FakeFileSystem&) = delete;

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

    // Fault injection for tests.
    //
    // Limits the bytes all files may hold together (unlimited at first). A
    // write or size change that would go beyond fails with 112 and changes
    // nothing, not even the part that would have fitted.
    void set_capacity(uint64_t bytes);
    // Makes every open of `path` (resolved now, compared without case) fail
    // with `code`; code 0 removes the fault again.
    void fail_open(std::u16string_view path, uint32_t code);
    // The bytes all files in the tree hold together.
    uint64_t stored_bytes() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace brindle

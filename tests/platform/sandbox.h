#pragma once
// A file system under test with a fresh, empty folder to work in: the
// in-memory fake, or the backend of the system the tests run on with a
// unique folder under the system's temporary folder, removed afterwards.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brindle::test {

// NativeConfined: the native backend with the test folder confined, so that
// every path in it goes the way of a game folder's: level by level from
// the confined folder, passing no link.
enum class Backend { Fake, Native, NativeConfined };

std::string backend_name(Backend backend);

class Sandbox {
public:
    explicit Sandbox(Backend backend);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // False (with a test failure reported) when the folder could not be made.
    bool ready() const { return !root_.empty(); }
    FileSystem& fs() { return *fs_; }
    const std::u16string& root() const { return root_; }
    // `relative` (ASCII, either separator) inside the folder.
    std::u16string path(std::string_view relative) const;

private:
    std::unique_ptr<FileSystem> fs_;
    std::u16string root_;
};

// Removes a folder and everything in it, read-only files included.
void remove_tree(FileSystem& fs, const std::u16string& folder);

// Whether the tests run as a Windows program under Wine, whose file rules
// differ from Windows in two ways the tests meet: Wine leaves the read-only
// attribute to the host's permissions, which the superuser passes anyway,
// and a move that changes only the case of a name keeps the old case.
bool running_under_wine();

// Small conveniences for test bodies; they report failures through
// GoogleTest and return what they could.
void write_text(FileSystem& fs, std::u16string_view path, std::string_view text);
std::string read_text(FileSystem& fs, std::u16string_view path);

inline std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The error code of a result, 0 for success.
template <class T>
uint32_t error_code(const Expected<T>& result) {
    return result ? 0 : result.error().code;
}

}  // namespace brindle::test

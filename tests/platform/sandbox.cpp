/*
 * Provides the file system helpers for tests. A Sandbox picks the fake or native backend, creates
 * a fresh root folder in it (confining the native one on request) and removes the whole tree when
 * destroyed. remove_tree, write_text and read_text report trouble through GoogleTest assertions
 * and return what they could. running_under_wine detects Wine by an export that only Wine's ntdll
 * has.
 */
#include "platform/sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "base/path.h"
#include "base/text.h"
#include "platform/fake/fake_file_system.h"
#include "platform/native_file_system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace brindle::test {

namespace {

// A unique, newly created folder under the system's temporary folder.
std::u16string make_native_root(FileSystem& fs) {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    // GetTempPathW returns the needed size when the buffer is too small, so a result above
    // MAX_PATH is a failure, just like 0.
    if (length == 0 || length > MAX_PATH) return {};
    const std::u16string temp(reinterpret_cast<const char16_t*>(buffer), length);
    const unsigned long process = ::GetCurrentProcessId();
#else
    const char* tmpdir = std::getenv("TMPDIR");
    const std::u16string temp = utf8_to_utf16(tmpdir && *tmpdir ? tmpdir : "/tmp");
    const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
    // The counter is shared by every sandbox in the process, so successive roots end in -0, -1 and
    // so on; a failed create_folder is retried with the next number, up to 100 times.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            "brindle-platform-" + std::to_string(process) + "-" + std::to_string(counter.fetch_add(1));
#ifdef _WIN32
        std::u16string root = path_join(temp, utf8_to_utf16(name));
#else
        // A path as the system writes it, for tests that go around the backend.
        std::u16string root(path_without_trailing_separator(temp));
        // The separator is added unless the base is the root itself, which avoids a doubled slash.
        if (root != u"/") root += u'/';
        root += utf8_to_utf16(name);
#endif
        if (fs.create_folder(root)) return root;
    }
    return {};
}

}  // namespace

bool running_under_wine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

std::string backend_name(Backend backend) {
    switch (backend) {
        case Backend::Fake: return "Fake";
        case Backend::Native: return "Native";
        case Backend::NativeConfined: return "NativeConfined";
    }
    // Reached only for a value outside the enumeration.
    return "Native";
}

Sandbox::Sandbox(Backend backend) {
    if (backend == Backend::Fake) {
        fs_ = std::make_unique<FakeFileSystem>();
        root_ = u"\\sandbox";
        // An empty root is what marks the sandbox as not ready.
        if (!fs_->create_folder(root_)) root_.clear();
    } else if (backend == Backend::Native) {
        fs_ = make_native_file_system();
        root_ = make_native_root(*fs_);
    } else {
        fs_ = make_native_file_system();
        root_ = make_native_root(*fs_);
        // Confinement is applied only after the root folder exists.
        if (!root_.empty()) fs_->confine(root_);
    }
    EXPECT_TRUE(ready()) << "cannot create a folder to test in";
}

Sandbox::~Sandbox() {
    // Nothing is removed when the root was never made.
    if (ready()) remove_tree(*fs_, root_);
}

std::u16string Sandbox::path(std::string_view relative) const { return path_join(root_, utf8_to_utf16(relative)); }

void remove_tree(FileSystem& fs, const std::u16string& folder) {
    auto entries = fs.list_folder(folder);
    ASSERT_TRUE(entries) << entries.error().message;
    for (const auto& entry : *entries) {
        const std::u16string child = path_join(folder, entry.name);
        // This case is checked before the plain folder case, because a link to a folder also
        // reports is_folder.
        if (entry.is_folder && (entry.attributes & file_attr::kReparsePoint) != 0) {
            auto removed = fs.remove_folder(child);  // the link only, never what it names
            EXPECT_TRUE(removed) << removed.error().message;
        } else if (entry.is_folder) {
            remove_tree(fs, child);
        } else {
            (void)fs.set_attributes(child, 0);
            // The attributes were cleared first so that a read-only file can be removed; if
            // clearing failed, that shows up as this removal failing.
            auto removed = fs.remove_file(child);
            EXPECT_TRUE(removed) << removed.error().message;
        }
    }
    auto removed = fs.remove_folder(folder);
    EXPECT_TRUE(removed) << removed.error().message;
}

void write_text(FileSystem& fs, std::u16string_view path, std::string_view text) {
    auto file = fs.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
    ASSERT_TRUE(file) << file.error().message;
    // CreateAlways replaces any existing file, and the text is written in a single call.
    auto written = (*file)->write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_TRUE(written) << written.error().message;
}

std::string read_text(FileSystem& fs, std::u16string_view path) {
    auto file = fs.open(path, FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
    EXPECT_TRUE(file) << file.error().message;
    if (!file) return {};
    // At most 4096 bytes are read, in a single call; the string is then cut to the count returned,
    // or to empty on failure.
    std::string text(4096, '\0');
    auto got = (*file)->read({reinterpret_cast<uint8_t*>(text.data()), text.size()});
    EXPECT_TRUE(got) << got.error().message;
    text.resize(got ? *got : 0);
    return text;
}

}  // namespace brindle::test

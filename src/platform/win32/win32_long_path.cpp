#include "platform/win32/win32_long_path.h"

#include <windows.h>

namespace brindle {

namespace {

constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kDevice = L"\\\\.\\";
constexpr std::wstring_view kExtendedUnc = L"\\\\?\\UNC\\";

std::wstring with_backslashes(std::u16string_view path) {
    std::wstring wide(path.size(), L'\0');
    for (size_t i = 0; i < path.size(); ++i) wide[i] = path[i] == u'/' ? L'\\' : static_cast<wchar_t>(path[i]);
    return wide;
}

// The system's full form of `path`; empty when it has none.
std::wstring full_path(const std::wstring& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        // Too small: `length` counts the terminator too.
        buffer.assign(length, L'\0');
    }
}

}  // namespace

std::wstring win32_long_path(std::u16string_view path) {
    std::wstring wide = with_backslashes(path);
    if (wide.empty() || wide.starts_with(kExtended) || wide.starts_with(kDevice)) return wide;
    std::wstring full = full_path(wide);
    // A path the system cannot make full goes as it is, to be refused with
    // the system's own error.
    if (full.empty()) return wide;
    // Reserved device names ("nul", "con") come back as device paths.
    if (full.starts_with(kExtended) || full.starts_with(kDevice)) return full;
    if (full.starts_with(L"\\\\")) return std::wstring(kExtendedUnc) + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return std::wstring(kExtended) + full;
    return full;
}

}  // namespace brindle

// The shell's "open" verb on the address, in a normal window.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/url_opener.h"

namespace brindle {

namespace {

class Win32UrlOpener final : public UrlOpener {
public:
    Status open(std::u16string_view address) override {
        if (address.empty()) return make_error("no address to open");
        std::wstring target(address.begin(), address.end());
        HINSTANCE result = ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // Values up to 32 are the shell's error codes.
        auto code = reinterpret_cast<INT_PTR>(result);
        if (code <= 32) return make_error("the address could not be opened", static_cast<uint32_t>(code));
        return {};
    }
};

}  // namespace

std::unique_ptr<UrlOpener> make_native_url_opener() { return std::make_unique<Win32UrlOpener>(); }

}  // namespace brindle

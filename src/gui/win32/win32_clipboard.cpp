/*
 * Puts and reads CF_UNICODETEXT text on the system clipboard. Every access goes through Open,
 * which retries OpenClipboard a few times. The clipboard is opened with the given window, or with
 * a message-only window made here when none is given. That window is destroyed with the object.
 */
#include "gui/win32/win32_clipboard.h"

#include <windows.h>

#include <cstring>

namespace brindle::gui {

namespace {

// Another program may hold the clipboard for a moment.
constexpr int kOpenTries = 10;
// Ten tries of 20 ms each: Open gives up after about 200 ms.
constexpr DWORD kOpenWaitMs = 20;

}  // namespace

Win32Clipboard::Win32Clipboard(void* window) : window_(window) {
    if (!window_) {
        // Without an owner the system refuses SetClipboardData.
        own_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
        window_ = own_;
    }
}

Win32Clipboard::~Win32Clipboard() {
    if (own_) DestroyWindow(static_cast<HWND>(own_));
}

bool Win32Clipboard::Open() {
    for (int i = 0; i < kOpenTries; ++i) {
        if (OpenClipboard(static_cast<HWND>(window_))) return true;
        Sleep(kOpenWaitMs);
    }
    return false;
}

bool Win32Clipboard::SetText(std::u16string_view text) {
    // One extra unit holds the terminator: "ab" needs (2 + 1) * 2 = 6 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, text.data(), text.size() * sizeof(char16_t));
    static_cast<char16_t*>(target)[text.size()] = 0;
    GlobalUnlock(memory);
    // If the clipboard stays busy, the block is still this object's and is freed here.
    if (!Open()) {
        GlobalFree(memory);
        return false;
    }
    // EmptyClipboard also makes window_ the clipboard owner, which SetClipboardData needs.
    EmptyClipboard();
    // On success the system owns the memory.
    const bool stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!stored) GlobalFree(memory);
    return stored;
}

std::optional<std::u16string> Win32Clipboard::GetText() {
    // No Unicode text on offer, or a clipboard that stays busy, gives nullopt; so does data that
    // cannot be read.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !Open()) return std::nullopt;
    std::optional<std::u16string> out;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const char16_t*>(GlobalLock(data))) {
            // Up to the terminator, but never past the block, whatever
            // another program put there.
            const size_t units = GlobalSize(data) / sizeof(char16_t);
            size_t n = 0;
            while (n < units && text[n] != 0) ++n;
            out = std::u16string(text, n);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

}  // namespace brindle::gui

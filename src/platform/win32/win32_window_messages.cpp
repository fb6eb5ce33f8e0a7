// Window messages on Windows: a listening window is a hidden top-level
// window of the given class and caption, which FindWindow finds; what is
// posted to it is queued for poll().

#include <windows.h>

#include <deque>
#include <string>

#include "platform/app_services.h"
#include "platform/win32/win32_window_peer.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// The messages a listening window collects: the range programs define for
// themselves, and a request to close from another program. The system's
// own messages (creation, painting, ...) are not for the listener. A close
// left to the default handling would destroy the window: the program would
// wait on an inbox that can never receive, and its peer could no longer
// find it.
bool is_program_message(UINT message) { return message == WM_CLOSE || (message >= WM_USER && message < 0xC000); }

std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// Whether the program behind `window` may take part in a hand-off with us
// (win32_window_peer.h).
bool is_peer(HWND window) {
    static const std::optional<ProcessIdentity> ours = identity_of_process(::GetCurrentProcessId());
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (!ours || pid == 0) return false;
    const auto theirs = identity_of_process(pid);
    return theirs && may_exchange_messages(*ours, *theirs);
}

// The window meant; an empty name matches any window of the class. A
// window of another user's program, or of one with fewer rights than ours,
// is none of ours to talk to.
HWND find_window(std::u16string_view class_name, std::u16string_view window_name) {
    const std::wstring name = wide(window_name);
    HWND window = ::FindWindowW(wide(class_name).c_str(), window_name.empty() ? nullptr : name.c_str());
    return window != nullptr && is_peer(window) ? window : nullptr;
}

class Win32Inbox final : public MessageInbox {
public:
    explicit Win32Inbox(HWND window) : window_(window) {}
    ~Win32Inbox() override {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }

    std::optional<WindowMessage> poll() override {
        pump();
        if (queue_.empty()) return std::nullopt;
        WindowMessage message = queue_.front();
        queue_.pop_front();
        return message;
    }

    void wait(uint32_t ms) override {
        pump();
        if (!queue_.empty()) return;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        pump();
    }

    void receive(UINT message, WPARAM wparam, LPARAM lparam) {
        queue_.push_back(WindowMessage{message, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam)});
    }

private:
    // Posted messages wait in the thread's queue until dispatched; a program
    // with a message loop of its own dispatches them there as well.
    void pump() {
        MSG message;
        while (::PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }

    HWND window_;
    std::deque<WindowMessage> queue_;
};

LRESULT CALLBACK inbox_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (is_program_message(message)) {
        if (auto* inbox = reinterpret_cast<Win32Inbox*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
            inbox->receive(message, wparam, lparam);
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// The window class, registered once per process with our procedure.
Status register_class(const std::wstring& class_name) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, class_name.c_str(), &existing)) {
        if (existing.lpfnWndProc == inbox_procedure) return {};
        return make_error("the window class is used by another window of this program", win_error::kAlreadyExists);
    }
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = inbox_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name.c_str();
    if (::RegisterClassExW(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return make_error("cannot register the window class", static_cast<uint32_t>(::GetLastError()));
    }
    return {};
}

class Win32WindowMessages final : public WindowMessages {
public:
    Expected<std::unique_ptr<MessageInbox>> listen(std::u16string_view class_name,
                                                   std::u16string_view window_name,
                                                   std::span<const uint32_t> from_lower_rights = {}) override {
        const std::wstring class_text = wide(class_name);
        const std::wstring name_text = wide(window_name);
        if (::FindWindowW(class_text.c_str(), name_text.c_str()) != nullptr) {
            return make_error("a window of this class and name already listens", win_error::kAlreadyExists);
        }
        BRINDLE_CHECK(register_class(class_text));
        HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, class_text.c_str(), name_text.c_str(), WS_POPUP, 0, 0, 0,
                                        0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (window == nullptr) {
            return make_error("cannot create the listening window", static_cast<uint32_t>(::GetLastError()));
        }
        // Posted messages wait in the queue until the inbox dispatches them,
        // so none is lost before the window knows its inbox.
        auto made = std::make_unique<Win32Inbox>(window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
        // An installer with administrator rights is driven by a mod manager
        // with fewer: the system would drop its messages. Only the numbers
        // the caller names pass the filter; every other message from a
        // program with fewer rights is still dropped.
        for (const uint32_t message : from_lower_rights) {
            ::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
        }
        return std::unique_ptr<MessageInbox>(std::move(made));
    }

    bool exists(std::u16string_view class_name, std::u16string_view window_name) override {
        return find_window(class_name, window_name) != nullptr;
    }

    Status send(std::u16string_view class_name, std::u16string_view window_name,
                const WindowMessage& message) override {
        HWND window = find_window(class_name, window_name);
        if (window == nullptr) return make_error("no window of this class and name", win_error::kFileNotFound);
        if (!::PostMessageW(window, message.message, static_cast<WPARAM>(message.wparam),
                            static_cast<LPARAM>(message.lparam))) {
            return make_error("cannot post the message", static_cast<uint32_t>(::GetLastError()));
        }
        return {};
    }
};

}  // namespace

std::unique_ptr<WindowMessages> make_native_window_messages() { return std::make_unique<Win32WindowMessages>(); }

}  // namespace brindle

#pragma once
// Messages between the installer and the mod manager that drives it. A
// program makes a window findable by class and name and collects what is
// sent to it; the other side finds it by the same class and name and sends
// it numbered messages with two parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// `message` is one of the numbers programs define for themselves, from
// 1024 (WM_USER) to 49151, or 16 (WM_CLOSE), another program's request that
// the window close, which reaches the listener like any other message and
// leaves the window in place; a Windows window leaves the system's other
// messages to the system.
struct WindowMessage {
    uint32_t message = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;

    friend bool operator==(const WindowMessage&, const WindowMessage&) = default;
};

class MessageInbox {
public:
    virtual ~MessageInbox() = default;  // the window is no longer findable

    // The next message that arrived, without waiting; nullopt when none.
    virtual std::optional<WindowMessage> poll() = 0;
    // Waits up to `ms` milliseconds for a message to arrive (returns early
    // when one is there; poll() then takes it).
    virtual void wait(uint32_t ms) = 0;
};

class WindowMessages {
public:
    virtual ~WindowMessages() = default;

    // Makes a window of this class and name findable and collects what is
    // sent to it until the inbox is destroyed. An error when a window of
    // this class and name already listens. Only the message numbers in
    // `from_lower_rights` may come from a program of the same user that
    // runs with fewer rights (the mod manager that drives an installer with
    // administrator rights); on Windows the system drops every other one.
    virtual Expected<std::unique_ptr<MessageInbox>> listen(std::u16string_view class_name,
                                                           std::u16string_view window_name,
                                                           std::span<const uint32_t> from_lower_rights = {}) = 0;
    // Whether a window of this class and name can be found. An empty
    // `window_name` here and in send() stands for any name: the first
    // window of the class found is meant.
    virtual bool exists(std::u16string_view class_name, std::u16string_view window_name) = 0;
    // Sends `message` to the window of this class and name; a missing
    // window is an error and nothing is sent.
    virtual Status send(std::u16string_view class_name, std::u16string_view window_name,
                        const WindowMessage& message) = 0;
};

}  // namespace brindle

#pragma once
// Window messages for tests. Every FakeWindowMessages on one
// FakeWindowTable plays a separate process: a window one of them listens
// as is found, and receives, what another sends.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_messages.h"

namespace brindle {

// The desktop: the windows that listen and every message sent. It must
// outlive the inboxes made on it.
class FakeWindowTable {
public:
    struct Sent {
        std::u16string class_name;
        std::u16string window_name;
        WindowMessage message;
    };

    // Every message delivered, in order, across all windows.
    const std::vector<Sent>& sent() const { return sent_; }
    bool exists(std::u16string_view class_name, std::u16string_view window_name) const;
    // The message numbers a window of this class (any name) let through
    // from programs with fewer rights when it began to listen.
    std::vector<uint32_t> from_lower_rights(std::u16string_view class_name) const;

private:
    friend class FakeWindowMessages;
    friend class FakeMessageInbox;
    using Key = std::pair<std::u16string, std::u16string>;
    using Queue = std::shared_ptr<std::deque<WindowMessage>>;

    // The window meant by class and name; an empty name means any of the
    // class. Null when none listens.
    const std::pair<const Key, Queue>* find(std::u16string_view class_name, std::u16string_view window_name) const;

    std::map<Key, Queue> windows_;
    std::map<std::u16string, std::vector<uint32_t>, std::less<>> from_lower_rights_;
    std::vector<Sent> sent_;
};

class FakeWindowMessages final : public WindowMessages {
public:
    explicit FakeWindowMessages(FakeWindowTable& table) : table_(table) {}

    Expected<std::unique_ptr<MessageInbox>> listen(std::u16string_view class_name,
                                                   std::u16string_view window_name,
                                                   std::span<const uint32_t> from_lower_rights = {}) override;
    bool exists(std::u16string_view class_name, std::u16string_view window_name) override;
    Status send(std::u16string_view class_name, std::u16string_view window_name,
                const WindowMessage& message) override;

private:
    FakeWindowTable& table_;
};

}  // namespace brindle

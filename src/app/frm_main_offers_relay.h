#pragma once
// Message 1126 between the partner-offer SDK's threads and the window
// thread. An SDK thread sends a progress message and waits until the
// window thread has handled it (the window's own thread is the only one
// that touches controls); the window thread takes the waiting messages
// when its loop comes round. Closing the relay releases every waiting
// sender and refuses later ones, so an SDK thread never waits for a window
// that no longer listens.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace brindle {

// The three values the SDK's callback reports.
struct PartnerProgressMessage {
    std::u16string status;  // the offer being processed; empty after the last
    uint32_t progress = 0;  // 0 … 100
    uint32_t finish = 0;    // 1 on the last call
};

class PartnerProgressRelay {
public:
    // The private window message by which the SDK reaches the window.
    static constexpr uint32_t kMessage = 1126;

    // SDK thread: queues `message` and waits until the window thread has
    // handled it. False when the relay is closed (before or while waiting):
    // the message is then dropped.
    bool Send(PartnerProgressMessage message);
    // Queues `message` without waiting (a sender on the window thread
    // itself); false when the relay is closed.
    bool Post(PartnerProgressMessage message);
    // Window thread: hands each queued message to `handle`, in the order
    // they were sent, and releases its sender once `handle` returned. True
    // when there was one.
    bool Deliver(const std::function<void(const PartnerProgressMessage&)>& handle);
    // No more messages: waiting senders return, later ones return at once.
    void Close();
    bool Closed() const;
    // Senders waiting now (for tests and the window's shutdown).
    size_t Waiting() const;

private:
    struct Slot {
        PartnerProgressMessage message;
        bool handled = false;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Slot>> queue_;
    size_t waiting_ = 0;
    bool closed_ = false;
};

}  // namespace brindle

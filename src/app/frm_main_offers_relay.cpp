/*
 * Passes partner-SDK progress messages from SDK threads to the thread that calls Deliver. Send
 * blocks its caller until the message is handled or the relay closes, while Post queues without
 * waiting. Close drops queued messages and releases every blocked sender.
 */
#include "app/frm_main_offers_relay.h"

namespace brindle {

bool PartnerProgressRelay::Send(PartnerProgressMessage message) {
    std::unique_lock lock(mutex_);
    if (closed_) return false;
    // The shared slot outlives Close clearing the queue, so a blocked sender can still read it.
    auto slot = std::make_shared<Slot>();
    slot->message = std::move(message);
    queue_.push_back(slot);
    ++waiting_;
    changed_.wait(lock, [&] { return slot->handled || closed_; });
    --waiting_;
    changed_.notify_all();
    // False when the relay closed before the handler ran.
    return slot->handled;
}

bool PartnerProgressRelay::Post(PartnerProgressMessage message) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    auto slot = std::make_shared<Slot>();
    slot->message = std::move(message);
    queue_.push_back(std::move(slot));
    return true;
}

bool PartnerProgressRelay::Deliver(const std::function<void(const PartnerProgressMessage&)>& handle) {
    bool any = false;
    for (;;) {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            slot = std::move(queue_.front());
            queue_.pop_front();
        }
        any = true;
        // Outside the lock: the handler may close the relay, and other SDK
        // threads may queue their messages meanwhile.
        handle(slot->message);
        {
            std::lock_guard lock(mutex_);
            // Set under the lock so the sender's wait predicate sees it.
            slot->handled = true;
        }
        changed_.notify_all();
    }
    return any;
}

void PartnerProgressRelay::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    changed_.notify_all();
}

bool PartnerProgressRelay::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

size_t PartnerProgressRelay::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

}  // namespace brindle

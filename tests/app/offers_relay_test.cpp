// Message 1126 between SDK threads and the window thread: every message
// arrives whole and in its sender's order, a sender waits until its
// message was handled, and closing the relay lets every sender go.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "app/frm_main_offers_relay.h"
#include "base/text.h"

namespace brindle {
namespace {

using namespace std::chrono_literals;

// Delivers until `done` holds or 5 s passed.
template <typename Done>
bool deliver_until(PartnerProgressRelay& relay, const std::function<void(const PartnerProgressMessage&)>& handle,
                   Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!relay.Deliver(handle)) std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(PartnerProgressRelay, MessagesOfManyThreadsArriveWholeAndInTheirOrder) {
    PartnerProgressRelay relay;
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    std::atomic<int> sent{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::u16string name = u"thread " + utf8_to_utf16(std::to_string(t));
            for (int i = 0; i < kMessages; ++i) {
                // The status names the thread and the progress counts: a
                // message mixed from two senders would not match.
                EXPECT_TRUE(relay.Send({name, static_cast<uint32_t>(i), static_cast<uint32_t>(t)}));
                ++sent;
            }
        });
    }
    std::map<uint32_t, uint32_t> next;  // thread → the progress it sends next
    int handled = 0;
    int waitingSeen = 0;
    auto handle = [&](const PartnerProgressMessage& m) {
        ASSERT_EQ(m.status, u"thread " + utf8_to_utf16(std::to_string(m.finish)));
        EXPECT_EQ(m.progress, next[m.finish]++);
        // Its sender waits while it is handled.
        waitingSeen = std::max<int>(waitingSeen, static_cast<int>(relay.Waiting()));
        ++handled;
    };
    EXPECT_TRUE(deliver_until(relay, handle, [&] { return handled == kThreads * kMessages; }));
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(sent, kThreads * kMessages);
    EXPECT_GE(waitingSeen, 1);
    EXPECT_EQ(relay.Waiting(), 0u);
}

TEST(PartnerProgressRelay, SenderWaitsUntilItsMessageWasHandled) {
    PartnerProgressRelay relay;
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        EXPECT_TRUE(relay.Send({u"Browser", 100, 0}));
        returned = true;
    });
    while (relay.Waiting() == 0) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned);
    bool sawSenderWaiting = false;
    EXPECT_TRUE(relay.Deliver([&](const PartnerProgressMessage& m) {
        EXPECT_EQ(m.status, u"Browser");
        sawSenderWaiting = !returned;
    }));
    sender.join();
    EXPECT_TRUE(sawSenderWaiting);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(relay.Deliver([](const PartnerProgressMessage&) { FAIL() << "nothing is left"; }));
}

TEST(PartnerProgressRelay, ClosingLetsWaitingAndLaterSendersGo) {
    PartnerProgressRelay relay;
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&] {
            if (!relay.Send({u"x", 1, 0})) ++refused;
        });
    }
    while (relay.Waiting() < 3) std::this_thread::sleep_for(1ms);
    relay.Close();
    for (auto& sender : senders) sender.join();
    EXPECT_EQ(refused, 3);
    EXPECT_TRUE(relay.Closed());
    EXPECT_FALSE(relay.Send({u"late", 100, 1}));  // at once
    EXPECT_FALSE(relay.Post({u"late", 100, 1}));
    EXPECT_FALSE(relay.Deliver([](const PartnerProgressMessage&) { FAIL() << "closed"; }));
}

}  // namespace
}  // namespace brindle

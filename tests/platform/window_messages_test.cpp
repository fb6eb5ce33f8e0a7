// Window messages: the fake and the system's own deliver to the window of a
// class and name, refuse a missing one, and (on POSIX) work across
// processes and only for the same user.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/app_services.h"
#include "platform/fake/fake_window_messages.h"
#include "platform/window_message_bytes.h"
#include "private_runtime_folder.h"
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/posix_window_messages.h"
#endif

namespace brindle {
namespace {

// Each test of the contract fixture runs once per backend.
enum class MessagesKind { Fake, Native };

// Both messages share their first field and differ in the second; equality of whole messages tells
// them apart.
constexpr WindowMessage kReady{1043, 20002, 0};
constexpr WindowMessage kStart{1043, 20003, 0};

// The next message, waiting up to two seconds for it.
std::optional<WindowMessage> next(MessageInbox& inbox) {
    // The inbox is polled before the deadline check, so a message that is queued just as time runs
    // out is still returned. std::nullopt means nothing came within the time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (auto message = inbox.poll()) return message;
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        inbox.wait(50);
    }
}

// EXPECT_TRUE records a failed listen without stopping the test, and the null return lets the
// caller's ASSERT end it.
std::unique_ptr<MessageInbox> listen(WindowMessages& messages, std::u16string_view class_name,
                                     std::u16string_view name) {
    auto inbox = messages.listen(class_name, name);
    // On failure the error's message is streamed into the test output.
    EXPECT_TRUE(inbox) << inbox.error().message;
    return inbox ? std::move(*inbox) : nullptr;
}

// In Fake mode every instance made in one test is given the same table_, which is how two sides
// find each other. In Native mode they meet through the system backend.
class WindowMessagesContract : public testing::TestWithParam<MessagesKind> {
protected:
    std::unique_ptr<WindowMessages> make() {
        if (GetParam() == MessagesKind::Fake) return std::make_unique<FakeWindowMessages>(table_);
        return make_native_window_messages();
    }

    // runtime_ is declared first, so it is built before table_ and destroyed after it.
    test::PrivateRuntimeFolder runtime_;
    FakeWindowTable table_;
};

TEST_P(WindowMessagesContract, TwoWindowsTalkToEachOther) {
    auto manager_side = make();
    auto installer_side = make();
    // The two separate instances stand for two programs, each with its own window of a class and
    // name.
    auto manager = listen(*manager_side, u"TPUtilWindow", u"BrindleTest");
    auto installer = listen(*installer_side, u"TfrmMain", u"BrindleTest_MOD");
    ASSERT_TRUE(manager && installer);

    EXPECT_TRUE(installer_side->exists(u"TPUtilWindow", u"BrindleTest"));
    ASSERT_TRUE(installer_side->send(u"TPUtilWindow", u"BrindleTest", kReady));
    EXPECT_EQ(next(*manager), kReady);
    // A second poll finds nothing, so one send gives exactly one delivery.
    EXPECT_EQ(manager->poll(), std::nullopt);

    ASSERT_TRUE(manager_side->send(u"TfrmMain", u"BrindleTest_MOD", kStart));
    // The largest unsigned and the smallest signed 64-bit values check that neither field is
    // truncated nor changes sign on the way.
    const WindowMessage extremes{0xBFFF, 0xFFFFFFFFFFFFFFFFull, INT64_MIN};
    ASSERT_TRUE(manager_side->send(u"TfrmMain", u"BrindleTest_MOD", extremes));
    // Messages arrive in the order they were sent: kStart before extremes.
    EXPECT_EQ(next(*installer), kStart);
    EXPECT_EQ(next(*installer), extremes);
}

// Another program's request to close (WM_CLOSE) is the listener's to
// handle: it arrives like the hand-off's messages, and the window stays
// findable, so that the answer the listener then sends and later messages
// still get through.
TEST_P(WindowMessagesContract, ACloseRequestReachesTheListenerAndLeavesTheWindow) {
    constexpr WindowMessage kClose{0x0010, 0, 0};
    auto manager_side = make();
    auto installer_side = make();
    auto installer = listen(*installer_side, u"TfrmMain", u"Closing_MOD");
    ASSERT_NE(installer, nullptr);
    ASSERT_TRUE(manager_side->send(u"TfrmMain", u"Closing_MOD", kClose));
    EXPECT_EQ(next(*installer), kClose);
    // Checked after the close was received: the close did not unregister the window.
    EXPECT_TRUE(manager_side->exists(u"TfrmMain", u"Closing_MOD"));
    ASSERT_TRUE(manager_side->send(u"TfrmMain", u"Closing_MOD", kStart));
    EXPECT_EQ(next(*installer), kStart);
}

TEST_P(WindowMessagesContract, AMissingWindowGetsNothing) {
    auto messages = make();
    // With no listener, exists is false and send fails at once rather than queuing the message for
    // later.
    EXPECT_FALSE(messages->exists(u"TPUtilWindow", u"Nobody"));
    auto sent = messages->send(u"TPUtilWindow", u"Nobody", kReady);
    EXPECT_FALSE(sent);

    // Class and name must both match.
    auto inbox = listen(*messages, u"TPUtilWindow", u"Somebody");
    ASSERT_NE(inbox, nullptr);
    // A wrong class with the right name, or the right class with a different name, matches
    // nothing.
    EXPECT_FALSE(messages->exists(u"TfrmMain", u"Somebody"));
    EXPECT_FALSE(messages->exists(u"TPUtilWindow", u"somebody2"));
    EXPECT_FALSE(messages->send(u"TfrmMain", u"Somebody", kReady));

    // A closed window is gone.
    inbox.reset();
    // Destroying the inbox unregisters the window for every instance, not only the one that
    // listened.
    EXPECT_FALSE(messages->exists(u"TPUtilWindow", u"Somebody"));
    EXPECT_FALSE(messages->send(u"TPUtilWindow", u"Somebody", kReady));
}

TEST_P(WindowMessagesContract, OneListenerPerClassAndName) {
    auto first = make();
    auto second = make();
    auto inbox = listen(*first, u"TPUtilWindow", u"Twice");
    ASSERT_NE(inbox, nullptr);
    // A second listen on the same class and name fails even from a separate instance.
    EXPECT_FALSE(second->listen(u"TPUtilWindow", u"Twice"));
    // The refused second listener leaves the first one working.
    ASSERT_TRUE(second->send(u"TPUtilWindow", u"Twice", kReady));
    EXPECT_EQ(next(*inbox), kReady);
    // Once the first inbox is released, the class and name are free to take again.
    inbox.reset();
    EXPECT_NE(listen(*second, u"TPUtilWindow", u"Twice"), nullptr);
}

TEST_P(WindowMessagesContract, AnEmptyNameMeansAnyWindowOfTheClass) {
    auto messages = make();
    // An empty name matches nothing while no window of that class exists.
    EXPECT_FALSE(messages->exists(u"TfrmMain_Corvex104832", u""));
    EXPECT_FALSE(messages->send(u"TfrmMain_Corvex104832", u"", WindowMessage{1043, 666, 0}));
    auto other_class = listen(*messages, u"TfrmMain", u"Mod Manager");
    auto manager = listen(*messages, u"TfrmMain_Corvex104832", u"Mod Manager");
    ASSERT_TRUE(other_class && manager);
    // Only the class decides with an empty name: other_class has the same name but a different
    // class, and 236 shows it received nothing.
    EXPECT_TRUE(messages->exists(u"TfrmMain_Corvex104832", u""));
    ASSERT_TRUE(messages->send(u"TfrmMain_Corvex104832", u"", WindowMessage{1043, 666, 0}));
    EXPECT_EQ(next(*manager), (WindowMessage{1043, 666, 0}));
    EXPECT_EQ(other_class->poll(), std::nullopt);
}

// The generator gives the Fake and Native suffixes seen in the test names.
INSTANTIATE_TEST_SUITE_P(Backends, WindowMessagesContract, testing::Values(MessagesKind::Fake, MessagesKind::Native),
                         [](const auto& info) { return info.param == MessagesKind::Fake ? "Fake" : "Native"; });

// The first field takes four bytes and the next two take eight each, lowest byte first: 4 + 8 + 8
// = 20.
TEST(WindowMessageBytes, LittleEndianFieldsInTwentyBytes) {
    auto bytes = encode_window_message(WindowMessage{1043, 40513, -2});
    // The -2 in the last field appears as FE followed by seven FF bytes, its two's-complement
    // form.
    const std::array<uint8_t, 20> expected{0x13, 0x04, 0, 0,                                 //
                                           0x41, 0x9E, 0, 0, 0, 0, 0, 0,                     //
                                           0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  //
    EXPECT_EQ(bytes, expected);
    auto decoded = decode_window_message(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (WindowMessage{1043, 40513, -2}));
    // 19 bytes, one short of a message, must fail to decode rather than be padded.
    EXPECT_FALSE(decode_window_message(std::span<const uint8_t>(bytes).first(19)));
}

#ifndef _WIN32

TEST(PosixWindowMessages, TheHandOffWorksAcrossProcesses) {
    test::PrivateRuntimeFolder runtime;
    // The parent listens before forking, so the child's ready message has a window to reach.
    auto messages = make_native_window_messages();
    auto manager = listen(*messages, u"TPUtilWindow", u"Cross");
    ASSERT_NE(manager, nullptr);

    // The child makes its own instance, as a separate program would.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The installer's side: its window, "ready", then the result once
        // told to start.
        auto own = make_native_window_messages();
        auto inbox = own->listen(u"TfrmMain", u"Cross_MOD");
        // Exit codes 3, 4 and 5 tell which step failed. _exit skips the destructors and the test
        // framework's exit handlers in the child.
        if (!inbox || !own->send(u"TPUtilWindow", u"Cross", kReady)) ::_exit(3);
        auto start = next(**inbox);
        if (start != kStart) ::_exit(4);
        ::_exit(own->send(u"TPUtilWindow", u"Cross", WindowMessage{1043, 40513, 0}) ? 0 : 5);
    }
    // The order checked here matches the hand-off: ready, then start, then the result.
    EXPECT_EQ(next(*manager), kReady);
    EXPECT_TRUE(messages->send(u"TfrmMain", u"Cross_MOD", kStart));
    EXPECT_EQ(next(*manager), (WindowMessage{1043, 40513, 0}));
    int status = 0;
    // waitpid reaps the child so that its exit code can be checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PosixWindowMessages, AListenerThatDiedLeavesNoWindowBehind) {
    test::PrivateRuntimeFolder runtime;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto own = make_native_window_messages();
        auto inbox = own->listen(u"TPUtilWindow", u"Crashed");
        ::_exit(inbox ? 0 : 1);  // no destructor: the socket file stays
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit code of 0 means the child's listen succeeded, so a leftover entry really exists to
    // test against.
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto messages = make_native_window_messages();
    // A fresh instance must treat the dead listener's leftover as no window, for both exists and
    // send, and must let the name be listened on again.
    EXPECT_FALSE(messages->exists(u"TPUtilWindow", u"Crashed"));
    EXPECT_FALSE(messages->send(u"TPUtilWindow", u"Crashed", kReady));
    auto inbox = listen(*messages, u"TPUtilWindow", u"Crashed");
    ASSERT_NE(inbox, nullptr);
    ASSERT_TRUE(messages->send(u"TPUtilWindow", u"Crashed", kReady));
    EXPECT_EQ(next(*inbox), kReady);
}

TEST(PosixWindowMessages, PeersOfAnotherUserAreRefused) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The two ends of a socketpair belong to this process, so the peer's user is getuid();
    // getuid() + 1 stands for any other user.
    EXPECT_TRUE(peer_is_user(pair[0], ::getuid()));
    EXPECT_FALSE(peer_is_user(pair[0], ::getuid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);
    // Not a socket at all: nobody can be vouched for.
    EXPECT_FALSE(peer_is_user(STDIN_FILENO, ::getuid()));
}

TEST(PosixWindowMessages, SocketNamesAreShortAndKeepWindowsApart) {
    // Slashes in the window name must not reach the socket name, so a name cannot point outside
    // the runtime folder.
    const std::string name = message_socket_name(u"TPUtilWindow", u"../../etc/x");
    EXPECT_EQ(name.find('/'), std::string::npos);
    // The length is fixed, 3 + 16 + 1 + 32 = 52, whatever the class and name.
    EXPECT_EQ(name.size(), 3u + 16u + 1u + 32u);
    // Every socket of one class begins with that class's prefix.
    EXPECT_EQ(name.rfind(message_socket_class_prefix(u"TPUtilWindow"), 0), 0u);
    // Class and name are not simply joined: "ab" + "c" and "a" + "bc" must give different socket
    // names.
    EXPECT_NE(message_socket_name(u"ab", u"c"), message_socket_name(u"a", u"bc"));
}

TEST(PosixWindowMessages, ASenderThatStopsHalfwayCostsNothing) {
    test::PrivateRuntimeFolder runtime;
    auto messages = make_native_window_messages();
    auto inbox = listen(*messages, u"TPUtilWindow", u"Partial");
    ASSERT_NE(inbox, nullptr);
    // Half a message, then the sender is gone.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The test connects directly to the listener's socket path, bypassing send, so that it can
    // write only part of a message.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = runtime.path() + "/" + message_socket_name(u"TPUtilWindow", u"Partial");
    // The copy includes the terminating null.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto bytes = encode_window_message(kReady);
    // Ten of the twenty encoded bytes are written, and then the connection closes.
    ASSERT_EQ(::write(fd, bytes.data(), 10), 10);
    ::close(fd);
    // The half message is dropped: nothing is delivered, and no error ends the inbox.
    inbox->wait(100);
    EXPECT_EQ(inbox->poll(), std::nullopt);
    // The listener still accepts and delivers whole messages afterwards.
    ASSERT_TRUE(messages->send(u"TPUtilWindow", u"Partial", kStart));
    EXPECT_EQ(next(*inbox), kStart);
}

#endif

}  // namespace
}  // namespace brindle

// The hand-off's Windows side: the game folder's lock is one for every
// spelling of the folder and every session, and the windows talk only to
// programs of the same user with at least their rights.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/path.h"
#include "platform/app_services.h"
#include "platform/sandbox.h"
#include "platform/win32/win32_named_locks.h"
#include "platform/win32/win32_window_peer.h"

namespace brindle {
namespace {

// Returns a case variant of a path by raising only the ASCII letters a to z and leaving every
// other unit as it is, so "Game" becomes "GAME"; the lock must not depend on letter case.
std::u16string upper_ascii(std::u16string text) {
    for (auto& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// Returns a second spelling of a path by turning every backslash into a forward slash, which the
// lock must treat as the same folder.
std::u16string with_slashes(std::u16string text) {
    for (auto& c : text)
        if (c == u'\\') c = u'/';
    return text;
}

TEST(Win32FolderLock, EverySpellingOfAFolderTakesOneGlobalLock) {
    test::Sandbox sandbox(test::Backend::Native);
    ASSERT_TRUE(sandbox.ready());
    const std::u16string game = sandbox.path("Game");
    ASSERT_TRUE(sandbox.fs().create_folder(game));
    ASSERT_TRUE(sandbox.fs().create_folder(sandbox.path("other")));
    auto locks = make_native_named_locks();

    // The outer result reports whether the lock could be asked for at all; the inner value is the
    // lock itself, and the test reads a null inner value as the folder being held already.
    auto held = locks->take_folder(game);
    ASSERT_TRUE(held && *held);
    // Each entry names the same folder as `game`: a trailing separator, upper case, forward
    // slashes, and a detour through "other\..", spelled in lower case as well.
    const std::u16string spellings[] = {
        game + u"\\",
        upper_ascii(game),
        with_slashes(game) + u"/",
        sandbox.path("other\\..\\game"),
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(std::string(spelling.begin(), spelling.end()));
        auto second = locks->take_folder(spelling);
        ASSERT_TRUE(second);
        // `held` is still alive in this same process, so every spelling must be refused, which
        // also shows that a second take by the holder itself is not granted.
        EXPECT_EQ(*second, nullptr);
    }
    // A different folder has a lock of its own and is granted while `game` is held.
    auto other = locks->take_folder(sandbox.path("other"));
    ASSERT_TRUE(other);
    EXPECT_NE(*other, nullptr);

    // Seen from every session of the machine.
    const std::wstring name = folder_lock_name(game);
    // The name must start with the kernel's "Global\" prefix, which places the mutex where every
    // session sees it.
    EXPECT_EQ(name.rfind(L"Global\\", 0), 0u);
    // Opening the mutex by that name succeeds only while it exists, so this ties the name to the
    // lock `held` owns.
    const HANDLE opened = ::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(opened, nullptr);
    if (opened != nullptr) ::CloseHandle(opened);
}

TEST(Win32FolderLock, AFolderMadeAfterItsLockKeepsTheLock) {
    test::Sandbox sandbox(test::Backend::Native);
    ASSERT_TRUE(sandbox.ready());
    const std::u16string game = sandbox.path("new\\Game");
    // The name is taken before the folder exists and again after it is made, in a different case;
    // equal names show it is built from the spelling alone and not from the file on disk.
    const std::wstring before = folder_lock_name(game);
    ASSERT_TRUE(sandbox.fs().create_folder(sandbox.path("new")));
    ASSERT_TRUE(sandbox.fs().create_folder(game));
    EXPECT_EQ(folder_lock_name(upper_ascii(game)), before);
}

// The same user only; an installer with administrator rights (high) takes
// part with an ordinary mod manager (medium), nobody with a sandboxed
// (low) program.
TEST(Win32WindowPeer, OnlyTheSameUserFromTheMediumLevelUpTakesPart) {
    const auto ours = identity_of_process(::GetCurrentProcessId());
    ASSERT_TRUE(ours);
    EXPECT_FALSE(ours->user.empty());
    EXPECT_TRUE(may_exchange_messages(*ours, *ours));

    // These are the Windows mandatory integrity levels: low, medium, high and system.
    constexpr uint32_t kLow = 0x1000, kMedium = 0x2000, kHigh = 0x3000, kSystem = 0x4000;
    struct Case {
        uint32_t ours, peer;
        bool same_user, takes_part;
    };
    // Each case reads as our level, the peer's level, whether the user matches, and whether the
    // two may talk. A peer at medium or above is accepted by a higher process, a low peer only by
    // a low process, and another user never.
    for (const Case c : {Case{kHigh, kMedium, true, true}, Case{kHigh, kHigh, true, true},
                         Case{kHigh, kSystem, true, true}, Case{kHigh, kLow, true, false},
                         Case{kMedium, kMedium, true, true}, Case{kMedium, kLow, true, false},
                         Case{kLow, kLow, true, true}, Case{kHigh, kHigh, false, false},
                         Case{kMedium, kHigh, false, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ours << " with " << c.peer << (c.same_user ? "" : ", another user"));
        // Both sides start as copies of our real identity, so only the fields changed below
        // differ.
        ProcessIdentity us = *ours, them = *ours;
        us.integrity = c.ours;
        them.integrity = c.peer;
        // Flipping the lowest bit of the last character makes a user string that differs in one
        // unit; this relies on the user not being empty, which is checked above.
        if (!c.same_user) them.user.back() ^= 0x01;
        EXPECT_EQ(may_exchange_messages(us, them), c.takes_part);
    }
    // Two default-constructed identities are refused even though they are equal to each other.
    EXPECT_FALSE(may_exchange_messages(ProcessIdentity{}, ProcessIdentity{}));
}

}  // namespace
}  // namespace brindle

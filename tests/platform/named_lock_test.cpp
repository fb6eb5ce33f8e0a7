// Named locks: the fake and the system's own keep two takers of one name
// apart and free the name with its holder.

#include <gtest/gtest.h>

#include <memory>

#include "platform/app_services.h"
#include "platform/fake/fake_named_locks.h"
#include "private_runtime_folder.h"
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/posix_named_locks.h"
#endif

namespace brindle {
namespace {

enum class LockKind { Fake, Native };

class NamedLockContract : public testing::TestWithParam<LockKind> {
protected:
    // Two "processes": separate service objects on one machine.
    std::unique_ptr<NamedLocks> make() {
        if (GetParam() == LockKind::Fake) return std::make_unique<FakeNamedLocks>(table_);
        return make_native_named_locks();
    }

    test::PrivateRuntimeFolder runtime_;
    FakeLockTable table_;
};

std::unique_ptr<NamedLock> take(NamedLocks& locks, std::u16string_view name) {
    auto lock = locks.take(name);
    EXPECT_TRUE(lock) << lock.error().message;
    return lock ? std::move(*lock) : nullptr;
}

TEST_P(NamedLockContract, SecondTakerGetsNothingUntilTheFirstLetsGo) {
    auto first = make();
    auto second = make();
    const std::u16string name = u"0123456789ABCDEF0123456789ABCDEF";

    auto held = take(*first, name);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(take(*second, name), nullptr);
    // The same service object is no exception: the lock is machine-wide.
    EXPECT_EQ(take(*first, name), nullptr);
    // Other names are free.
    EXPECT_NE(take(*second, u"FEDCBA9876543210FEDCBA9876543210"), nullptr);

    held.reset();
    auto again = take(*second, name);
    EXPECT_NE(again, nullptr);
}

TEST_P(NamedLockContract, NamesWithAnyCharactersAreLocksOfTheirOwn) {
    auto locks = make();
    auto a = take(*locks, u"C:\\Games\\GTA San Andreas\\");
    auto b = take(*locks, u"C:/Games/GTA San Andreas/");
    auto c = take(*locks, u"..");
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, NamedLockContract, testing::Values(LockKind::Fake, LockKind::Native),
                         [](const auto& info) { return info.param == LockKind::Fake ? "Fake" : "Native"; });

#ifndef _WIN32

TEST(PosixNamedLock, AKilledHolderLeavesTheLockFree) {
    test::PrivateRuntimeFolder runtime;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto locks = make_native_named_locks();
        auto lock = locks->take(u"game-folder");
        char answer = lock && *lock ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    // The holder is killed on every way out of the test.
    struct Killer {
        pid_t pid;
        void now() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            pid = 0;
        }
        ~Killer() { now(); }
    } holder{child};
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    auto locks = make_native_named_locks();
    EXPECT_EQ(take(*locks, u"game-folder"), nullptr);
    holder.now();
    EXPECT_NE(take(*locks, u"game-folder"), nullptr);
}

TEST(PosixNamedLock, FileNamesKeepNamesApartAndStaySafe) {
    EXPECT_EQ(lock_file_name(u"0123ABCDEF"), "brindle-lock-0123ABCDEF");
    EXPECT_EQ(lock_file_name(u"../x"), "brindle-lock-..%2Fx");
    EXPECT_NE(lock_file_name(u"a/b"), lock_file_name(u"a_b"));
    EXPECT_EQ(lock_file_name(u"\u00e9"), "brindle-lock-%C3%A9");
    const std::string long_name = lock_file_name(std::u16string(300, u'/'));
    EXPECT_EQ(long_name.rfind("brindle-lock-md5-", 0), 0u);
    EXPECT_LT(long_name.size(), 64u);
}

TEST(PosixNamedLock, RefusesARuntimeFolderOthersCanEnter) {
    test::PrivateRuntimeFolder runtime;
    // A runtime folder open to others is not used; the fallback under /tmp
    // is checked the same way, so a lock is still possible.
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0777), 0);
    auto locks = make_native_named_locks();
    auto lock = locks->take(u"open-folder");
    ASSERT_TRUE(lock) << lock.error().message;
    EXPECT_NE(*lock, nullptr);
    EXPECT_NE(::access((runtime.path() + "/" + lock_file_name(u"open-folder")).c_str(), F_OK), 0);
}

#endif

}  // namespace
}  // namespace brindle

#pragma once
// Named locks for tests. Every FakeNamedLocks on one FakeLockTable plays a
// separate process: two of them on the same table collide as two
// installers on one machine would.

#include <memory>
#include <set>
#include <string>

#include "platform/named_lock.h"

namespace brindle {

// The machine: which names are held. Shared by the FakeNamedLocks of a
// test; it must outlive the locks taken from it.
class FakeLockTable {
public:
    bool held(std::u16string_view name) const { return held_.count(std::u16string(name)) != 0; }

private:
    friend class FakeNamedLocks;
    std::set<std::u16string> held_;
};

class FakeNamedLocks final : public NamedLocks {
public:
    explicit FakeNamedLocks(FakeLockTable& table) : table_(table) {}

    Expected<std::unique_ptr<NamedLock>> take(std::u16string_view name) override;

    // Makes take fail with `code` (0: succeed again).
    void fail_with(uint32_t code) { fail_code_ = code; }

private:
    FakeLockTable& table_;
    uint32_t fail_code_ = 0;
};

}  // namespace brindle

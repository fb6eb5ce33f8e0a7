/*
 * Takes a named lock by inserting its name into the table's set; the lock object erases the name
 * when it is destroyed, so another take of that name succeeds only afterwards.
 */
#include "platform/fake/fake_named_locks.h"

namespace brindle {

namespace {

class FakeNamedLock final : public NamedLock {
public:
    FakeNamedLock(std::set<std::u16string>& held, std::u16string name) : held_(held), name_(std::move(name)) {}
    ~FakeNamedLock() override { held_.erase(name_); }

private:
    std::set<std::u16string>& held_;
    std::u16string name_;
};

}  // namespace

Expected<std::unique_ptr<NamedLock>> FakeNamedLocks::take(std::u16string_view name) {
    if (fail_code_ != 0) return make_error("the lock could not be created", fail_code_);
    std::u16string key(name);
    // A name that is already held is not an error: it yields success with a null pointer. Names
    // are compared exactly, case included.
    if (!table_.held_.insert(key).second) return std::unique_ptr<NamedLock>();
    return std::unique_ptr<NamedLock>(std::make_unique<FakeNamedLock>(table_.held_, std::move(key)));
}

}  // namespace brindle

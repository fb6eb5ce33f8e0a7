#pragma once
// Self-deletion for tests: records the paths it was asked to remove and
// removes nothing, so a test can check the request without losing the file.

#include <string>
#include <vector>

#include "platform/self_delete.h"

namespace brindle {

class FakeSelfDelete final : public SelfDeleteService {
public:
    Status delete_after_exit(std::u16string_view path) override {
        requested_.emplace_back(path);
        return {};
    }

    const std::vector<std::u16string>& requested() const { return requested_; }

private:
    std::vector<std::u16string> requested_;
};

}  // namespace brindle

#pragma once
// An address opener for tests: it records what it was asked to open.

#include <string>
#include <vector>

#include "platform/url_opener.h"

namespace brindle {

class FakeUrlOpener final : public UrlOpener {
public:
    Status open(std::u16string_view address) override {
        opened.emplace_back(address);
        return {};
    }

    std::vector<std::u16string> opened;
};

}  // namespace brindle

#pragma once
// The command line of the offer-service stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include "base/expected.h"

namespace brindle::offer_service {

struct ServiceOptions {
    std::string folder;  // UTF-8
    uint16_t port = 0;
    uint32_t max_requests = 1000;
    uint32_t seconds = 600;
    bool help = false;
};

// `arguments` (UTF-8) without the program's own name. Unknown options,
// missing or malformed values and a missing --folder are errors.
Expected<ServiceOptions> ParseServiceOptions(const std::vector<std::string>& arguments);

std::string ServiceUsage();

}  // namespace brindle::offer_service

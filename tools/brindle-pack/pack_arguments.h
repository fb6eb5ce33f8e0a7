#pragma once
// The packer's command line:
//   brindle-pack MANIFEST.json --stub STUB.exe -o OUT.exe
//   brindle-pack --help | --version

#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle::pack {

struct PackArguments {
    enum class Action { Pack, Help, Version };
    Action action = Action::Pack;
    std::string manifest;  // as given, UTF-8
    std::string stub;
    std::string output;
};

// `args` without the program's name. An error is a usage error.
Expected<PackArguments> parse_pack_arguments(std::span<const std::string_view> args);

extern const char* const kPackUsage;

}  // namespace brindle::pack

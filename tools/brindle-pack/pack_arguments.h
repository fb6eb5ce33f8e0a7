#pragma once
// The packer's command line:
//   brindle-pack MANIFEST.json [--stub STUB.exe] -o OUT.exe
//   brindle-pack init FOLDER -o MANIFEST.json [--force]
//   brindle-pack --help | --version

#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle::pack {

struct PackArguments {
    enum class Action { Pack, Init, Help, Version };
    Action action = Action::Pack;
    std::string manifest;  // as given, UTF-8; init: the manifest to write
    std::string stub;      // empty: looked for (see stub_search.h)
    std::string output;    // the package to write
    std::string folder;    // init: the folder the manifest installs
    bool force = false;    // init: replace an existing manifest
};

// `args` without the program's name. An error is a usage error.
Expected<PackArguments> parse_pack_arguments(std::span<const std::string_view> args);

extern const char* const kPackUsage;

}  // namespace brindle::pack

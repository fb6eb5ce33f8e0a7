#pragma once
// Where the packer takes its stub from when the command line names none.
// The stub is the 32-bit Windows brindle.exe; it ships in three ways, and
// each has its place relative to the packer:
//  - an installed tree:  PREFIX/bin/brindle-pack and
//                        PREFIX/share/brindle/stub/brindle.exe;
//  - the Windows download: brindle-pack.exe with brindle.exe beside it;
//  - a build tree: the stub the build was configured with (a path compiled
//    into the packer).
// The order: --stub, $BRINDLE_STUB, the installed place, beside the packer,
// the build's stub. The first two are taken as given; of the others the
// first that holds a file.

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle::pack {

inline constexpr std::string_view kStubVariable = "BRINDLE_STUB";
// Below an installation prefix, with '/' between the names.
inline constexpr std::u16string_view kInstalledStub = u"share/brindle/stub/brindle.exe";
inline constexpr std::u16string_view kStubName = u"brindle.exe";

struct StubSearch {
    std::u16string given;        // --stub; empty when not given
    std::u16string environment;  // $BRINDLE_STUB; empty when unset
    std::u16string program;      // the packer's own file, absolute; empty when unknown
    std::u16string built;        // the build's stub; empty when it was built without one
    char16_t separator = u'/';   // the system's, for the paths made here
};

struct StubPlace {
    std::u16string path;
    std::string origin;  // "given with --stub", "installed with the packer"...
};

// The places looked at, in order, without --stub and $BRINDLE_STUB.
std::vector<StubPlace> stub_places(const StubSearch& search);

// The stub to pack with. The error (none found, or $BRINDLE_STUB naming
// nothing) says where the stub would be and how to get one.
Expected<StubPlace> find_stub(FileSystem& fs, const StubSearch& search);

}  // namespace brindle::pack

#pragma once
// The look at a package before a run writes anything: the file is walked
// as far as this build knows its layouts, and a package found damaged is
// refused. The engine checks again while it loads and runs; walking first
// also catches damage behind the header (a body running past the end, a
// cut-off payload end) before the first change instead of in the middle of
// the installation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/expected.h"
#include "engine/package_inspector.h"
#include "platform/file_system.h"

namespace brindle {

struct PackageCheck {
    // Empty when the package may run; otherwise why it is refused.
    std::string damage;
    // The "V1" mode byte (1 installer, 2 uninstaller) when there is one.
    std::optional<uint8_t> mode;
    // The "V1" uninstall path: the game folder an uninstaller was written
    // for.
    std::u16string uninstall_path;
};

// Fails when the file cannot be opened or read.
Expected<PackageCheck> check_package(FileSystem& files, std::u16string_view path);

// Why the file named as a package may not run, and the exit status for it.
struct PackageRefusal {
    int exit_status;
    std::u16string why;
};

// The file named as a package, looked at before anything runs, the same
// way by every program: the first look (missing, a folder, no program at
// all: the wrong file was named, a usage error), then the walk (unreadable:
// failed; damaged: damaged). `shown` names the file in the refusal, as a
// `what` ("package", "uninstaller").
std::variant<PackageCheck, PackageRefusal> look_at_package(FileSystem& files, std::u16string_view path,
                                                           std::u16string_view shown,
                                                           std::u16string_view what = u"package");

// The mode byte of the inspected file's "V1" entry, read through `source`.
Expected<std::optional<uint8_t>> description_mode(ByteSource& source, const PackageInspection& inspection);
// The uninstall path of the inspected file's "V1" entry; empty without one.
Expected<std::u16string> description_uninstall_path(ByteSource& source, const PackageInspection& inspection);

}  // namespace brindle

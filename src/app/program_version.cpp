/*
 * Converts the build's version to UTF-16 once, on first call, and builds the label from it.
 */
#include "app/program_version.h"

#include "base/text.h"

namespace brindle {

std::u16string_view ProgramVersion() {
    static const std::u16string version = utf8_to_utf16(BRINDLE_VERSION);
    return version;
}

std::u16string VersionText() { return u"Brindle v" + std::u16string(ProgramVersion()); }

}  // namespace brindle

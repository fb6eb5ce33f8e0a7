#include "brindle-cli/inspect_command.h"

#include "base/text.h"
#include "brindle-cli/inspect_output.h"
#include "brindle-cli/inspect_report.h"
#include "common/exit_codes.h"
#include "common/native_program.h"
#include "common/program_folders.h"
#include "platform/file_util.h"
#include "platform/native_file_system.h"

namespace brindle {

int run_inspect(std::u16string_view path, bool json, Console& console) {
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    const std::u16string shown = u"'" + native_path_text(path) + u"'";
    if (!file_exists(*files, path)) {
        console.error(u"brindle-cli: cannot find " + shown);
        return exit_code::kUsage;
    }
    const auto absolute = absolute_path(*files, path, kNativeSeparator);
    auto report = inspect_file(*files, absolute ? *absolute : std::u16string(path));
    if (!report) {
        console.error(u"brindle-cli: cannot read " + shown + u": " + utf8_to_utf16(report.error().message));
        return exit_code::kFailed;
    }
    if (json) {
        write_text(OutputStream::Out, utf8_to_utf16(inspect_json(*report)));
    } else {
        write_text(OutputStream::Out, inspect_text(*report));
    }
    switch (report->verdict) {
        case InspectVerdict::Intact:
        case InspectVerdict::Interrupted: return exit_code::kDone;
        case InspectVerdict::Unchecked: return exit_code::kFailed;
        case InspectVerdict::Damaged: return exit_code::kDamaged;
    }
    return exit_code::kFailed;
}

}  // namespace brindle

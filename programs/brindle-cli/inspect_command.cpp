/*
 * Runs the inspect subcommand. A path that package_file_refusal rejects ends at once with the
 * usage code. Otherwise inspect_file builds the report from the absolute path, falling back to the
 * path as given, and the report is printed as JSON or as text. When --screenshots is set, the
 * pictures are then written. The report's verdict decides the exit code.
 */
#include "brindle-cli/inspect_command.h"

#include "base/terminal_text.h"
#include "base/text.h"
#include "brindle-cli/inspect_output.h"
#include "brindle-cli/inspect_pictures.h"
#include "brindle-cli/inspect_report.h"
#include "common/package_file_check.h"
#include "common/exit_codes.h"
#include "common/native_program.h"
#include "common/program_folders.h"
#include "platform/file_util.h"
#include "platform/native_file_system.h"

namespace brindle {

int run_inspect(std::u16string_view path, const InspectOptions& options, Console& console) {
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    const std::u16string shown = u"'" + native_path_text(path) + u"'";
    if (auto refusal = package_file_refusal(*files, path, shown)) {
        console.error(u"brindle-cli: " + *refusal);
        return exit_code::kUsage;
    }
    const auto absolute = absolute_path(*files, path, kNativeSeparator);
    auto report = inspect_file(*files, absolute ? *absolute : std::u16string(path), options.files);
    if (!report) {
        console.error(u"brindle-cli: cannot read " + shown + u": " + utf8_to_utf16(report.error().message));
        return exit_code::kFailed;
    }
    if (options.json) {
        write_text(OutputStream::Out, utf8_to_utf16(inspect_json(*report)));
    } else {
        // Only the text form is passed through strip_terminal_controls. The JSON form is written
        // as inspect_json returns it.
        write_text(OutputStream::Out, strip_terminal_controls(inspect_text(*report)));
    }
    // The pictures are written after the report has been printed. A failed write still leaves the
    // full report on standard output but ends with kFailed.
    if (!options.screenshots.empty()) {
        const auto folder = absolute_path(*files, options.screenshots, kNativeSeparator);
        // A folder that cannot be made absolute is carried as the same kind of error as a failed
        // write, so both get one message.
        auto written = folder ? write_inspected_pictures(*files, *report, *folder)
                              : Expected<std::vector<std::u16string>>(folder.error());
        if (!written) {
            console.error(u"brindle-cli: the pictures could not be written into '" +
                          native_path_text(options.screenshots) + u"': " + utf8_to_utf16(written.error().message));
            return exit_code::kFailed;
        }
        // The report on standard output stays one document (JSON); the
        // written files are listed on the error stream.
        for (const std::u16string& file : *written) console.error(u"wrote " + native_path_text(file));
    }
    switch (report->verdict) {
        case InspectVerdict::Intact:
        // An interrupted uninstaller exits with 0, like an intact file.
        case InspectVerdict::Interrupted: return exit_code::kDone;
        case InspectVerdict::Unchecked: return exit_code::kFailed;
        case InspectVerdict::Damaged: return exit_code::kDamaged;
    }
    // This is reached only for a verdict outside the four enumerators.
    return exit_code::kFailed;
}

}  // namespace brindle

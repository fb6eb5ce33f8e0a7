/*
 * Carries out the img subcommand. parse_img_arguments turns the words after "img" into an
 * ImgArguments, and run_img opens the archive for reading through the native file system, then
 * hands it to list, verify or extract. Each path ends in an exit code. An archive that cannot be
 * opened maps to usage (no such file or path), damaged (an error with code 0) or failed (any other
 * error). Extract checks the entry's range against the archive's size, then copies its bytes in 1
 * MiB chunks into a file named by --out or by the entry itself.
 */
#include "brindle-cli/img_command.h"

#include <cstdio>
#include <vector>

#include "actions/img_archive.h"
#include "base/path.h"
#include "base/text.h"
#include "common/exit_codes.h"
#include "engine/package_path.h"
#include "platform/native_file_system.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

std::u16string number_text(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }

// Pads on the left only, so "42" at width 5 becomes "   42". A text already as wide as `width` or
// wider is returned unchanged, which pushes that row's later columns right instead of cutting
// digits.
std::u16string padded_left(std::u16string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), u' ');
    return text;
}

// An error that carries code 0 comes with no system error, and is taken as a damaged archive
// rather than a failed read.
int open_error(Console& console, const Error& error) {
    console.error(u"brindle-cli img: " + utf8_to_utf16(error.message));
    const bool missing = error.code == win_error::kFileNotFound || error.code == win_error::kPathNotFound;
    return missing ? exit_code::kUsage : error.code == 0 ? exit_code::kDamaged : exit_code::kFailed;
}

// The offset and size columns print the entry's stored Offset and Size. Extract works from
// ByteOffset() and ByteSize() instead. A name whose Terminated flag is false is marked " (no
// NUL)".
int list(ImgArchive& archive, Console& console) {
    const auto& entries = archive.Entries();
    console.line(number_text(entries.size()) + u" entries");
    console.line(u"index   offset     size  name");
    for (size_t i = 0; i < entries.size(); ++i) {
        const ImgEntry& e = entries[i];
        console.line(padded_left(number_text(i), 5) + u"  " + padded_left(number_text(e.Offset), 7) + u"  " +
                     padded_left(number_text(e.Size), 7) + u"  " + img_name_text(e.Name) +
                     (e.Terminated ? u"" : u" (no NUL)"));
    }
    return exit_code::kDone;
}

// The fault lines go to standard output and the count goes to the error stream. Any fault at all
// gives kDamaged.
int verify(ImgArchive& archive, Console& console) {
    const std::vector<std::string> faults = img_directory_faults(archive.Directory());
    if (faults.empty()) {
        console.line(archive.Path() + u": " + number_text(archive.Entries().size()) +
                     u" entries, directory intact");
        return exit_code::kDone;
    }
    for (const std::string& fault : faults) console.line(utf8_to_utf16(fault));
    console.error(archive.Path() + u": " + number_text(faults.size()) + u" fault(s); the installer would not edit it");
    return exit_code::kDamaged;
}

int extract(FileSystem& files, ImgArchive& archive, const ImgArguments& args, Console& console) {
    auto name = img_name_bytes(args.name);
    // When img_name_bytes cannot turn the given name into archive bytes, the lookup is skipped and
    // the run ends with the same "no entry" message as a name that is absent.
    const auto found = name ? archive.FindIgnoreCase(*name) : std::nullopt;
    if (!found) {
        console.error(u"brindle-cli img: no entry named \"" + args.name + u"\" in " + archive.Path());
        return exit_code::kFailed;
    }
    // The entry is copied out of Entries() so that later calls on the archive leave it as it is.
    const ImgEntry entry = archive.Entries()[*found];
    // The range is checked against the directory's FileSize before any read. An entry pointing
    // beyond the file is reported as damaged, not as a short copy.
    if (entry.ByteOffset() + entry.ByteSize() > archive.Directory().FileSize) {
        console.error(u"brindle-cli img: entry \"" + args.name + u"\" lies past the end of the archive");
        return exit_code::kDamaged;
    }
    const std::u16string out = args.out.empty() ? img_name_text(entry.Name) : args.out;
    // A name from the archive becomes a file name only when it is a plain
    // one: no folders, devices or streams.
    if (args.out.empty()) {
        // Only a name taken from the archive goes through check_package_name. A path given with
        // --out is used as typed.
        if (Status plain = check_package_name(out); !plain) {
            console.error(u"brindle-cli img: " + utf8_to_utf16(plain.error().message) + u"; name the file with --out");
            return exit_code::kFailed;
        }
    }
    // The copy runs in a lambda so that each BRINDLE_TRY and BRINDLE_CHECK returns its error into
    // `done` and the failure is reported once, below.
    Status done = [&]() -> Status {
        BRINDLE_TRY(File* in, archive.SeekEntryData(*found));
        // CreateAlways replaces an existing file of that name.
        BRINDLE_TRY(auto target, files.open(out, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
        std::vector<uint8_t> buffer(1 << 20);
        for (uint64_t left = entry.ByteSize(); left > 0;) {
            // Each read asks for at most the buffer's size. An entry of 2.5 MiB is read as 1 MiB,
            // 1 MiB and 0.5 MiB.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), left));
            BRINDLE_TRY(const size_t got, in->read(std::span(buffer).first(n)));
            // A read of zero bytes while bytes are still owed means the file is shorter than the
            // entry. Without this check the loop would never end.
            if (got == 0) return make_error("the archive ends early");
            // Only the `got` bytes actually read are written, so a short read is followed by
            // another read for the rest.
            BRINDLE_CHECK(target->write(std::span(buffer).first(got)));
            left -= got;
        }
        return target->flush();
    }();
    if (!done) {
        console.error(u"brindle-cli img: " + out + u": " + utf8_to_utf16(done.error().message));
        return exit_code::kFailed;
    }
    console.line(img_name_text(entry.Name) + u": " + number_text(entry.ByteSize()) + u" bytes written to " + out);
    return exit_code::kDone;
}

}  // namespace

// The first word picks the action. --out is recognised only after "extract"; for list and verify
// it is rejected as an unknown option.
Expected<ImgArguments> parse_img_arguments(std::span<const std::u16string> args) {
    ImgArguments parsed;
    if (args.empty()) return make_error("img needs list, extract or verify");
    if (args[0] == u"list") {
        parsed.action = ImgAction::List;
    } else if (args[0] == u"extract") {
        parsed.action = ImgAction::Extract;
    } else if (args[0] == u"verify") {
        parsed.action = ImgAction::Verify;
    } else {
        return make_error("unknown img command '" + utf16_to_utf8(args[0]) + "' (list, extract or verify)");
    }
    std::vector<std::u16string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        if (parsed.action == ImgAction::Extract && args[i] == u"--out") {
            if (i + 1 >= args.size()) return make_error("--out needs a FILE");
            parsed.out = args[++i];
            continue;
        }
        // A lone "-" is one character long, so it passes this test and is kept as a positional
        // word.
        if (args[i].size() > 1 && args[i][0] == u'-') {
            return make_error("unknown option '" + utf16_to_utf8(args[i]) + "' for img " + utf16_to_utf8(args[0]));
        }
        positional.push_back(args[i]);
    }
    // Extract needs exactly ARCHIVE and NAME, and the other actions need exactly ARCHIVE. "extract
    // a.img" with no name, or "list a.img b.img", is an error.
    const size_t wanted = parsed.action == ImgAction::Extract ? 2 : 1;
    if (positional.size() != wanted) {
        return make_error(parsed.action == ImgAction::Extract ? "img extract needs ARCHIVE and NAME"
                                                              : "img " + utf16_to_utf8(args[0]) + " needs one ARCHIVE");
    }
    parsed.archive = positional[0];
    if (wanted == 2) parsed.name = positional[1];
    return parsed;
}

int run_img(const ImgArguments& args, Console& console) {
    auto files = make_native_file_system();
    auto archive = ImgArchive::OpenForReading(*files, args.archive);
    if (!archive) return open_error(console, archive.error());
    switch (args.action) {
        case ImgAction::List:
            return list(**archive, console);
        case ImgAction::Verify:
            return verify(**archive, console);
        case ImgAction::Extract:
            return extract(*files, **archive, args, console);
    }
    // This is reached only for an action value outside the three enumerators.
    return exit_code::kUsage;
}

}  // namespace brindle

// brindle-pack: builds a mod package from a manifest and a stub program, or
// writes a manifest to start from for a folder of a mod's files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "brindle-pack/manifest_init.h"
#include "brindle-pack/pack_arguments.h"
#include "brindle-pack/pack_job.h"
#include "brindle-pack/stub_search.h"
#include "common/native_program.h"
#include "platform/native_file_system.h"

#ifndef BRINDLE_BUILT_STUB
// Without a configured path, the build-time candidate is empty text.
#define BRINDLE_BUILT_STUB ""
#endif

namespace {

using namespace brindle;

// Usage errors end with 2 and are kept apart from failures while running, which end with 1.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void say(OutputStream stream, const std::string& utf8) { write_text(stream, utf8_to_utf16(utf8)); }

// Reads the stub variable from the environment; an unset variable gives an empty string. On
// Windows the wide form is read so a non-ASCII path arrives intact, and wchar_t text is taken as
// char16_t because both hold UTF-16 there.
std::u16string stub_variable() {
#ifdef _WIN32
    const wchar_t* value = ::_wgetenv(L"BRINDLE_STUB");
    return value == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(value));
#else
    const char* value = std::getenv(std::string(pack::kStubVariable).c_str());
    return value == nullptr ? std::u16string() : utf8_to_utf16(value);
#endif
}

// The summary counts the files that went into the manifest and chooses "file" or "files" to match.
int run_init(FileSystem& fs, const pack::PackArguments& args) {
    const auto summary = pack::run_init_job(fs, {utf8_to_utf16(args.folder), utf8_to_utf16(args.manifest), args.force});
    if (!summary) {
        say(OutputStream::Err, "brindle-pack: " + summary.error().message + "\n");
        return kExitFailed;
    }
    say(OutputStream::Out, "brindle-pack: wrote " + args.manifest + ": " + std::to_string(summary->files) +
                               (summary->files == 1 ? " file" : " files") +
                               " to their places below the game folder. Fill in the description (name, game_id, "
                               "texts), then: brindle-pack " + args.manifest + " -o MOD.exe\n");
    return kExitDone;
}

// The candidates are the --stub argument, the environment variable, this program's own path and
// the build-time path. find_stub decides which one wins and reports where it came from.
int run_pack(FileSystem& fs, const pack::PackArguments& args) {
    pack::StubSearch search;
    search.given = utf8_to_utf16(args.stub);
    search.environment = stub_variable();
    if (auto self = own_program_path()) search.program = std::move(*self);
    search.built = utf8_to_utf16(BRINDLE_BUILT_STUB);
    search.separator = kNativeSeparator;
    const auto stub = pack::find_stub(fs, search);
    if (!stub) {
        say(OutputStream::Err, "brindle-pack: " + stub.error().message + "\n");
        return kExitFailed;
    }
    // The chosen stub is named only when none was given, since otherwise the user cannot tell
    // which one was taken.
    if (args.stub.empty()) {
        say(OutputStream::Out, "brindle-pack: stub " + utf16_to_utf8(stub->path) + " (" + stub->origin + ")\n");
    }

    const pack::PackJob job{utf8_to_utf16(args.manifest), stub->path, utf8_to_utf16(args.output)};
    const auto summary = pack::run_pack_job(fs, job);
    if (!summary) {
        say(OutputStream::Err, "brindle-pack: " + summary.error().message + "\n");
        return kExitFailed;
    }
    // snprintf cuts off any text beyond the 256 bytes; the numbers and fixed words fit well within
    // that.
    char line[256];
    std::snprintf(line, sizeof line, ": %llu bytes (program image %lu bytes, %zu header %s, %zu %s)\n",
                  static_cast<unsigned long long>(summary->size), static_cast<unsigned long>(summary->data_offset),
                  summary->header.size(), summary->header.size() == 1 ? "entry" : "entries", summary->records.size(),
                  summary->records.size() == 1 ? "record" : "records");
    say(OutputStream::Out, "brindle-pack: wrote " + args.output + line);
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    // UTF-8 throughout: Windows hands the arguments over as UTF-16.
    std::vector<std::string> texts;
    // Each argument is converted once, and the string_views below point into `texts`, which must
    // stay alive while they are used.
    for (const std::u16string& arg : program_arguments(argc, argv)) texts.push_back(utf16_to_utf8(arg));
    const std::vector<std::string_view> args(texts.begin(), texts.end());
    auto parsed = pack::parse_pack_arguments(args);
    if (!parsed) {
        say(OutputStream::Err, "brindle-pack: " + parsed.error().message + " (see --help)\n");
        return kExitUsage;
    }
    // The native file system is made only once parsing has succeeded.
    const auto fs = make_native_file_system();
    switch (parsed->action) {
        case pack::PackArguments::Action::Help: say(OutputStream::Out, pack::kPackUsage); return kExitDone;
        case pack::PackArguments::Action::Version:
            say(OutputStream::Out, std::string("brindle-pack ") + BRINDLE_VERSION + "\n");
            return kExitDone;
        case pack::PackArguments::Action::Init: return run_init(*fs, *parsed);
        case pack::PackArguments::Action::Pack: return run_pack(*fs, *parsed);
    }
    // Reached only by an action value outside the named cases.
    return kExitFailed;
}

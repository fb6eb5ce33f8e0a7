// brindle-pack: builds a mod package from a manifest and a stub program.
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "brindle-pack/pack_arguments.h"
#include "brindle-pack/pack_job.h"
#include "platform/native_file_system.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace brindle;
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = pack::parse_pack_arguments(args);
    if (!parsed) {
        std::fprintf(stderr, "brindle-pack: %s (see --help)\n", parsed.error().message.c_str());
        return kExitUsage;
    }
    switch (parsed->action) {
        case pack::PackArguments::Action::Help: std::fputs(pack::kPackUsage, stdout); return kExitDone;
        case pack::PackArguments::Action::Version: std::printf("brindle-pack %s\n", BRINDLE_VERSION); return kExitDone;
        case pack::PackArguments::Action::Pack: break;
    }

    const auto fs = make_native_file_system();
    const pack::PackJob job{u16(parsed->manifest), u16(parsed->stub), u16(parsed->output)};
    const auto summary = pack::run_pack_job(*fs, job);
    if (!summary) {
        std::fprintf(stderr, "brindle-pack: %s\n", summary.error().message.c_str());
        return kExitFailed;
    }
    std::printf("brindle-pack: wrote %s: %llu bytes (program image %lu bytes, %zu header %s, %zu %s)\n",
                parsed->output.c_str(), static_cast<unsigned long long>(summary->size),
                static_cast<unsigned long>(summary->data_offset), summary->header.size(),
                summary->header.size() == 1 ? "entry" : "entries", summary->records.size(),
                summary->records.size() == 1 ? "record" : "records");
    return kExitDone;
}

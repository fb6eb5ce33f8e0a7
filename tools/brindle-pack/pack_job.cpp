/*
 * Runs one pack. It reads the manifest and parses it with paths resolved from the manifest's
 * folder, then reads the stub. It writes the package under the output name plus kPartialSuffix,
 * renames that file onto the output and flushes the folder. Manifest and stub problems come up
 * before any file is created.
 */
#include "brindle-pack/pack_job.h"

#include <utility>

#include "base/path.h"
#include "base/text.h"
#include "brindle-pack/manifest_context.h"
#include "brindle-pack/pack_manifest.h"
#include "platform/file_util.h"

namespace brindle::pack {

namespace {

// Prefixes the name of the input that failed, as in "stub: ...".
Error in_context(Error error, std::string_view context) {
    error.message = std::string(context) + ": " + error.message;
    return error;
}

// Writes and flushes the package into `path`, closing it before returning:
// Windows cannot rename a file that is still open.
Expected<PackageSummary> write_and_flush(FileSystem& fs, std::u16string_view path, std::span<const uint8_t> stub,
                                         const PackPlan& plan) {
    BRINDLE_TRY(const auto file, fs.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
    BRINDLE_TRY(PackageSummary summary, write_package(*file, stub, plan.header, plan.records));
    BRINDLE_CHECK(file->flush());
    return summary;
}

}  // namespace

Expected<PackageSummary> run_pack_job(FileSystem& fs, const PackJob& job) {
    auto manifest_bytes = read_file(fs, job.manifest, kMaxManifestSize);
    if (!manifest_bytes) return in_context(std::move(manifest_bytes).error(), "manifest");
    const std::string_view manifest_text(reinterpret_cast<const char*>(manifest_bytes->data()), manifest_bytes->size());
    const ManifestContext context{fs, std::u16string(path_parent(job.manifest))};
    BRINDLE_TRY(const PackPlan plan, parse_manifest(manifest_text, context));

    auto stub = read_file(fs, job.stub, kMaxStubSize);
    if (!stub) return in_context(std::move(stub).error(), "stub");

    std::u16string partial = job.output + std::u16string(kPartialSuffix);
    auto summary = write_and_flush(fs, partial, *stub, plan);
    // On failure the partial file is removed; a failed removal is ignored so that the write error
    // is what gets reported.
    if (!summary) {
        (void)fs.remove_file(partial);
        return summary;
    }
    if (Status moved = fs.rename(partial, job.output, true); !moved) {
        (void)fs.remove_file(partial);
        return moved.error();
    }
    const std::u16string_view folder = path_parent(job.output);
    // The folder is flushed after the rename; an output with no folder part flushes ".".
    BRINDLE_CHECK(fs.flush_folder(folder.empty() ? u"." : folder));
    return summary;
}

}  // namespace brindle::pack

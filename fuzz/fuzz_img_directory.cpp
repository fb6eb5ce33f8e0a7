// An IMG archive's directory: read, judged, opened for reading and for
// editing; an archive accepted for editing takes an addition, a
// replacement, a removal and the mark entry, and must still be sound.

#include <string>

#include "actions/img_archive.h"
#include "actions/img_directory.h"
#include "engine/engine_test_support.h"
#include "fuzz_support.h"
#include "platform/file_util.h"

namespace {

using namespace brindle;

// Both the reading checks and the edits work on this one path in the fake file system.
constexpr std::u16string_view kArchive = u"\\game\\models\\gta3.img";

// Writes `size` bytes of 'm' as an entry's data; a failed write fails the Add or Replace that
// called it.
Status fill(File& out, uint64_t size) {
    const std::string bytes(static_cast<size_t>(size), 'm');
    return out.write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Each refused step returns quietly, because a refusal is no fault. Only an archive left unsound
// or holding a wrong count fails.
void edit(FileSystem& files) {
    auto archive = ImgArchive::OpenForEditing(files, std::u16string(kArchive));
    if (!archive) return;
    ImgArchive& img = **archive;
    // Opening for editing is taken to mean the directory has no faults.
    if (!img_directory_faults(img.Directory()).empty()) fuzz::fail("an unsound archive was opened for editing");
    const size_t before = img.Entries().size();
    if (!img.Add("fuzz.dff", 3000, fill)) return;
    if (!img.FindIgnoreCase("FUZZ.DFF")) fuzz::fail("a staged entry is not found");
    // An archive that was empty has no entry 0, so the Replace is skipped.
    if (before > 0 && !img.Replace(0, 5000, fill, ImgArchive::Placement::FreeSpace)) return;
    if (!img.Commit()) return;
    // After the Add the count is at least one, so the index cannot wrap.
    if (!img.Remove(img.Entries().size() - 1)) return;
    const auto marked = img.WriteMetka();
    if (!marked) return;
    // The editing archive is dropped before the file is opened again for reading.
    archive->reset();

    auto file = files.open(kArchive, FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
    if (!file) fuzz::fail("the edited archive cannot be opened");
    auto directory = read_img_directory(**file);
    if (!directory) fuzz::fail("the edited archive's directory does not read");
    if (!img_directory_faults(*directory).empty()) fuzz::fail("an edit left the archive unsound");
    // Adding one entry and removing one cancel out, so only the mark changes the count. For
    // example, 5 before, with the mark written, must give 6.
    if (directory->Entries.size() != before + (*marked ? 1 : 0)) fuzz::fail("the edits left a wrong number of entries");
}

}  // namespace

// The fuzzer's bytes become the archive file whole.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brindle;
    engine_test::TestServices env;
    if (!create_folders(env.files, u"\\game\\models")) fuzz::fail("folders");
    engine_test::put_file(env.files, kArchive, std::vector<uint8_t>(data, data + size));
    {
        // The read-only file closes at the end of this block, before the archive is opened again.
        auto file = env.files.open(kArchive, FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
        if (!file) fuzz::fail("the archive cannot be opened");
        if (auto directory = read_img_directory(**file)) {
            (void)img_directory_faults(*directory);
            (void)directory->EndSector();
        }
    }
    if (auto archive = ImgArchive::OpenForReading(env.files, std::u16string(kArchive))) {
        // Only the first 64 entries are sought, so a huge directory does not eat the fuzzer's
        // time.
        for (size_t i = 0; i < (*archive)->Entries().size() && i < 64; ++i) (void)(*archive)->SeekEntryData(i);
    }
    edit(env.files);
    return 0;
}

/*
 * Shared helpers for the benchmark programs: fatal error reporting, a scratch folder,
 * pseudo-random test data, plain file writes, building an installable package, and a wrapper that
 * runs the engine's action manager. A package is the test stub image, then one header entry tagged
 * 'V' version 1 holding the encoded mod description, then the caller's records. Record bodies are
 * callbacks that write_package invokes while it writes the file. BenchInstall passes its fake
 * dialogs, shell and self-delete members to the manager, so callers must attach their actions to
 * Manager() before calling Install.
 */
#include "bench_package.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actions/copy_record.h"
#include "base/bytes.h"
#include "base/text.h"
#include "engine/pe_test_image.h"
#include "presentation/mod_description_record.h"

namespace brindle::bench {

namespace fs = std::filesystem;

namespace {
// Used as the message prefix by die() until main calls set_program_name.
std::string g_program = "bench";
}  // namespace

void set_program_name(std::string name) { g_program = std::move(name); }

void die(const std::string& what, const std::string& why) {
    // Every fatal path in the benchmarks ends here: one line on stderr, then exit status 1, with
    // no cleanup of scratch folders.
    std::fprintf(stderr, "%s: %s: %s\n", g_program.c_str(), what.c_str(), why.c_str());
    std::exit(1);
}

void die(const std::string& what, const Error& error) { die(what, error.message); }

fs::path make_scratch_folder(const std::string& prefix) {
    // mkdtemp needs a template ending in six X characters and rewrites them in place, so returning
    // pattern afterwards yields the folder it actually created.
    std::string pattern = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) die("create a temporary folder", pattern);
    return pattern;
}

void fill_pattern(std::vector<uint8_t>& buffer, uint64_t& state) {
    // Only whole 8-byte groups are filled. A 13-byte buffer gets bytes 0 to 7, and bytes 8 to 12
    // keep their old contents.
    for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
        // state is advanced once per group and written back through the reference, so the next
        // call continues the sequence and successive buffers differ.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Stores the new state lowest byte first.
        for (int b = 0; b < 8; ++b) buffer[i + b] = static_cast<uint8_t>(state >> (8 * b));
    }
}

void write_plain(const fs::path& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die("create " + path.string(), std::strerror(errno));
    size_t done = 0;
    // write may accept fewer bytes than asked for, so the loop resumes from done. A return of zero
    // or less ends the program instead of looping.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) die("write " + path.string(), std::strerror(errno));
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void write_bench_package(FileSystem& files, const fs::path& path, const std::string& modName,
                         const std::vector<PackageEntry>& records) {
    pe_test::PeTestOptions options;
    options.resources = pe_test::package_resources(0);
    const std::vector<uint8_t> stub = pe_test::build_pe_image(options).bytes;

    ModDescriptionRecord description;
    description.mod_name = modName;
    description.game_id = 2;
    // The callback captures description by reference. It stays valid here because write_package
    // below invokes it before this function returns.
    const std::vector<PackageEntry> header = {{{'V', 1}, [&](RecordBodyWriter& body) -> Status {
                                                   ByteWriter bytes;
                                                   BRINDLE_CHECK(description.encode(bytes));
                                                   return body.write(bytes.data());
                                               }}};
    // CreateAlways replaces any package already at path.
    auto out = files.open(utf8_to_utf16(path.string()), FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
    if (!out) die("create the package", out.error().message);
    auto written = write_package(**out, stub, header, records);
    if (!written) die("write the package", written.error().message);
}

PackageEntry copy_record_of(FileSystem& files, const fs::path& source, const std::vector<std::string>& names) {
    // source and names are captured by value because the returned entry outlives this call. files
    // is captured by reference, so the FileSystem must outlive every use of the entry.
    return {{'N', 1}, [&files, source, names](RecordBodyWriter& body) -> Status {
                // Body layout: the file count, then for each file its entry header followed by its
                // bytes.
                BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(names.size())));
                for (const std::string& name : names) {
                    const fs::path path = source / name;
                    std::string inRecord = name;
                    // Record paths use backslashes, so "d001/f00100.txt" is stored as
                    // "d001\f00100.txt".
                    std::replace(inRecord.begin(), inRecord.end(), '/', '\\');
                    ByteWriter head;
                    BRINDLE_CHECK(encode_copy_entry_header(
                        head, CopyEntryHeader{{utf8_to_utf16(inRecord), u""},
                                              static_cast<uint32_t>(fs::file_size(path))}));
                    BRINDLE_CHECK(body.write(head.data()));
                    // The copied byte count is not checked against the size written in the header.
                    BRINDLE_TRY(const uint64_t copied, body.copy_file(files, utf8_to_utf16(path.string())));
                    (void)copied;
                }
                return {};
            }};
}

// manager_ receives references to dialogs_, shell_ and selfDelete_. These are declared before it
// in the class, so they are constructed first. The shell's documents folder is the game folder
// plus "/documents".
BenchInstall::BenchInstall(FileSystem& files, const fs::path& game)
    : shell_(utf8_to_utf16(game.string()) + u"/documents", nullptr),
      manager_(EngineServices{files, dialogs_, shell_, selfDelete_}),
      description_(files) {
    description_.SetActionManager(&manager_);
    manager_.SetAutoInstall(true);
    manager_.wCurrentLanguage(u"EN");
    manager_.wGamePath(utf8_to_utf16(game.string()));
}

void BenchInstall::Install(const fs::path& package, const fs::path& uninstaller) {
    manager_.SetFileName(utf8_to_utf16(package.string()));
    manager_.SetUninstallFile(utf8_to_utf16(uninstaller.string()));
    // Backups of replaced files are only requested when an uninstaller path is given.
    manager_.SetCreatingBacup(!uninstaller.empty());
    if (Status loaded = manager_.LoadData(); !loaded) die("load " + package.string(), loaded.error().message);
    // Anything other than a completed run is fatal, reported with the manager's last error.
    if (manager_.Start() != RunOutcome::Completed) die("run " + package.string(), manager_.LastError().message);
}

}  // namespace brindle::bench

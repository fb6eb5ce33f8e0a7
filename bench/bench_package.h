#pragma once
// What the benchmarks share: a scratch folder, bytes that do not compress
// to nothing, the package they install (the test stub program, a "V1"
// description and records the caller writes), copy records of files on
// disk, and an engine run on fake dialogs, shell and self-deletion with the
// file service the benchmark chooses.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/expected.h"
#include "engine/action_manager.h"
#include "engine/package_writer.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_self_delete.h"
#include "platform/fake/fake_shell.h"
#include "platform/file_system.h"
#include "presentation/mod_description_data.h"

namespace brindle::bench {

// Ends the program with "<program>: <what>: <why>".
[[noreturn]] void die(const std::string& what, const std::string& why);
[[noreturn]] void die(const std::string& what, const Error& error);
// The program's name in the messages of die(); set once by main.
void set_program_name(std::string name);

// A new empty folder below the temporary folder, named after `prefix`.
std::filesystem::path make_scratch_folder(const std::string& prefix);

// Fills `buffer` (a multiple of 8 bytes is filled; the rest is left) from a
// linear congruential sequence that continues from `state`.
void fill_pattern(std::vector<uint8_t>& buffer, uint64_t& state);

// Writes `bytes` to a new file at `path` with plain system calls.
void write_plain(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A package at `path`: the test stub program, a "V1" header entry naming
// the mod `modName` (game 2, installer mode), then `records`.
void write_bench_package(FileSystem& files, const std::filesystem::path& path, const std::string& modName,
                         const std::vector<PackageEntry>& records);

// One copy record ("N1") holding the files `names` ('/'-separated, below
// `source`), each streamed from disk as the packer does.
PackageEntry copy_record_of(FileSystem& files, const std::filesystem::path& source,
                            const std::vector<std::string>& names);

// An engine run on fake services: a manager with the mod description data
// linked, in automatic mode, in English. The caller links its install
// actions to Manager() before Install().
class BenchInstall {
public:
    BenchInstall(FileSystem& files, const std::filesystem::path& game);
    BenchInstall(const BenchInstall&) = delete;
    BenchInstall& operator=(const BenchInstall&) = delete;

    TQXActionManager& Manager() { return manager_; }

    // Loads `package` and runs it to completion; an uninstaller is written
    // to `uninstaller` unless it is empty. Any failure ends the program.
    void Install(const std::filesystem::path& package, const std::filesystem::path& uninstaller);

private:
    FakeDialogs dialogs_;
    FakeShell shell_;
    FakeSelfDelete selfDelete_;
    TQXActionManager manager_;
    TQXModDescriptionData description_;
};

}  // namespace brindle::bench

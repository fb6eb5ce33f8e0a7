#pragma once
// The scratch world of the crash harness: one mixed package built with
// brindle-pack, a generated game folder with a documents, home, XDG data
// and runtime folder and a registry database of its own (the start), and a
// run folder that every trial copies afresh from the start, always at the
// same path so that the files the programs write come out the same.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "crash/harness_process.h"
#include "crash/world_state.h"

namespace brindle::crash {

struct HarnessPrograms {
    fs::path cli;
    fs::path pack;
    fs::path shim;  // the preloaded fault library
};

// What the preloaded library does in one run (see fault_shim.c).
struct ShimPlan {
    // StraceKill: not the library but strace's syscall tampering kills the
    // program, at the Nth call of any one of the file system calls (each
    // call counted on its own), whatever library made it.
    enum class Mode { Off, Count, Kill, Error, StraceKill } mode = Mode::Off;
    uint64_t at = 0;
    std::string error;  // ENOSPC, EACCES or EIO

    static ShimPlan Count() { return {Mode::Count, 0, {}}; }
    static ShimPlan Kill(uint64_t at) { return {Mode::Kill, at, {}}; }
    static ShimPlan Fail(uint64_t at, std::string error) { return {Mode::Error, at, std::move(error)}; }
    static ShimPlan StraceKill(uint64_t at) { return {Mode::StraceKill, at, {}}; }
};

class CrashWorld {
public:
    // Builds everything below `root` (which must exist and be empty);
    // throws std::runtime_error when a step fails.
    // `entries`: how many the generated archive holds.
    CrashWorld(HarnessPrograms programs, fs::path root, uint32_t entries = 12);

    // The run folder back to the start.
    void ResetRun();
    ProgramEnd Install(const ShimPlan& shim = {});
    ProgramEnd Uninstall(const ShimPlan& shim = {});
    // Counts the operations of an install or uninstall run on the current
    // run folder (which it changes as the run does).
    uint64_t CountInstall();
    uint64_t CountUninstall();

    WorldState Capture();
    const WorldState& Start() const { return start_; }
    // What the first installation into the generated folder left for good.
    const std::vector<std::string>& Lasting() const { return lasting_; }

    fs::path RunGame() const { return root_ / "run" / "game"; }
    fs::path Uninstaller() const { return RunGame() / "Tessaly" / ("Uninstall " + packageName_); }
    // What a killed installation may leave before its uninstaller is in
    // place: the uninstaller's folder and its half-written frame.
    bool OnlyFrameResidue(const WorldState& state) const;
    // What an uninstall killed between removing its spent uninstaller and
    // the folder that held it leaves: that folder, empty.
    bool OnlyEmptyUninstallerFolder(const WorldState& state) const;
    const fs::path& Root() const { return root_; }

private:
    Environment Env(const ShimPlan& shim) const;
    void MakeTemplate(uint32_t entries);
    void MakePackage();
    uint64_t ReadCount();

    HarnessPrograms programs_;
    fs::path root_;
    std::string packageName_ = "crash mod.exe";
    fs::path package_;
    WorldState start_;
    std::vector<std::string> lasting_;
};

}  // namespace brindle::crash

#pragma once
// The two walks of the crash harness over one mixed installation:
//
// kill:   the installer is killed (SIGKILL, the write in progress torn in
//         half) at chosen operations; the partial uninstaller it left is
//         run, at some points itself killed once and run again; the
//         folders and the registry must come back to the start.
// faults: the installer's Nth file operation fails with ENOSPC, EACCES or
//         EIO; the run must end installed (exit 0, exactly the clean
//         result), rolled back (exit 1, exactly the start), or incomplete
//         (exit 4, naming exactly what differs from the start).

#include <cstdint>
#include <string>
#include <vector>

#include "crash/crash_world.h"

namespace brindle::crash {

struct WalkOptions {
    bool full = false;
    uint64_t seed = 1;
    uint64_t points = 0;  // 0: the form's own number
    std::vector<std::string> errors{"ENOSPC", "EACCES", "EIO"};
    bool verbose = false;
    bool strace = false;  // kill the installer through strace instead of the library
};

// Both return the number of trials that broke the promise (0 = all good)
// and print a summary on standard output.
int kill_walk(CrashWorld& world, const WalkOptions& options);
int fault_walk(CrashWorld& world, const WalkOptions& options);

// `count` points in 1..total, spread evenly: one drawn from each of
// `count` equal strata (all of them when count >= total).
std::vector<uint64_t> spread_points(uint64_t total, uint64_t count, uint64_t seed);

}  // namespace brindle::crash

/*
 * Drives the two crash walks over a CrashWorld. spread_points picks which numbered file operations
 * to break. For each point, a walk resets the world, runs the installer with a ShimPlan that kills
 * or fails it there, captures the folders and registry, and compares them with the start or with a
 * clean installation. Each walk first makes counting runs to learn how many operations there are,
 * so its points fall within a run. Problems are gathered per point as text lines and printed for
 * broken points, or for all points with --verbose. The number of broken points is returned for
 * main to add up.
 */
#include "crash/walks.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>

namespace brindle::crash {

namespace {

// Prints at most 20 lines, then how many were left out. For example, 25 lines print 20 and "... 5
// more".
void print_lines(const std::vector<std::string>& lines) {
    size_t shown = 0;
    for (const std::string& line : lines) {
        if (++shown > 20) {
            std::printf("      ... %zu more\n", lines.size() - 20);
            break;
        }
        std::printf("      %s\n", line.c_str());
    }
}

// The program's own words, indented, for a failure report.
void print_output(const ProgramEnd& end) {
    std::string text = end.out + end.err;
    // Keeps only the last 3000 characters of the combined output, the end the program wrote last.
    if (text.size() > 3000) text = text.substr(text.size() - 3000);
    std::printf("      --- output (%s) ---\n%s\n", end.Describe().c_str(), text.c_str());
}

}  // namespace

// Splits 1..total into count nearly equal buckets and picks one number in each, in ascending
// order, with a generator seeded by seed, so the same seed gives the same points. A count of 0, or
// one as large as total, yields every number. A total of 0 yields none.
std::vector<uint64_t> spread_points(uint64_t total, uint64_t count, uint64_t seed) {
    std::vector<uint64_t> points;
    if (total == 0) return points;
    if (count == 0 || count >= total) {
        for (uint64_t n = 1; n <= total; ++n) points.push_back(n);
        return points;
    }
    std::mt19937_64 random(seed);
    for (uint64_t i = 0; i < count; ++i) {
        // For example, total=100 and count=8 give bucket 0 as 1..12, bucket 1 as 13..25 and bucket
        // 7 as 88..100. Because count < total, every bucket holds at least one number.
        const uint64_t from = 1 + i * total / count;
        const uint64_t to = (i + 1) * total / count;  // inclusive
        points.push_back(from + random() % (to - from + 1));
    }
    return points;
}

int kill_walk(CrashWorld& world, const WalkOptions& options) {
    world.ResetRun();
    // These two runs only count. They set the range of kill points and the scale for uninstall
    // kill points.
    const uint64_t total = world.CountInstall();
    const uint64_t uninstallTotal = world.CountUninstall();
    // A value of 0 asks spread_points for every point.
    const uint64_t wanted = options.points != 0 ? options.points : options.full ? 0 : 8;
    const std::vector<uint64_t> points = spread_points(total, wanted, options.seed);
    std::printf("kill walk: the installation makes %llu file operations, its uninstall %llu; %zu kill points\n",
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(uninstallTotal),
                points.size());

    // A separate generator, seeded differently from spread_points, picks the uninstall kill
    // points, so the same seed repeats them too.
    std::mt19937_64 random(options.seed * 7919 + 1);
    int broken = 0;
    int restored = 0;
    int before_uninstaller = 0;
    int uninstall_kills = 0;
    int uninstall_kills_restored = 0;
    int empty_folder_left = 0;
    int installs_killed = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const uint64_t n = points[i];
        // The full form kills every uninstall once as well; the short one
        // every third.
        const bool kill_uninstall = options.full || i % 3 == 1;
        // Each point starts from the same world, so no earlier run's leftovers are counted against
        // it.
        world.ResetRun();
        const ProgramEnd installed = world.Install(options.strace ? ShimPlan::StraceKill(n) : ShimPlan::Kill(n));
        std::vector<std::string> problems;
        std::string story = "install " + installed.Describe();
        if (installed.Killed()) ++installs_killed;
        bool uninstall_killed = false;
        // strace counts each call on its own: a point past the last call of
        // every kind lets the installation finish.
        if (!installed.Killed() && installed.exit_code != 0) {
            problems.push_back("the install was not killed and ended with " + installed.Describe());
        }
        // With no uninstaller, the kill fell before the installer placed one. Only the residue
        // that OnlyFrameResidue accepts may then differ from the start.
        if (!fs::exists(world.Uninstaller())) {
            ++before_uninstaller;
            const WorldState state = world.Capture();
            story += ", no uninstaller";
            if (!world.OnlyFrameResidue(state)) {
                problems.push_back("killed before its uninstaller was in place, yet the folders changed:");
                for (const auto& line : differences(world.Start(), state)) problems.push_back("  " + line);
            }
        } else {
            if (kill_uninstall) {
                // Somewhere in the uninstall of what was done so far: its
                // length grows with the install's.
                const uint64_t reach = std::max<uint64_t>(1, uninstallTotal * n / std::max<uint64_t>(total, 1));
                const uint64_t m = 1 + random() % reach;
                const ProgramEnd first = world.Uninstall(ShimPlan::Kill(m));
                story += ", uninstall killed at " + std::to_string(m) + ": " + first.Describe();
                if (first.Killed()) {
                    uninstall_killed = true;
                    ++uninstall_kills;
                } else if (first.exit_code != 0) {
                    problems.push_back("the uninstall ended with " + first.Describe());
                    print_output(first);
                }
            }
            // A second, unkilled uninstall runs whenever an uninstaller is still there: after a
            // killed first run, or when no uninstall was killed.
            if (fs::exists(world.Uninstaller())) {
                const ProgramEnd uninstalled = world.Uninstall();
                story += ", uninstall " + uninstalled.Describe();
                if (uninstalled.exit_code != 0) {
                    problems.push_back("the uninstall ended with " + uninstalled.Describe());
                    print_output(uninstalled);
                }
            }
            const WorldState state = world.Capture();
            // One leftover is accepted: a killed uninstall whose rerun removed the uninstaller but
            // left its empty folder. It is counted apart and not as broken.
            if (uninstall_killed && !fs::exists(world.Uninstaller()) && world.OnlyEmptyUninstallerFolder(state)) {
                ++empty_folder_left;
                story += ", the empty uninstaller folder left";
            } else if (const auto lines = differences(world.Start(), state); !lines.empty()) {
                problems.push_back("after the uninstall the folders differ from the start:");
                for (const auto& line : lines) problems.push_back("  " + line);
            }
        }
        // A point is restored only when it gathered no problem at all.
        if (problems.empty()) {
            ++restored;
            if (uninstall_killed) ++uninstall_kills_restored;
        } else {
            ++broken;
        }
        if (options.verbose || !problems.empty()) {
            std::printf("  point %llu: %s%s\n", static_cast<unsigned long long>(n), story.c_str(),
                        problems.empty() ? ": restored" : ": BROKEN");
            print_lines(problems);
        }
    }
    // The summary is printed once, whether or not any point broke.
    std::printf("kill walk: %zu points tried (%d of them killed the installation, the others let it finish), "
                "%d restored (%d before the uninstaller was in place); "
                "%d uninstalls killed, %d of them restored by a second run or already done (%d with only the empty "
                "uninstaller folder left)\n",
                points.size(), installs_killed, restored, before_uninstaller, uninstall_kills, uninstall_kills_restored,
                empty_folder_left);
    return broken;
}

namespace {

// Exit 4: every path that differs from the start must be named, and every
// named item must be one that differs.
std::vector<std::string> check_named(const ProgramEnd& end, const std::vector<std::string>& paths) {
    // Exit 4 must name every changed file and nothing unchanged. Each mismatch becomes one problem
    // line.
    std::vector<std::string> problems;
    std::vector<std::string> listed;
    // Each item is the text after "\n  - " up to the next newline or the end of the text. An item
    // on the very first line of err has no newline before it and is not found.
    for (size_t at = 0; (at = end.err.find("\n  - ", at)) != std::string::npos;) {
        at += 5;
        listed.push_back(end.err.substr(at, end.err.find('\n', at) - at));
    }
    auto native = [](std::string path) {
        // "game/data/x.cfg" -> "data\x.cfg" and "data/x.cfg"
        const size_t slash = path.find('/');
        // A path without a slash gives an empty tail and is skipped below.
        return slash == std::string::npos ? std::string() : path.substr(slash + 1);
    };
    for (const std::string& path : paths) {
        const std::string tail = native(path);
        if (tail.empty()) continue;
        std::string back = tail;
        std::replace(back.begin(), back.end(), '/', '\\');
        // An item names a path when the item contains either form anywhere in its line.
        const bool named = std::any_of(listed.begin(), listed.end(), [&](const std::string& line) {
            return line.find(tail) != std::string::npos || line.find(back) != std::string::npos;
        });
        // A folder is named through the files in it.
        if (!named && path.find('.') != std::string::npos) problems.push_back("not named: " + path);
    }
    // The reverse check: each listed item must match some differing path.
    for (const std::string& line : listed) {
        const bool differs = std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
            std::string tail = native(path);
            std::string back = tail;
            std::replace(back.begin(), back.end(), '/', '\\');
            return !tail.empty() && (line.find(tail) != std::string::npos || line.find(back) != std::string::npos);
        });
        if (!differs) problems.push_back("named but as it was: " + line);
    }
    // An exit 4 that lists nothing is broken even when nothing differs.
    if (listed.empty()) problems.push_back("exit 4 without a list of what is left");
    return problems;
}

// The keys of a registry dump, each with its lines.
std::map<std::string, std::string> dump_keys(const std::string& dump) {
    // Lines before the first "[" header go under the empty key. Each key's text holds its lines in
    // order, header first, each ending in a newline.
    std::map<std::string, std::string> keys;
    std::string key;
    size_t from = 0;
    while (from < dump.size()) {
        const size_t end = std::min(dump.find('\n', from), dump.size());
        const std::string line = dump.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.front() == '[') key = line;
        keys[key] += line + "\n";
    }
    return keys;
}

// Whether `partial` is `whole` with some keys left out entirely (an
// all-or-nothing write that did not happen), and nothing else changed.
bool whole_keys_left_out(const std::string& whole, const std::string& partial) {
    // Every key in partial must appear in whole with identical lines, while keys of whole that are
    // absent from partial are allowed. For example, a whole with [A] and [B] and a partial with
    // only [A] passes, while a partial with one changed line in [A] fails. An empty partial
    // passes.
    const auto all = dump_keys(whole);
    for (const auto& [key, lines] : dump_keys(partial)) {
        const auto found = all.find(key);
        if (found == all.end() || found->second != lines) return false;
    }
    return true;
}

}  // namespace

int fault_walk(CrashWorld& world, const WalkOptions& options) {
    world.ResetRun();
    // The state this counting run leaves is used as the clean installation that a successful run
    // is compared with.
    const uint64_t total = world.CountInstall();
    const WorldState installed = world.Capture();
    const uint64_t wanted = options.points != 0 ? options.points : options.full ? 0 : 20;
    // One operation past the last: the injection never fires and the run
    // must be a clean one.
    const std::vector<uint64_t> points = spread_points(total + 1, wanted, options.seed);
    std::printf("fault walk: the installation makes %llu file operations; %zu points x %zu errors\n",
                static_cast<unsigned long long>(total), points.size(), options.errors.size());

    int broken = 0;
    // Every point is tried with each error in turn, and the tallies are kept per error.
    for (const std::string& error : options.errors) {
        int completed = 0;
        int rolled_back = 0;
        int incomplete = 0;
        int bad = 0;
        for (const uint64_t n : points) {
            world.ResetRun();
            const ProgramEnd end = world.Install(ShimPlan::Fail(n, error));
            const WorldState state = world.Capture();
            std::vector<std::string> problems;
            if (end.exit_code == 0) {
                ++completed;
                // Recording the mod (registry entry, Start-menu shortcut)
                // comes after the installation and may fail with a warning
                // only: the registry then holds all of it or none of it.
                WorldState expected = installed;
                // Only a run that printed a warning gets these allowances.
                if (end.err.find("warning:") != std::string::npos) {
                    // The run's registry is accepted only when it lacks whole keys of the clean
                    // one and changes nothing else.
                    if (whole_keys_left_out(installed.registry, state.registry)) expected.registry = state.registry;
                    for (auto at = expected.files.begin(); at != expected.files.end();) {
                        // Any expected file under "xdg-data/" that this run did not create is
                        // dropped from the expectation.
                        const bool shortcut = at->first.rfind("xdg-data/", 0) == 0 && state.files.count(at->first) == 0;
                        at = shortcut ? expected.files.erase(at) : std::next(at);
                    }
                }
                if (const auto lines = differences(expected, state); !lines.empty()) {
                    problems.push_back("reported success, but the folders differ from a clean installation:");
                    for (const auto& line : lines) problems.push_back("  " + line);
                } else {
                    // A successful run must also uninstall back to the start.
                    const ProgramEnd uninstalled = world.Uninstall();
                    const auto back = differences(world.Start(), world.Capture());
                    if (uninstalled.exit_code != 0 || !back.empty()) {
                        problems.push_back("its uninstaller ended with " + uninstalled.Describe() + " and left:");
                        for (const auto& line : back) problems.push_back("  " + line);
                    }
                }
            } else if (end.exit_code == 1) {
                ++rolled_back;
                // Exit 1 promises a full rollback, so the state must equal the start exactly.
                if (const auto lines = differences(world.Start(), state); !lines.empty()) {
                    problems.push_back("exit 1, but the folders differ from the start:");
                    for (const auto& line : lines) problems.push_back("  " + line);
                }
            } else if (end.exit_code == 4) {
                // differing_paths gives what changed, and check_named matches it against the
                // printed list.
                problems = check_named(end, differing_paths(world.Start(), state));
                if (problems.empty()) ++incomplete;
                // "egistry" matches both "Registry" and "registry".
                if (state.registry != world.Start().registry && end.err.find("egistry") == std::string::npos) {
                    problems.push_back("the registry differs and the list does not say so");
                }
            } else {
                // Any other exit code, or a signal, is broken.
                problems.push_back("ended with " + end.Describe());
            }
            if (!problems.empty()) {
                ++bad;
                // The program's output is shown for every broken point, even without --verbose.
                print_output(end);
            }
            if (options.verbose || !problems.empty()) {
                std::printf("  %s at %llu: %s%s\n", error.c_str(), static_cast<unsigned long long>(n),
                            end.Describe().c_str(), problems.empty() ? "" : ": BROKEN");
                print_lines(problems);
            }
        }
        std::printf("fault walk %s: %zu points tried: %d completed, %d rolled back, %d incomplete and named, "
                    "%d broken\n",
                    error.c_str(), points.size(), completed, rolled_back, incomplete, bad);
        // Each error's broken points add to the walk's total.
        broken += bad;
    }
    return broken;
}

}  // namespace brindle::crash

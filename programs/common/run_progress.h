#pragma once
// What a run shows while it goes, from the manager's events. On a terminal:
// a progress bar with the latest status beside it (the file named by its
// path below the game folder), and the run's phase lines (start, rollback)
// kept above it. Elsewhere (a file, a pipe,
// a log): every status line as a plain line, and no bar.

#include <chrono>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "engine/action_manager.h"

namespace brindle {

class RunProgress {
public:
    // Takes over the manager's OnAction and OnProgress events.
    RunProgress(Console& console, TQXActionManager& manager);
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // Draws the bar full (after a completed run) and leaves it.
    void Finish(bool completed);

private:
    void Status(std::u16string text, std::u16string phrase, std::u16string path);
    void Step();
    void Draw(bool force, bool full = false);

    Console& console_;
    TQXActionManager& manager_;
    // Progress counts every pass; a rollback starts a new bar.
    uint64_t passStart_ = 0;
    // The status beside the bar: the phrase and the path it names.
    std::u16string phrase_;
    std::u16string path_;
    int drawnPermille_ = -1;
    std::chrono::steady_clock::time_point drawnAt_{};
};

}  // namespace brindle

#include "common/run_progress.h"

#include <algorithm>

#include "common/native_program.h"
#include "common/progress_line.h"
#include "engine/manager_phrases.h"

namespace brindle {

namespace {

constexpr int kBarWidth = 30;
// Redrawn at most this often, unless the bar moved a whole cell.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

RunProgress::RunProgress(Console& console, TQXActionManager& manager) : console_(console), manager_(manager) {
    passStart_ = manager.Progress();
    manager_.OnAction = [this](TQXLangSource&, std::u16string& wPath, std::u16string& wData) {
        // The bar names the file by its path below the game folder when the
        // action tells it; a plain line keeps the status as it was raised.
        const std::u16string& target = manager_.ActionTarget();
        std::u16string text = wData + wPath;
        if (target.empty()) {
            Status(text, text, u"");
        } else {
            Status(std::move(text), wData, native_path_text(target));
        }
    };
    manager_.OnProgress = [this](TQXLangSource&) { Step(); };
}

RunProgress::~RunProgress() {
    manager_.OnAction = nullptr;
    manager_.OnProgress = nullptr;
}

void RunProgress::Status(std::u16string text, std::u16string phrase, std::u16string path) {
    const bool phase = text == manager_.Phrase(manager_phrase::kStartingInstallation) ||
                       text == manager_.Phrase(manager_phrase::kStartingUninstallation) ||
                       text == manager_.Phrase(manager_phrase::kRollingBack);
    if (phase) {
        // Nothing is counted between the rollback's announcement and its
        // first read, so the new bar starts here.
        passStart_ = manager_.Progress();
        drawnPermille_ = -1;
    }
    // The manager marks the start of a rollback run with an empty line.
    if (text.empty()) return;
    if (!console_.interactive() || phase) {
        console_.line(text);
        return;
    }
    phrase_ = std::move(phrase);
    path_ = std::move(path);
    Draw(true);
}

void RunProgress::Step() {
    if (console_.interactive()) Draw(false);
}

void RunProgress::Draw(bool force, bool full) {
    const uint64_t total = manager_.ProgressMax();
    const uint64_t done = full ? total : std::min(manager_.Progress() - passStart_, total);
    const int permille = total == 0 ? 0 : static_cast<int>(done * 1000 / total);
    const auto now = std::chrono::steady_clock::now();
    const bool moved = permille / (1000 / kBarWidth) != drawnPermille_ / (1000 / kBarWidth);
    if (!force && !moved && now - drawnAt_ < kRedrawInterval) return;
    drawnPermille_ = permille;
    drawnAt_ = now;

    const ProgressState state{permille, done, total, phrase_, path_};
    const std::u16string line = progress_line(state, static_cast<size_t>(std::max(console_.width() - 1, 10)));
    console_.status(line);
}

void RunProgress::Finish(bool completed) {
    if (!console_.interactive()) return;
    // The payload end is never read, so a completed pass stops a few bytes
    // short of its total.
    if (completed && manager_.ProgressMax() != 0) {
        phrase_.clear();
        path_.clear();
        Draw(true, true);
    }
    console_.end_status();
}

}  // namespace brindle

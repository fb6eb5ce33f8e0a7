#include "common/run_progress.h"

#include <algorithm>

#include "common/size_text.h"
#include "engine/manager_phrases.h"

namespace brindle {

namespace {

constexpr int kBarWidth = 30;
// Redrawn at most this often, unless the bar moved a whole cell.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::u16string number_text(uint64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

RunProgress::RunProgress(Console& console, TQXActionManager& manager) : console_(console), manager_(manager) {
    passStart_ = manager.Progress();
    manager_.OnAction = [this](TQXLangSource&, std::u16string& wPath, std::u16string& wData) {
        Status(wData + wPath);
    };
    manager_.OnProgress = [this](TQXLangSource&) { Step(); };
}

RunProgress::~RunProgress() {
    manager_.OnAction = nullptr;
    manager_.OnProgress = nullptr;
}

void RunProgress::Status(std::u16string text) {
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
    caption_ = std::move(text);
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

    const int filled = permille * kBarWidth / 1000;
    std::u16string line = u"[";
    line.append(static_cast<size_t>(filled), u'#');
    line.append(static_cast<size_t>(kBarWidth - filled), u'.');
    line += u"] ";
    const std::u16string percent = number_text(static_cast<uint64_t>(permille / 10));
    line.append(3 - std::min<size_t>(3, percent.size()), u' ');
    line += percent + u"%  " + size_text(done) + u" / " + size_text(total);
    if (!caption_.empty()) line += u"  " + caption_;
    console_.status(line);
}

void RunProgress::Finish(bool completed) {
    if (!console_.interactive()) return;
    // The payload end is never read, so a completed pass stops a few bytes
    // short of its total.
    if (completed && manager_.ProgressMax() != 0) {
        caption_.clear();
        Draw(true, true);
    }
    console_.end_status();
}

}  // namespace brindle

// The status log of a run: the lines the manager's actions report, the
// part of them the description label shows, and the log menu of the finish
// page that copies all of it.

#include "app/frm_main_log.h"

#include "app/frm_main.h"
#include "gui/clipboard.h"

namespace brindle {

namespace main_log {

namespace {

#ifdef _WIN32
constexpr std::u16string_view kClipboardLineBreak = u"\r\n";
#else
constexpr std::u16string_view kClipboardLineBreak = u"\n";
#endif

}  // namespace

std::u16string ShownText(std::span<const std::u16string> log) {
    const size_t first = log.size() > kShownLines ? log.size() - kShownLines : 0;
    std::u16string shown;
    for (size_t i = first; i < log.size(); ++i) {
        shown += log[i];
        shown += u'\n';
    }
    if (log.size() < kShownLines) shown += u'\n';
    return shown;
}

std::u16string ClipboardText(std::span<const std::u16string> log) {
    std::u16string text;
    for (const std::u16string& line : log) {
        text += line;
        text += kClipboardLineBreak;
    }
    return text;
}

}  // namespace main_log

void TfrmMain::zuActionManagerAction(std::u16string& wPath, std::u16string& wData) {
    std::vector<std::u16string>& log = zuActionManager.ActionLog();
    log.push_back(wData + wPath);
    lblDescription.SetCaption(main_log::ShownText(log));
    // The newest line in view.
    VelaSlider1.SetPosition(VelaSlider1.Max());
}

void TfrmMain::mnuLogPopup() { mnuLog.SetItems({Phrase(window_phrase::kCopyToClipboard)}); }

void TfrmMain::Copytoclipboard1Click() {
    gui::Clipboard* clipboard = GetClipboard();
    if (!clipboard) return;
    // A clipboard held open by another program keeps its content; the log
    // stays in the window, and the user can copy again.
    (void)clipboard->SetText(main_log::ClipboardText(zuActionManager.ActionLog()));
}

}  // namespace brindle

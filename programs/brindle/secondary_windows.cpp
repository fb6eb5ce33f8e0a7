/*
 * Attaches each screenshot viewer without modality, then the model chooser as modal; null windows
 * are skipped and each failed attach is passed to `failed` when it is set.
 */
#include "secondary_windows.h"

namespace brindle {

void open_secondary_windows(TfrmMain& form, gui::OwnedWindows& windows,
                            const std::function<void(const Error&)>& failed) {
    auto attach = [&](gui::Form* secondary, bool modal) {
        if (!secondary) return;
        if (auto opened = windows.Attach(*secondary, modal); !opened && failed) failed(opened.error());
    };
    for (auto& viewer : form.ShotViewers) attach(viewer.get(), false);
    attach(form.ModelWindow.get(), true);
}

}  // namespace brindle

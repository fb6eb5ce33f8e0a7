#pragma once
// Progress on the window's taskbar button through the shell's
// ITaskbarList3. When the shell offers none (older systems, no shell), it
// quietly does nothing.

#include "gui/taskbar_progress.h"

namespace brindle::gui {

class Win32TaskbarProgress final : public TaskbarProgress {
public:
    // `window` is the HWND of the window whose button shows the progress.
    explicit Win32TaskbarProgress(void* window);
    ~Win32TaskbarProgress() override;
    Win32TaskbarProgress(const Win32TaskbarProgress&) = delete;
    Win32TaskbarProgress& operator=(const Win32TaskbarProgress&) = delete;

    void SetState(TaskbarState state) override;
    void SetValue(uint64_t value, uint64_t total) override;
    // Whether the shell's interface was found.
    bool Available() const { return list_ != nullptr; }

private:
    void* window_;
    void* list_ = nullptr;  // ITaskbarList3*
    bool comStarted_ = false;
};

}  // namespace brindle::gui

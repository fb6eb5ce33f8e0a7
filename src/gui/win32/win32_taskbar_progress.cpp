/*
 * Shows progress on a taskbar button through ITaskbarList3, which the constructor obtains through
 * COM and initialises. If creation or HrInit fails, list_ stays null and every setter returns
 * without doing anything. The destructor releases the interface and balances CoInitializeEx only
 * when that call succeeded.
 */
#include "gui/win32/win32_taskbar_progress.h"

#include <windows.h>
#include <shobjidl.h>

namespace brindle::gui {

namespace {
ITaskbarList3* List(void* p) { return static_cast<ITaskbarList3*>(p); }
}  // namespace

Win32TaskbarProgress::Win32TaskbarProgress(void* window) : window_(window) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already started on this thread, still to be balanced.
    comStarted_ = SUCCEEDED(com);
    ITaskbarList3* list = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                   reinterpret_cast<void**>(&list)))) {
        if (SUCCEEDED(list->HrInit())) {
            list_ = list;
        } else {
            list->Release();
        }
    }
}

Win32TaskbarProgress::~Win32TaskbarProgress() {
    if (list_) List(list_)->Release();
    if (comStarted_) CoUninitialize();
}

void Win32TaskbarProgress::SetState(TaskbarState state) {
    if (!list_) return;
    // Any state other than Normal and Error removes the bar.
    TBPFLAG flag = TBPF_NOPROGRESS;
    if (state == TaskbarState::Normal) flag = TBPF_NORMAL;
    if (state == TaskbarState::Error) flag = TBPF_ERROR;
    List(list_)->SetProgressState(static_cast<HWND>(window_), flag);
}

void Win32TaskbarProgress::SetValue(uint64_t value, uint64_t total) {
    if (!list_) return;
    // A total of 0 becomes 1 and the value is capped at the total, so (5, 0) shows a full bar.
    if (total == 0) total = 1;
    if (value > total) value = total;
    List(list_)->SetProgressValue(static_cast<HWND>(window_), value, total);
}

}  // namespace brindle::gui

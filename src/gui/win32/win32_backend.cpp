/*
 * Implements the window back end on Win32. Each frame is converted into a top-down 32-bit DIB held
 * in a memory DC and handed to UpdateLayeredWindow, with the current opacity as the blend's
 * constant alpha. Create registers two window classes if they are missing, opens the main popup
 * and a hidden hint popup, and passes Impl through CreateWindowExW so that WindowProc can route
 * messages to Impl::Handle. Handle turns mouse, key, close and cursor messages into InputEvents
 * queued in Impl::pending. PollEvent pumps the thread's message queue only while that queue is
 * empty and hands the events out one at a time.
 */
#include "gui/win32/win32_backend.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "gui/hint_picture.h"
#include "gui/hint_window.h"

namespace brindle::gui {

namespace {

// RegisterClasses looks these names up and registers a class only when the module has none of that
// name; Create then opens its windows with them.
constexpr wchar_t kWindowClass[] = L"BrindleLayeredWindow";
constexpr wchar_t kHintClass[] = L"BrindleHintWindow";

// The toolkit's pixels are R, G, B, A bytes, the DIB's B, G, R, A; both
// premultiplied, as UpdateLayeredWindow wants them.
inline uint32_t ToDib(Pixel p) { return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu); }

// A 32-bit top-down DIB selected into a memory DC.
struct Surface {
    // The memory DC that holds the bitmap; `old` is the object the DC had selected before, which
    // Free puts back before deleting the DC.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // Points into the DIB section's memory: width*height 32-bit pixels in top-down rows. It is
    // null whenever dc is null.
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;

    ~Surface() { Free(); }
    // Deletes the DC and the bitmap, then zeroes the size, so a later Make cannot take the freed
    // surface for one that already has the right size.
    void Free() {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap) DeleteObject(bitmap);
        dc = nullptr;
        bitmap = nullptr;
        bits = nullptr;
        width = height = 0;
    }
    // A surface with the same size and a live DC is reused, so same-size frames do not reallocate.
    // Otherwise it is freed first, so any failure leaves it empty (null dc, zero size), and
    // UpdateLayered then shows nothing. A width or height of zero or less fails.
    bool Make(int w, int h) {
        if (w == width && h == height && dc) return true;
        Free();
        if (w <= 0 || h <= 0) return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down rows, as the toolkit's
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits_out = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_out, nullptr, 0);
        if (!bitmap) return false;
        // If the DC cannot be made, the bitmap is deleted at once, so no half-built surface
        // remains.
        dc = CreateCompatibleDC(nullptr);
        if (!dc) {
            DeleteObject(bitmap);
            bitmap = nullptr;
            return false;
        }
        old = SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(bits_out);
        width = w;
        height = h;
        // A new surface starts fully transparent: every premultiplied byte is zero.
        std::fill(bits, bits + static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
        return true;
    }
    // Converts only the rows and columns of `area` with ToDib, writing them at the same place.
    // Every caller here passes an area inside a frame that has the surface's size. GdiFlush lets
    // pending GDI drawing on the DIB finish before its memory is written directly.
    void Copy(const Bitmap& from, const Rect& area) {
        GdiFlush();
        for (int y = area.top; y < area.bottom; ++y) {
            const Pixel* src = from.Row(y);
            uint32_t* dst = bits + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = area.left; x < area.right; ++x) dst[x] = ToDib(src[x]);
        }
    }
};

// Shows `surface` as the layered window's picture; `at` moves the window
// too (nullptr keeps its place).
void UpdateLayered(HWND window, Surface& surface, uint8_t alpha, const POINT* at) {
    // A surface that was never made, or whose Make failed, has no DC; nothing is shown then.
    if (!surface.dc) return;
    // AC_SRC_ALPHA blends with each pixel's own alpha, and the constant alpha scales it further.
    // An opacity of 128 shows an opaque pixel at about half strength.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    POINT origin{0, 0};
    SIZE size{surface.width, surface.height};
    HDC screen = GetDC(nullptr);
    // A null `at` leaves the window where it is. The window also takes the surface's size here.
    UpdateLayeredWindow(window, screen, const_cast<POINT*>(at), &size, surface.dc, &origin, 0, &blend, ULW_ALPHA);
    ReleaseDC(nullptr, screen);
}

// Only right- and middle-button messages are told apart; every other message maps to the left
// button, which covers WM_LBUTTONDOWN and WM_LBUTTONUP.
TMouseButton ButtonOf(UINT message) {
    switch (message) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return TMouseButton::mbRight;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return TMouseButton::mbMiddle;
        default: return TMouseButton::mbLeft;
    }
}

// The coordinates are read as signed 16-bit values. A captured pointer to the left of the window
// gives 0xFFFB as -5, not 65531.
int XOf(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int YOf(LPARAM l) { return static_cast<short>(HIWORD(l)); }

}  // namespace

// State shared by the public methods and the window procedure, which finds it through
// GWLP_USERDATA.
struct Win32Backend::Impl {
    HWND window = nullptr;
    HWND hint = nullptr;
    Surface picture;
    Surface hintPicture;
    // The last SetOpacity value, applied again by every Present and by SetVisible(true).
    uint8_t opacity = 255;
    // The shape that WM_SETCURSOR sets over the client area; SetCursor replaces it.
    HCURSOR cursor = nullptr;
    // Set while a TME_LEAVE request is active, so WM_MOUSEMOVE asks for one only once;
    // WM_MOUSELEAVE and WM_CAPTURECHANGED clear it.
    bool trackingLeave = false;
    // Filled by Handle during DispatchMessageW and drained in arrival order by PollEvent.
    std::deque<InputEvent> pending;
    std::unique_ptr<Typeface> face;  // for the hint box, made on first use

    ~Impl() {
        if (hint) DestroyWindow(hint);
        if (window) DestroyWindow(window);
    }

    void Push(InputEvent e) { pending.push_back(e); }

    // Messages it consumes return 0 (TRUE for a cursor it sets) and never reach DefWindowProcW.
    // System-key messages and every unhandled case fall through to it.
    LRESULT Handle(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
        switch (message) {
            case WM_MOUSEMOVE:
                if (!trackingLeave) {
                    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
                    // Only success is recorded; after a failure the next move tries again.
                    trackingLeave = TrackMouseEvent(&track) != 0;
                }
                Push({InputKind::MouseMove, XOf(l), YOf(l)});
                return 0;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                // Held buttons keep the pointer's messages coming outside
                // the window, as dragging needs.
                SetCapture(hwnd);
                Push({InputKind::MouseDown, XOf(l), YOf(l), ButtonOf(message)});
                return 0;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
                // `w` holds the buttons still down after this release. The capture ends only when
                // none is left, so releasing the left button while the right one is held keeps it.
                if (!(w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) ReleaseCapture();
                Push({InputKind::MouseUp, XOf(l), YOf(l), ButtonOf(message)});
                return 0;
            case WM_MOUSEWHEEL: {
                POINT p{XOf(l), YOf(l)};  // screen coordinates here
                ScreenToClient(hwnd, &p);
                InputEvent e{InputKind::Wheel, p.x, p.y};
                // Signed; positive means the wheel turned away from the user, and one notch is
                // usually WHEEL_DELTA (120).
                e.wheelDelta = GET_WHEEL_DELTA_WPARAM(w);
                Push(e);
                return 0;
            }
            case WM_MOUSELEAVE:
                trackingLeave = false;
                Push({InputKind::MouseLeaveWindow});
                return 0;
            case WM_CAPTURECHANGED:
                // Releasing the capture cancels the leave tracking: the next
                // move over the window asks for it again.
                trackingLeave = false;
                return 0;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYUP: {
                InputEvent e{message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? InputKind::KeyDown : InputKind::KeyUp};
                // The virtual-key code from wParam.
                e.key = static_cast<uint16_t>(w);
                Push(e);
                // Alt+F4 and the system keys keep their meaning.
                if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) break;
                return 0;
            }
            case WM_CHAR: {
                InputEvent e{InputKind::Char};
                // One UTF-16 code unit; a character outside the BMP arrives as two Char events,
                // one per surrogate.
                e.key = static_cast<uint16_t>(w);
                Push(e);
                return 0;
            }
            case WM_SETCURSOR:
                // Only over the client area and only once a cursor is set; borders and other
                // hit-test results keep the default handling.
                if (LOWORD(l) == HTCLIENT && cursor) {
                    ::SetCursor(cursor);
                    return TRUE;
                }
                break;
            case WM_CLOSE:
                // The form decides (fade-out, hide, minimise); the window
                // itself goes only with the back end.
                Push({InputKind::CloseRequest});
                return 0;
            case WM_PRINT:
            case WM_PRINTCLIENT:
                // PrintWindow and friends get the window's own picture.
                if (picture.dc) {
                    // Copies the picture as it stands, without the opacity, into the DC passed in
                    // wParam.
                    BitBlt(reinterpret_cast<HDC>(w), 0, 0, picture.width, picture.height, picture.dc, 0, 0, SRCCOPY);
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(hwnd, message, w, l);
    }
};

namespace {

// lpCreateParams is first available at WM_NCCREATE, so the Impl pointer is stored then. Messages
// that arrive before it go to DefWindowProcW. Every message is routed to Handle only when the
// stored Impl's window is this hwnd.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        auto* impl = static_cast<Win32Backend::Impl*>(create->lpCreateParams);
        // Setting window here lets the check below pass for WM_NCCREATE and the creation messages
        // that follow, before CreateWindowExW returns.
        if (impl) impl->window = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
    }
    auto* impl = reinterpret_cast<Win32Backend::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (impl && impl->window == hwnd) return impl->Handle(hwnd, message, w, l);
    return DefWindowProcW(hwnd, message, w, l);
}

LRESULT CALLBACK HintProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // The hint never takes the pointer from the window under it.
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    // Clicking the hint never activates it, so the main window keeps the focus.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(hwnd, message, w, l);
}

// Each class is registered only if GetClassInfoExW does not find it, so a second Create, for
// example for an owned window, reuses both.
bool RegisterClasses() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (!GetClassInfoExW(instance, kWindowClass, &existing)) {
        // No CS_DBLCLKS: the form finds double clicks itself.
        WNDCLASSEXW c{};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = WindowProc;
        c.hInstance = instance;
        c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // Icon resource 1 of the program's module.
        c.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        c.lpszClassName = kWindowClass;
        if (!RegisterClassExW(&c)) return false;
    }
    if (!GetClassInfoExW(instance, kHintClass, &existing)) {
        WNDCLASSEXW c{};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = HintProc;
        c.hInstance = instance;
        c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        c.lpszClassName = kHintClass;
        if (!RegisterClassExW(&c)) return false;
    }
    return true;
}

}  // namespace

Win32Backend::Win32Backend() : impl_(std::make_unique<Impl>()) {}

Win32Backend::~Win32Backend() = default;

// The size is checked against Bitmap::kMaxSide before any window is made.
Expected<std::unique_ptr<Win32Backend>> Win32Backend::Create(const std::u16string& title, int width, int height,
                                                              void* owner) {
    if (width <= 0 || height <= 0 || width > Bitmap::kMaxSide || height > Bitmap::kMaxSide)
        return make_error("window size out of range");
    if (!RegisterClasses()) return make_error("cannot register the window class", GetLastError());
    std::unique_ptr<Win32Backend> b(new Win32Backend());
    Impl& impl = *b->impl_;
    // Centred on the primary screen and clamped at zero: a window 2000 wide on a 1920-wide screen
    // gets x = max(0, -40) = 0.
    const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    // An owned window gets no taskbar button of its own (no
    // WS_EX_APPWINDOW) and the system keeps it above its owner.
    HWND ownerWindow = static_cast<HWND>(owner);
    const DWORD exStyle = WS_EX_LAYERED | (ownerWindow ? 0 : WS_EX_APPWINDOW);
    // The Impl pointer travels as lpCreateParams to WM_NCCREATE. Without WS_VISIBLE the window
    // stays hidden until SetVisible(true).
    HWND window = CreateWindowExW(exStyle, kWindowClass, reinterpret_cast<const wchar_t*>(title.c_str()),
                                  WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, x, y, width, height, ownerWindow, nullptr,
                                  GetModuleHandleW(nullptr), &impl);
    if (!window) return make_error("cannot open a window", GetLastError());
    impl.window = window;
    // The hint is owned by the main window, stays topmost, is never activated and lets clicks
    // through. Its creation is not checked: with a null hint, ShowHint and HideHint do nothing. It
    // starts at 1x1, and UpdateLayered gives it the box's size.
    impl.hint = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE |
                                    WS_EX_TRANSPARENT,
                                kHintClass, L"", WS_POPUP, 0, 0, 1, 1, window, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
    // If this fails, `b` is dropped here and ~Impl destroys both windows.
    if (!impl.picture.Make(width, height)) return make_error("cannot make the window's picture", GetLastError());
    impl.cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    return b;
}

void* Win32Backend::Handle() const { return impl_->window; }

// In screen coordinates, with right and bottom as GetWindowRect reports them.
Rect Win32Backend::ScreenRect() const {
    RECT r{};
    GetWindowRect(impl_->window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

void Win32Backend::Present(const Bitmap& frame, std::span<const Rect> dirty) {
    Impl& impl = *impl_;
    if (frame.Empty()) return;
    if (frame.Width() != impl.picture.width || frame.Height() != impl.picture.height) {
        // The form changed its size: a new surface, all of it copied.
        if (!impl.picture.Make(frame.Width(), frame.Height())) return;
        // The new surface is blank, so the whole frame is copied, not just the dirty rectangles.
        impl.picture.Copy(frame, frame.Bounds());
    } else {
        for (const Rect& r : dirty) {
            // Each rectangle is clipped to the frame; one that lies wholly outside is skipped.
            const Rect a = r.Intersect(frame.Bounds());
            if (!a.Empty()) impl.picture.Copy(frame, a);
        }
    }
    // The whole picture goes to the system each time; the dirty rectangles only limit the copying.
    UpdateLayered(impl.window, impl.picture, impl.opacity, nullptr);
}

void Win32Backend::SetVisible(bool visible) {
    Impl& impl = *impl_;
    if (visible) {
        // Submits the last frame at the current opacity before showing, so the window appears with
        // it.
        UpdateLayered(impl.window, impl.picture, impl.opacity, nullptr);
        ShowWindow(impl.window, SW_SHOW);
        UpdateWindow(impl.window);
    } else {
        // Hiding the window also hides its hint.
        HideHint();
        ShowWindow(impl.window, SW_HIDE);
    }
}

void Win32Backend::SetOpacity(uint8_t alpha) {
    impl_->opacity = alpha;
    // The same picture is submitted again with the new constant alpha, so the change shows at once
    // without a new frame.
    UpdateLayered(impl_->window, impl_->picture, alpha, nullptr);
}

void Win32Backend::Minimize() {
    HideHint();
    ShowWindow(impl_->window, SW_MINIMIZE);
}

void Win32Backend::SetCursor(TCursor cursor) {
    // Every cursor other than the hand and the size-all cross becomes the arrow.
    LPCWSTR id = cursor == TCursor::crHandPoint ? reinterpret_cast<LPCWSTR>(IDC_HAND)
                 : cursor == TCursor::crSizeAll ? reinterpret_cast<LPCWSTR>(IDC_SIZEALL)
                                                : reinterpret_cast<LPCWSTR>(IDC_ARROW);
    impl_->cursor = LoadCursorW(nullptr, id);
    // The new shape shows at once when the pointer is over the window.
    POINT p{};
    // Otherwise the new shape takes effect at the next WM_SETCURSOR.
    if (GetCursorPos(&p) && WindowFromPoint(p) == impl_->window) ::SetCursor(impl_->cursor);
}

void Win32Backend::ShowHint(std::u16string_view text, Point at) {
    Impl& impl = *impl_;
    if (!impl.hint) return;
    // Made on the first hint and kept for the rest of the back end's life.
    if (!impl.face) impl.face = Typeface::BuiltIn();
    const Bitmap box = RenderHintPicture(*impl.face, text);
    // An empty box, or a surface that cannot be made, hides any hint shown before.
    if (box.Empty() || !impl.hintPicture.Make(box.Width(), box.Height())) {
        HideHint();
        return;
    }
    impl.hintPicture.Copy(box, box.Bounds());
    RECT window{};
    GetWindowRect(impl.window, &window);
    // `at` is in window coordinates. Adding the window's top-left corner turns it into screen
    // coordinates, and the hint's offset is added after that.
    POINT pos{window.left + at.x + HintWindow::kOffset.x, window.top + at.y + HintWindow::kOffset.y};
    // On the screen; above the pointer when there is no room below.
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    // Kept inside the screen horizontally: on a 1920-wide screen a 300-wide box at x = 1700 moves
    // to 1620, and a negative x becomes 0.
    pos.x = std::max(0L, std::min<LONG>(pos.x, screen_w - box.Width()));
    // With a 1080-high screen and a 40-high box, a y of 1060 overflows, so the box is placed 42
    // pixels above `at`: its height plus 2.
    if (pos.y + box.Height() > screen_h) pos.y = window.top + at.y - box.Height() - 2;
    // Passing `pos` moves the hint in the same call that gives it its new picture.
    UpdateLayered(impl.hint, impl.hintPicture, 255, &pos);
    ShowWindow(impl.hint, SW_SHOWNOACTIVATE);
}

void Win32Backend::HideHint() {
    if (impl_->hint) ShowWindow(impl_->hint, SW_HIDE);
}

void Win32Backend::MoveTo(Point top_left) {
    // Keeps the size and the z-order, and does not activate the window.
    SetWindowPos(impl_->window, nullptr, top_left.x, top_left.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Point Win32Backend::Position() const {
    const Rect r = ScreenRect();
    return {r.left, r.top};
}

void Win32Backend::Resize(int width, int height) {
    Impl& impl = *impl_;
    // Clamped to the range 1..kMaxSide; a size equal to the current picture's does nothing.
    width = std::clamp(width, 1, Bitmap::kMaxSide);
    height = std::clamp(height, 1, Bitmap::kMaxSide);
    if (width == impl.picture.width && height == impl.picture.height) return;
    // The picture takes the new size at once (blank until the form's next
    // frame), so that showing the window meanwhile keeps the new size.
    if (!impl.picture.Make(width, height)) return;
    // If the picture cannot be made, the window keeps its old size.
    SetWindowPos(impl.window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The monitor nearest the window comes first, then the primary work area, then the whole primary
// screen.
Rect Win32Backend::WorkArea() const {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (HMONITOR monitor = MonitorFromWindow(impl_->window, MONITOR_DEFAULTTONEAREST);
        monitor && GetMonitorInfoW(monitor, &info)) {
        return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    }
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return {work.left, work.top, work.right, work.bottom};
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Backend::SetTitle(std::u16string_view title) {
    // Widens each UTF-16 unit to a wchar_t, which is also 16 bits on Windows, so the text is
    // unchanged.
    const std::wstring text(title.begin(), title.end());
    SetWindowTextW(impl_->window, text.c_str());
}

void Win32Backend::BringToFront() {
    HWND window = impl_->window;
    // A minimised window is restored first so that raising it makes it visible.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The system may refuse the foreground to a program the user is not
    // working with; the window is at the top of the others all the same.
    SetForegroundWindow(window);
    // Focus goes to the window only when it is visible.
    if (IsWindowVisible(window)) SetFocus(window);
}

// Messages for every window of this thread are dispatched, but only while no event is queued. One
// dispatch can queue several events; later calls return those before pumping again. WM_QUIT is
// removed, turned into a CloseRequest and ends the pump.
std::optional<InputEvent> Win32Backend::PollEvent() {
    Impl& impl = *impl_;
    MSG msg;
    while (impl.pending.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            impl.Push({InputKind::CloseRequest});
            break;
        }
        // Turns key-down messages into the WM_CHAR that Handle queues as a Char event.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (impl.pending.empty()) return std::nullopt;
    InputEvent e = impl.pending.front();
    impl.pending.pop_front();
    return e;
}

void Win32Backend::WaitEvent(uint32_t ms) {
    // Returns at once while events are still queued, so the caller can drain them first.
    if (!impl_->pending.empty()) return;
    // Sleeps until input arrives or `ms` elapses. MWMO_INPUTAVAILABLE also wakes for input that
    // was already in the queue before the wait.
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// CAPTUREBLT includes layered windows in the copy, so the result shows the window blended with
// whatever lies beneath it. The Surface's destructor frees it on every return path.
Expected<Bitmap> Win32Backend::CaptureScreenArea() const {
    const Rect r = ScreenRect();
    Surface shot;
    if (!shot.Make(r.Width(), r.Height())) return make_error("cannot make a picture for the capture", GetLastError());
    HDC screen = GetDC(nullptr);
    if (!screen) return make_error("cannot read the screen", GetLastError());
    const BOOL copied = BitBlt(shot.dc, 0, 0, r.Width(), r.Height(), screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    if (!copied) return make_error("cannot read the screen", GetLastError());
    GdiFlush();
    // The screen has no alpha: every pixel is opaque.
    Bitmap out(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y) {
        const uint32_t* src = shot.bits + static_cast<size_t>(y) * static_cast<size_t>(r.Width());
        Pixel* dst = out.Row(y);
        // ToDib swaps R and B, which converts in either direction. The screen value 0x00112233
        // becomes 0xFF332211: red 0x11, green 0x22 and blue 0x33, forced opaque.
        for (int x = 0; x < r.Width(); ++x) dst[x] = ToDib(src[x]) | 0xFF000000u;
    }
    return out;
}

}  // namespace brindle::gui

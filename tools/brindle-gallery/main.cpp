// The control gallery: every skinned control and the toolkit's dialogs on
// a few pages, rendered headless into a PNG or shown in a real window.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "controls/TzuAlphaShow.h"
#include "gallery.h"
#include "gui/clock.h"
#include "gui/form.h"
#include "gui/input_event.h"
#include "gui/png_encoder.h"
#include "gui/timer.h"
#include "gui/typeface.h"

#ifdef BRINDLE_GALLERY_WINDOW
#include "gui/message_loop.h"
#include "gui/native_window.h"
#endif
#ifdef _WIN32
#include "gui/win32/win32_backend.h"
#endif

namespace {

using namespace brindle;

// Adjacent string literals build the text, so the --screenshot line only appears in Windows
// builds, the same builds in which main accepts that option.
constexpr const char* kUsage =
    "usage: brindle-gallery [--page N] [--png FILE"
#ifdef _WIN32
    " | --screenshot FILE"
#endif
    "]\n"
    "\n"
    "Shows the skinned controls and the dialogs, one page at a time (pages 0 to 4).\n"
    "  --page N           start on page N (default 0)\n"
    "  --png FILE         render the page without a window and write it as PNG\n"
#ifdef _WIN32
    "  --screenshot FILE  show the window, let it paint, capture it from the screen as PNG\n"
#endif
    "  --help             this text\n"
    "Without --png a window opens; Escape or Alt+F4 closes it, dragging moves it.\n";

// Filled by main from the command line. An empty png or screenshot path means that mode was not
// asked for, and main has already checked that page lies in 0 to kPageCount − 1.
struct Options {
    int page = 0;
    std::string png;
    std::string screenshot;
};

// The stream's fail state sticks once set, so one check after close covers a failed open, write or
// close. The path is printed and false returned in any of those cases.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "brindle-gallery: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// The form runs with no native backend: the gallery is placed on it, rendered once, and its frame
// is encoded as PNG. Returns 0 on success and 1 when the file cannot be written.
int RenderPng(const Options& o) {
    gui::FakeClock clock;
    gui::TimerQueue timers(clock);
    auto face = gui::Typeface::BuiltIn();
    gui::Form form(gui::GuiContext{timers, *face}, gallery::Gallery::kWidth, gallery::Gallery::kHeight);
    gallery::Gallery g(form);
    // The page is chosen before Show and RenderAll, so the first rendered frame already holds it.
    g.ShowPage(o.page);
    // Shown, so that controls that size themselves while painting get
    // repainted at their new size.
    form.Show();
    form.RenderAll();
    return WriteFile(o.png, gui::EncodePng(form.Frame())) ? 0 : 1;
}

#ifdef BRINDLE_GALLERY_WINDOW
// Opens a native window of the gallery's size and runs the form in it. When a screenshot path is
// given, it lets the window paint for a while, captures it from the screen and writes a PNG
// instead of running the loop. Returns 1 when the window or the capture cannot be made.
int RunWindow(const Options& o) {
    auto native = gui::MakeNativeWindow({u"Brindle control gallery", gallery::Gallery::kWidth,
                                         gallery::Gallery::kHeight});
    if (!native) {
        std::fprintf(stderr, "brindle-gallery: %s\n", native.error().message.c_str());
        return 1;
    }
    gui::SteadyClock clock;
    gui::TimerQueue timers(clock);
    auto face = gui::Typeface::BuiltIn();
    gui::Form form(gui::GuiContext{timers, *face}, gallery::Gallery::kWidth, gallery::Gallery::kHeight);
    // native is declared before form and so is destroyed after it, which keeps the clipboard and
    // backend pointers handed to the form valid for its whole life.
    form.SetClipboard(native->clipboard.get());
    gallery::Gallery g(form);
    g.ShowPage(o.page);

    const bool capture = !o.screenshot.empty();
    // Fades in and out, as the installer's window does; not for a
    // screenshot, which must show the finished picture.
    controls::TzuAlphaShow fade(form);
    fade.SetAlphaSpeed(20);
    fade.SetActive(!capture);
    form.OnKeyDown = [&form](gui::Control&, uint16_t& key) {
        if (key == gui::vk::Escape) form.Close();
    };
    // Dragging the window by any free spot.
    bool dragging = false;
    gui::Point grab;
    // Only a left press starts a drag; a press with any other button clears it. grab keeps the
    // press point in form coordinates.
    form.OnMouseDown = [&](gui::Control&, gui::TMouseButton b, int x, int y) {
        dragging = b == gui::TMouseButton::mbLeft;
        grab = {x, y};
    };
    // The window moves by the pointer's offset from the grab point, which brings the pointer back
    // to grab, so grab need not change. Grab at 100,50 and pointer at 110,48 move the window by
    // 10,−2.
    form.OnMouseMove = [&](gui::Control&, int x, int y) {
        if (dragging) form.MoveWindowBy(x - grab.x, y - grab.y);
    };
    form.OnMouseUp = [&](gui::Control&, gui::TMouseButton, int, int) { dragging = false; };

    form.SetBackend(native->backend.get());
    gui::MessageLoop loop(timers);
    loop.Add(form);
    form.Show();
    // Without a screenshot, the loop runs and the exit code is 0 once it returns.
    if (!capture) {
        loop.Run();
        return 0;
    }
#ifdef _WIN32
    // Let the window come up and paint, then read it back from the screen.
    const uint64_t until = clock.NowMs() + 1500;
    // 1500 ms give the window time to appear and fade or paint. When ProcessMessages reports
    // nothing handled, the loop waits up to 20 ms for a native event instead of spinning.
    while (clock.NowMs() < until) {
        if (!loop.ProcessMessages()) native->backend->WaitEvent(20);
    }
    // CaptureScreenArea is a Win32Backend member, so the generic backend is cast down to reach it.
    auto shot = static_cast<gui::Win32Backend&>(*native->backend).CaptureScreenArea();
    if (!shot) {
        std::fprintf(stderr, "brindle-gallery: %s\n", shot.error().message.c_str());
        return 1;
    }
    return WriteFile(o.screenshot, gui::EncodePng(*shot)) ? 0 : 1;
#else
    return 2;
#endif
}
#endif

}  // namespace

// Exit codes are 0 for success or --help, 2 for bad arguments, and 1 for a failed render, window,
// capture or write. An option that needs a value but comes last fails has_value and lands in the
// unknown-argument branch.
int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--page" && has_value) {
            const std::string v = argv[++i];
            char* end = nullptr;
            const long page = std::strtol(v.c_str(), &end, 10);
            // The v.empty() test is needed because strtol on "" returns 0 with end already at the
            // terminator. "5x" fails on end, "-1" and "5" fail the range.
            if (v.empty() || *end != 0 || page < 0 || page >= gallery::Gallery::kPageCount) {
                std::fprintf(stderr, "brindle-gallery: no page %s (pages 0 to %d)\n", v.c_str(),
                             gallery::Gallery::kPageCount - 1);
                return 2;
            }
            o.page = static_cast<int>(page);
        } else if (a == "--png" && has_value) {
            o.png = argv[++i];
#ifdef _WIN32
        } else if (a == "--screenshot" && has_value) {
            o.screenshot = argv[++i];
#endif
        } else {
            std::fprintf(stderr, "brindle-gallery: unknown or incomplete argument %s\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // --png wins over the window; asking for both it and --screenshot is a usage error.
    if (!o.png.empty()) {
        if (!o.screenshot.empty()) {
            std::fprintf(stderr, "brindle-gallery: --png and --screenshot exclude each other\n");
            return 2;
        }
        return RenderPng(o);
    }
#ifdef BRINDLE_GALLERY_WINDOW
    return RunWindow(o);
#else
    std::fprintf(stderr, "brindle-gallery: built without a window system; use --png FILE\n");
    return 1;
#endif
}

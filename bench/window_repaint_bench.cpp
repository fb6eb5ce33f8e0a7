// How long the main window goes without a repaint while it installs a
// package of about 1 GB: the window is made headless on the native file
// system (fake registry, locks, processes and Start menu), its install
// button is clicked, and every round of its message loop (the progress
// handler's pump) and every frame it presents is timed until the click
// returns (the run, the finish pause, the finish page).
//
//   window_repaint_bench [MiB] [rounds]      (default: 1024 MiB, 3 rounds)
//
// The package holds four large files (about 40, 25, 15 and 10 percent of
// the size; the smallest replaces a file the game folder already has, so
// its original goes into the uninstaller) and 1,000 small files of 1 to
// 128 KiB in 20 folders. A window repaints only what changed; the progress
// bar changes once per percent, so each pump here also invalidates the
// bar's rectangle, as a mouse moving over the window would: the gap between
// frames then measures how often the window can repaint, not how often the
// bar moves. A frame is taken as shown when the round of the loop that
// presented it returns. The goal is a longest gap under 100 ms.
//
// Each round installs into a fresh copy of the game folder, with the page
// cache written back before it. Everything is written below the temporary
// folder ($TMPDIR; about 2.2 times the size is needed) and removed at the
// end.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/frm_main.h"
#include "base/text.h"
#include "bench_package.h"
#include "gui/clock.h"
#include "gui/message_loop.h"
#include "gui/timer.h"
#include "gui/typeface.h"
#include "gui/headless_backend.h"
#include "platform/fake/fake_folder_browser.h"
#include "platform/fake/fake_named_locks.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_start_menu.h"
#include "platform/fake/fake_window_messages.h"
#include "platform/native_file_system.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::die;

constexpr double kGoalMs = 100;
const char* const kReplacedName = "data/large3.bin";

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// ---- The files --------------------------------------------------------------

struct ModFiles {
    std::vector<std::string> names;  // '/'-separated, below the source folder
    uint64_t bytes = 0;
    uint64_t replacedBytes = 0;
};

void write_sized(const fs::path& path, uint64_t size, uint64_t& state, std::vector<uint8_t>& buffer) {
    buffer.resize(static_cast<size_t>(size));
    bench::fill_pattern(buffer, state);
    bench::write_plain(path, buffer);
}

ModFiles make_mod(const fs::path& source, uint64_t total) {
    ModFiles mod;
    uint64_t state = 11;
    std::vector<uint8_t> buffer;
    fs::create_directories(source / "data");
    const int shares[] = {40, 25, 15, 10};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "data/large" + std::to_string(i) + ".bin";
        write_sized(source / name, total / 100 * shares[i], state, buffer);
        mod.names.push_back(name);
        mod.bytes += buffer.size();
    }
    // What is left, in small files of 1 to 128 KiB.
    const int small = 1000;
    const uint64_t average = std::max<uint64_t>(1024, total / 10 / small);
    for (int i = 0; i < small; ++i) {
        const std::string folder = "small" + std::to_string(i % 20);
        fs::create_directories(source / folder);
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint64_t size = std::min<uint64_t>(1024 + (state >> 33) % (2 * average), 128 * 1024);
        const std::string name = folder + "/f" + std::to_string(i) + ".dat";
        write_sized(source / name, size, state, buffer);
        mod.names.push_back(name);
        mod.bytes += size;
    }
    mod.replacedBytes = fs::file_size(source / kReplacedName);
    return mod;
}

// The game as the player has it: its program, and the file the mod
// replaces (other bytes of the same size).
void make_game(const fs::path& game, uint64_t replacedBytes) {
    fs::remove_all(game);
    fs::create_directories(game / "data");
    bench::write_plain(game / "gta_sa.exe", std::vector<uint8_t>(4096, 0x90));
    uint64_t state = 99;
    std::vector<uint8_t> buffer;
    write_sized(game / kReplacedName, replacedBytes, state, buffer);
}

// ---- The window -------------------------------------------------------------

struct Gap {
    double ms = 0;
    double atPercent = 0;  // of the run's progress where the gap began
    double afterS = 0;     // when it began, after the click
};

struct Figures {
    double totalS = 0;
    double runS = 0;  // the engine's run, to its end event
    Gap pump;
    Gap repaint;
    size_t pumps = 0;
    size_t repaints = 0;
};

struct Mark {
    Clock::time_point at;
    double percent = 0;
};

// The longest gap between consecutive marks, the start and the end
// included.
Gap longest_gap(Clock::time_point start, const std::vector<Mark>& marks, Clock::time_point end) {
    Gap gap;
    Mark previous{start, 0};
    auto consider = [&](const Mark& next) {
        const double ms = ms_between(previous.at, next.at);
        if (ms > gap.ms) gap = {ms, previous.percent, ms_between(start, previous.at) / 1000};
        previous = next;
    };
    for (const Mark& mark : marks) consider(mark);
    consider({end, 100});
    return gap;
}

Figures one_install(FileSystem& files, const fs::path& package, const fs::path& game) {
    FakeDialogs dialogs;
    FakeShell shell(utf8_to_utf16((game / "documents").string()), nullptr);
    FakeSelfDelete selfDelete;
    FakeRegistry registry;
    FakeLockTable lockTable;
    FakeNamedLocks locks(lockTable);
    FakeProcesses processes;
    FakeFolderBrowser browser;
    FakeStartMenu startMenu;
    FakeWindowTable windowTable;
    FakeWindowMessages messages(windowTable);
    const std::u16string gamePath = utf8_to_utf16(game.string()) + u"/";
    (void)registry.write_value(RegistryRoot::CurrentUser, u"Tessaly", u"Language", RegistryValue::String(u"EN"));
    (void)registry.write_value(RegistryRoot::LocalMachine, u"SOFTWARE\\Tessaly\\GTA San Andreas", u"AutoPath",
                               RegistryValue::String(gamePath));

    gui::SteadyClock clock;
    gui::TimerQueue timers(clock);
    const std::unique_ptr<gui::Typeface> face = gui::Typeface::BuiltIn();
    // Members the window gained later keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
    MainWindowServices services{
        .engine = EngineServices{files, dialogs, shell, selfDelete, &registry},
        .app = AppServices{&locks, &processes, &browser, &startMenu, &messages},
        .gui = gui::GuiContext{timers, *face},
        .program_path = utf8_to_utf16(package.string()),
    };
#pragma GCC diagnostic pop
    TfrmMain form(std::move(services));
    // Frames are counted after each round of the loop: a frame is
    // presented only there.
    gui::HeadlessBackend backend;
    form.SetBackend(&backend);
    form.ShowLanguagePicker = [&form](bool) { form.zuLangManager.ChangeLanguage(u"EN"); };
    gui::MessageLoop loop(timers);
    loop.Add(form);

    std::vector<Mark> pumps;
    std::vector<Mark> frames;
    bool recording = false;
    auto percent = [&form] {
        const uint64_t max = form.zuActionManager.ProgressMax();
        return max == 0 ? 0.0 : 100.0 * static_cast<double>(form.zuActionManager.Progress()) / static_cast<double>(max);
    };
    form.ProcessMessages = [&] {
        if (recording) {
            pumps.push_back({Clock::now(), percent()});
            // What a mouse moving over the window would do.
            form.InvalidateRect(form.Progress.BoundsRect());
        }
        const int before = backend.PresentCount();
        (void)loop.ProcessMessages();
        if (recording && backend.PresentCount() != before) frames.push_back({Clock::now(), percent()});
    };
    // Input arrives while the window waits; a short wait stands for it.
    form.WaitMessages = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5u))); };
    form.FormCreate();
    if (form.Terminated()) die("start the window", "it ended at start-up");
    bool finished = false;
    Clock::time_point runEnd;
    const auto onFinish = form.zuActionManager.OnFinish;
    form.zuActionManager.OnFinish = [&](TQXLangSource& sender) {
        runEnd = Clock::now();
        finished = true;
        if (onFinish) onFinish(sender);
    };
    form.Show();
    // Until the fade-in is over and nothing is left to do.
    for (const auto settle = Clock::now(); ms_between(settle, Clock::now()) < 3000;) {
        if (!loop.ProcessMessages() && !timers.NextDue()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    recording = true;
    const Clock::time_point start = Clock::now();
    form.btnInstallClick();
    const Clock::time_point end = Clock::now();
    recording = false;
    if (!finished) die("install", "the run did not reach its end");
    if (!form.RunFinished || form.zuActionManager.Reversing()) die("install", "the run failed and was rolled back");

    Figures figures;
    figures.totalS = ms_between(start, end) / 1000;
    figures.runS = ms_between(start, runEnd) / 1000;
    figures.pump = longest_gap(start, pumps, end);
    figures.repaint = longest_gap(start, frames, end);
    figures.pumps = pumps.size();
    figures.repaints = frames.size();
    loop.Remove(form);
    return figures;
}

void check_install(const ModFiles& mod, const fs::path& source, const fs::path& game) {
    for (const std::string& name : mod.names) {
        std::error_code error;
        if (fs::file_size(game / name, error) != fs::file_size(source / name)) die("check the install", name);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    using namespace brindle;
    bench::set_program_name("window_repaint_bench");
    const uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (mib < 16 || rounds < 1) {
        std::fprintf(stderr, "usage: window_repaint_bench [MiB (16 or more)] [rounds]\n");
        return 2;
    }
    const fs::path root = bench::make_scratch_folder("brindle-window-bench");
    const fs::path source = root / "extracted";
    const fs::path package = root / "mod.exe";
    const fs::path game = root / "game";
    const std::unique_ptr<FileSystem> files = make_native_file_system();

    const auto built = Clock::now();
    const ModFiles mod = make_mod(source, mib << 20);
    bench::write_bench_package(*files, package, "Window benchmark mod", {bench::copy_record_of(*files, source, mod.names)});
    std::printf("package: %zu files, %.1f MB (4 large, one replacing a game file of %.1f MB); built in %.1f s\n",
                mod.names.size(), static_cast<double>(mod.bytes) / 1e6, static_cast<double>(mod.replacedBytes) / 1e6,
                ms_between(built, Clock::now()) / 1000);

    std::vector<Figures> all;
    for (int round = 0; round < rounds; ++round) {
        make_game(game, mod.replacedBytes);
        ::sync();
        const Figures f = one_install(*files, package, game);
        check_install(mod, source, game);
        all.push_back(f);
        std::printf("round %d: longest repaint gap %7.1f ms (at %5.1f%%, %.2f s after the click), longest pump gap "
                    "%7.1f ms (at %5.1f%%), %zu repaints, %zu pumps, run %.2f s, total %.2f s\n",
                    round + 1, f.repaint.ms, f.repaint.atPercent, f.repaint.afterS, f.pump.ms, f.pump.atPercent,
                    f.repaints, f.pumps, f.runS, f.totalS);
        std::fflush(stdout);
    }

    std::vector<double> repaintGaps, pumpGaps, totals;
    size_t repaints = 0;
    for (const Figures& f : all) {
        repaintGaps.push_back(f.repaint.ms);
        pumpGaps.push_back(f.pump.ms);
        totals.push_back(f.totalS);
        repaints = std::max(repaints, f.repaints);
    }
    const double worstRepaint = *std::max_element(repaintGaps.begin(), repaintGaps.end());
    const double worstPump = *std::max_element(pumpGaps.begin(), pumpGaps.end());
    std::printf("longest gap between pumps:    %8.1f ms (median of rounds %.1f ms)\n", worstPump, median(pumpGaps));
    std::printf("longest gap between repaints: %8.1f ms (median of rounds %.1f ms; goal under %.0f ms)\n",
                worstRepaint, median(repaintGaps), kGoalMs);
    std::printf("repaints:                     %8zu (most in a round)\n", repaints);
    std::printf("total time:                   %8.2f s (median of rounds, click to finish page)\n", median(totals));
    // One line for scripts: the worst round.
    std::printf("RESULT window_repaint bytes=%llu repaint_gap_ms=%.1f pump_gap_ms=%.1f repaints=%zu total_s=%.3f\n",
                static_cast<unsigned long long>(mod.bytes), worstRepaint, worstPump, repaints, median(totals));

    std::printf("%s\n", worstRepaint < kGoalMs ? "goal met" : "over the goal");

    fs::remove_all(root);
    return 0;
}

// x11_full_repaint.cpp: how long the clock's window is off the screen during a full repaint on
// a private Xvfb, less the capture wait: from the hide's native request to the return of the
// show's, with the time spent sleeping in between taken out. The clock runs unchanged; the
// timing wraps the X11 backend's setVisible and sleep. Default settings (Real A, translucent
// title), at 200 × 200 and maximized.
// Usage: bench_x11_full_repaint [--openbox | --desktop=NAME] [--screen WxH] [--pause-ms=N]
// [benchmark flags], NAME one of the test desktops (NoManager, Openbox, OpenboxPicomShadows,
// Mutter, ...), WxH the screen (1024x768), N the untimed pause between repaints (50; a fading
// compositor fades the window in for about 350).
// Exits 0 with a message when no X server or desktop can be started here.
#include <windows.h>

#include <platform/driver.h>

#include <benchmark/benchmark.h>

#include "app/app.h"
#include "backdrop/backdrop.h"
#include "settings/settings.h"
#include "tests/x11/x11_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct HiddenSpan {
    bool hidden = false;
    Clock::time_point hiddenAt;
    Clock::duration slept{};
    Clock::duration reading{};        // in readScreen while hidden
    Clock::duration presenting{};     // in present while hidden
    std::vector<double> samplesMs;    // hidden time less the sleep, one per hide–show pair
    std::vector<double> readingMs;    // of which reading the screen
    std::vector<double> presentingMs; // of which presenting the window's pixels
};
HiddenSpan span;
int pauseMs = 50; // between repaints, untimed: the desktop shows each one before the next

void TimedSetVisible(plat::NativeWindow* window, bool visible) {
    if (!visible) {
        span.hidden = true;
        span.hiddenAt = Clock::now();
        span.slept = {};
        span.reading = {};
        span.presenting = {};
        plat::kX11Driver.setVisible(window, false);
        return;
    }
    plat::kX11Driver.setVisible(window, true);
    if (!span.hidden) return;
    span.hidden = false;
    const auto off = Clock::now() - span.hiddenAt - span.slept;
    span.samplesMs.push_back(std::chrono::duration<double, std::milli>(off).count());
    span.readingMs.push_back(std::chrono::duration<double, std::milli>(span.reading).count());
    span.presentingMs.push_back(std::chrono::duration<double, std::milli>(span.presenting).count());
}

void TimedPresent(plat::NativeWindow* window, const plat::Surface& pixels, const RECT& dirty) {
    const auto start = Clock::now();
    plat::kX11Driver.present(window, pixels, dirty);
    if (span.hidden) span.presenting += Clock::now() - start;
}

void TimedReadScreen(const RECT& rect, plat::Surface* dst, int dx, int dy) {
    const auto start = Clock::now();
    plat::kX11Driver.readScreen(rect, dst, dx, dy);
    if (span.hidden) span.reading += Clock::now() - start;
}

bool TimedReadBeneath(plat::NativeWindow* window, const plat::Surface& stored, const RECT& rect,
                      plat::Surface* dst, int dx, int dy) {
    const auto start = Clock::now();
    const bool done = plat::kX11Driver.readBeneath(window, stored, rect, dst, dx, dy);
    if (span.hidden) span.reading += Clock::now() - start;
    return done;
}

void TimedSleep(uint32_t ms) {
    const auto start = Clock::now();
    plat::kX11Driver.sleep(ms);
    if (span.hidden) span.slept += Clock::now() - start;
}

plat::Driver TimedDriver() {
    plat::Driver driver = plat::kX11Driver;
    driver.name = "x11";
    driver.setVisible = TimedSetVisible;
    driver.sleep = TimedSleep;
    driver.readScreen = TimedReadScreen;
    driver.readBeneath = TimedReadBeneath;
    driver.present = TimedPresent;
    return driver;
}
const plat::Driver timedDriver = TimedDriver();

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

HWND StartClock(int showCommand) {
    static bool registered = false;
    static std::string ini =
        std::string(P_tmpdir) + "/vitrane2-bench-x11-" + std::to_string(getpid()) + ".ini";
    DeleteFileA(ini.c_str());
    UseIniPath(ini.c_str());
    if (!registered) RegisterClockClass(NULL);
    registered = true;
    HWND hwnd = CreateClockWindow(NULL);
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    for (int i = 0; i < 20; ++i) { // let the desktop settle: mapping, exposures
        PumpMessages();
        Sleep(10);
    }
    return hwnd;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void HiddenTime(benchmark::State& state, int showCommand) {
    HWND hwnd = StartClock(showCommand);
    RECT window;
    GetWindowRect(hwnd, &window);
    std::vector<double> samples, reading, presenting;
    for (auto _ : state) {
        span.samplesMs.clear();
        span.readingMs.clear();
        span.presentingMs.clear();
        RepaintAll(hwnd, settings.wait);
        if (span.samplesMs.size() != 1) {
            state.SkipWithError("the full repaint did not hide and show the window once");
            break;
        }
        state.SetIterationTime(span.samplesMs[0] / 1000.0);
        samples.push_back(span.samplesMs[0]);
        reading.push_back(span.readingMs[0]);
        presenting.push_back(span.presentingMs[0]);
        // Repaints come seconds apart: the desktop (a compositor) shows this one first.
        state.PauseTiming();
        for (int slept = 0; slept < pauseMs; slept += 10) {
            PumpMessages();
            Sleep(10);
        }
        state.ResumeTiming();
    }
    state.counters["median_ms"] = Percentile(samples, 0.5);
    state.counters["p95_ms"] = Percentile(samples, 0.95);
    state.counters["max_ms"] = Percentile(samples, 1.0);
    state.counters["read_screen_median_ms"] = Percentile(reading, 0.5);
    state.counters["present_median_ms"] = Percentile(presenting, 0.5);
    state.counters["width"] = window.right - window.left;
    state.counters["height"] = window.bottom - window.top;
    DestroyWindow(hwnd);
    PumpMessages();
}

void BM_HiddenTime200x200(benchmark::State& state) {
    HiddenTime(state, SW_SHOWNORMAL);
}
void BM_HiddenTimeMaximized(benchmark::State& state) {
    HiddenTime(state, SW_SHOWMAXIMIZED);
}
// Each repaint sleeps the clock's 60 ms wait: a fixed count keeps a run short.
BENCHMARK(BM_HiddenTime200x200)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenTimeMaximized)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    x11test::Desktop desktop = x11test::Desktop::Bare;
    x11test::ScreenSpec screen;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--pause-ms=", 0) == 0) {
            pauseMs = std::atoi(arg.c_str() + 11);
        } else if (arg == "--screen" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &screen.width, &screen.height) != 2 ||
                screen.width < 200 || screen.height < 200) {
                std::fprintf(stderr, "--screen takes WxH, at least 200x200\n");
                return 2;
            }
        } else if (arg == "--openbox") {
            desktop = x11test::Desktop::Openbox;
        } else if (arg.rfind("--desktop=", 0) == 0) {
            const std::string name = arg.substr(10);
            bool known = false;
            for (x11test::Desktop d : x11test::kAllDesktops) {
                if (x11test::DesktopName(d) == name) {
                    desktop = d;
                    known = true;
                }
            }
            if (!known) {
                std::fprintf(stderr, "unknown desktop \"%s\"\n", name.c_str());
                return 2;
            }
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string missing = x11test::MissingTool(desktop);
    if (!missing.empty()) {
        std::printf("x11 full repaint benchmark skipped: %s is not installed\n", missing.c_str());
        return 0;
    }
    x11test::XServer server;
    x11test::DesktopSetup desktopSetup;
    desktopSetup.desktop = desktop;
    desktopSetup.screen = screen;
    std::string problem = server.Start(desktopSetup);
    if (!problem.empty()) {
        std::printf("x11 full repaint benchmark skipped: %s\n", problem.c_str());
        return 0;
    }
    plat::SelectDriver(&timedDriver);
    const std::string context = "Xvfb " + std::to_string(screen.width) + "x" +
                                std::to_string(screen.height) + "x24, " +
                                x11test::DesktopName(desktop);
    benchmark::AddCustomContext("desktop", context);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

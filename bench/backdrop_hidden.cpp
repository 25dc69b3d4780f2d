// backdrop_hidden.cpp: how long the clock is off the screen during a full repaint, beyond the
// wait, on the headless desktop with virtual time (the wait itself then costs no real time).
// The time is the clock's own work while hidden: from the end of the hide (WM_WINDOWPOSCHANGED)
// to the start of the show (WM_WINDOWPOSCHANGING). The counter with_show also holds the
// desktop's own work of showing the window again (to the show's WM_WINDOWPOSCHANGED).
// Goals: at most 2 ms for the 200 × 200 window, at most 8 ms maximized on 1024 × 768.
#include <windows.h>

#include <platform/headless.h>

#include "app/app.h"
#include "backdrop/backdrop.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point hiddenAt;
double hiddenSeconds = 0;         // to the start of the show
double hiddenWithShowSeconds = 0; // to the end of the show

// Sees the hide and the show of the capture as they happen, then hands over to the clock.
LRESULT CALLBACK TimingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto since = [] {
        return std::chrono::duration<double>(Clock::now() - hiddenAt).count();
    };
    if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (message == WM_WINDOWPOSCHANGED && (pos->flags & SWP_HIDEWINDOW))
            hiddenAt = Clock::now();
        if (message == WM_WINDOWPOSCHANGING && (pos->flags & SWP_SHOWWINDOW))
            hiddenSeconds = since();
        if (message == WM_WINDOWPOSCHANGED && (pos->flags & SWP_SHOWWINDOW))
            hiddenWithShowSeconds = since();
    }
    return MainWndProc(hwnd, message, wParam, lParam);
}

HWND StartClock(DWORD state, bool maximized) {
    plat::headless::Reset();
    plat::headless::SetScreenSize(1024, 768);
    settings = Settings();
    UseIniPath(nullptr); // no settings file: the defaults, nothing written
    RegisterClockClass(NULL);
    HWND hwnd = CreateClockWindow(NULL);
    settings.state = state;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, LONG_PTR(TimingProc));
    ShowWindow(hwnd, maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    plat::headless::RunFor(100);
    return hwnd;
}

void BM_HiddenDuringFullRepaint(benchmark::State& state) {
    const bool maximized = state.range(0) != 0;
    const DWORD mode = DWORD(state.range(1));
    HWND hwnd = StartClock((ST_DEFAULT & ~ST_REAL_MASK) | mode, maximized);
    RECT window;
    GetWindowRect(hwnd, &window);
    double withShow = 0;
    for (auto _ : state) {
        hiddenSeconds = 0;
        RepaintAll(hwnd, 60);
        state.SetIterationTime(hiddenSeconds);
        withShow += hiddenWithShowSeconds;
    }
    state.counters["with_show_ms"] = 1000 * withShow / double(state.iterations());
    state.SetLabel(std::to_string(window.right - window.left) + "x" +
                   std::to_string(window.bottom - window.top) +
                   (mode == ST_REAL_A   ? " Real A"
                    : mode == ST_REAL_B ? " Real B"
                                        : " fast"));
    DestroyWindow(hwnd);
}

// {maximized, tint mode}
BENCHMARK(BM_HiddenDuringFullRepaint)
    ->Args({0, ST_REAL_A})
    ->Args({0, ST_REAL_B})
    ->Args({0, 0})
    ->Args({1, ST_REAL_A})
    ->Args({1, ST_REAL_B})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A full repaint drawn live (nothing hides): both pictures, the fit and the update, whole.
void BM_LiveFullRepaint(benchmark::State& state) {
    const bool maximized = state.range(0) != 0;
    const DWORD mode = DWORD(state.range(1));
    HWND hwnd = StartClock((ST_DEFAULT & ~ST_REAL_MASK) | mode, maximized);
    settings.live = 1;
    RepaintAll(hwnd, 60);
    if (!liveBackdrop.active) state.SkipWithError("the clock is not drawn live");
    for (auto _ : state) RepaintAll(hwnd, 60);
    state.SetLabel(std::string(maximized ? "maximized" : "200x200") + (mode == ST_REAL_A ? " Real A"
                                                                       : mode == ST_REAL_B
                                                                           ? " Real B"
                                                                           : " fast"));
    DestroyWindow(hwnd);
}
BENCHMARK(BM_LiveFullRepaint)
    ->Args({0, ST_REAL_A})
    ->Args({0, 0})
    ->Args({1, ST_REAL_A})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// clock_refresh.cpp: one timer-path refresh (the face redrawn over its saved background) of
// the default 200 x 200 clock on the headless desktop, captured and drawn live.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <platform/headless.h>

#include <stdio.h>
#include <string>

#include "app/app.h"
#include "backdrop/backdrop.h"
#include "clock/clock.h"
#include "settings/settings.h"

namespace {

void BM_TimerRefresh(benchmark::State& state) {
    plat::headless::Reset();
    std::string ini = std::string(P_tmpdir) + "/vitrane2-bench.ini";
    DeleteFileA(ini.c_str());
    UseIniPath(ini.c_str());
    RegisterClockClass(NULL);
    HWND hwnd = CreateClockWindow(NULL);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd); // the full path: layout, dial, saved background
    for (auto _ : state) RefreshClock(hwnd, FALSE);
    DestroyWindow(hwnd);
    DeleteFileA(ini.c_str());
}
BENCHMARK(BM_TimerRefresh)->Unit(benchmark::kMicrosecond);

// The live tick: the face over both saved backgrounds, the fit of its rectangle and one
// dirty-rectangle update of the layered window.
void BM_LiveTimerRefresh(benchmark::State& state) {
    plat::headless::Reset();
    std::string ini = std::string(P_tmpdir) + "/vitrane2-bench-live.ini";
    DeleteFileA(ini.c_str());
    UseIniPath(ini.c_str());
    RegisterClockClass(NULL);
    settings.live = 1;
    HWND hwnd = CreateClockWindow(NULL);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    if (!liveBackdrop.active) state.SkipWithError("the clock is not drawn live");
    for (auto _ : state) RefreshLiveFace(hwnd);
    DestroyWindow(hwnd);
    DeleteFileA(ini.c_str());
}
BENCHMARK(BM_LiveTimerRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

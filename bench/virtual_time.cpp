// virtual_time.cpp: real time that the headless desktop needs for virtual time: a window with a
// one-second timer runs 1000 ticks (1000 virtual seconds) per iteration.
#include <windows.h>
#include <platform/headless.h>

#include <benchmark/benchmark.h>

namespace {

int ticks = 0;

LRESULT CALLBACK TickProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        ++ticks;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void ThousandTimerTicks(benchmark::State& state) {
    plat::headless::Reset();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TickProc;
    wc.lpszClassName = "BenchTicks";
    RegisterClassExA(&wc);
    HWND hwnd = CreateWindowExA(0, "BenchTicks", "", WS_POPUP | WS_THICKFRAME, 0, 0, 200, 200,
                                nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetTimer(hwnd, 1, 1000, nullptr);
    for (auto _ : state) {
        ticks = 0;
        plat::headless::RunFor(1000 * 1000);
        benchmark::DoNotOptimize(ticks);
    }
    state.counters["ticks"] = ticks;
    DestroyWindow(hwnd);
    UnregisterClassA("BenchTicks", nullptr);
}
BENCHMARK(ThousandTimerTicks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

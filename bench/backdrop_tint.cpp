// backdrop_tint.cpp: throughput of the real-mode tint over a maximized 1024 × 768 capture,
// beside memcpy over a buffer of the same size (the goal: at least half its throughput).
#include "backdrop/backdrop.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kBytes = 1024 * 768 * 3;

std::vector<BYTE> Capture() {
    std::vector<BYTE> buffer(kBytes);
    for (size_t i = 0; i < kBytes; ++i) buffer[i] = BYTE(i * 131 + i / 977);
    return buffer;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<BYTE> source = Capture();
    std::vector<BYTE> target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_TintPixels(benchmark::State& state) {
    std::vector<BYTE> buffer = Capture();
    const DWORD mode = DWORD(state.range(0));
    for (auto _ : state) {
        TintPixels(buffer.data(), DWORD(kBytes), mode, 108, 182, 255);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    state.SetLabel(mode == ST_REAL_A ? "Real A (multiply)" : "Real B (average)");
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_TintPixels)->Arg(ST_REAL_A)->Arg(ST_REAL_B);

} // namespace

BENCHMARK_MAIN();

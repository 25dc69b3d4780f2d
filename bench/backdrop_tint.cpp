// backdrop_tint.cpp: throughput of the real-mode tint over a maximized capture of 1024 × 768 and
// of 3840 × 2160, through TintPixels (the loops the processor was given) and through each build
// of the byte loops, beside memcpy over a buffer of the same size (the goal: at least half its
// throughput).
#include "backdrop/backdrop.h"
#include "backdrop/tint_rows.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Indexed by range(0) in each benchmark here. Both widths are multiples of 4, so their 24-bit rows
// need no padding and one flat buffer has the layout TintBitmap hands to the tint.
const struct { int width, height; } kScreens[] = {{1024, 768}, {3840, 2160}};

// 1024 × 768 gives 2,359,296 bytes and 3840 × 2160 gives 24,883,200. Both fit a DWORD and divide
// by 3 and by the 96-byte block, so the row loops never reach their tail here.
size_t BytesOf(const benchmark::State& state) {
    const auto& screen = kScreens[state.range(0)];
    return size_t(screen.width) * size_t(screen.height) * 3;
}

// The same bytes on each run: 131 per step cycles through all 256 values, and i / 977 shifts that
// cycle so it does not simply repeat.
std::vector<BYTE> Capture(size_t bytes) {
    std::vector<BYTE> buffer(bytes);
    for (size_t i = 0; i < bytes; ++i) buffer[i] = BYTE(i * 131 + i / 977);
    return buffer;
}

void Label(benchmark::State& state, const std::string& what) {
    const auto& screen = kScreens[state.range(0)];
    state.SetLabel(std::to_string(screen.width) + " x " + std::to_string(screen.height) + " " +
                   what);
}

void BM_Memcpy(benchmark::State& state) {
    const size_t bytes = BytesOf(state);
    std::vector<BYTE> source = Capture(bytes);
    std::vector<BYTE> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    Label(state, "");
}

void BM_TintPixels(benchmark::State& state) {
    const size_t bytes = BytesOf(state);
    std::vector<BYTE> buffer = Capture(bytes);
    const DWORD mode = DWORD(state.range(1));
    for (auto _ : state) {
        // The buffer is tinted again in place, so its values drift towards a fixed point; the
        // loops do not branch on pixel values, so the work per pass stays the same.
        TintPixels(buffer.data(), DWORD(bytes), mode, 108, 182, 255);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    Label(state, mode == ST_REAL_A ? "Real A (multiply)" : "Real B (average)");
}

// range(1): 0 plain, 1 wide; range(2): 0 multiply, 1 average.
void BM_TintRows(benchmark::State& state) {
    const bool wide = state.range(1) == 1;
    // Calling the wide table without AVX2 could stop the process on an illegal instruction, so the
    // run ends before any call.
    if (wide && !IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    const TintRowLoops& rows = wide ? WIDE_TINT_ROWS : PLAIN_TINT_ROWS;
    const auto loop = state.range(2) == 0 ? rows.multiply : rows.average;
    const size_t bytes = BytesOf(state);
    std::vector<BYTE> buffer = Capture(bytes);
    // Blue, green, red: the order TintPixels builds from its red, green, blue arguments 108, 182,
    // 255. The 255 exercises the kept-byte case of the multiply.
    const BYTE channel[3] = {255, 182, 108};
    for (auto _ : state) {
        loop(buffer.data(), DWORD(bytes), channel);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    Label(state,
          std::string(wide ? "wide" : "plain") + (state.range(2) == 0 ? " multiply" : " average"));
}

BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);
BENCHMARK(BM_TintPixels)->ArgsProduct({{0, 1}, {ST_REAL_A, ST_REAL_B}});
BENCHMARK(BM_TintRows)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}});

} // namespace

BENCHMARK_MAIN();

// gdi_blit.cpp: BitBlt SRCCOPY of a 1024 × 768 32-bit bitmap against memcpy of the same bytes,
// and the other fills the clock repaints with. Run: build/bench/bench_gdi_blit.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Pair {
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HBITMAP b = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ oldSrc = SelectObject(src, a), oldDst = SelectObject(dst, b);
    ~Pair() {
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
        DeleteDC(src);
        DeleteDC(dst);
        DeleteObject(a);
        DeleteObject(b);
    }
};

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> from(kWidth * kHeight, 1), to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_Memcpy);

void BM_BitBltSrcCopy(benchmark::State& state) {
    Pair pair;
    for (auto _ : state) {
        BitBlt(pair.dst, 0, 0, kWidth, kHeight, pair.src, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BitBltSrcCopy);

void BM_BitBltSrcAnd(benchmark::State& state) {
    Pair pair;
    for (auto _ : state) {
        BitBlt(pair.dst, 0, 0, kWidth, kHeight, pair.src, 0, 0, SRCAND);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BitBltSrcAnd);

void BM_PatBltPattern(benchmark::State& state) {
    Pair pair;
    static const WORD checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, checker);
    HBRUSH brush = CreatePatternBrush(pattern);
    HGDIOBJ old = SelectObject(pair.dst, brush);
    for (auto _ : state) {
        PatBlt(pair.dst, 0, 0, kWidth, kHeight, PATCOPY);
        benchmark::ClobberMemory();
    }
    SelectObject(pair.dst, old);
    DeleteObject(brush);
    DeleteObject(pattern);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_PatBltPattern);

} // namespace

BENCHMARK_MAIN();

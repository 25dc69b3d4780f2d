// gdi_blit.cpp: BitBlt SRCCOPY of a 1024 × 768 32-bit bitmap against memcpy of the same bytes,
// the other fills the clock repaints with, and the 24-bit DIB round trip of its tint.
// Run: build/bench/bench_gdi_blit.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Pair {
    explicit Pair(int width = kWidth, int height = kHeight)
        : a(CreateBitmap(width, height, 1, 32, nullptr)),
          b(CreateBitmap(width, height, 1, 32, nullptr)) {}
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    HBITMAP a, b;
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

// A fresh bitmap cleared to black, as each capture makes its work bitmap.
void BM_NewBitmapBlackness(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP colour = CreateBitmap(1, 1, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, colour); // so the DC makes colour bitmaps
    for (auto _ : state) {
        HBITMAP work = CreateCompatibleBitmap(dc, kWidth, kHeight);
        HGDIOBJ previous = SelectObject(dc, work);
        PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
        SelectObject(dc, previous);
        DeleteObject(work);
        benchmark::ClobberMemory();
    }
    SelectObject(dc, old);
    DeleteObject(colour);
    DeleteDC(dc);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_NewBitmapBlackness);

// GetDIBits or SetDIBits of the whole bitmap as 24-bit rows, bottom-up (the tint's layout) or
// top-down, of 1024 × 768 or of the given size (a maximized 4K repaint, which the layer splits
// between its workers; 256 × 256, small enough to stay on one thread); bytes counted are the
// DIB's.
void DibRoundTrip(benchmark::State& state, bool set, bool bottomUp) {
    const int width = state.range(1) ? int(state.range(1)) : kWidth;
    const int height = state.range(2) ? int(state.range(2)) : kHeight;
    Pair pair(width, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bits(size_t(width) * height * 3, 0x5A);
    SelectObject(pair.src, pair.oldSrc); // a bitmap is exchanged while selected nowhere
    for (auto _ : state) {
        if (set)
            SetDIBits(pair.src, pair.a, 0, height, bits.data(), &info, DIB_RGB_COLORS);
        else
            GetDIBits(pair.src, pair.a, 0, height, bits.data(), &info, DIB_RGB_COLORS);
        benchmark::ClobberMemory();
    }
    pair.oldSrc = SelectObject(pair.src, pair.a);
    state.SetBytesProcessed(state.iterations() * int64_t(bits.size()));
}
void BM_GetDIBits24(benchmark::State& state) {
    DibRoundTrip(state, false, state.range(0) != 0);
}
void BM_SetDIBits24(benchmark::State& state) {
    DibRoundTrip(state, true, state.range(0) != 0);
}
// Arguments: 1 bottom-up, 0 top-down; width and height (0: 1024 × 768).
BENCHMARK(BM_GetDIBits24)
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 3840, 2160})
    ->Args({1, 256, 256});
BENCHMARK(BM_SetDIBits24)
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 3840, 2160})
    ->Args({1, 256, 256});

} // namespace

BENCHMARK_MAIN();

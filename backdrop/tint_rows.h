// tint_rows.h: the byte loops of the real-mode tint, compiled once for the baseline processor
// and once for wider vectors (AVX2) where the compiler offers them; TintPixels chooses a table
// when it first runs.
#pragma once

#include <windows.h>

struct TintRowLoops {
    // Each rewrites `length` bytes of blue, green, red pixels (length a multiple of 3) with the
    // three channel values in the same order.
    void (*multiply)(BYTE* pixels, DWORD length, const BYTE channel[3]); // a * c / 255
    void (*average)(BYTE* pixels, DWORD length, const BYTE channel[3]);  // (a + c) / 2
};

// The baseline build (plain SSE2 on x86-64) runs on every processor the clock runs on; the
// wide one only where IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) says so.
extern const TintRowLoops PLAIN_TINT_ROWS;
extern const TintRowLoops WIDE_TINT_ROWS;

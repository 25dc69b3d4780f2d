// tint.cpp: the pixel arithmetic of the real modes (TintPixels) and the colours of the fast
// pattern. Pure functions over bytes and the state word; the only platform call asks once which
// build of the byte loops (tint_rows.cpp) the processor can run.
#include "backdrop/backdrop.h"
#include "backdrop/tint_rows.h"
#include "settings/settings.h"

// Rows 0 to 7 of the 8 × 8 checkerboard, one word-aligned row each (pixel byte, zero byte in
// memory on the little-endian machines the platform runs on).
const WORD FAST_PATTERN[8] = {0x0055, 0x00AA, 0x0055, 0x00AA, 0x0055, 0x00AA, 0x0055, 0x00AA};

namespace {

BYTE ClampChannel(INT value) {
    return BYTE(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The wide loops where the processor has AVX2, asked once: the answer cannot change while the
// clock runs.
const TintRowLoops& ChosenRows() {
    static const TintRowLoops& rows = IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)
                                          ? WIDE_TINT_ROWS
                                          : PLAIN_TINT_ROWS;
    return rows;
}

} // namespace

void TintPixels(BYTE* pixels, DWORD length, DWORD mode, INT red, INT green, INT blue) {
    if (pixels == nullptr) return;
    // Only whole pixels are rewritten; the buffer is blue, green, red.
    const DWORD whole = length - length % 3;
    const BYTE channel[3] = {ClampChannel(blue), ClampChannel(green), ClampChannel(red)};
    if (mode & ST_REAL_A) {
        ChosenRows().multiply(pixels, whole, channel);
    } else if (mode & ST_REAL_B) {
        ChosenRows().average(pixels, whole, channel);
    }
}

FastColors FastPatternColors(DWORD state) {
    COLORREF foreground = 0;
    if (state & ST_FAST_RED) foreground |= 0x000000FF;
    if (state & ST_FAST_GREEN) foreground |= 0x0000FF00;
    if (state & ST_FAST_BLUE) foreground |= 0x00FF0000;
    if (foreground == 0) foreground = 0x00FFFFFF;
    COLORREF background = foreground;
    if (state & ST_FAST_LIGHT) {
        background = 0x00FFFFFF;
    } else if (state & ST_FAST_DARK) {
        background = 0x00000000;
    }
    return {foreground, background};
}

// tint.cpp: the pixel arithmetic of the real modes (TintPixels) and the colours of the fast
// pattern. Pure functions over bytes and the state word; no platform call.
#include "backdrop/backdrop.h"
#include "settings/settings.h"

// Rows 0 to 7 of the 8 × 8 checkerboard, one word-aligned row each (pixel byte, zero byte in
// memory on the little-endian machines the platform runs on).
const WORD FAST_PATTERN[8] = {0x0055, 0x00AA, 0x0055, 0x00AA, 0x0055, 0x00AA, 0x0055, 0x00AA};

namespace {

// Bytes per block: 16 pixels of 3 bytes, the shortest run after which the blue, green, red
// pattern of channel values lines up with 16-byte vector registers again. The loops below are
// shaped so that the compiler vectorizes the block with plain SSE2 (no intrinsics).
constexpr DWORD kBlockBytes = 48;

// Exact x / 255 for 0 <= x <= 255 * 255: ((x + 1) * 257) >> 16, one multiply-high in 16-bit lanes.
inline BYTE DivideBy255(UINT x) {
    return BYTE(((x + 1) * 257u) >> 16);
}

void MultiplyPixels(BYTE* pixels, DWORD length, const BYTE channel[3]) {
    WORD factor[kBlockBytes];
    for (DWORD k = 0; k < kBlockBytes; k += 3) {
        factor[k] = channel[0];
        factor[k + 1] = channel[1];
        factor[k + 2] = channel[2];
    }
    DWORD i = 0;
    for (; i + kBlockBytes <= length; i += kBlockBytes) {
        BYTE* block = pixels + i;
        for (DWORD k = 0; k < kBlockBytes; ++k) {
            WORD product = WORD(block[k] * factor[k] + 1);
            block[k] = BYTE((UINT(product) * 257u) >> 16);
        }
    }
    for (DWORD k = 0; i < length; ++i, k = (k + 1) % 3) {
        pixels[i] = DivideBy255(UINT(pixels[i]) * channel[k]);
    }
}

void AveragePixels(BYTE* pixels, DWORD length, const BYTE channel[3]) {
    BYTE value[kBlockBytes];
    for (DWORD k = 0; k < kBlockBytes; k += 3) {
        value[k] = channel[0];
        value[k + 1] = channel[1];
        value[k + 2] = channel[2];
    }
    DWORD i = 0;
    for (; i + kBlockBytes <= length; i += kBlockBytes) {
        BYTE* block = pixels + i;
        // (a + b) / 2 without leaving 8 bits: the common bits plus half the differing ones.
        for (DWORD k = 0; k < kBlockBytes; ++k) {
            block[k] = BYTE((block[k] & value[k]) + ((block[k] ^ value[k]) >> 1));
        }
    }
    for (DWORD k = 0; i < length; ++i, k = (k + 1) % 3) {
        pixels[i] = BYTE((pixels[i] + channel[k]) / 2);
    }
}

BYTE ClampChannel(INT value) {
    return BYTE(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

void TintPixels(BYTE* pixels, DWORD length, DWORD mode, INT red, INT green, INT blue) {
    if (pixels == nullptr) return;
    // Only whole pixels are rewritten; the buffer is blue, green, red.
    const DWORD whole = length - length % 3;
    const BYTE channel[3] = {ClampChannel(blue), ClampChannel(green), ClampChannel(red)};
    if (mode & ST_REAL_A) {
        MultiplyPixels(pixels, whole, channel);
    } else if (mode & ST_REAL_B) {
        AveragePixels(pixels, whole, channel);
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

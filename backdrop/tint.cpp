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
// shaped so that the compiler vectorizes the block with plain SSE2 (no intrinsics): a 16-bit
// multiply-high and a byte average. The build compiles this file with full loop optimization.
constexpr DWORD kBlockBytes = 48;

// Exact a * c / 255 for bytes a and c < 255 as one multiply-high: (a * ceil(65536 c / 255)) >> 16.
// The reciprocal's error, under 1 / 65536 per unit of a, never reaches the next integer. For
// c = 255 the reciprocal would need 17 bits; the byte is then kept as it is instead.
inline WORD ReciprocalOf(BYTE c) {
    return c == 255 ? 0 : WORD((65536u * c + 254) / 255);
}

void MultiplyPixels(BYTE* pixels, DWORD length, const BYTE channel[3]) {
    WORD reciprocal[kBlockBytes];
    BYTE keep[kBlockBytes]; // 0xFF where the channel is 255
    for (DWORD k = 0; k < kBlockBytes; ++k) {
        reciprocal[k] = ReciprocalOf(channel[k % 3]);
        keep[k] = channel[k % 3] == 255 ? 0xFF : 0;
    }
    DWORD i = 0;
    for (; i + kBlockBytes <= length; i += kBlockBytes) {
        BYTE* block = pixels + i;
        for (DWORD k = 0; k < kBlockBytes; ++k) {
            const WORD byte = block[k];
            const WORD quotient = WORD((UINT(byte) * UINT(reciprocal[k])) >> 16);
            block[k] = BYTE(quotient + (block[k] & keep[k]));
        }
    }
    for (DWORD k = 0; i < length; ++i, k = (k + 1) % 3) {
        pixels[i] = BYTE(UINT(pixels[i]) * channel[k] / 255);
    }
}

void AveragePixels(BYTE* pixels, DWORD length, const BYTE channel[3]) {
    BYTE value[kBlockBytes];
    for (DWORD k = 0; k < kBlockBytes; ++k) value[k] = channel[k % 3];
    DWORD i = 0;
    for (; i + kBlockBytes <= length; i += kBlockBytes) {
        BYTE* block = pixels + i;
        // (a + b) / 2 as the rounded-up byte average less the dropped half: one vector average.
        for (DWORD k = 0; k < kBlockBytes; ++k) {
            const BYTE roundedUp = BYTE((block[k] + value[k] + 1) >> 1);
            block[k] = BYTE(roundedUp - ((block[k] ^ value[k]) & 1));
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

// tint_rows.cpp: the byte loops of the real-mode tint. The build compiles this file twice, for
// the baseline processor and for wider vectors, each time naming the table it defines through
// TINT_ROWS_TABLE, so the same source gives both tables of tint_rows.h. It includes nothing but
// tint_rows.h and uses no shared inline function, so no code built for the wider vectors can
// stand in for baseline code elsewhere.
#include "backdrop/tint_rows.h"

namespace {

// Bytes per block: 32 pixels of 3 bytes, a run after which the blue, green, red pattern of
// channel values lines up with both 16- and 32-byte vector registers again. The loops are
// shaped so that the compiler vectorizes a block on its own (no intrinsics): a 16-bit
// multiply-high and a byte average.
constexpr DWORD kBlockBytes = 96;

// Exact a * c / 255 for bytes a and c < 255 as one multiply-high: (a * ceil(65536 c / 255)) >> 16.
// The reciprocal's error, under 1 / 65536 per unit of a, never reaches the next integer. For
// c = 255 the reciprocal would need 17 bits; the byte is then kept as it is instead.
WORD ReciprocalOf(BYTE c) {
    return c == 255 ? 0 : WORD((65536u * c + 254) / 255);
}

void MultiplyRows(BYTE* pixels, DWORD length, const BYTE channel[3]) {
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

void AverageRows(BYTE* pixels, DWORD length, const BYTE channel[3]) {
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

} // namespace

extern const TintRowLoops TINT_ROWS_TABLE = {MultiplyRows, AverageRows};

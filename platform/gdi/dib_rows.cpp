// dib_rows.cpp: the row conversions between colour pixels (0x00RRGGBB words) and the rows of
// device-independent bitmaps (bytes B, G, R for 24 bits a pixel, B, G, R, 0 for 32), a whole
// row a call. On x86 the 24-bit rows go through byte shuffles (AVX2 or SSSE3, chosen at the
// first call by what the processor has); elsewhere, and on older processors, four pixels to
// three words.
// Limits: the shuffles assume a little-endian host, as x86 is.
#include "gdi/gdi_private.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace plat::gdi {
namespace {

// The DIB side may be unaligned, so it is reached through memcpy, which compiles to plain loads.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline uint32_t LoadWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}
inline void StoreWord(uint8_t* at, uint32_t word) {
    std::memcpy(at, &word, 4);
}

void PlainTo24(const uint32_t* in, uint8_t* out, int count) {
    int x = 0;
    if constexpr (kLittleEndian) {
        // Four pixels fill three words: B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
        for (; x + 4 <= count; x += 4, out += 12) {
            uint32_t p0 = in[x] & 0x00FFFFFF, p1 = in[x + 1] & 0x00FFFFFF;
            uint32_t p2 = in[x + 2] & 0x00FFFFFF, p3 = in[x + 3] & 0x00FFFFFF;
            StoreWord(out, p0 | p1 << 24);
            StoreWord(out + 4, p1 >> 8 | p2 << 16);
            StoreWord(out + 8, p2 >> 16 | p3 << 8);
        }
    }
    for (; x < count; ++x, out += 3) {
        out[0] = static_cast<uint8_t>(in[x]);
        out[1] = static_cast<uint8_t>(in[x] >> 8);
        out[2] = static_cast<uint8_t>(in[x] >> 16);
    }
}

void PlainFrom24(const uint8_t* in, uint32_t* out, int count) {
    int x = 0;
    if constexpr (kLittleEndian) {
        for (; x + 4 <= count; x += 4, in += 12) {
            uint32_t w0 = LoadWord(in), w1 = LoadWord(in + 4), w2 = LoadWord(in + 8);
            out[x] = w0 & 0x00FFFFFF;
            out[x + 1] = (w0 >> 24 | w1 << 8) & 0x00FFFFFF;
            out[x + 2] = (w1 >> 16 | w2 << 16) & 0x00FFFFFF;
            out[x + 3] = w2 >> 8;
        }
    }
    for (; x < count; ++x, in += 3)
        out[x] = in[0] | in[1] << 8 | static_cast<uint32_t>(in[2]) << 16;
}

#if defined(__x86_64__) || defined(__i386__)
#define VITRANE2_DIB_SHUFFLES 1

// Four pixels a step: one 16-byte load, one shuffle, one 16-byte store of which 12 bytes
// count (the next store overwrites the other 4), so the loop stops 16 bytes before the end.
__attribute__((target("ssse3"))) void ShuffleTo24(const uint32_t* in, uint8_t* out, int count) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
    int x = 0;
    for (; 3 * x + 16 <= 3 * count; x += 4, out += 12) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pixels, order));
    }
    PlainTo24(in + x, out, count - x);
}

// Four pixels a step from 12 bytes (a 16-byte load, so it too stops 16 bytes before the end);
// an index with its top bit set gives a zero byte.
__attribute__((target("ssse3"))) void ShuffleFrom24(const uint8_t* in, uint32_t* out, int count) {
    const __m128i order =
        _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    int x = 0;
    for (; 3 * x + 16 <= 3 * count; x += 4, in += 12) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(bytes, order));
    }
    PlainFrom24(in, out + x, count - x);
}

// Eight pixels a step with AVX2: the 128-bit shuffle in each half, then the two halves' 12
// bytes moved together (or apart, from 24) by a permute of 32-bit words. Stores and loads are
// 32 bytes, so these loops too stop short of the end and hand the rest to the 16-byte ones.
__attribute__((target("avx2"))) void WideShuffleTo24(const uint32_t* in, uint8_t* out, int count) {
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15, 0,
                                           1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
    const __m256i together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int x = 0;
    for (; 3 * x + 32 <= 3 * count; x += 8, out += 24) {
        __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, order), together);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    }
    ShuffleTo24(in + x, out, count - x);
}

__attribute__((target("avx2"))) void WideShuffleFrom24(const uint8_t* in, uint32_t* out,
                                                       int count) {
    const __m256i apart = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i order =
        _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2,
                         -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    int x = 0;
    for (; 3 * x + 32 <= 3 * count; x += 8, in += 24) {
        __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        __m256i halves = _mm256_permutevar8x32_epi32(bytes, apart);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_shuffle_epi8(halves, order));
    }
    ShuffleFrom24(in, out + x, count - x);
}

DibRowPath fastestAllowed = DibRowPath::Wide;

bool HaveShuffles() {
    static const bool have = IsProcessorFeaturePresent(PF_SSSE3_INSTRUCTIONS_AVAILABLE);
    return have && fastestAllowed <= DibRowPath::Shuffle;
}
bool HaveWideShuffles() {
    static const bool have = IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE);
    return have && fastestAllowed <= DibRowPath::Wide;
}
#endif

} // namespace

void LimitDibRowPath(DibRowPath path) {
#ifdef VITRANE2_DIB_SHUFFLES
    fastestAllowed = path;
#else
    (void)path;
#endif
}

void PixelsTo24(const uint32_t* in, uint8_t* out, int count) {
#ifdef VITRANE2_DIB_SHUFFLES
    if (HaveWideShuffles()) return WideShuffleTo24(in, out, count);
    if (HaveShuffles()) return ShuffleTo24(in, out, count);
#endif
    PlainTo24(in, out, count);
}

void PixelsFrom24(const uint8_t* in, uint32_t* out, int count) {
#ifdef VITRANE2_DIB_SHUFFLES
    if (HaveWideShuffles()) return WideShuffleFrom24(in, out, count);
    if (HaveShuffles()) return ShuffleFrom24(in, out, count);
#endif
    PlainFrom24(in, out, count);
}

void PixelsTo32(const uint32_t* in, uint8_t* out, int count) {
    for (int x = 0; x < count; ++x, out += 4) {
        uint32_t p = in[x];
        if constexpr (kLittleEndian) {
            StoreWord(out, p & 0x00FFFFFF);
        } else {
            out[0] = static_cast<uint8_t>(p);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p >> 16);
            out[3] = 0;
        }
    }
}

void PixelsFrom32(const uint8_t* in, uint32_t* out, int count) {
    for (int x = 0; x < count; ++x, in += 4) {
        if constexpr (kLittleEndian)
            out[x] = LoadWord(in) & 0x00FFFFFF;
        else
            out[x] = in[0] | in[1] << 8 | static_cast<uint32_t>(in[2]) << 16;
    }
}

} // namespace plat::gdi

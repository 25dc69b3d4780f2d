// backdrop_tint_test.cpp: the pixel rules of the real modes, the fast pattern's colours and
// bits, and the padded widths, checked against the plain formulas; the wide build of the byte
// loops against the baseline one.
#include "backdrop/backdrop.h"
#include "backdrop/tint_rows.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Pixel {
    BYTE blue, green, red;
    bool operator==(const Pixel&) const = default;
};

Pixel Tinted(Pixel pixel, DWORD mode, INT red, INT green, INT blue) {
    BYTE bytes[3] = {pixel.blue, pixel.green, pixel.red};
    TintPixels(bytes, 3, mode, red, green, blue);
    return {bytes[0], bytes[1], bytes[2]};
}

struct WorkedExample {
    Pixel before;
    Pixel multiplied;
    Pixel averaged;
};

// The default real colour: red 108, green 182, blue 255.
const WorkedExample kWorkedExamples[] = {
    {{255, 255, 255}, {255, 182, 108}, {255, 218, 181}},
    {{0, 0, 0}, {0, 0, 0}, {127, 91, 54}},
    {{100, 100, 100}, {100, 71, 42}, {177, 141, 104}},
    {{128, 128, 128}, {128, 91, 54}, {191, 155, 118}},
    {{200, 50, 10}, {200, 35, 4}, {227, 116, 59}},
};

TEST(TintPixels, WorkedExamplesWithTheDefaultColour) {
    for (const WorkedExample& example : kWorkedExamples) {
        SCOPED_TRACE(testing::Message()
                     << "pixel " << int(example.before.blue) << "," << int(example.before.green)
                     << "," << int(example.before.red));
        EXPECT_EQ(Tinted(example.before, ST_REAL_A, 108, 182, 255), example.multiplied);
        EXPECT_EQ(Tinted(example.before, ST_REAL_B, 108, 182, 255), example.averaged);
    }
}

// Every channel value against every tint value, on each of the three byte positions, through a
// buffer long enough to take the block path and the tail path.
TEST(TintPixels, EveryChannelPairMatchesTheFormula) {
    const struct {
        DWORD mode;
        int (*rule)(int byte, int tint);
    } kRules[] = {
        {ST_REAL_A, [](int byte, int tint) { return byte * tint / 255; }},
        {ST_REAL_B, [](int byte, int tint) { return (byte + tint) / 2; }},
    };
    for (const auto& rule : kRules) {
        for (int tint = 0; tint < 256; ++tint) {
            // 257 pixels: 256 byte values plus one, so the last pixel runs through the tail.
            std::vector<BYTE> buffer(257 * 3);
            for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = BYTE(i / 3);
            const int red = tint, green = (tint + 85) % 256, blue = (tint + 170) % 256;
            TintPixels(buffer.data(), DWORD(buffer.size()), rule.mode, red, green, blue);
            for (size_t i = 0; i < buffer.size(); ++i) {
                const int byte = int((i / 3) % 256);
                const int channel = i % 3 == 0 ? blue : i % 3 == 1 ? green : red;
                ASSERT_EQ(buffer[i], rule.rule(byte, channel))
                    << "mode " << rule.mode << " byte " << byte << " tint " << channel;
            }
        }
    }
}

TEST(TintPixels, ModeBitsChooseTheRule) {
    const Pixel pixel = {200, 50, 10};
    const struct {
        DWORD mode;
        Pixel expected;
    } kCases[] = {
        {ST_REAL_A | ST_REAL_B, {200, 35, 4}}, // Real A wins
        {0, pixel},                            // fast mode: unchanged
        {ST_FAST_LIGHT | ST_FAST_RED, pixel},  // bits outside the real mask do nothing
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Tinted(pixel, c.mode, 108, 182, 255), c.expected) << "mode " << c.mode;
    }
}

TEST(TintPixels, ChannelExtremes) {
    EXPECT_EQ(Tinted({17, 99, 254}, ST_REAL_A, 255, 255, 255), (Pixel{17, 99, 254}));
    EXPECT_EQ(Tinted({17, 99, 254}, ST_REAL_A, 0, 0, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(Tinted({255, 255, 255}, ST_REAL_B, 0, 0, 0), (Pixel{127, 127, 127}));
}

// Buffers of 4 × 1, 4 × 3 and 8 × 2 pixels, and lengths around the internal block size: every
// pixel is tinted exactly once and nothing past the length is touched.
TEST(TintPixels, TouchesEveryPixelOnceAndNothingBeyond) {
    const DWORD kLengths[] = {12, 36, 45, 48, 51, 96, 99, 48 * 20 + 3};
    for (DWORD length : kLengths) {
        std::vector<BYTE> buffer(length + 8, 0xEE);
        for (DWORD i = 0; i < length; ++i) buffer[i] = BYTE(i * 37 + 11);
        std::vector<BYTE> before = buffer;
        TintPixels(buffer.data(), length, ST_REAL_A, 108, 182, 255);
        const int channel[3] = {255, 182, 108};
        for (DWORD i = 0; i < length; ++i) {
            ASSERT_EQ(buffer[i], before[i] * channel[i % 3] / 255) << "length " << length;
        }
        for (DWORD i = length; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
    }
}

TEST(TintPixels, PartialTrailingPixelIsLeftAlone) {
    BYTE bytes[5] = {255, 255, 255, 200, 200};
    TintPixels(bytes, 5, ST_REAL_A, 0, 0, 0);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 200);
    EXPECT_EQ(bytes[4], 200);
}

// The two builds of the byte loops give the same bytes: every byte value against every channel
// value on each of the three byte positions, over lengths around both block sizes and starts
// that leave the vectors misaligned. Both loops run on the same input; a difference is a fault
// of the build the clock takes on processors with AVX2.
TEST(TintRowLoops, WideBuildMatchesThePlainOneByteForByte) {
    if (!IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE))
        GTEST_SKIP() << "this processor has no AVX2: the wide loops cannot run here";
    const struct {
        const char* name;
        void (*TintRowLoops::*loop)(BYTE*, DWORD, const BYTE[3]);
    } kLoops[] = {{"multiply", &TintRowLoops::multiply}, {"average", &TintRowLoops::average}};
    // Pixels whose three bytes each run through all 256 values, then lengths that end inside,
    // at and just past 16- and 32-pixel blocks.
    const DWORD kPixelCounts[] = {256 * 3 + 1, 1, 5, 15, 16, 17, 31, 32, 33, 47, 63, 65, 97};
    const DWORD kStarts[] = {0, 1, 7, 31};
    for (const auto& loop : kLoops) {
        for (int tint = 0; tint < 256; ++tint) {
            const BYTE channel[3] = {BYTE(tint), BYTE((tint + 85) % 256), BYTE((tint + 170) % 256)};
            for (DWORD pixels : kPixelCounts) {
                for (DWORD start : kStarts) {
                    const DWORD length = pixels * 3;
                    std::vector<BYTE> plain(start + length + 64, 0xA5);
                    for (DWORD i = 0; i < length; ++i) plain[start + i] = BYTE(i / 3 + i % 3 * 97);
                    std::vector<BYTE> wide = plain;
                    (PLAIN_TINT_ROWS.*loop.loop)(plain.data() + start, length, channel);
                    (WIDE_TINT_ROWS.*loop.loop)(wide.data() + start, length, channel);
                    ASSERT_EQ(plain, wide) << loop.name << " tint " << tint << " pixels " << pixels
                                           << " start " << start;
                }
            }
        }
    }
}

TEST(FastPatternColors, ColourBitsAndShades) {
    const struct {
        DWORD state;
        COLORREF foreground, background;
    } kCases[] = {
        {0, 0x00FFFFFF, 0x00FFFFFF}, // white on white: the screen shows unchanged
        {ST_FAST_RED, 0x000000FF, 0x000000FF},
        {ST_FAST_GREEN, 0x0000FF00, 0x0000FF00},
        {ST_FAST_BLUE, 0x00FF0000, 0x00FF0000},
        {ST_FAST_RED | ST_FAST_GREEN, 0x0000FFFF, 0x0000FFFF},
        {ST_FAST_RED | ST_FAST_BLUE, 0x00FF00FF, 0x00FF00FF},
        {ST_FAST_GREEN | ST_FAST_BLUE, 0x00FFFF00, 0x00FFFF00},
        {ST_FAST_RED | ST_FAST_GREEN | ST_FAST_BLUE, 0x00FFFFFF, 0x00FFFFFF},
        {ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_LIGHT, 0x00FFFF00, 0x00FFFFFF},
        {ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_DARK, 0x00FFFF00, 0x00000000},
        {ST_FAST_RED | ST_FAST_LIGHT | ST_FAST_DARK, 0x000000FF, 0x00FFFFFF}, // Light wins
        {ST_DEFAULT, 0x00FFFF00, 0x00FFFFFF},
    };
    for (const auto& c : kCases) {
        const FastColors colors = FastPatternColors(c.state);
        EXPECT_EQ(colors.foreground, c.foreground) << std::hex << "state " << c.state;
        EXPECT_EQ(colors.background, c.background) << std::hex << "state " << c.state;
    }
}

TEST(FastPattern, MemoryLayoutIsACheckerboard) {
    const BYTE kExpected[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    BYTE bytes[16];
    std::memcpy(bytes, FAST_PATTERN, sizeof bytes);
    EXPECT_EQ(0, std::memcmp(bytes, kExpected, sizeof bytes));
    // Most significant bit leftmost: a bit is set exactly where x + y is odd.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool set = (bytes[2 * y] >> (7 - x)) & 1;
            EXPECT_EQ(set, (x + y) % 2 == 1) << "x " << x << " y " << y;
        }
    }
}

TEST(PaddedWidth, MultipleOfFour) {
    const struct {
        LONG left, right;
        INT shown, pad;
    } kCases[] = {
        {0, 190, 190, 2}, {2, 190, 188, 0}, {5, 6, 1, 3},
        {0, 187, 187, 1}, {10, 4, 1, 3}, // inverted: one column, a 4-wide bitmap
        {7, 7, 1, 3},                    // empty
    };
    for (const auto& c : kCases) {
        const INT shown = ShownExtent(c.left, c.right);
        EXPECT_EQ(shown, c.shown) << c.left << ".." << c.right;
        EXPECT_EQ(PaddingFor(shown), c.pad) << c.left << ".." << c.right;
    }
}

} // namespace

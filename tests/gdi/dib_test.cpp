// dib_test.cpp: GetDIBits and SetDIBits in the 24-bit and 32-bit layouts, bottom-up and
// top-down.
#include "gdi_fixture.h"

#include "gdi/gdi_private.h"

#include <cstring>

// Moves pixels between bitmaps and DIB buffers in both directions and checks the bytes on the way,
// so that a mistake made alike in reading and writing cannot cancel out. Tests typically start
// from a known picture, read it with GetDIBits, look at the buffer, and write it with SetDIBits
// for comparison. Where writing too far matters, the buffer is filled with 0xEE first, and what
// should be untouched must still hold it. The last test calls the row converters directly and
// changes a setting shared by the process, which it puts back at the end.
TEST(DIBits, TwentyFourBitRowsAreBottomUpAndPaddedToFourBytes) {
    Canvas32 canvas(3, 2);
    SetPixel(canvas.dc, 0, 0, RGB(0x11, 0x12, 0x13)); // top left
    SetPixel(canvas.dc, 2, 1, RGB(0x21, 0x22, 0x23)); // bottom right
    HBITMAP bitmap = canvas.bitmap;
    BITMAPINFO info = DibHeader(3, 2, 24);
    std::vector<uint8_t> bits(2 * 12 + 4, 0xEE); // 9 bytes a row padded to 12, plus a guard
    EXPECT_EQ(GetDIBits(canvas.dc, bitmap, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
    // Row 0 of the buffer is the bottom row: blue, green, red.
    EXPECT_EQ(bits[6], 0x23);
    EXPECT_EQ(bits[7], 0x22);
    EXPECT_EQ(bits[8], 0x21);
    EXPECT_EQ(bits[9], 0) << "padding is cleared";
    // The second buffer row starts at byte 12 and is the bitmap's top row, so this is the blue of
    // pixel 0,0. In the row before it, pixel 2 started at 2 * 3 = 6.
    EXPECT_EQ(bits[12], 0x13);
    EXPECT_EQ(bits[13], 0x12);
    EXPECT_EQ(bits[14], 0x11);
    EXPECT_EQ(bits[24], 0xEE) << "nothing written past the rows";

    // Round trip through a change.
    bits[12] = 0x99;
    // Only the blue of the top left pixel was altered in the buffer, so the other corner must come
    // back as it was.
    EXPECT_EQ(SetDIBits(canvas.dc, bitmap, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(canvas.At(0, 0), RGB(0x11, 0x12, 0x99));
    EXPECT_EQ(canvas.At(2, 1), RGB(0x21, 0x22, 0x23));
}

TEST(DIBits, LayoutsAgreeOnEveryPixel) {
    struct Case {
        int bits, height; // negative height: top-down
    } cases[] = {{24, 3}, {24, -3}, {32, 3}, {32, -3}};
    for (const auto& c : cases) {
        Canvas32 canvas(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) SetPixel(canvas.dc, x, y, RGB(x * 40, y * 70, 9));
        BITMAPINFO info = DibHeader(5, c.height, c.bits);
        // Rounds the row up to a multiple of four bytes: five pixels take 15 bytes at 24 bits and
        // become 16, while at 32 bits they take 20 and stay 20.
        size_t row = (5 * c.bits / 8 + 3) / 4 * 4;
        std::vector<uint8_t> bits(row * 3);
        ASSERT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
        for (int y = 0; y < 3; ++y) {
            // With a positive height the last bitmap row comes first in the buffer, so y = 0 is
            // found in row 2.
            int dibRow = c.height > 0 ? 2 - y : y;
            for (int x = 0; x < 5; ++x) {
                const uint8_t* p = &bits[dibRow * row + x * (c.bits / 8)];
                EXPECT_EQ(RGB(p[2], p[1], p[0]), RGB(x * 40, y * 70, 9))
                    << c.bits << " bits, height " << c.height << " at " << x << "," << y;
            }
        }
        // Starts black, a colour the pattern never has because its blue is always 9, so a pixel
        // that SetDIBits missed stands out.
        Canvas32 copy(5, 3, RGB(0, 0, 0));
        EXPECT_EQ(SetDIBits(copy.dc, copy.bitmap, 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
        // 160,140,9 is the pixel at 4,2, the bottom right corner. A copy flipped either way would
        // have it elsewhere.
        EXPECT_EQ(copy.Picture({{RGB(160, 140, 9), 'x'}}),
                  canvas.Picture({{RGB(160, 140, 9), 'x'}}));
        EXPECT_EQ(copy.At(3, 1), RGB(120, 70, 9));
    }
}

TEST(DIBits, MonochromeBitmapsReadAsBlackAndWhite) {
    // The highest bit is the leftmost pixel, so 0x80 sets the first and clears the second. The
    // second byte only fills the row up to a word.
    static const uint8_t pattern[] = {0x80, 0x00}; // 2 × 1: white, black
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, pattern);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = DibHeader(2, 1, 24);
    uint8_t bits[8] = {};
    EXPECT_EQ(GetDIBits(dc, mono, 0, 1, bits, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(bits[0], 0xFF);
    // Three bytes a pixel, so byte 3 is where the second pixel begins.
    EXPECT_EQ(bits[3], 0x00);
    DeleteDC(dc);
    DeleteObject(mono);
}

TEST(DIBits, BadDescriptionsFail) {
    Canvas32 canvas(4, 4);
    std::vector<uint8_t> bits(4 * 4 * 4);
    // Each description must be refused by both functions with a result of 0. The huge width does
    // not fit 32 bits once multiplied by the bits a pixel, the most negative height has no
    // positive counterpart in an int, and a DIB of four lines has none numbered 4.
    struct Case {
        const char* what;
        BITMAPINFO info;
        UINT start, lines;
    } cases[] = {
        {"8 bits a pixel", DibHeader(4, 4, 8), 0, 4},
        {"zero width", DibHeader(0, 4, 24), 0, 4},
        {"negative width", DibHeader(-4, 4, 24), 0, 4},
        {"zero height", DibHeader(4, 0, 24), 0, 4},
        {"huge width", DibHeader(1 << 30, 1, 24), 0, 1},
        {"most negative height", DibHeader(4, INT32_MIN, 24), 0, 1},
        {"start past the end", DibHeader(4, 4, 24), 4, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, c.start, c.lines, bits.data(), &c.info,
                            DIB_RGB_COLORS),
                  0)
            << c.what;
        EXPECT_EQ(SetDIBits(canvas.dc, canvas.bitmap, c.start, c.lines, bits.data(), &c.info,
                            DIB_RGB_COLORS),
                  0)
            << c.what;
    }
    BITMAPINFO compressed = DibHeader(4, 4, 24);
    // Anything but BI_RGB, which is 0, must be refused, even though the rest of the header is
    // valid.
    compressed.bmiHeader.biCompression = 1;
    EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 4, bits.data(), &compressed, DIB_RGB_COLORS),
              0);
    // More lines than the DIB has: only the real ones are copied.
    BITMAPINFO info = DibHeader(4, 2, 24);
    EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 100, bits.data(), &info, DIB_RGB_COLORS), 2);
}

TEST(DIBits, RowsOfEveryWidthRoundTripAndLeaveThePaddingAlone) {
    // Widths around the converters' steps of four pixels and sixteen bytes: every pixel comes
    // back, the padding reads as zero and nothing is written past the last row.
    for (int width = 1; width <= 41; ++width) {
        for (int bits : {24, 32}) {
            const int height = 3;
            Canvas32 canvas(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    SetPixel(canvas.dc, x, y, RGB(x * 7 + 1, y * 50 + x, 255 - x));
            BITMAPINFO info = DibHeader(width, height, bits);
            // The padding runs through all its sizes as the width grows: at 24 bits, width 1 takes
            // 3 bytes of 4, width 2 takes 6 of 8, width 3 takes 9 of 12 and width 4 all 12.
            const size_t row = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
            std::vector<uint8_t> dib(row * height + 16, 0xEE);
            ASSERT_EQ(
                GetDIBits(canvas.dc, canvas.bitmap, 0, height, dib.data(), &info, DIB_RGB_COLORS),
                height);
            for (int y = 0; y < height; ++y) {
                const uint8_t* line = &dib[static_cast<size_t>(height - 1 - y) * row];
                // At 32 bits the pixels fill the row and this loop has nothing to do.
                for (size_t k = static_cast<size_t>(width) * bits / 8; k < row; ++k)
                    EXPECT_EQ(line[k], 0) << "padding, width " << width << ", " << bits << " bits";
            }
            for (size_t k = row * height; k < dib.size(); ++k)
                EXPECT_EQ(dib[k], 0xEE) << "past the end, width " << width << ", " << bits;
            Canvas32 copy(width, height, RGB(0, 0, 0));
            ASSERT_EQ(SetDIBits(copy.dc, copy.bitmap, 0, height, dib.data(), &info, DIB_RGB_COLORS),
                      height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(copy.At(x, y), canvas.At(x, y))
                        << "width " << width << ", " << bits << " bits at " << x << "," << y;
        }
    }
}

TEST(DIBits, LargeExchangesMatchRowByRow) {
    // Large enough that the rows are shared between the layer's workers: every scan line asked
    // for lands in its place, with its padding cleared, and nothing else is touched.
    constexpr int kWidth = 1201, kHeight = 800;
    // Computed from the position, so the expected value can be worked out again anywhere without a
    // second table. The mask clears the top byte, which is why `want >> 16` below needs no mask of
    // its own.
    auto pixel = [](int x, int y) {
        return static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u) ^ (x * y)) & 0x00FFFFFF;
    };
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = pixel(x, y);
    struct Case {
        int bits;
        bool topDown;
        UINT start, lines;
    } cases[] = {{24, false, 0, kHeight}, {24, true, 0, kHeight}, {32, false, 0, kHeight},
                 {32, true, 0, kHeight},  {24, false, 123, 500},  {24, true, 700, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bits << " bits, " << (c.topDown ? "top-down" : "bottom-up") << ", lines "
                     << c.start << " + " << c.lines);
        HBITMAP source = CreateBitmap(kWidth, kHeight, 1, 32, pixels.data());
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = DibHeader(kWidth, c.topDown ? -kHeight : kHeight, c.bits);
        const size_t row = (static_cast<size_t>(kWidth) * c.bits / 8 + 3) / 4 * 4;
        // The last case asks for 400 lines from 700, but only 100 are left, so 100 is the count
        // that both functions must return.
        const int count = static_cast<int>(std::min<UINT>(c.lines, kHeight - c.start));
        std::vector<uint8_t> dib(row * kHeight, 0xEE);
        ASSERT_EQ(GetDIBits(dc, source, c.start, c.lines, dib.data(), &info, DIB_RGB_COLORS),
                  count);
        auto bitmapRow = [&](int scanLine) {
            return c.topDown ? scanLine : kHeight - 1 - scanLine;
        };
        int wrong = 0;
        for (int i = 0; i < count; ++i) {
            // The first line asked for goes to the start of the buffer, whatever its number, so
            // the index here is i and not start + i.
            const uint8_t* line = &dib[static_cast<size_t>(i) * row];
            const int y = bitmapRow(static_cast<int>(c.start) + i);
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = line + static_cast<size_t>(x) * (c.bits / 8);
                const uint32_t want = pixel(x, y);
                wrong += p[0] != (want & 0xFF) || p[1] != ((want >> 8) & 0xFF) ||
                         p[2] != (want >> 16) || (c.bits == 32 && p[3] != 0);
            }
            for (size_t k = static_cast<size_t>(kWidth) * c.bits / 8; k < row; ++k)
                wrong += line[k] != 0;
        }
        EXPECT_EQ(wrong, 0);
        // Counting the fill bytes finds a write anywhere in the rest of the buffer. For 500 lines,
        // the last 300 rows must still be all 0xEE.
        EXPECT_EQ(std::count(dib.begin() + static_cast<std::ptrdiff_t>(row * count), dib.end(),
                             uint8_t{0xEE}),
                  static_cast<std::ptrdiff_t>(row * (kHeight - count)))
            << "rows past those asked for";

        HBITMAP copy = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        ASSERT_EQ(SetDIBits(dc, copy, c.start, c.lines, dib.data(), &info, DIB_RGB_COLORS), count);
        // Selected only after SetDIBits, which wants the bitmap out of any DC; GetPixel in turn
        // needs it in one.
        HGDIOBJ previous = SelectObject(dc, copy);
        wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const int scanLine = c.topDown ? y : kHeight - 1 - y;
            // When only some lines were set, the rows outside them must still have the black that
            // a bitmap made without bits starts with.
            const bool set = scanLine >= static_cast<int>(c.start) &&
                             scanLine < static_cast<int>(c.start) + count;
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t want = set ? pixel(x, y) : 0;
                wrong += GetPixel(dc, x, y) != RGB(want >> 16, (want >> 8) & 0xFF, want & 0xFF);
            }
        }
        EXPECT_EQ(wrong, 0);
        SelectObject(dc, previous);
        DeleteObject(copy);
        DeleteObject(source);
        DeleteDC(dc);
    }
}

TEST(DIBits, EveryRowConversionAgreesWithTheBytes) {
    // Each path the processor has (and the plain one everywhere), over widths around its steps
    // of 4, 8 and 11 pixels: the same bytes, and nothing written past the row.
    using plat::gdi::DibRowPath;
    for (DibRowPath path : {DibRowPath::Wide, DibRowPath::Shuffle, DibRowPath::Plain}) {
        // The limit holds for the whole process until the next call, so both converters below run
        // under it.
        plat::gdi::LimitDibRowPath(path);
        for (int width = 1; width <= 70; ++width) {
            SCOPED_TRACE(testing::Message()
                         << "path " << static_cast<int>(path) << ", width " << width);
            std::vector<uint32_t> pixels(static_cast<size_t>(width));
            // The top byte is 0xA5, to show that it is dropped on the way out and comes back as
            // zero. The rest cannot carry into it: at x = 69 it is 0x660099. Pixel 1 ends in
            // 0x213345 and must give the bytes 0x45, 0x33, 0x21.
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(x)] =
                    0xA5000000u | (static_cast<uint32_t>(x) * 0x010305u + 0x203040u);
            // The 40 bytes past the row catch a converter that stores a whole vector at the end;
            // `back` has ten more pixels for the same reason.
            std::vector<uint8_t> row(static_cast<size_t>(width) * 3 + 40, 0xEE);
            plat::gdi::PixelsTo24(pixels.data(), row.data(), width);
            int wrong = 0;
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(x)];
                const uint8_t* at = &row[static_cast<size_t>(x) * 3];
                wrong += at[0] != (p & 0xFF) || at[1] != ((p >> 8) & 0xFF) ||
                         at[2] != ((p >> 16) & 0xFF);
            }
            for (size_t k = static_cast<size_t>(width) * 3; k < row.size(); ++k)
                wrong += row[k] != 0xEE;
            std::vector<uint32_t> back(static_cast<size_t>(width) + 10, 0xEEEEEEEE);
            plat::gdi::PixelsFrom24(row.data(), back.data(), width);
            for (int x = 0; x < width; ++x)
                wrong +=
                    back[static_cast<size_t>(x)] != (pixels[static_cast<size_t>(x)] & 0x00FFFFFF);
            for (size_t k = static_cast<size_t>(width); k < back.size(); ++k)
                wrong += back[k] != 0xEEEEEEEE;
            EXPECT_EQ(wrong, 0);
        }
    }
    // Lifts the limit again, or tests run later in the process would stay on the plain path. The
    // checks above are EXPECTs, which do not leave the function on failure, so this is still
    // reached.
    plat::gdi::LimitDibRowPath(DibRowPath::Wide);
}

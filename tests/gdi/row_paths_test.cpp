// row_paths_test.cpp: the whole-row paths of the colour raster operations and the DIB exchange
// against pixel-by-pixel references: every ternary operation over rows longer than one block,
// whole-row block copies with overlap, clipped and odd-sized rectangles, tall and colour pattern
// brushes, padded 24-bit rows, partial scan line ranges, and fresh bitmaps reading black.
#include "gdi_fixture.h"

#include <cstring>

namespace {

// A colour that differs in every channel from its neighbours, so a shifted row shows.
COLORREF Noise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & 0x00FFFFFF;
}

void FillNoise(Canvas32& canvas, int seed) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) SetPixel(canvas.dc, x, y, Noise(x, y, seed));
}

// Ternary operation `rop3` bit by bit: result bit = bit (p * 4 + s * 2 + d) of the index byte.
COLORREF Ternary(uint8_t rop3, COLORREF p, COLORREF s, COLORREF d) {
    COLORREF out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        unsigned index = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
        out |= static_cast<COLORREF>((rop3 >> index) & 1) << bit;
    }
    return out;
}

struct Geometry {
    const char* what;
    int x, y, w, h, sx, sy; // BitBlt's destination rectangle and source point
};
// Over 37 × 9 bitmaps: rows longer than the 16-pixel blocks, with odd remainders.
constexpr int kW = 37, kH = 9;
const Geometry kGeometries[] = {
    {"whole bitmap", 0, 0, kW, kH, 0, 0},
    {"whole rows moved down", 0, 2, kW, kH, 0, 0},
    {"odd inner rectangle", 3, 1, 29, 5, 5, 2},
    {"past the right and bottom edges", 20, 4, 40, 40, 1, 0},
    {"from left of and above the source", 2, 2, 30, 6, -3, -1},
};

// What a pattern brush paints at device pixel (x, y): a pattern of width × height tiled from
// (0, 0); `cell` gives its colour at a pattern position.
struct PatternCase {
    const char* what;
    int width, height;
    bool colour;
};
const PatternCase kPatterns[] = {
    {"8 x 8 monochrome", 8, 8, false},
    {"3 x 11 monochrome, taller than the rectangle", 3, 11, false},
    {"5 x 3 colour", 5, 3, true},
};
constexpr COLORREF kText = RGB(0x12, 0xC0, 0x3F), kBack = RGB(0xF1, 0x0E, 0x96);

struct PatternBrush {
    HBITMAP bitmap = nullptr;
    HBRUSH brush = nullptr;
    const PatternCase& pattern;
    explicit PatternBrush(const PatternCase& p) : pattern(p) {
        if (p.colour) {
            std::vector<uint32_t> pixels(static_cast<size_t>(p.width) * p.height);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    COLORREF c = Noise(x, y, 99);
                    pixels[static_cast<size_t>(y) * p.width + x] =
                        GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
                }
            bitmap = CreateBitmap(p.width, p.height, 1, 32, pixels.data());
        } else {
            int stride = (p.width + 15) / 16 * 2;
            std::vector<uint8_t> bits(static_cast<size_t>(stride) * p.height);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    if (Noise(x, y, 7) & 1) bits[y * stride + x / 8] |= 0x80 >> (x % 8);
            bitmap = CreateBitmap(p.width, p.height, 1, 1, bits.data());
        }
        brush = CreatePatternBrush(bitmap);
    }
    ~PatternBrush() {
        DeleteObject(brush);
        DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const {
        int px = x % pattern.width, py = y % pattern.height;
        if (pattern.colour) return Noise(px, py, 99);
        return Noise(px, py, 7) & 1 ? kBack : kText;
    }
};

// Runs `rop3` over one geometry and compares every pixel of the destination with the
// reference; `pattern` null means a solid brush of `solid`.
void CheckOperation(uint8_t rop3, const Geometry& g, const PatternBrush* pattern, COLORREF solid) {
    Canvas32 src(kW, kH), dst(kW, kH), before(kW, kH);
    FillNoise(src, 1);
    FillNoise(dst, 2);
    FillNoise(before, 2);
    HBRUSH brush = pattern ? pattern->brush : CreateSolidBrush(solid);
    SetTextColor(dst.dc, kText);
    SetBkColor(dst.dc, kBack);
    HGDIOBJ old = SelectObject(dst.dc, brush);
    BitBlt(dst.dc, g.x, g.y, g.w, g.h, src.dc, g.sx, g.sy, static_cast<DWORD>(rop3) << 16);
    SelectObject(dst.dc, old);
    if (!pattern) DeleteObject(brush);

    const bool usesSource = ((rop3 >> 2) ^ rop3) & 0x33;
    int mismatches = 0;
    for (int y = 0; y < kH && mismatches < 3; ++y) {
        for (int x = 0; x < kW && mismatches < 3; ++x) {
            int sx = g.sx + (x - g.x), sy = g.sy + (y - g.y);
            bool inside = x >= g.x && x < g.x + g.w && y >= g.y && y < g.y + g.h;
            // A blit covers only what the source holds; a pattern-only one the whole rectangle.
            if (usesSource) inside = inside && sx >= 0 && sx < kW && sy >= 0 && sy < kH;
            COLORREF d = before.At(x, y);
            COLORREF want = d;
            if (inside) {
                COLORREF p = pattern ? pattern->At(x, y) : solid;
                COLORREF s = usesSource ? src.At(sx, sy) : 0;
                want = Ternary(rop3, p, s, d);
            }
            if (dst.At(x, y) != want) {
                ++mismatches;
                ADD_FAILURE() << "operation 0x" << std::hex << int(rop3) << std::dec << ", "
                              << g.what << (pattern ? ", " : "")
                              << (pattern ? pattern->pattern.what : "") << ": pixel " << x << ","
                              << y << " is 0x" << std::hex << dst.At(x, y) << ", want 0x" << want;
            }
        }
    }
}

} // namespace

TEST(RowPaths, EveryOperationWithASolidBrushMatchesThePixelFormula) {
    for (const Geometry& g : kGeometries)
        for (int rop3 = 0; rop3 < 256; ++rop3)
            CheckOperation(static_cast<uint8_t>(rop3), g, nullptr, RGB(0x3C, 0xA5, 0x0F));
}

TEST(RowPaths, EveryOperationWithAPatternBrushMatchesThePixelFormula) {
    for (const PatternCase& p : kPatterns) {
        PatternBrush pattern(p);
        for (const Geometry& g : kGeometries)
            for (int rop3 = 0; rop3 < 256; ++rop3)
                CheckOperation(static_cast<uint8_t>(rop3), g, &pattern, 0);
    }
}

TEST(RowPaths, WholeRowCopiesWithinOneBitmapKeepEveryRow) {
    // Whole rows of one bitmap moved up or down by a row or more: one block that overlaps.
    for (int shift : {-3, -1, 1, 4}) {
        Canvas32 c(kW, kH);
        FillNoise(c, 5);
        int top = shift > 0 ? shift : 0, from = shift > 0 ? 0 : -shift;
        BitBlt(c.dc, 0, top, kW, kH - (shift > 0 ? shift : -shift), c.dc, 0, from, SRCCOPY);
        for (int y = 0; y < kH; ++y) {
            bool moved = y >= top && y < top + kH - (shift > 0 ? shift : -shift);
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(c.At(x, y), moved ? Noise(x, y - top + from, 5) : Noise(x, y, 5))
                    << "shift " << shift << " at " << x << "," << y;
        }
    }
}

namespace {

struct DibCase {
    int bitmapWidth, dibWidth, bits;
    bool bottomUp;
    UINT start, lines;
};
// Bitmap 6 rows high; widths around the four-pixel groups of the 24-bit rows, DIBs narrower
// and wider than the bitmap, scan line ranges at the start, the middle and running past the end.
const DibCase kDibCases[] = {
    {1, 1, 24, true, 0, 6},    {2, 2, 24, false, 0, 6},   {3, 3, 24, true, 0, 6},
    {5, 5, 24, false, 0, 6},   {7, 7, 24, true, 1, 3},    {8, 8, 24, false, 2, 10},
    {37, 37, 24, true, 0, 6},  {37, 37, 24, false, 4, 1}, {37, 21, 24, true, 0, 6},
    {21, 37, 24, false, 0, 6}, {5, 5, 32, true, 0, 6},    {37, 37, 32, false, 3, 2},
    {21, 29, 32, true, 1, 4},
};
constexpr int kDibHeight = 6;

std::string Describe(const DibCase& c) {
    return std::to_string(c.bits) + "-bit DIB " + std::to_string(c.dibWidth) + " wide over " +
           std::to_string(c.bitmapWidth) + (c.bottomUp ? ", bottom-up" : ", top-down") +
           ", lines " + std::to_string(c.start) + "+" + std::to_string(c.lines);
}

} // namespace

TEST(RowPaths, GetDIBitsWritesEachRowPaddedAndNothingBeyond) {
    for (const DibCase& c : kDibCases) {
        Canvas32 canvas(c.bitmapWidth, kDibHeight);
        FillNoise(canvas, 3);
        BITMAPINFO info = DibHeader(c.dibWidth, c.bottomUp ? kDibHeight : -kDibHeight, c.bits);
        const size_t rowBytes = (static_cast<size_t>(c.dibWidth) * c.bits + 31) / 32 * 4;
        const int count = static_cast<int>(std::min<UINT>(c.lines, kDibHeight - c.start));
        std::vector<uint8_t> bits(rowBytes * (count + 1), 0xEE); // one guard row
        ASSERT_EQ(GetDIBits(canvas.dc, canvas.bitmap, c.start, c.lines, bits.data(), &info,
                            DIB_RGB_COLORS),
                  count)
            << Describe(c);
        for (int i = 0; i < count; ++i) {
            int scanLine = static_cast<int>(c.start) + i;
            int y = c.bottomUp ? kDibHeight - 1 - scanLine : scanLine;
            const uint8_t* row = &bits[i * rowBytes];
            for (size_t byte = 0; byte < rowBytes; ++byte) {
                size_t x = byte / (c.bits / 8), channel = byte % (c.bits / 8);
                uint8_t want = 0; // padding, the 32-bit layout's fourth byte, past the bitmap
                if (channel < 3 && x < static_cast<size_t>(std::min(c.bitmapWidth, c.dibWidth))) {
                    COLORREF p = Noise(static_cast<int>(x), y, 3);
                    want = channel == 0 ? GetBValue(p) : channel == 1 ? GetGValue(p) : GetRValue(p);
                }
                ASSERT_EQ(row[byte], want) << Describe(c) << ": row " << i << " byte " << byte;
            }
        }
        for (size_t byte = count * rowBytes; byte < bits.size(); ++byte)
            ASSERT_EQ(bits[byte], 0xEE) << Describe(c) << ": written past the lines asked for";
    }
}

TEST(RowPaths, SetDIBitsWritesOnlyTheLinesGiven) {
    for (const DibCase& c : kDibCases) {
        Canvas32 canvas(c.bitmapWidth, kDibHeight);
        FillNoise(canvas, 3);
        BITMAPINFO info = DibHeader(c.dibWidth, c.bottomUp ? kDibHeight : -kDibHeight, c.bits);
        const size_t rowBytes = (static_cast<size_t>(c.dibWidth) * c.bits + 31) / 32 * 4;
        const int count = static_cast<int>(std::min<UINT>(c.lines, kDibHeight - c.start));
        // Each DIB pixel's bytes from another noise; the 32-bit fourth byte set to show it is
        // ignored, the padding set to show it is not read as a pixel.
        std::vector<uint8_t> bits(rowBytes * count, 0xA7);
        for (int i = 0; i < count; ++i)
            for (int x = 0; x < c.dibWidth; ++x) {
                COLORREF p = Noise(x, i, 4);
                uint8_t* at = &bits[i * rowBytes + static_cast<size_t>(x) * (c.bits / 8)];
                at[0] = GetBValue(p);
                at[1] = GetGValue(p);
                at[2] = GetRValue(p);
            }
        ASSERT_EQ(SetDIBits(canvas.dc, canvas.bitmap, c.start, c.lines, bits.data(), &info,
                            DIB_RGB_COLORS),
                  count)
            << Describe(c);
        for (int y = 0; y < kDibHeight; ++y) {
            int scanLine = c.bottomUp ? kDibHeight - 1 - y : y;
            int i = scanLine - static_cast<int>(c.start);
            bool written = i >= 0 && i < count;
            for (int x = 0; x < c.bitmapWidth; ++x) {
                COLORREF want = written && x < c.dibWidth ? Noise(x, i, 4) : Noise(x, y, 3);
                ASSERT_EQ(canvas.At(x, y), want) << Describe(c) << " at " << x << "," << y;
            }
        }
    }
}

TEST(RowPaths, FreshBitmapsReadBlackEvenWhereMemoryWasUsedBefore) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP colour = CreateBitmap(1, 1, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, colour); // the DC now makes colour bitmaps
    struct Size {
        int w, h;
    } sizes[] = {
        {3, 2},       {1024, 768},
        {1023, 257},               // just over 1 MiB and no whole number of pages: its own mapping
        {2049, 1025}, {1023, 257}, // a larger one between two of the same size
    };
    for (const Size& size : sizes) {
        for (int round = 0; round < 2; ++round) {
            HBITMAP bitmap = CreateCompatibleBitmap(dc, size.w, size.h);
            ASSERT_NE(bitmap, nullptr);
            HGDIOBJ previous = SelectObject(dc, bitmap);
            for (int y : {0, size.h / 2, size.h - 1})
                for (int x : {0, size.w / 2, size.w - 1})
                    EXPECT_EQ(GetPixel(dc, x, y), RGB(0, 0, 0))
                        << size.w << " x " << size.h << " round " << round << " at " << x << ","
                        << y;
            PatBlt(dc, 0, 0, size.w, size.h, WHITENESS); // dirty it for the next round
            SelectObject(dc, previous);
            DeleteObject(bitmap);
        }
    }
    SelectObject(dc, old);
    DeleteObject(colour);
    DeleteDC(dc);
}

// raster_test.cpp: BitBlt and PatBlt raster operations, clipping, and the conversions between
// monochrome and colour.
#include "gdi_fixture.h"

#include <functional>

namespace {

struct RopCase {
    const char* name;
    DWORD rop;
    // Works on whole words, one bit position at a time. Formulas with ~ also set the top byte, so
    // callers mask the result to 24 bits. The two unnamed operations select by source bit: PSDPxax
    // gives the pattern where S is 0 and keeps the destination where it is 1, and DSPDxax does the
    // opposite.
    std::function<uint32_t(uint32_t p, uint32_t s, uint32_t d)> expected;
};

// Each operation by its documented formula over pattern P, source S and destination D.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
    {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
    {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
    {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
    {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
    {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
    {"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
    {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
    {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
    {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
    {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
    // Ternary ones without a name: PSDPxax (0xB8) and DSPDxax (0xE2).
    {"PSDPxax", 0x00B8074A, [](uint32_t p, uint32_t s, uint32_t d) { return p ^ (s & (d ^ p)); }},
    {"DSPDxax", 0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return d ^ (s & (p ^ d)); }},
};

// Drops the byte of a COLORREF that holds no channel. Red and blue need no swapping here, because
// the formulas treat each bit alone and all operands share the same layout.
uint32_t Bits(COLORREF c) {
    return c & 0x00FFFFFF;
}

} // namespace

// The source is one flat colour, so only the arithmetic and the extent of the blit matter here.
// For SRCAND the red channel is 0x55 & 0x99 = 0x11, green 0xF0 & 0x0F = 0 and blue 0x3C & 0xA5 =
// 0x24.
TEST(RasterOps, BitBltComputesEachOperationOnColourPixels) {
    const COLORREF pattern = RGB(0x0F, 0x33, 0xC3), source = RGB(0x55, 0xF0, 0x3C),
                   dest = RGB(0x99, 0x0F, 0xA5);
    for (const RopCase& c : kRops) {
        Canvas32 src(4, 3, source), dst(4, 3, dest);
        HBRUSH brush = CreateSolidBrush(pattern);
        HGDIOBJ old = SelectObject(dst.dc, brush);
        EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 2, 1, src.dc, 0, 0, c.rop)) << c.name;
        SelectObject(dst.dc, old);
        DeleteObject(brush);
        COLORREF want = c.expected(Bits(pattern), Bits(source), Bits(dest)) & 0x00FFFFFF;
        EXPECT_EQ(dst.At(1, 1), want) << c.name;
        EXPECT_EQ(dst.At(2, 1), want) << c.name;
        // The blit covers only (1, 1) and (2, 1). These four checks look at neighbours to the
        // left, right, above and below, so a rectangle one pixel too large in any direction shows
        // up.
        EXPECT_EQ(dst.At(0, 1), dest) << c.name << ": outside the rectangle";
        EXPECT_EQ(dst.At(3, 1), dest) << c.name;
        EXPECT_EQ(dst.At(1, 0), dest) << c.name;
        EXPECT_EQ(dst.At(1, 2), dest) << c.name;
    }
}

TEST(RasterOps, PatBltTakesOnlyOperationsWithoutSource) {
    const COLORREF pattern = RGB(0x12, 0x34, 0x56), dest = RGB(0xF0, 0x0F, 0xAA);
    for (const RopCase& c : kRops) {
        Canvas32 dst(3, 3, dest);
        HBRUSH brush = CreateSolidBrush(pattern);
        HGDIOBJ old = SelectObject(dst.dc, brush);
        // Finds out from the formula itself whether the source matters, by comparing S all zeros
        // with S all ones for the four combinations of P and D. Since the operations are bitwise,
        // those four cover every possibility. SRCAND differs when D is all ones; PATINVERT never
        // differs.
        bool usesSource = c.expected(0, 0, 0) != c.expected(0, ~0u, 0) ||
                          c.expected(~0u, 0, ~0u) != c.expected(~0u, ~0u, ~0u) ||
                          c.expected(0, 0, ~0u) != c.expected(0, ~0u, ~0u) ||
                          c.expected(~0u, 0, 0) != c.expected(~0u, ~0u, 0);
        // The result is kept so that the brush can be deselected and deleted before the checks,
        // one of which leaves the loop body through continue.
        BOOL done = PatBlt(dst.dc, 0, 0, 2, 2, c.rop);
        SelectObject(dst.dc, old);
        DeleteObject(brush);
        if (usesSource) {
            EXPECT_FALSE(done) << c.name;
            // A refused operation must also leave the destination as it was, not merely report
            // failure.
            EXPECT_EQ(dst.At(0, 0), dest) << c.name;
            continue;
        }
        EXPECT_TRUE(done) << c.name;
        // Zero serves as the source argument because these formulas were just shown not to depend
        // on it.
        EXPECT_EQ(dst.At(1, 1), c.expected(Bits(pattern), 0, Bits(dest)) & 0x00FFFFFF) << c.name;
        EXPECT_EQ(dst.At(2, 2), dest) << c.name;
    }
}

TEST(RasterOps, NullBrushPaintsNothingWithPatternOperations) {
    Canvas32 dst(2, 2, RGB(10, 20, 30));
    SelectObject(dst.dc, GetStockObject(NULL_BRUSH));
    PatBlt(dst.dc, 0, 0, 2, 2, PATCOPY);
    EXPECT_EQ(dst.At(0, 0), RGB(10, 20, 30));
    PatBlt(dst.dc, 0, 0, 2, 2, BLACKNESS);
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 0)) << "BLACKNESS needs no brush";
}

// A negative extent mirrors the fill about its starting point, which stays filled (as Wine
// draws it): PatBlt(3, 3, -2, -2) fills columns and rows 2 and 3.
TEST(RasterOps, NegativeExtentsMirrorAboutTheStartingPoint) {
    // For a negative width the columns run from x + w + 1 to x, and rows work alike. At x = 3, w =
    // -2 that is 2 to 3; at x = 4 it is 3 to 4, of which only column 3 is on the bitmap. A zero
    // extent paints nothing but still returns success.
    const struct {
        int x, y, w, h;
        const char* picture[4];
    } kCases[] = {
        {3, 3, -2, -2, {"....", "....", "..##", "..##"}},
        {2, 1, -2, 2, {"....", ".##.", ".##.", "...."}},
        {1, 2, 2, -2, {"....", ".##.", ".##.", "...."}},
        {1, 1, -1, -1, {"....", ".#..", "....", "...."}},
        {0, 0, -3, 3, {"#...", "#...", "#...", "...."}}, // clipped at the left edge
        {3, 3, -9, -9, {"####", "####", "####", "####"}},
        {4, 4, -2, -2, {"....", "....", "....", "...#"}}, // starts just outside
        {2, 0, 0, -4, {"....", "....", "....", "...."}},
    };
    for (const auto& c : kCases) {
        Canvas32 dst(4, 4, RGB(255, 255, 255));
        EXPECT_TRUE(PatBlt(dst.dc, c.x, c.y, c.w, c.h, BLACKNESS));
        EXPECT_EQ(dst.Picture(kBlackWhite),
                  Rows({c.picture[0], c.picture[1], c.picture[2], c.picture[3]}))
            << "PatBlt(" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ")";
    }
}

// Blits a 4 × 4 source holding a distinct value per pixel with the given placement and
// returns the 4 × 4 destination as "xy" pairs of source coordinates ('..' untouched).
std::string BlitPicture(int x, int y, int w, int h, int sx, int sy) {
    Canvas32 src(4, 4), dst(4, 4, RGB(255, 255, 255));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) SetPixel(src.dc, i, j, RGB(i, j, 1));
    BitBlt(dst.dc, x, y, w, h, src.dc, sx, sy, SRCCOPY);
    std::string out;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            COLORREF c = dst.At(i, j);
            // Coordinates stay below 4, so one digit each is enough: the source pixel at (2, 1)
            // prints as "21".
            out += c == RGB(255, 255, 255)
                       ? std::string("..")
                       : std::string{char('0' + GetRValue(c)), char('0' + GetGValue(c))};
        }
        out += '\n';
    }
    return out;
}

TEST(RasterOps, BitBltClipsToSourceAndDestination) {
    struct Case {
        const char* what;
        // With x = y = -1 and source origin (0, 0), destination (0, 0) receives source (1, 1), so
        // the first row reads "1121". For width -2 at x = 3 with sx = 3, columns 3 and 2 take
        // source columns 3 and 2: the rectangle extends leftwards, but the image is not flipped.
        int x, y, w, h, sx, sy;
        std::string expected;
    } cases[] = {
        {"inside", 1, 1, 2, 2, 0, 0, Rows({"........", "..0010..", "..0111..", "........"})},
        {"source off the left and top: those pixels are left alone", 0, 0, 3, 3, -1, -1,
         Rows({"........", "..0010..", "..0111..", "........"})},
        {"source off the right", 0, 0, 4, 1, 2, 0,
         Rows({"2030....", "........", "........", "........"})},
        {"destination off the left and top", -1, -1, 3, 3, 0, 0,
         Rows({"1121....", "1222....", "........", "........"})},
        {"destination off the right and bottom", 3, 3, 4, 4, 0, 0,
         Rows({"........", "........", "........", "......00"})},
        {"nothing overlaps", 5, 0, 2, 2, 0, 0,
         Rows({"........", "........", "........", "........"})},
        // Negative extents mirror about the starting point, which is copied, and the source
        // moves with them (as Wine copies).
        {"negative width", 3, 1, -2, 1, 3, 0,
         Rows({"........", "....2030", "........", "........"})},
        {"negative height", 1, 2, 2, -2, 0, 3,
         Rows({"........", "..0212..", "..0313..", "........"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlitPicture(c.x, c.y, c.w, c.h, c.sx, c.sy), c.expected) << c.what;
}

// Source and destination are the same bitmap, so the copy must act as if all source pixels were
// read before any was written. With dx = 1, a plain left-to-right copy would overwrite (2, 1) with
// (1, 1) and then spread that value along the row. The nine shifts cover each direction, the
// diagonals and a copy onto itself.
TEST(RasterOps, OverlappingCopyWithinOneBitmap) {
    for (int dy : {-1, 0, 1}) {
        for (int dx : {-1, 0, 1}) {
            // Five by five is just large enough: the 3 × 3 block starts at (1, 1) and can move one
            // pixel either way without being clipped.
            Canvas32 c(5, 5);
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i) SetPixel(c.dc, i, j, RGB(i, j, 0));
            BitBlt(c.dc, 1 + dx, 1 + dy, 3, 3, c.dc, 1, 1, SRCCOPY);
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(c.At(1 + dx + i, 1 + dy + j), RGB(1 + i, 1 + j, 0))
                        << "shift " << dx << "," << dy << " at " << i << "," << j;
        }
    }
}

TEST(RasterOps, MonochromeSourceTakesTheDestinationColours) {
    // 0 bits become the text colour, 1 bits the background colour.
    static const uint8_t bits[] = {0xA0, 0x00, 0x50, 0x00}; // 4 × 2: 1010 / 0101
    // Each monochrome row takes two bytes, and only the top four bits of its first byte are
    // pixels.
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, mono);
    Canvas32 dst(4, 2);
    // The colours are set on the destination DC, as that is where a monochrome source gets them
    // from. Bits 1010 therefore come out as background, text, background, text: "btbt".
    SetTextColor(dst.dc, RGB(255, 0, 0));
    SetBkColor(dst.dc, RGB(0, 0, 255));
    BitBlt(dst.dc, 0, 0, 4, 2, source, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Picture({{RGB(255, 0, 0), 't'}, {RGB(0, 0, 255), 'b'}}), Rows({"btbt", "tbtb"}));
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(mono);
}

TEST(RasterOps, ColourToMonochromeKeysOnTheSourceBackground) {
    Canvas32 src(3, 1);
    SetPixel(src.dc, 0, 0, RGB(10, 20, 30));
    SetPixel(src.dc, 1, 0, RGB(0, 0, 0));
    SetPixel(src.dc, 2, 0, RGB(255, 255, 255));
    // The key colour is read from the source DC, unlike the opposite conversion, which uses the
    // destination's colours. Choosing a dark key that is neither black nor white tells this apart
    // from rounding to the nearer of the two, which would give black for pixel 0 and white for
    // pixel 2.
    SetBkColor(src.dc, RGB(10, 20, 30));
    HDC dst = CreateCompatibleDC(nullptr);
    // A new memory DC holds a 1 × 1 monochrome bitmap, so a bitmap compatible with it is
    // monochrome as well.
    HBITMAP mono = CreateCompatibleBitmap(dst, 3, 1);
    HGDIOBJ old = SelectObject(dst, mono);
    BitBlt(dst, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dst, 0, 0), RGB(255, 255, 255)) << "equal to the background: 1";
    EXPECT_EQ(GetPixel(dst, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dst, 2, 0), RGB(0, 0, 0)) << "white is not the background here";
    SelectObject(dst, old);
    DeleteDC(dst);
    DeleteObject(mono);
}

TEST(RasterOps, MonochromeBitmapsTakeTheNearerOfBlackAndWhite) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(16, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    struct {
        COLORREF color, stored;
    } cases[] = {{RGB(255, 255, 255), RGB(255, 255, 255)},
                 {RGB(0, 0, 0), RGB(0, 0, 0)},
                 {RGB(192, 192, 192), RGB(255, 255, 255)},
                 {RGB(64, 64, 64), RGB(0, 0, 0)},
                 {RGB(255, 0, 0), RGB(0, 0, 0)}};
    int x = 0;
    for (const auto& c : cases) {
        // SetPixel returns the colour actually stored, not the one asked for: grey 192 comes back
        // white and grey 64 black. Pure red has one full channel and two empty ones, so it goes to
        // black.
        EXPECT_EQ(SetPixel(dc, x, 0, c.color), c.stored);
        EXPECT_EQ(GetPixel(dc, x, 0), c.stored);
        ++x;
    }
    // Raster operations work on monochrome bits too.
    PatBlt(dc, 0, 0, 16, 1, DSTINVERT);
    // Pixels 0 and 1 were stored as white and black by the first two cases, so the inversion must
    // exchange them.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(mono);
}

TEST(RasterOps, PixelsOutsideTheBitmapAreInvalid) {
    Canvas32 c(2, 2);
    // Valid columns are 0 and 1, so 2 is the first one outside. CLR_INVALID has all 32 bits set
    // and cannot be mistaken for a real 24-bit colour.
    EXPECT_EQ(SetPixel(c.dc, 2, 0, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 0, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, 0, 2), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
}

// A fresh bitmap painted black writes nothing; whatever drew on it since must still be
// painted over by the next BLACKNESS, and a reused buffer must still read black.
TEST(RasterOps, BlacknessOverAFreshBitmapCoversWhatWasDrawnSince) {
    struct Drawing {
        const char* name;
        // Each drawing has to leave pixel (1, 1) white, since the loop below checks that one pixel
        // before and after the second BLACKNESS. The bitmap is selected into the DC on entry and
        // must be selected again on return.
        std::function<void(HDC dc, HBITMAP bitmap)> draw;
    };
    const Drawing drawings[] = {
        {"SetPixel", [](HDC dc, HBITMAP) { SetPixel(dc, 1, 1, RGB(255, 255, 255)); }},
        {"WHITENESS", [](HDC dc, HBITMAP) { PatBlt(dc, 0, 0, 4, 3, WHITENESS); }},
        {"FillRect",
         [](HDC dc, HBITMAP) {
             RECT r{0, 0, 4, 3};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         }},
        {"BitBlt",
         [](HDC dc, HBITMAP) {
             Canvas32 white(4, 3);
             BitBlt(dc, 0, 0, 4, 3, white.dc, 0, 0, SRCCOPY);
         }},
        {"SetDIBits", // with the bitmap out of the DC, as SetDIBits wants it
         [](HDC dc, HBITMAP bitmap) {
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             info.bmiHeader.biWidth = 4;
             // A negative height makes the rows top-down. At 32 bits a pixel the rows need no
             // padding, so twelve packed words fill the 4 × 3 bitmap.
             info.bmiHeader.biHeight = -3;
             info.bmiHeader.biPlanes = 1;
             info.bmiHeader.biBitCount = 32;
             std::vector<uint32_t> white(12, 0x00FFFFFF);
             // A throwaway 1 × 1 bitmap takes the place in the DC while SetDIBits runs. The last
             // statement selects the real bitmap back, and the handle which that call returns is
             // the throwaway one, which is then deleted.
             HGDIOBJ selected = SelectObject(dc, CreateBitmap(1, 1, 1, 1, nullptr));
             SetDIBits(dc, bitmap, 0, 3, white.data(), &info, DIB_RGB_COLORS);
             DeleteObject(SelectObject(dc, selected));
         }},
    };
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        // The second pass first creates and destroys a white canvas of the same size, so the new
        // bitmap may receive memory that still holds white pixels.
        for (int reused = 0; reused < 2; ++reused) {
            if (reused) {
                // The pool hands this size's buffer back with its white pixels in it.
                Canvas32 before(4, 3, RGB(255, 255, 255));
            }
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = CreateBitmap(4, 3, 1, 32, nullptr);
            HGDIOBJ previous = SelectObject(dc, bitmap);
            PatBlt(dc, 0, 0, 4, 3, BLACKNESS);
            // Nothing has been drawn yet, so a white value here would be left over from an earlier
            // bitmap.
            EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0)) << "reused " << reused;
            drawing.draw(dc, bitmap);
            // Confirms that the drawing took effect; without this the final black check could pass
            // on a bitmap that was never touched.
            EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
            PatBlt(dc, 0, 0, 4, 3, BLACKNESS);
            EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
            SelectObject(dc, previous);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
    }
}

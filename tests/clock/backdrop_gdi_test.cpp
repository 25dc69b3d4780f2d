// backdrop_gdi_test.cpp: the tint and the fast pattern on real memory bitmaps: what lands in
// the pixels, which pixels are left alone, and that nothing is leaked.
#include "backdrop/backdrop.h"
#include "settings/settings.h"

#include <platform/surface.h>

#include <gtest/gtest.h>

namespace {

// A 32-bit memory bitmap of the display's kind, filled black like the capture's work bitmap.
struct WorkBitmap {
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap;
    HGDIOBJ kept;
    WorkBitmap(int width, int height) : bitmap(CreateBitmap(width, height, 1, 32, nullptr)) {
        kept = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, width, height, BLACKNESS);
    }
    ~WorkBitmap() {
        SelectObject(dc, kept);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(FillFastPattern, ThreeByTwoCheckerboardAnchoredAtTheOrigin) {
    const int gdiObjects = plat::LiveGdiObjectCount();
    {
        settings.state = ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_LIGHT;
        WorkBitmap work(5, 3);
        FillFastPattern(work.dc, 3, 2);
        const COLORREF fg = 0x00FFFF00, bg = 0x00FFFFFF, black = 0;
        const struct {
            int x, y;
            COLORREF expected;
        } kPixels[] = {
            {0, 0, fg}, {2, 0, fg},    {1, 1, fg},    {1, 0, bg},    {0, 1, bg},
            {2, 1, bg}, {3, 0, black}, {4, 1, black}, {0, 2, black}, {2, 2, black},
        };
        for (const auto& p : kPixels) {
            EXPECT_EQ(GetPixel(work.dc, p.x, p.y), p.expected) << p.x << "," << p.y;
        }
    }
    EXPECT_EQ(plat::LiveGdiObjectCount(), gdiObjects); // pattern bitmap and brush released
}

// The screen ANDed into the pattern, as the fast capture does it.
TEST(FillFastPattern, ScreenAndedIntoEachShade) {
    const COLORREF screen = RGB(200, 100, 50);
    const struct {
        DWORD shade;
        COLORREF even, odd;
    } kShades[] = {
        {0, RGB(0, 100, 50), RGB(0, 100, 50)},
        {ST_FAST_LIGHT, RGB(0, 100, 50), screen},
        {ST_FAST_DARK, RGB(0, 100, 50), 0},
    };
    for (const auto& c : kShades) {
        settings.state = ST_FAST_GREEN | ST_FAST_BLUE | c.shade;
        WorkBitmap source(2, 1), work(2, 1);
        SetPixel(source.dc, 0, 0, screen);
        SetPixel(source.dc, 1, 0, screen);
        FillFastPattern(work.dc, 2, 1);
        BitBlt(work.dc, 0, 0, 2, 1, source.dc, 0, 0, SRCAND);
        EXPECT_EQ(GetPixel(work.dc, 0, 0), c.even) << "shade " << c.shade;
        EXPECT_EQ(GetPixel(work.dc, 1, 0), c.odd) << "shade " << c.shade;
    }
}

TEST(TintBitmap, EveryPixelOfAPaddedBitmapOnce) {
    const struct {
        DWORD mode;
        COLORREF white, black;
    } kModes[] = {
        {ST_REAL_A, RGB(108, 182, 255), 0},
        {ST_REAL_B, RGB(181, 218, 255), RGB(54, 91, 127)}, // black pad becomes half the tint
        {ST_REAL_A | ST_REAL_B, RGB(108, 182, 255), 0},
        {0, RGB(255, 255, 255), 0},
    };
    for (const auto& c : kModes) {
        settings.state = c.mode;
        // 8 × 2: the left 6 columns white as if captured, the last 2 the black pad.
        WorkBitmap work(8, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 6; ++x) SetPixel(work.dc, x, y, RGB(255, 255, 255));
        }
        SelectObject(work.dc, work.kept);
        TintBitmap(work.dc, work.bitmap, 8, 2, 108, 182, 255);
        SelectObject(work.dc, work.bitmap);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(GetPixel(work.dc, x, y), x < 6 ? c.white : c.black)
                    << "mode " << c.mode << " at " << x << "," << y;
            }
        }
    }
}

TEST(TintBitmap, RowsKeepTheirPlace) {
    settings.state = ST_REAL_A;
    WorkBitmap work(4, 3);
    const COLORREF rows[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) SetPixel(work.dc, x, y, rows[y]);
    }
    SelectObject(work.dc, work.kept);
    TintBitmap(work.dc, work.bitmap, 4, 3, 255, 255, 255);
    SelectObject(work.dc, work.bitmap);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(GetPixel(work.dc, 3, y), rows[y]) << "row " << y;
}

// Sizes with no pixels, more bytes than one buffer can describe, or rows the platform would
// pad past the buffer (a width that is no multiple of 4) leave the bitmap as it was.
TEST(TintBitmap, SizesWithoutABufferLeaveTheBitmapAlone) {
    settings.state = ST_REAL_A;
    const struct {
        INT width, height;
    } kSizes[] = {{0, 2}, {4, 0}, {-4, 2}, {4, -1}, {2, 2}, {0x40000000, 0x40000000}};
    for (const auto& size : kSizes) {
        WorkBitmap work(4, 2);
        SetPixel(work.dc, 1, 1, RGB(255, 255, 255));
        SelectObject(work.dc, work.kept);
        TintBitmap(work.dc, work.bitmap, size.width, size.height, 0, 0, 0);
        SelectObject(work.dc, work.bitmap);
        EXPECT_EQ(GetPixel(work.dc, 1, 1), RGB(255, 255, 255))
            << size.width << " x " << size.height;
    }
}

} // namespace

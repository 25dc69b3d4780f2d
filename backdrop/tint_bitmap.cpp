// tint_bitmap.cpp: tints a bitmap through one 24-bit DIB round trip, and lays the fast-mode
// checkerboard into a memory bitmap. Uses GDI only; the tinted width must be a multiple of 4.
#include "backdrop/backdrop.h"
#include "settings/settings.h"

#include <new>

void TintBitmap(HDC dc, HBITMAP bitmap, INT width, INT height, INT red, INT green, INT blue) {
    // Rows of a width that is no multiple of 4 would be padded by the platform beyond the
    // 3 × width bytes the buffer holds per row: such a bitmap is left alone.
    if (width <= 0 || height <= 0 || width % 4 != 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    const unsigned long long bytes = 3ull * (unsigned long long)width * (unsigned long long)height;
    if (bytes > 0xFFFFFFFFull) return;
    BYTE* buffer = new (std::nothrow) BYTE[(size_t)bytes];
    if (buffer == nullptr) return; // no buffer: the bitmap stays as it was
    GetDIBits(dc, bitmap, 0, (UINT)height, buffer, &info, DIB_RGB_COLORS);
    TintPixels(buffer, (DWORD)bytes, settings.state & ST_REAL_MASK, red, green, blue);
    SetDIBits(dc, bitmap, 0, (UINT)height, buffer, &info, DIB_RGB_COLORS);
    delete[] buffer;
}

void FillFastPattern(HDC dc, INT width, INT height) {
    const FastColors colors = FastPatternColors(settings.state);
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, FAST_PATTERN);
    HBRUSH brush = CreatePatternBrush(pattern);
    // A monochrome pattern paints its 0 bits in the text colour, its 1 bits in the background.
    SetTextColor(dc, colors.foreground);
    SetBkColor(dc, colors.background);
    HGDIOBJ previous = SelectObject(dc, brush);
    PatBlt(dc, 0, 0, width, height, PATCOPY);
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteObject(pattern);
}

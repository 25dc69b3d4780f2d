// backdrop.h: the translucent backdrop: tint operations, the capture of the screen behind the
// window with the full repaint, and the window chrome (edges and title strip).
#pragma once

#include <windows.h>

// Tint operations.
extern const WORD FAST_PATTERN[8];
void TintPixels(BYTE* pixels, DWORD length, DWORD mode, INT red, INT green, INT blue);
void TintBitmap(HDC dc, HBITMAP bitmap, INT width, INT height, INT red, INT green, INT blue);
struct FastColors {
    COLORREF foreground;
    COLORREF background;
};
FastColors FastPatternColors(DWORD state);
void FillFastPattern(HDC dc, INT width, INT height);
// Columns added to a shown width (at least 1) to make a multiple of 4.
inline INT PaddingFor(INT width) {
    return width % 4 == 0 ? 0 : 4 - width % 4;
}
// A shown width or height from two edges of the clock area, at least 1 even when the area is
// empty or inverted.
inline INT ShownExtent(LONG from, LONG to) {
    const long long extent = (long long)to - from;
    return extent < 1 ? 1 : extent > 0x7FFFFFFF ? 0x7FFFFFFF : INT(extent);
}

// Capture and full repaint. The wait passes through CaptureWait, so a negative one never blocks.
void CaptureBackdrop(HWND hwnd, INT waitMs);
void RepaintAll(HWND hwnd, INT waitMs);

// Window chrome.
struct TitleBackdrop {
    HBITMAP titleBitmap = nullptr;
    INT titleX = 0;
    INT titleY = 0;
    INT titleW = 0;
    INT titleH = 0;
    INT titlePad = 0;
};
extern TitleBackdrop titleBackdrop;
// The strip's geometry (all fields but the bitmap) from the clock area, whether the window is
// maximized, and the state word.
void ComputeTitleGeometry(const RECT& clockArea, BOOL zoomed, DWORD state, TitleBackdrop& title);
void PaintOuterEdge(HWND hwnd);
void PaintInnerEdge(HWND hwnd);
void CaptureTitleBackdrop(HWND hwnd);
void PaintTitleBar(HWND hwnd);
void PaintTranslucentTitle(HWND hwnd);
void PaintTitleText(HWND hwnd);
void DrawEmbossedTitle(HDC dc, INT x, INT y, const char* text);
void DrawPlainTitle(HDC dc, INT x, INT y, const char* text);

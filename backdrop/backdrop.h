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

// The live backdrop (live.cpp): where the screen cannot be read (or the settings ask for it and
// the desktop composites), the window is a layered window whose picture lets the desktop show
// through, and nothing hides, waits or reads the screen.
struct LiveBackdrop {
    BOOL active = FALSE; // the window is drawn live (layered)
    INT pass = -1;       // while a picture is painted: 0 over black, 1 over white; else -1
    SIZE size = {0, 0};  // window size of the canvases
    POINT clientOrigin = {0, 0};
    HDC clientDC[2] = {NULL, NULL}; // the passes' canvases, alive while a picture is painted
    HDC frameDC[2] = {NULL, NULL};
    HBITMAP clientCanvas[2] = {NULL, NULL};
    HBITMAP frameCanvas[2] = {NULL, NULL}; // 32-bit top-down DIB sections
    DWORD* frameBits[2] = {NULL, NULL};
    HBITMAP picture = NULL; // the fitted premultiplied picture the desktop shows
    DWORD* pictureBits = NULL;
    HBITMAP faceBackgrounds[2] = {NULL, NULL};
    HBITMAP titleBitmaps[2] = {NULL, NULL};
    BOOL toldLive = FALSE;
    BOOL toldNoCompositor = FALSE;
};
extern LiveBackdrop liveBackdrop;
// Whether the next full repaint draws live; says once on stderr why when it matters.
BOOL ChooseLiveBackdrop(HWND hwnd);
// Makes the still hidden window layered when it will be drawn live (before its first show).
void PrepareLiveBackdrop(HWND hwnd);
void RepaintLive(HWND hwnd);
// The per-second face and the title strip of a live window: one dirty-rectangle update each.
void RefreshLiveFace(HWND hwnd);
void PaintLiveTitle(HWND hwnd);
// Back to the capture: the window is opaque again and the live bitmaps are released.
void LeaveLiveBackdrop(HWND hwnd);
void ReleaseLiveBackdrop();
// The device contexts a picture is painted on: the window's own, or in a live pass that pass's
// canvas (in the fresh state of a window DC).
HDC GetPaintDC(HWND hwnd);
HDC GetWindowPaintDC(HWND hwnd);
void ReleasePaintDC(HWND hwnd, HDC dc);
// Copies the screen behind the window like BitBlt from the screen DC; in a live pass the
// screen is the pass's plain black or white.
BOOL CopyScreenBehind(HDC dest, INT x, INT y, INT width, INT height, HDC screenDC, INT sx, INT sy,
                      DWORD rop);
// The fitted single-alpha pixel (premultiplied 0xAARRGGBB) of one pixel painted over black
// and over white (0x00RRGGBB each).
DWORD FitLivePixel(DWORD overBlack, DWORD overWhite);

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

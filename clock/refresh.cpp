// refresh.cpp: the per-second face refresh over the saved background, and the full path that
// lays the face out, draws the dial and saves that background. An empty or inverted face is
// skipped before any bitmap is made, so nothing of it reaches the window.
#include <windows.h>

#include "backdrop/backdrop.h"
#include "clock/clock.h"
#include "settings/settings.h"

HBITMAP faceBackground;

namespace {

bool HasArea(const RECT& rect) {
    return rect.right > rect.left && rect.bottom > rect.top;
}

} // namespace

void SaveFaceBackground(HDC dc, const RECT& rect) {
    INT w = rect.right - rect.left;
    INT h = rect.bottom - rect.top;
    if (faceBackground) DeleteObject(faceBackground);
    faceBackground = NULL;
    if (!HasArea(rect)) return;

    HDC memory = CreateCompatibleDC(dc);
    faceBackground = CreateCompatibleBitmap(dc, w, h);
    SelectObject(memory, faceBackground);
    BitBlt(memory, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
    DeleteDC(memory);
}

void DrawClockFace(HDC dc, const ClockLayout& layout) {
    const RECT& faceRect = layout.faceRect;
    if (!HasArea(faceRect) || !faceBackground) return;
    INT w = faceRect.right - faceRect.left;
    INT h = faceRect.bottom - faceRect.top;

    HDC face = CreateCompatibleDC(dc);
    HDC source = CreateCompatibleDC(dc);
    HBITMAP faceBitmap = CreateCompatibleBitmap(dc, w, h);
    SelectObject(face, faceBitmap);
    SelectObject(source, faceBackground);
    BitBlt(face, 0, 0, w, h, source, 0, 0, SRCCOPY);

    // One reading serves the text and the hands.
    SYSTEMTIME now;
    GetLocalTime(&now);
    DWORD state = settings.state;
    if (WantsClockText(state)) DrawClockText(face, now, layout);
    if (state & ST_ANALOG) DrawHands(face, now, INT(layout.radius), layout.scale);

    // One transfer, so the window never shows a half-drawn face.
    BitBlt(dc, faceRect.left, faceRect.top, w, h, face, 0, 0, SRCCOPY);
    DeleteDC(face);
    DeleteDC(source);
    DeleteObject(faceBitmap);
}

void RefreshClock(HWND hwnd, INT full) {
    HDC dc = GetPaintDC(hwnd);
    if (full) {
        ComputeClockLayout(hwnd, clockLayout);
        if (settings.state & ST_ANALOG) DrawDial(dc, clockLayout);
        SaveFaceBackground(dc, clockLayout.faceRect);
    }
    DrawClockFace(dc, clockLayout);
    ReleasePaintDC(hwnd, dc);
}

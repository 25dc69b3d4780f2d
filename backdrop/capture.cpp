// capture.cpp: the hide, wait, copy, show cycle that gives the window its see-through
// background, and the full repaint built on it. A negative wait is taken as 0 so that it
// never blocks the thread.
#include "backdrop/backdrop.h"
#include "app/app.h"
#include "clock/clock.h"
#include "settings/settings.h"

namespace {
// Hide and show in place: no move, no size, no re-stacking and no activation, and no old
// pixels copied back (SWP_NOCOPYBITS), so the capture sees what lies beneath.
constexpr UINT kHideFlags =
    SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
constexpr UINT kShowFlags =
    SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
static_assert(kHideFlags == 0x197 && kShowFlags == 0x157, "hide and show flags");
} // namespace

void CaptureBackdrop(HWND hwnd, INT waitMs) {
    RECT area;
    GetClockRect(hwnd, area);
    const INT width = ShownExtent(area.left, area.right);
    const INT height = ShownExtent(area.top, area.bottom);
    const INT paddedWidth = width + PaddingFor(width);

    // Everything that does not need the screen is ready before the window hides.
    HDC screenDC = GetDC(NULL);
    HDC windowDC = GetPaintDC(hwnd);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    HBITMAP work = CreateCompatibleBitmap(windowDC, paddedWidth, height);
    HGDIOBJ kept = SelectObject(memoryDC, work);
    PatBlt(memoryDC, 0, 0, paddedWidth, height, BLACKNESS);
    POINT origin = {area.left, area.top};
    ClientToScreen(hwnd, &origin);

    // Drawn live, the window stays where it is: its picture is painted over a plain screen.
    const bool hides = liveBackdrop.pass < 0;
    if (hides) {
        SetWindowPos(hwnd, NULL, 0, 0, 0, 0, kHideFlags);
        Sleep((DWORD)CaptureWait(waitMs));
    }

    const bool realMode = IsRealMode(settings.state);
    DWORD operation = SRCCOPY;
    if (!realMode) {
        FillFastPattern(memoryDC, width, height);
        operation = SRCAND;
    }
    CopyScreenBehind(memoryDC, 0, 0, width, height, screenDC, origin.x, origin.y, operation);
    if (settings.state & ST_TRANSLUCENT_TITLE) CaptureTitleBackdrop(hwnd);
    if (realMode) {
        // The bitmap must not be selected into a device context while its bits are exchanged.
        SelectObject(memoryDC, kept);
        TintBitmap(memoryDC, work, paddedWidth, height, settings.realRed, settings.realGreen,
                   settings.realBlue);
        SelectObject(memoryDC, work);
    }

    if (hides) SetWindowPos(hwnd, NULL, 0, 0, 0, 0, kShowFlags);
    BitBlt(windowDC, area.left, area.top, width, height, memoryDC, 0, 0, SRCCOPY);

    DeleteDC(memoryDC);
    DeleteObject(work);
    ReleasePaintDC(hwnd, windowDC);
    ReleaseDC(NULL, screenDC);
}

void RepaintAll(HWND hwnd, INT waitMs) {
    if (ChooseLiveBackdrop(hwnd)) {
        RepaintLive(hwnd);
        return;
    }
    LeaveLiveBackdrop(hwnd);
    CaptureBackdrop(hwnd, waitMs);
    PaintTitleBar(hwnd);
    // The face background is saved from the fresh backdrop before the inner edge is drawn, so
    // the per-second redraw never carries the edge.
    RefreshClock(hwnd, TRUE);
    PaintInnerEdge(hwnd);
    // Last: absorbs the invalidations raised by the window's own hide and show.
    ValidateRect(hwnd, NULL);
}

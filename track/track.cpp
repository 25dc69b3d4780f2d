// track.cpp: the drag frame that moves and sizes the window, its cancelling, the popup-menu
// gestures and the double-click rule. The window itself stays put until the release.
#include "track/track.h"
#include "app/app.h"
#include "backdrop/backdrop.h"
#include "menu/menu.h"
#include "settings/settings.h"

TrackState trackState;

namespace {
constexpr INT kFrameInset = 5; // distance between the two outlines of the drag frame
constexpr INT kMenuKeyPoint = 20;

// A press while an earlier frame is still on the screen (the release went elsewhere after
// the capture was lost) first takes that frame away, so no inverted outline is left behind.
void EraseStrayFrame() {
    if (trackState.frameHidden == 0) {
        DrawDragFrame(trackState.trackRect);
        trackState.frameHidden = 1;
    }
}
} // namespace

DragLimits CurrentDragLimits() {
    return {GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG),
            GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
}

void DrawDragFrame(const RECT& rect) {
    // R2_NOT inverts each outline; drawing the same frame again restores the screen exactly.
    HDC dc = GetDC(NULL);
    SetROP2(dc, R2_NOT);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    Rectangle(dc, rect.left + kFrameInset, rect.top + kFrameInset, rect.right - kFrameInset,
              rect.bottom - kFrameInset);
    ReleaseDC(NULL, dc);
}

void BeginTrack(HWND hwnd, UINT message, LPARAM lParam, POINT& trackPoint, RECT& trackRect) {
    SetCapture(hwnd);
    trackPoint = SplitPoint(lParam);
    // A frame press carries screen coordinates; the drag works in client coordinates.
    if (message == WM_NCLBUTTONDOWN) ScreenToClient(hwnd, &trackPoint);
    GetWindowRect(hwnd, &trackRect);
}

void TrackMove(LPARAM lParam, INT trackMode, INT hitCode, POINT& trackPoint, RECT& trackRect,
               INT& frameHidden) {
    const POINT point = SplitPoint(lParam);
    const INT dx = point.x - trackPoint.x;
    const INT dy = point.y - trackPoint.y;
    const DragLimits limits = CurrentDragLimits();
    // Measured from the last step taken, so the frame follows in jumps beyond the threshold.
    if (!IsBeyondThreshold(dx, dy, limits)) return;
    if (frameHidden == 1) {
        frameHidden = 0;
    } else {
        DrawDragFrame(trackRect);
    }
    StepTrackRect(trackMode, hitCode, dx, dy, limits, trackRect);
    DrawDragFrame(trackRect);
    // A refused size step is consumed all the same.
    trackPoint = point;
}

void EndTrack(HWND hwnd, LPARAM lParam, const POINT& downPoint, const RECT& trackRect,
              INT& frameHidden) {
    if (frameHidden == 0) {
        frameHidden = 1;
        DrawDragFrame(trackRect);
    }
    const POINT point = SplitPoint(lParam);
    if (point.x == downPoint.x && point.y == downPoint.y) return;
    SetWindowPos(hwnd, NULL, 0, 0, 0, 0,
                 SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(hwnd, NULL, trackRect.left, trackRect.top, trackRect.right - trackRect.left,
                 trackRect.bottom - trackRect.top, SWP_NOCOPYBITS | SWP_NOZORDER);
    // Captures behind the new place and shows the window again.
    RepaintAll(hwnd, settings.wait);
}

void CancelTrack(INT& frameHidden, INT& trackMode, const RECT& trackRect) {
    if (frameHidden == 0) DrawDragFrame(trackRect);
    frameHidden = 1;
    trackMode = TRACK_IDLE;
    ReleaseCapture();
}

void EndTrackAtSessionEnd() {
    TrackState& s = trackState;
    if (s.trackMode != TRACK_IDLE) CancelTrack(s.frameHidden, s.trackMode, s.trackRect);
}

void OnDoubleClick(HWND hwnd, LPARAM lParam) {
    const INT y = SplitPoint(lParam).y;
    RECT area;
    GetClockRect(hwnd, area);
    if (IsZoomed(hwnd) && (settings.state & ST_TITLE_BAR) &&
        y < GetSystemMetrics(SM_CYCAPTION) - 2) {
        ShowWindow(hwnd, SW_RESTORE);
    } else if (y < area.top) {
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    } else {
        InvalidateRect(hwnd, NULL, FALSE);
    }
}

void OnLeftButtonDown(HWND hwnd, LPARAM lParam) {
    if (IsZoomed(hwnd)) return; // a maximized window is not moved
    EraseStrayFrame();
    trackState.trackMode = TRACK_MOVE;
    BeginTrack(hwnd, WM_LBUTTONDOWN, lParam, trackState.trackPoint, trackState.trackRect);
    trackState.downPoint = trackState.trackPoint;
}

void OnNonClientLeftButtonDown(HWND hwnd, WPARAM hitCode, LPARAM lParam) {
    if (IsZoomed(hwnd)) return; // nor is it sized
    EraseStrayFrame();
    trackState.hitCode = (INT)hitCode;
    trackState.trackMode = TRACK_SIZE;
    BeginTrack(hwnd, WM_NCLBUTTONDOWN, lParam, trackState.trackPoint, trackState.trackRect);
    trackState.downPoint = trackState.trackPoint;
}

void OnMouseMove(HWND, LPARAM lParam) {
    TrackState& s = trackState;
    if (s.trackMode == TRACK_IDLE) return;
    TrackMove(lParam, s.trackMode, s.hitCode, s.trackPoint, s.trackRect, s.frameHidden);
}

void OnLeftButtonUp(HWND hwnd, LPARAM lParam) {
    TrackState& s = trackState;
    if (s.trackMode == TRACK_IDLE) return;
    // Idle before the commit: the messages sent back during it find no drag.
    s.trackMode = TRACK_IDLE;
    EndTrack(hwnd, lParam, s.downPoint, s.trackRect, s.frameHidden);
    ReleaseCapture();
}

void OnRightButtonDown(HWND hwnd, LPARAM lParam) {
    TrackState& s = trackState;
    if (s.trackMode != TRACK_IDLE) {
        CancelTrack(s.frameHidden, s.trackMode, s.trackRect);
        return;
    }
    const POINT point = SplitPoint(lParam);
    ShowPopupMenu(hwnd, popupMenu, point.x, point.y);
}

void OnKeyUp(HWND hwnd, WPARAM key) {
    TrackState& s = trackState;
    if (key == VK_ESCAPE) {
        CancelTrack(s.frameHidden, s.trackMode, s.trackRect);
    } else if (s.trackMode == TRACK_IDLE && (key == VK_APPS || key == 'M')) {
        ShowPopupMenu(hwnd, popupMenu, kMenuKeyPoint, kMenuKeyPoint);
    }
}

// track_step.cpp: the arithmetic of the drag frame (threshold, move, edge changes, size
// bounds) on plain data, so it can be checked without a window.
#include "track/track.h"

POINT SplitPoint(LPARAM lParam) {
    // Each coordinate is the signed 16-bit value of its half of the low 32 bits.
    POINT point;
    point.x = (SHORT)LOWORD(lParam);
    point.y = (SHORT)HIWORD(lParam);
    return point;
}

bool IsBeyondThreshold(INT dx, INT dy, const DragLimits& limits) {
    const long long ax = dx < 0 ? -(long long)dx : dx;
    const long long ay = dy < 0 ? -(long long)dy : dy;
    return ax > limits.thresholdX || ay > limits.thresholdY;
}

bool StepTrackRect(INT trackMode, INT hitCode, INT dx, INT dy, const DragLimits& limits,
                   RECT& trackRect) {
    if (trackMode == TRACK_MOVE) {
        trackRect.left += dx;
        trackRect.right += dx;
        trackRect.top += dy;
        trackRect.bottom += dy;
        return true;
    }
    const RECT remembered = trackRect;
    switch (hitCode) {
    case 10:
        trackRect.left += dx;
        break; // HTLEFT
    case 11:
        trackRect.right += dx;
        break; // HTRIGHT
    case 12:
        trackRect.top += dy;
        break; // HTTOP
    case 13:   // HTTOPLEFT
        trackRect.top += dy;
        trackRect.left += dx;
        break;
    case 14: // HTTOPRIGHT
        trackRect.top += dy;
        trackRect.right += dx;
        break;
    case 15:
        trackRect.bottom += dy;
        break; // HTBOTTOM
    case 16:   // HTBOTTOMLEFT
        trackRect.left += dx;
        trackRect.bottom += dy;
        break;
    case 17: // HTBOTTOMRIGHT
        trackRect.bottom += dy;
        trackRect.right += dx;
        break;
    default:
        break; // no edge changes; the size test still runs
    }
    const INT width = trackRect.right - trackRect.left;
    const INT height = trackRect.bottom - trackRect.top;
    // Both dimensions are tested whichever edge moved.
    if (width >= limits.maxWidth || height >= limits.maxHeight || width <= TRACK_MIN_SIZE ||
        height <= TRACK_MIN_SIZE) {
        trackRect = remembered;
        return false;
    }
    return true;
}

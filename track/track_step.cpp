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
    case HTLEFT:
        trackRect.left += dx;
        break;
    case HTRIGHT:
        trackRect.right += dx;
        break;
    case HTTOP:
        trackRect.top += dy;
        break;
    case HTTOPLEFT:
        trackRect.top += dy;
        trackRect.left += dx;
        break;
    case HTTOPRIGHT:
        trackRect.top += dy;
        trackRect.right += dx;
        break;
    case HTBOTTOM:
        trackRect.bottom += dy;
        break;
    case HTBOTTOMLEFT:
        trackRect.left += dx;
        trackRect.bottom += dy;
        break;
    case HTBOTTOMRIGHT:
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

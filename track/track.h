// track.h: moving and sizing the window with a drag frame of its own, the popup-menu gestures
// and the double-click rule.
#pragma once

#include <windows.h>

enum : INT { TRACK_MOVE = 0, TRACK_SIZE = 1, TRACK_IDLE = 2 };

struct TrackState {
    INT trackMode = TRACK_IDLE;
    INT frameHidden = 1;
    INT hitCode = 0;
    POINT trackPoint = {0, 0};
    POINT downPoint = {0, 0};
    RECT trackRect = {0, 0, 0, 0};
};
extern TrackState trackState;

POINT SplitPoint(LPARAM lParam);

// The arithmetic of one drag step, without a window: the drag threshold and the size bounds
// are the platform metrics of the moment.
struct DragLimits {
    INT thresholdX; // SM_CXDRAG
    INT thresholdY; // SM_CYDRAG
    INT maxWidth;   // SM_CXMAXIMIZED
    INT maxHeight;  // SM_CYMAXIMIZED
};
enum : INT { TRACK_MIN_SIZE = 20 };
DragLimits CurrentDragLimits();
// True when the pointer has gone further than the threshold on either axis.
bool IsBeyondThreshold(INT dx, INT dy, const DragLimits& limits);
// Moves trackRect (move mode) or its edges named by hitCode (size mode); a size step that
// leaves the accepted sizes is refused whole and returns false.
bool StepTrackRect(INT trackMode, INT hitCode, INT dx, INT dy, const DragLimits& limits,
                   RECT& trackRect);
void DrawDragFrame(const RECT& rect);
void BeginTrack(HWND hwnd, UINT message, LPARAM lParam, POINT& trackPoint, RECT& trackRect);
void TrackMove(LPARAM lParam, INT trackMode, INT hitCode, POINT& trackPoint, RECT& trackRect,
               INT& frameHidden);
void EndTrack(HWND hwnd, LPARAM lParam, const POINT& downPoint, const RECT& trackRect,
              INT& frameHidden);
void CancelTrack(INT& frameHidden, INT& trackMode, const RECT& trackRect);
void OnDoubleClick(HWND hwnd, LPARAM lParam);
// Cancels a drag still in progress when the session ends, erasing its frame.
void EndTrackAtSessionEnd();

// The mouse and key rows of the window procedure.
void OnLeftButtonDown(HWND hwnd, LPARAM lParam);
void OnNonClientLeftButtonDown(HWND hwnd, WPARAM hitCode, LPARAM lParam);
void OnMouseMove(HWND hwnd, LPARAM lParam);
void OnLeftButtonUp(HWND hwnd, LPARAM lParam);
void OnRightButtonDown(HWND hwnd, LPARAM lParam);
void OnKeyUp(HWND hwnd, WPARAM key);

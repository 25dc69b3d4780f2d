// standins.cpp: weak stand-ins for the backdrop, menu and drag handlers that the window
// procedure calls, so these unit tests link before those folders exist. A real definition in
// the clock library wins over each of them; delete this file once they are all in place.
#include <windows.h>

#include "backdrop/backdrop.h"
#include "clock/clock.h"
#include "menu/menu.h"
#include "track/track.h"

#define STANDIN __attribute__((weak))

STANDIN TitleBackdrop titleBackdrop;
STANDIN TrackState trackState;

STANDIN void RepaintAll(HWND hwnd, INT) {
    RefreshClock(hwnd, TRUE);
    ValidateRect(hwnd, NULL);
}
STANDIN void PaintOuterEdge(HWND) {}
STANDIN void PaintTitleBar(HWND) {}
STANDIN void DoCommand(HWND hwnd, HMENU, UINT id) {
    if (id == IDM_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
}
STANDIN void UpdateMenuChecks(HMENU) {}
STANDIN void UpdateSizeMenuItems(HWND, HMENU) {}
STANDIN void ShowPopupMenu(HWND, HMENU, INT, INT) {}
STANDIN void OnLeftButtonDown(HWND, LPARAM) {}
STANDIN void OnNonClientLeftButtonDown(HWND, WPARAM, LPARAM) {}
STANDIN void OnMouseMove(HWND, LPARAM) {}
STANDIN void OnLeftButtonUp(HWND, LPARAM) {}
STANDIN void OnRightButtonDown(HWND, LPARAM) {}
STANDIN void OnKeyUp(HWND, WPARAM) {}
STANDIN void OnDoubleClick(HWND, LPARAM) {}

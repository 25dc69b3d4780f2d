// app.cpp: the entry sequence, the window procedure's message table, the clock area and the
// size limits. Limits: failures of class registration and window creation are not reported.
#include <windows.h>

#include "app/app.h"
#include "backdrop/backdrop.h"
#include "clock/clock.h"
#include "menu/menu.h"
#include "settings/settings.h"
#include "track/track.h"

HINSTANCE appInstance;
HMENU mainMenu;
HMENU popupMenu;

const char APP_NAME[] = "Vitrane2";
// "Because many timers are already used by other applications,\nthe timer cannot be used."
const char TIMER_WARNING_TEXT[] =
    "\x8a\xf9\x82\xc9\x91\xbd\x82\xad\x82\xcc\x83\x5e\x83\x43\x83\x7d\x81\x5b\x82\xaa\x91\xbc"
    "\x82\xcc\x83\x41\x83\x76\x83\x8a\x83\x50\x81\x5b\x83\x56\x83\x87\x83\x93\x82\xc5\x8e\x67"
    "\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xe9\x88\xd7\x81\x41\x0a\x83\x5e\x83\x43\x83\x7d\x81"
    "\x5b\x82\xaa\x8e\x67\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81\x42";

namespace {

// Set once the end-of-session clean-up ran, so a WM_DESTROY after it frees nothing twice;
// cleared when a window is created, whose handles are then new.
bool handlesReleased = false;

void OnActivate(HWND hwnd, WPARAM wParam) {
    if (LOWORD(wParam) != WA_INACTIVE)
        settings.state |= ST_ACTIVE;
    else
        settings.state &= ~DWORD(ST_ACTIVE);
    if (liveBackdrop.active)
        PaintLiveTitle(hwnd);
    else
        PaintTitleBar(hwnd);
}

} // namespace

void ReleaseLongLivedHandles() {
    if (handlesReleased) return;
    handlesReleased = true;
    DestroyMenu(mainMenu);
    DeleteObject(faceBackground);
    DeleteObject(titleBackdrop.titleBitmap);
    ReleaseLiveBackdrop();
    mainMenu = NULL;
    popupMenu = NULL;
    faceBackground = NULL;
    titleBackdrop.titleBitmap = NULL;
}

RECT ClockRectFor(const RECT& client, DWORD state, INT captionHeight, bool zoomed) {
    INT inset = HasBothEdges(state) ? 2 : 0;
    INT strip = (state & ST_TITLE_BAR) ? captionHeight - 4 - inset : 0;
    if (zoomed) {
        if (!IsTranslucentTitle(state)) strip = 0;
        inset = 0;
    }
    RECT rect = client;
    rect.left += inset;
    rect.top += inset;
    rect.right -= inset;
    rect.bottom -= inset;
    rect.top += strip;
    return rect;
}

void GetClockRect(HWND hwnd, RECT& rect) {
    RECT client;
    GetClientRect(hwnd, &client);
    rect = ClockRectFor(client, settings.state, GetSystemMetrics(SM_CYCAPTION),
                        IsZoomed(hwnd) != FALSE);
}

void FillMinMaxInfoFor(MINMAXINFO* info, const RECT& work) {
    LONG width = work.right - work.left;
    LONG height = work.bottom - work.top;
    info->ptMaxSize.x = width;
    info->ptMaxSize.y = height;
    info->ptMaxPosition.x = work.left;
    info->ptMaxPosition.y = work.top;
    info->ptMinTrackSize.x = 20;
    info->ptMinTrackSize.y = 20;
    info->ptMaxTrackSize.x = width;
    info->ptMaxTrackSize.y = height;
}

void FillMinMaxInfo(MINMAXINFO* info) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    FillMinMaxInfoFor(info, work);
}

INT FirstShowCommand(DWORD state, INT showCommand) {
    if (state & ST_MINIMIZED) return SW_SHOWMINIMIZED;
    if (state & ST_MAXIMIZED) return SW_SHOWMAXIMIZED;
    return showCommand;
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        handlesReleased = false;
        InitWindow(hwnd, mainMenu, popupMenu);
        PrepareLiveBackdrop(hwnd);
        return 0;
    case WM_DESTROY:
        SaveSettings(hwnd);
        ReleaseLongLivedHandles();
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        OnActivate(hwnd, wParam);
        return 0;
    case WM_PAINT:
        // No BeginPaint: the repaint validates last, absorbing its own hide and show.
        RepaintAll(hwnd, settings.wait);
        return 0;
    case WM_ENDSESSION:
        if (wParam == TRUE) {
            // A drag cut short by the end of the session must not leave its inverted frame on
            // the screen; nothing else ends it now.
            EndTrackAtSessionEnd();
            SaveSettings(hwnd);
            ReleaseLongLivedHandles();
        }
        return 0;
    case WM_GETMINMAXINFO:
        FillMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        InvalidateRect(hwnd, NULL, FALSE);
        UpdateSizeMenuItems(hwnd, popupMenu);
        return 0;
    case WM_NCPAINT:
        PaintOuterEdge(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
        // Never the default handling: its own move and size loop would take the mouse. The
        // handler ignores presses on a maximized window.
        OnNonClientLeftButtonDown(hwnd, wParam, lParam);
        return 0;
    case WM_KEYUP:
        OnKeyUp(hwnd, wParam);
        return 0;
    case WM_COMMAND:
        DoCommand(hwnd, popupMenu, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        if (IsIconic(hwnd)) return 0;
        if (liveBackdrop.active)
            RefreshLiveFace(hwnd);
        else
            RefreshClock(hwnd, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnLeftButtonUp(hwnd, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(hwnd, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        OnRightButtonDown(hwnd, lParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void RegisterClockClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass;
    windowClass.cbSize = sizeof(windowClass); // 48 on 32-bit Windows, 80 on 64-bit
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "MyIcon");
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = NULL; // the client area is never erased
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = APP_NAME;
    windowClass.hIconSm = LoadIconA(instance, "MySmIcon");
    RegisterClassExA(&windowClass);
}

HWND CreateClockWindow(HINSTANCE instance) {
    // Hidden and provisional: WM_CREATE places it before it is ever shown.
    return CreateWindowExA(0, APP_NAME, APP_NAME,
                           WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                           CW_USEDEFAULT, CW_USEDEFAULT, 200, 200, NULL, NULL, instance, NULL);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
    RegisterClockClass(hInstance);
    appInstance = hInstance; // before creation: WM_CREATE loads the menu from it
    HWND hwnd = CreateClockWindow(hInstance);

    if (SetTimer(hwnd, CLOCK_TIMER_ID, CLOCK_TIMER_INTERVAL, NULL) == 0) {
        MessageBoxA(hwnd, TIMER_WARNING_TEXT, APP_NAME, MB_ICONWARNING);
        return 0;
    }

    ShowWindow(hwnd, FirstShowCommand(settings.state, nCmdShow));
    UpdateWindow(hwnd);

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return int(msg.wParam);
}

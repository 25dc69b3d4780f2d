// capture_window.cpp: a small Win32 program that the X11 end-to-end tests drive from outside.
// It fakes translucency as the clock does (hide, wait, copy the screen behind, show, paint the
// copy), inverts outlines on the screen DC, and reports on stdout what its window procedure
// receives (right button, key releases, activation, end of session).
// Usage: x11_capture_window COMMAND_FILE LEFT TOP WIDTH HEIGHT [topmost]
// The test writes commands into COMMAND_FILE, an INI file with a section "command": "seq" (a
// number raised for each new command), "op" (capture, invert, activate, quit), "wait" (ms, for
// capture) and "rect" ("L,T,R,B" in screen coordinates, for invert). A 20 ms timer reads it;
// every command done is answered with the line "done SEQ".
#include <windows.h>

#include <cstdio>

namespace {

const char kClassName[] = "CaptureWindow";
const COLORREF kUntouchedColor = RGB(255, 0, 255); // until the first capture
const UINT_PTR kCommandTimer = 1;

char commandFile[MAX_PATH];
int lastSequence = 0;
HBITMAP captured = NULL; // the last copy of the screen behind the client area
int capturedWidth = 0, capturedHeight = 0;

void Report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Hides the window, waits, copies the screen behind the client area, shows the window again
// without activating it and paints the copy: what the clock's full repaint does.
void CaptureBehind(HWND hwnd, int waitMs) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = client.right, height = client.bottom;
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);

    HDC screenDC = GetDC(NULL);
    HDC windowDC = GetDC(hwnd);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    HBITMAP copy = CreateCompatibleBitmap(windowDC, width, height);
    HGDIOBJ previous = SelectObject(memoryDC, copy);

    SetWindowPos(hwnd, NULL, 0, 0, 0, 0,
                 SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE |
                     SWP_NOSIZE);
    Sleep(static_cast<DWORD>(waitMs));
    BitBlt(memoryDC, 0, 0, width, height, screenDC, origin.x, origin.y, SRCCOPY);
    SetWindowPos(hwnd, NULL, 0, 0, 0, 0,
                 SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE |
                     SWP_NOSIZE);
    BitBlt(windowDC, 0, 0, width, height, memoryDC, 0, 0, SRCCOPY);

    SelectObject(memoryDC, previous);
    DeleteDC(memoryDC);
    ReleaseDC(hwnd, windowDC);
    ReleaseDC(NULL, screenDC);
    if (captured) DeleteObject(captured);
    captured = copy;
    capturedWidth = width;
    capturedHeight = height;
    ValidateRect(hwnd, NULL); // the hide and the show invalidated the window: that is absorbed
}

// The drag frame's way of drawing: an inverted outline over every window.
void InvertOutline(const RECT& rect) {
    HDC screenDC = GetDC(NULL);
    int oldMode = SetROP2(screenDC, R2_NOT);
    HGDIOBJ oldBrush = SelectObject(screenDC, GetStockObject(NULL_BRUSH));
    Rectangle(screenDC, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(screenDC, oldBrush);
    SetROP2(screenDC, oldMode);
    ReleaseDC(NULL, screenDC);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (captured) {
        HDC memoryDC = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memoryDC, captured);
        BitBlt(dc, 0, 0, capturedWidth, capturedHeight, memoryDC, 0, 0, SRCCOPY);
        SelectObject(memoryDC, previous);
        DeleteDC(memoryDC);
    } else {
        HBRUSH brush = CreateSolidBrush(kUntouchedColor);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
    Report("painted");
}

void RunPendingCommand(HWND hwnd) {
    int sequence = static_cast<int>(GetPrivateProfileIntA("command", "seq", 0, commandFile));
    if (sequence <= lastSequence) return;
    lastSequence = sequence;
    char op[32] = "";
    GetPrivateProfileStringA("command", "op", "", op, sizeof op, commandFile);
    if (lstrcmpA(op, "capture") == 0) {
        CaptureBehind(hwnd,
                      static_cast<int>(GetPrivateProfileIntA("command", "wait", 60, commandFile)));
    } else if (lstrcmpA(op, "invert") == 0) {
        char text[64] = "";
        GetPrivateProfileStringA("command", "rect", "", text, sizeof text, commandFile);
        int l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(text, "%d,%d,%d,%d", &l, &t, &r, &b) == 4) {
            RECT rect = {l, t, r, b};
            InvertOutline(rect);
        }
    } else if (lstrcmpA(op, "activate") == 0) {
        SetForegroundWindow(hwnd);
    } else if (lstrcmpA(op, "quit") == 0) {
        DestroyWindow(hwnd);
    }
    char line[64];
    wsprintfA(line, "done %d", sequence);
    Report(line);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    char line[96];
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_TIMER:
        RunPendingCommand(hwnd);
        return 0;
    case WM_RBUTTONDOWN:
        wsprintfA(line, "WM_RBUTTONDOWN %d %d",
                  static_cast<int>(static_cast<SHORT>(LOWORD(lParam))),
                  static_cast<int>(static_cast<SHORT>(HIWORD(lParam))));
        Report(line);
        return 0;
    case WM_KEYUP:
        wsprintfA(line, "WM_KEYUP %d", static_cast<int>(wParam));
        Report(line);
        return 0;
    case WM_ACTIVATE:
        wsprintfA(line, "WM_ACTIVATE %d", static_cast<int>(LOWORD(wParam)));
        Report(line);
        return 0;
    case WM_ENDSESSION:
        wsprintfA(line, "WM_ENDSESSION %d", static_cast<int>(wParam));
        Report(line);
        return 0;
    case WM_DESTROY:
        if (captured) DeleteObject(captured);
        captured = NULL;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    int left = 0, top = 0, width = 0, height = 0;
    char extra[16] = "";
    int fields = std::sscanf(commandLine, "%259s %d %d %d %d %15s", commandFile, &left, &top,
                             &width, &height, extra);
    if (fields < 5) {
        std::fprintf(stderr,
                     "usage: x11_capture_window COMMAND_FILE LEFT TOP WIDTH HEIGHT [topmost]\n");
        return 2;
    }
    const bool topmost = fields == 6 && lstrcmpA(extra, "topmost") == 0;

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);

    HWND hwnd = CreateWindowExA(topmost ? WS_EX_TOPMOST : 0, kClassName, "Vitrane2",
                                WS_POPUP | WS_THICKFRAME, left, top, width, height, NULL, NULL,
                                instance, NULL);
    if (!hwnd || !SetTimer(hwnd, kCommandTimer, 20, NULL)) {
        std::fprintf(stderr, "x11_capture_window: no window or no timer\n");
        return 1;
    }
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

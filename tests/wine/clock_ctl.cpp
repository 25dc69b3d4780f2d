// clock_ctl.cpp: a small Win32 helper for the Wine smoke test, acting on the running clock's
// window (class "Vitrane2").
//   clock_ctl close   posts WM_CLOSE, as the clock's own Close command sends it
//   clock_ctl where   prints "window L T R B client L T R B caption N" in screen coordinates
//   clock_ctl menu    opens the clock's popup menu, as the M key does
//   clock_ctl popup   prints "popup L T R B menu font "FACE" drawn with "FACE"" for the open
//                     popup menu, or fails when none is shown
//   clock_ctl endmenu closes the open popup menu (WM_CANCELMODE to the clock)
// Exit code 0 on success, 1 when there is no such window, 2 for a bad command line.
#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

// The system's popup menu window, when one is shown.
int PrintPopup() {
    HWND popup = FindWindowA("#32768", NULL);
    if (popup == NULL || !IsWindowVisible(popup)) {
        fprintf(stderr, "clock_ctl: no popup menu is shown\n");
        return 1;
    }
    RECT rect;
    GetWindowRect(popup, &rect);
    NONCLIENTMETRICSA metrics;
    memset(&metrics, 0, sizeof(metrics));
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // The face the menu font resolves to, for the log.
    HDC screen = GetDC(NULL);
    HFONT font = CreateFontIndirectA(&metrics.lfMenuFont);
    HGDIOBJ previous = SelectObject(screen, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(screen, sizeof(face), face);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(NULL, screen);
    printf("popup %ld %ld %ld %ld menu font \"%s\" drawn with \"%s\"\n", rect.left, rect.top,
           rect.right, rect.bottom, metrics.lfMenuFont.lfFaceName, face);
    return 0;
}

bool IsCommand(const char* given) {
    const char* const commands[] = {"close", "where", "menu", "popup", "endmenu"};
    for (const char* command : commands) {
        if (strcmp(given, command) == 0) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !IsCommand(argv[1])) {
        fprintf(stderr, "usage: clock_ctl close|where|menu|popup|endmenu\n");
        return 2;
    }
    if (strcmp(argv[1], "popup") == 0) return PrintPopup();
    HWND clock = FindWindowA("Vitrane2", NULL);
    if (clock == NULL) {
        fprintf(stderr, "clock_ctl: no window of class Vitrane2\n");
        return 1;
    }
    if (strcmp(argv[1], "menu") == 0 || strcmp(argv[1], "endmenu") == 0) {
        const bool open = strcmp(argv[1], "menu") == 0;
        if (!PostMessageA(clock, open ? WM_KEYUP : WM_CANCELMODE, open ? 'M' : 0, 0)) {
            fprintf(stderr, "clock_ctl: PostMessageA failed (%lu)\n", GetLastError());
            return 1;
        }
        return 0;
    }
    if (strcmp(argv[1], "close") == 0) {
        if (!PostMessageA(clock, WM_CLOSE, 0, 0)) {
            fprintf(stderr, "clock_ctl: PostMessageA failed (%lu)\n", GetLastError());
            return 1;
        }
        return 0;
    }
    RECT window;
    RECT client;
    GetWindowRect(clock, &window);
    GetClientRect(clock, &client);
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(clock, &topLeft);
    ClientToScreen(clock, &bottomRight);
    printf("window %ld %ld %ld %ld client %ld %ld %ld %ld caption %d\n", window.left, window.top,
           window.right, window.bottom, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y,
           GetSystemMetrics(SM_CYCAPTION));
    return 0;
}

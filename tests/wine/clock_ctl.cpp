// clock_ctl.cpp: a small Win32 helper for the Wine smoke test, acting on the running clock's
// window (class "Vitrane2").
//   clock_ctl close   posts WM_CLOSE, as the clock's own Close command sends it
//   clock_ctl where   prints "window L T R B client L T R B caption N" in screen coordinates
// Exit code 0 on success, 1 when there is no such window, 2 for a bad command line.
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2 || (strcmp(argv[1], "close") != 0 && strcmp(argv[1], "where") != 0)) {
        fprintf(stderr, "usage: clock_ctl close|where\n");
        return 2;
    }
    HWND clock = FindWindowA("Vitrane2", NULL);
    if (clock == NULL) {
        fprintf(stderr, "clock_ctl: no window of class Vitrane2\n");
        return 1;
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

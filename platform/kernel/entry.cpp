// entry.cpp: the process entry of a Win32 program on this layer: main calls WinMain.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

int main() {
    static char emptyCommandLine[] = "";
    return WinMain(nullptr, nullptr, emptyCommandLine, 1 /* SW_SHOWNORMAL */);
}

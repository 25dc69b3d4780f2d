// entry.cpp: the process entry of a Win32 program on this layer: main calls WinMain with the
// executable's module handle, the command line after the program name, and SW_SHOWNORMAL (what
// a program started from the desktop receives), and exits with what WinMain returns.
#include <windows.h>

namespace {

// Skips the program name and the blanks after it, as the system's start-up code does.
LPSTR ArgumentsOf(LPSTR commandLine) {
    LPSTR p = commandLine;
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

} // namespace

int main() {
    const int showNormal = 1; // SW_SHOWNORMAL
    int status =
        WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), showNormal);
    ExitProcess(static_cast<UINT>(status));
}

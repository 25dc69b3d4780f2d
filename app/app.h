// app.h: the application shell: the window procedure, the clock area and the process-wide
// handles. The pure forms of the clock area and the size limits test without a window.
#pragma once

#include <windows.h>

enum : UINT_PTR { CLOCK_TIMER_ID = 1 };
enum : UINT { CLOCK_TIMER_INTERVAL = 1000 };

extern HINSTANCE appInstance;
extern HMENU mainMenu;
extern HMENU popupMenu;

// The warning shown when no timer is available, as code page 932 bytes.
extern const char TIMER_WARNING_TEXT[];
extern const char APP_NAME[];

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void FillMinMaxInfo(MINMAXINFO* info);
void GetClockRect(HWND hwnd, RECT& rect);

// The first steps of the entry sequence, for WinMain and for tests that drive the window.
void RegisterClockClass(HINSTANCE instance);
HWND CreateClockWindow(HINSTANCE instance);

// The clock area of a client rectangle for a state word, caption height and maximized flag.
RECT ClockRectFor(const RECT& client, DWORD state, INT captionHeight, bool zoomed);
// Fills the size limits for a work area.
void FillMinMaxInfoFor(MINMAXINFO* info, const RECT& work);
// The first show command: minimized wins over maximized, else the command passed in.
INT FirstShowCommand(DWORD state, INT showCommand);
// Releases the menu and the two long-lived bitmaps; later calls do nothing.
void ReleaseLongLivedHandles();

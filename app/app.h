// app.h: the application shell: the window procedure, the clock area and the process-wide
// handles.
#pragma once

#include <windows.h>

enum : UINT_PTR { CLOCK_TIMER_ID = 1 };

extern HINSTANCE appInstance;
extern HMENU mainMenu;
extern HMENU popupMenu;

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void FillMinMaxInfo(MINMAXINFO* info);
void GetClockRect(HWND hwnd, RECT& rect);

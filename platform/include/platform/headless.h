// headless.h: the test API of the headless desktop, an in-memory 32-bit screen with a
// wallpaper, a work area, foreign windows that repaint a set time after they are uncovered,
// injected mouse and key events, and virtual time (Sleep and idle waits advance it at once).
//
// Programs started from a shell configure it through the environment (read when the desktop
// opens; a malformed value stops the program with a message naming the variable):
//   VITRANE2_HEADLESS_SIZE=WxH              screen size (default 1024x768, 16..8192 each)
//   VITRANE2_HEADLESS_WORKAREA=L,T,R,B      work area (default: the whole screen)
//   VITRANE2_HEADLESS_WALLPAPER=pattern|#RRGGBB|FILE.png   (default: pattern)
//   VITRANE2_HEADLESS_TIME="YYYY-MM-DD HH:MM:SS"           local time at start
//                                           (default 1999-07-17 10:08:30)
//   VITRANE2_HEADLESS_TICKS=N               tick count at start (default 0)
//   VITRANE2_HEADLESS_RUN_MS=N              post WM_CLOSE to every window after N virtual ms
//   VITRANE2_HEADLESS_TIMERS=N              timers the program can have (default 10000)
//   VITRANE2_HEADLESS_UNREADABLE=0|1        1: the screen cannot be read back, as on a
//                                           rootless Xwayland (default 0)
//   VITRANE2_HEADLESS_COMPOSITOR=0|1        0: the desktop says nothing blends windows by
//                                           their alpha (default 1)
//   VITRANE2_SCREENSHOT=FILE.png            save the screen to FILE.png when the program exits
// Layered windows are blended over what lies beneath them, channel by channel:
// screen = s + beneath * (255 - alpha) / 255, rounded to nearest (s premultiplied).

// Limits: foreign windows are solid rectangles below all of the program's windows.
#pragma once

#include <windef.h>

#include <cstdint>
#include <functional>
#include <string>

namespace plat::headless {

// Puts the headless desktop in place as the backend (what VITRANE2_BACKEND=headless does) and
// returns to the defaults above (environment ignored): no foreign windows, no pending events.
// Call before creating windows.
void Reset();

// Screen and work area.
void SetScreenSize(int width, int height);
void SetWorkArea(const RECT& area);
// Wallpapers. LoadWallpaperPng gives false (and keeps the wallpaper) for a missing or bad file;
// a picture smaller than the screen is tiled.
void SetWallpaperColor(COLORREF color);
void SetWallpaperPattern();
bool LoadWallpaperPng(const std::string& path);
// The colour of the built-in pattern at a screen point.
COLORREF PatternColorAt(int x, int y);

// Foreign windows (another program's windows, below the program's own): they repaint the part
// of them that is uncovered `repaintDelayMs` virtual ms after it is uncovered; until then the
// screen there keeps what it showed. Returns an id.
int AddForeignWindow(const RECT& rect, COLORREF color, uint32_t repaintDelayMs);
void RemoveForeignWindow(int id);

// Virtual time: milliseconds since the desktop opened.
uint64_t Now();
void SetLocalTime(int year, int month, int day, int hour, int minute, int second);
void SetTickCount(uint32_t ticks);
// Advances virtual time like Sleep (events and repaints that come due happen; callbacks wait
// for the next idle wait of the message loop).
void Advance(uint32_t ms);
// Runs `action` when the program's message loop waits and virtual time reaches `at`.
void Schedule(uint64_t at, std::function<void()> action);
// Runs the calling thread's message loop (GetMessageA, TranslateMessage, DispatchMessageA) for
// `ms` virtual milliseconds. Returns false when WM_QUIT ended it early (the quit message is
// posted again so that the program's own loop sees it).
bool RunFor(uint32_t ms);

// Injected input, delivered at virtual time `at` (default: now). Buttons: 1 left, 3 right.
void MouseMove(POINT screen, uint64_t at = 0);
void MouseButton(POINT screen, int button, bool down, uint64_t at = 0);
void Click(POINT screen, int button = 1, uint64_t at = 0);
void Key(uint32_t virtualKey, bool down, uint32_t modifiers = 0, uint64_t at = 0);
// The desktop asks a window to close, or ends the session.
void RequestClose(HWND hwnd);
// The desktop maximizes a window, or takes it out of the maximized state, by itself (as a
// window manager's key binding does) and gives it `rect`.
void DesktopSetMaximized(HWND hwnd, bool maximized, const RECT& rect);
// The desktop minimizes a window, or brings it back, by itself (a taskbar's button).
void DesktopSetMinimized(HWND hwnd, bool minimized);
void EndSession();

// Timers the program can have (SetTimer returns 0 beyond it).
void SetTimerCapacity(int count);
// Whether the screen can be read back, and whether the desktop says it composites.
void SetScreenReadable(bool readable);
void SetCompositing(bool compositing);
// Whether the desktop blends this window (WS_EX_LAYERED reached it).
bool IsLayered(HWND hwnd);

// The screen as it is now.
COLORREF ScreenPixel(int x, int y);
// Saves the screen, or `area` of it, as a PNG (through a symbolic link to its file; anything
// but a regular file is never replaced); on failure `why` (when given) says why.
bool SaveScreenPng(const std::string& path, const RECT* area = nullptr, std::string* why = nullptr);
// What the desktop knows of a program window.
bool IsShown(HWND hwnd); // mapped, not minimized
bool IsTopmost(HWND hwnd);
bool IsMaximized(HWND hwnd);  // told so by the program, or maximized by the desktop itself
int StackPosition(HWND hwnd); // 0 = topmost window of the program, -1 unknown
HWND CaptureWindow();         // the window the desktop routes the pointer to, or null

} // namespace plat::headless

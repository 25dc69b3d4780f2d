// settings.h: the Settings record with its state word, and the settings file.
// The file helpers below the record are pure where they can be, so their rules test without a
// window or a file.
#pragma once

#include <windows.h>

// Bits of the state word.
enum : DWORD {
    ST_FAST_RED = 0x1,
    ST_FAST_GREEN = 0x2,
    ST_FAST_BLUE = 0x4,
    ST_FAST_LIGHT = 0x8,
    ST_FAST_DARK = 0x10,
    ST_REAL_A = 0x20,
    ST_REAL_B = 0x40,
    ST_REAL_MASK = ST_REAL_A | ST_REAL_B,
    ST_OUTER_EDGE = 0x80,
    ST_INNER_EDGE = 0x100,
    ST_TITLE_BAR = 0x200,
    ST_TRANSLUCENT_TITLE = 0x400,
    ST_TITLE_TEXT = 0x800,
    ST_ANALOG = 0x1000,
    ST_DIGITAL = 0x2000,
    ST_UPTIME = 0x4000,
    ST_ACTIVE = 0x8000,
    ST_MAXIMIZED = 0x10000,
    ST_MINIMIZED = 0x20000,
    ST_TOPMOST = 0x40000,
    ST_DEFAULT = 0x3FAE,
};

struct Settings {
    INT wait = 60;
    INT realRed = 108;
    INT realGreen = 182;
    INT realBlue = 255;
    COLORREF realColor = 0x00FFB66C;
    COLORREF textColor = 0x00D5BE9B;
    COLORREF customColors[16] = {0x00FFB66C, 0x00D5BE9B};
    DWORD state = ST_DEFAULT;
    // 1: draw live where the desktop composites, even where the screen can be read; 0: copy the
    // screen. Only the file sets it, and it is written back only to a file that has it.
    INT live = 0;
};

extern Settings settings;

// Derived predicates of the state word.
inline bool IsRealMode(DWORD state) {
    return (state & ST_REAL_MASK) != 0;
}
inline bool IsTranslucentTitle(DWORD state) {
    return (state & ST_TRANSLUCENT_TITLE) && IsRealMode(state);
}
inline bool HasBothEdges(DWORD state) {
    return (state & ST_OUTER_EDGE) && (state & ST_INNER_EDGE);
}
inline bool WantsClockText(DWORD state) {
    return (state & (ST_DIGITAL | ST_UPTIME)) != 0;
}

// Derives realRed, realGreen and realBlue from realColor.
void DeriveRealChannels(Settings& record);

// The wait as a sleep takes it: the file may hold a negative wait, which is kept there but
// never blocks.
inline INT CaptureWait(INT wait) {
    return wait < 0 ? 0 : wait;
}
// The longest wait a loaded file may ask for.
enum : INT { MAX_WAIT = 1000 };

// The settings file.
extern char iniPath[MAX_PATH];
// The file named after the executable, beside it; null when no usable path exists.
const char* GetIniPath();
// Uses `path` as the settings file from now on (a null path skips the settings).
void UseIniPath(const char* path);
bool LoadSettings(RECT& rect);
void SaveSettings(HWND hwnd);
void InitWindow(HWND hwnd, HMENU& mainMenu, HMENU& popupMenu);

// The file rules as pure functions.
// Writes the settings path beside the module `modulePath` into `out` (`size` bytes): from the
// file name's last "." onward replaced by ".ini", or ".ini" appended when the file name has
// no "."; false when the result does not fit.
bool IniPathBesideModule(const char* modulePath, char* out, size_t size);
// Reads a "pos" value; writes `rect` only when all four numbers were read.
bool ParsePosition(const char* value, RECT& rect);
// Reads a "colors" value into the record's colours; true when the value held a token.
bool ParseColors(const char* value, Settings& record);
// Writes the "colors" value of the record; `out` holds at least COLORS_TEXT_SIZE bytes.
enum : INT { COLORS_TEXT_SIZE = 128 };
void FormatColors(const Settings& record, char* out);
// The initial window rectangle from the saved one (when `saved` is true) and the placement
// area (the work area less 10 pixels on every side).
RECT PlaceWindowRect(bool saved, const RECT& savedRect, const RECT& area);
// The saved "pos" rectangle in screen coordinates: the file holds the window placement's
// normal rectangle, which is relative to the work area's top-left corner.
RECT SavedRectOnScreen(const RECT& savedRect, const RECT& work);
LONG WrappingSpan(LONG from, LONG to);
LONG WrappingAdd(LONG a, LONG b);

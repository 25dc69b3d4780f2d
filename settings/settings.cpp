// settings.cpp: the Settings record, the settings file (path, reading, writing) and the
// window's initial placement. Limits: the file is read once at creation and written at the
// end; a path that does not fit MAX_PATH skips the settings rather than being shortened.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "app/app.h"
#include "menu/menu.h"
#include "settings/settings.h"

Settings settings;
char iniPath[MAX_PATH];

namespace {

const char SECTION[] = "Vitrane2";
enum class PathChoice { FromModule, None, Chosen };
PathChoice pathChoice = PathChoice::FromModule;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsColorSeparator(char c) {
    return c == ',' || c == ' ';
}

} // namespace

// A hand-edited file can hold any 32-bit numbers; sizes and moves wrap as 32-bit arithmetic
// does instead of overflowing.
LONG WrappingSpan(LONG from, LONG to) {
    return LONG(DWORD(to) - DWORD(from));
}
LONG WrappingAdd(LONG a, LONG b) {
    return LONG(DWORD(a) + DWORD(b));
}

void DeriveRealChannels(Settings& record) {
    record.realRed = record.realColor & 0xFF;
    record.realGreen = (record.realColor >> 8) & 0xFF;
    record.realBlue = (record.realColor >> 16) & 0xFF;
}

bool IniPathBesideModule(const char* modulePath, char* out, size_t size) {
    size_t length = strlen(modulePath);
    size_t nameStart = 0;
    for (size_t i = 0; i < length; ++i)
        if (IsSeparator(modulePath[i])) nameStart = i + 1;
    const char* dot = strrchr(modulePath + nameStart, '.');
    size_t keep = dot ? size_t(dot - modulePath) : length;
    if (keep + sizeof(".ini") > size) return false;
    memcpy(out, modulePath, keep);
    memcpy(out + keep, ".ini", sizeof(".ini"));
    return true;
}

// The platform's profile service decides where a program's settings file really lives: on a
// system with per-user configuration folders it may keep it there when the program's own
// folder cannot take it.
const char* GetIniPath() {
    if (pathChoice != PathChoice::FromModule)
        return pathChoice == PathChoice::Chosen ? iniPath : NULL;
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return NULL; // truncated: no usable path
    return IniPathBesideModule(module, iniPath, sizeof(iniPath)) ? iniPath : NULL;
}

void UseIniPath(const char* path) {
    if (path && strlen(path) < sizeof(iniPath)) {
        strcpy(iniPath, path);
        pathChoice = PathChoice::Chosen;
    } else {
        iniPath[0] = '\0';
        pathChoice = PathChoice::None;
    }
}

bool ParsePosition(const char* value, RECT& rect) {
    int left, top, right, bottom;
    if (sscanf(value, "%d,%d,%d,%d", &left, &top, &right, &bottom) != 4) return false;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return true;
}

bool ParseColors(const char* value, Settings& record) {
    COLORREF* fields[18] = {&record.realColor, &record.textColor};
    for (int i = 0; i < 16; ++i) fields[2 + i] = &record.customColors[i];

    int tokens = 0;
    const char* cursor = value;
    while (tokens < 18) {
        while (IsColorSeparator(*cursor)) ++cursor;
        if (*cursor == '\0') break;
        // Each token is read on its own, so the scan never runs on into the next one.
        char token[256];
        size_t length = 0;
        while (cursor[length] != '\0' && !IsColorSeparator(cursor[length])) ++length;
        size_t copied = length < sizeof(token) - 1 ? length : sizeof(token) - 1;
        memcpy(token, cursor, copied);
        token[copied] = '\0';
        cursor += length;

        unsigned int color;
        if (sscanf(token, "%6x", &color) == 1) *fields[tokens] = color;
        ++tokens;
    }
    return tokens > 0;
}

void FormatColors(const Settings& record, char* out) {
    int length = wsprintfA(out, "%x,%x", unsigned(record.realColor & 0xFFFFFF),
                           unsigned(record.textColor & 0xFFFFFF));
    for (COLORREF color : record.customColors)
        length += wsprintfA(out + length, ",%x", unsigned(color & 0xFFFFFF));
}

RECT PlaceWindowRect(bool saved, const RECT& savedRect, const RECT& area) {
    RECT r = {area.left, area.top, area.left + 200, area.top + 200};
    if (!saved) return r;
    bool reachesArea = savedRect.right >= area.left && savedRect.bottom >= area.top &&
                       savedRect.left <= area.right && savedRect.top <= area.bottom;
    if (reachesArea) return savedRect;
    r.right = WrappingAdd(area.left, WrappingSpan(savedRect.left, savedRect.right));
    r.bottom = WrappingAdd(area.top, WrappingSpan(savedRect.top, savedRect.bottom));
    return r;
}

RECT SavedRectOnScreen(const RECT& savedRect, const RECT& work) {
    return {WrappingAdd(savedRect.left, work.left), WrappingAdd(savedRect.top, work.top),
            WrappingAdd(savedRect.right, work.left), WrappingAdd(savedRect.bottom, work.top)};
}

bool LoadSettings(RECT& rect) {
    const char* path = GetIniPath();
    if (!path) return false;

    char value[256];
    GetPrivateProfileStringA(SECTION, "pos", "", value, sizeof(value), path);
    bool placed = ParsePosition(value, rect);

    settings.state = GetPrivateProfileIntA(SECTION, "state", INT(settings.state), path);
    settings.wait = INT(GetPrivateProfileIntA(SECTION, "wait", settings.wait, path));
    settings.live = INT(GetPrivateProfileIntA(SECTION, "live", settings.live, path));

    GetPrivateProfileStringA(SECTION, "colors", "", value, sizeof(value), path);
    if (value[0] != '\0' && ParseColors(value, settings)) DeriveRealChannels(settings);
    return placed;
}

void SaveSettings(HWND hwnd) {
    WINDOWPLACEMENT placement;
    memset(&placement, 0, sizeof(placement));
    placement.length = sizeof(placement); // 44 on every Windows
    GetWindowPlacement(hwnd, &placement);
    const RECT& normal = placement.rcNormalPosition;

    if (IsZoomed(hwnd))
        settings.state |= ST_MAXIMIZED;
    else
        settings.state &= ~DWORD(ST_MAXIMIZED);
    if (IsIconic(hwnd))
        settings.state |= ST_MINIMIZED;
    else
        settings.state &= ~DWORD(ST_MINIMIZED);

    const char* path = GetIniPath();
    if (!path) return;

    char text[COLORS_TEXT_SIZE];
    wsprintfA(text, "%d, %d, %d, %d", int(normal.left), int(normal.top), int(normal.right),
              int(normal.bottom));
    WritePrivateProfileStringA(SECTION, "pos", text, path);
    wsprintfA(text, "%d", int(settings.state));
    WritePrivateProfileStringA(SECTION, "state", text, path);
    wsprintfA(text, "%d", int(settings.wait));
    WritePrivateProfileStringA(SECTION, "wait", text, path);
    FormatColors(settings, text);
    WritePrivateProfileStringA(SECTION, "colors", text, path);
    // The key stays out of files that never had it, so a first-run file is as it always was.
    if (GetPrivateProfileStringA(SECTION, "live", "", text, sizeof(text), path) > 0) {
        wsprintfA(text, "%d", int(settings.live));
        WritePrivateProfileStringA(SECTION, "live", text, path);
    }
}

void InitWindow(HWND hwnd, HMENU& mainMenu, HMENU& popupMenu) {
    mainMenu = LoadMenuA(appInstance, "Mymenu");
    popupMenu = GetSubMenu(mainMenu, 0);

    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT area = work;
    InflateRect(&area, -10, -10);

    RECT saved = {0, 0, 0, 0};
    bool loaded = LoadSettings(saved);
    // Saved relative to the work area: a panel at the top or left must not shift the window
    // by its size at every start.
    RECT r = PlaceWindowRect(loaded, SavedRectOnScreen(saved, work), area);

    if (settings.wait > MAX_WAIT) settings.wait = MAX_WAIT;

    SetWindowPos(hwnd, (settings.state & ST_TOPMOST) ? HWND_TOPMOST : HWND_TOP, r.left, r.top,
                 WrappingSpan(r.left, r.right), WrappingSpan(r.top, r.bottom), SWP_NOREDRAW);
    UpdateMenuChecks(popupMenu);
}

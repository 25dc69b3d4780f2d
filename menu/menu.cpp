// menu.cpp: the popup menu's commands, the marks that mirror the state word, the colour
// dialog and the about box. The marks are always recomputed from the word, never read back.
#include "menu/menu.h"
#include "app/app.h"
#include "backdrop/backdrop.h"
#include "settings/settings.h"

const MenuCheck MENU_CHECK_TABLE[14] = {
    {ST_FAST_RED, IDM_FAST_RED},
    {ST_FAST_GREEN, IDM_FAST_GREEN},
    {ST_FAST_BLUE, IDM_FAST_BLUE},
    {ST_FAST_LIGHT, IDM_FAST_LIGHT},
    {ST_FAST_DARK, IDM_FAST_DARK},
    {ST_OUTER_EDGE, IDM_OUTER_EDGE},
    {ST_INNER_EDGE, IDM_INNER_EDGE},
    {ST_TITLE_BAR, IDM_TITLE_BAR},
    {ST_TRANSLUCENT_TITLE, IDM_TRANSLUCENT_TITLE},
    {ST_TITLE_TEXT, IDM_TITLE_TEXT},
    {ST_ANALOG, IDM_ANALOG},
    {ST_DIGITAL, IDM_DIGITAL},
    {ST_UPTIME, IDM_UPTIME},
    {ST_TOPMOST, IDM_TOPMOST},
};

namespace {
constexpr UINT kFastColourSubmenuPosition = 5;
constexpr INT kRedrawWaitFactor = 5;
constexpr INT kRealColour = 0; // which colour PickColor edits
constexpr INT kTextColour = 1;

// Five times the wait as the capture takes it (a negative one counts as 0), in 64 bits and
// held to the largest INT so that no wait overflows.
INT RedrawWait(INT wait) {
    const long long longer = (long long)CaptureWait(wait) * kRedrawWaitFactor;
    return longer > 0x7FFFFFFFll ? 0x7FFFFFFF : (INT)longer;
}

void Toggle(DWORD bit) {
    settings.state ^= bit;
}
void Choose(DWORD set, DWORD clear) {
    settings.state = (settings.state & ~clear) | set;
}
} // namespace

void DoCommand(HWND hwnd, HMENU menu, UINT id) {
    switch (id) {
    case IDM_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case IDM_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case IDM_MAXIMIZE:
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    case IDM_CLOSE:
        // The window and its menus are gone when this returns: nothing more may touch them.
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return;
    case IDM_ABOUT:
        DialogBoxParamA(appInstance, "AboutBox", hwnd, AboutDlgProc, 0);
        break;
    case IDM_REDRAW:
        RepaintAll(hwnd, RedrawWait(settings.wait));
        break;
    case IDM_REAL_COLOR:
        PickColor(hwnd, kRealColour);
        break;
    case IDM_TEXT_COLOR:
        PickColor(hwnd, kTextColour);
        break;
    case IDM_MODE_FAST:
        Choose(0, ST_REAL_A | ST_REAL_B);
        break;
    case IDM_MODE_REAL_A:
        Choose(ST_REAL_A, ST_REAL_B);
        break;
    case IDM_MODE_REAL_B:
        Choose(ST_REAL_B, ST_REAL_A);
        break;
    case IDM_FAST_LIGHT:
        Choose(ST_FAST_LIGHT, ST_FAST_DARK);
        break;
    case IDM_FAST_DARK:
        Choose(ST_FAST_DARK, ST_FAST_LIGHT);
        break;
    case IDM_FAST_NORMAL:
        Choose(0, ST_FAST_LIGHT | ST_FAST_DARK);
        break;
    case IDM_TOPMOST:
        // The window enters or leaves the topmost band first; the bit follows it.
        SetWindowPos(hwnd, (settings.state & ST_TOPMOST) ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0,
                     0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
        Toggle(ST_TOPMOST);
        break;
    case IDM_FAST_RED:
        Toggle(ST_FAST_RED);
        break;
    case IDM_FAST_GREEN:
        Toggle(ST_FAST_GREEN);
        break;
    case IDM_FAST_BLUE:
        Toggle(ST_FAST_BLUE);
        break;
    case IDM_OUTER_EDGE:
        Toggle(ST_OUTER_EDGE);
        break;
    case IDM_INNER_EDGE:
        Toggle(ST_INNER_EDGE);
        break;
    case IDM_TITLE_BAR:
        Toggle(ST_TITLE_BAR);
        break;
    case IDM_TRANSLUCENT_TITLE:
        Toggle(ST_TRANSLUCENT_TITLE);
        break;
    case IDM_TITLE_TEXT:
        Toggle(ST_TITLE_TEXT);
        break;
    case IDM_ANALOG:
        Toggle(ST_ANALOG);
        break;
    case IDM_DIGITAL:
        Toggle(ST_DIGITAL);
        break;
    case IDM_UPTIME:
        Toggle(ST_UPTIME);
        break;
    default:
        break; // ids without an item change nothing
    }
    UpdateMenuChecks(menu);
    // Every option id, and the gaps between them, repaint from a fresh capture.
    if (id >= IDM_MODE_FAST && id <= IDM_UPTIME) InvalidateRect(hwnd, NULL, FALSE);
}

void UpdateMenuChecks(HMENU menu) {
    const DWORD state = settings.state;
    for (const MenuCheck& row : MENU_CHECK_TABLE) {
        CheckMenuItem(menu, row.id, (state & row.bit) ? MF_CHECKED : MF_UNCHECKED);
    }
    const UINT mode = (state & ST_REAL_A)   ? IDM_MODE_REAL_A
                      : (state & ST_REAL_B) ? IDM_MODE_REAL_B
                                            : IDM_MODE_FAST;
    CheckMenuRadioItem(menu, IDM_MODE_FAST, IDM_MODE_REAL_B, mode, MF_BYCOMMAND);
    // This decides the final marks of the three shades, whatever the table set on Light and Dark.
    const UINT shade = (state & ST_FAST_LIGHT)  ? IDM_FAST_LIGHT
                       : (state & ST_FAST_DARK) ? IDM_FAST_DARK
                                                : IDM_FAST_NORMAL;
    CheckMenuRadioItem(menu, IDM_FAST_LIGHT, IDM_FAST_NORMAL, shade, MF_BYCOMMAND);

    const bool realMode = IsRealMode(state);
    EnableMenuItem(menu, IDM_REAL_COLOR, realMode ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, kFastColourSubmenuPosition,
                   MF_BYPOSITION | (realMode ? MF_GRAYED : MF_ENABLED));
    const bool titleBar = (state & ST_TITLE_BAR) != 0;
    EnableMenuItem(menu, IDM_TITLE_TEXT, titleBar ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, IDM_TRANSLUCENT_TITLE, titleBar && realMode ? MF_ENABLED : MF_GRAYED);
}

void UpdateSizeMenuItems(HWND hwnd, HMENU menu) {
    const bool zoomed = IsZoomed(hwnd) != 0;
    const bool iconic = IsIconic(hwnd) != 0;
    EnableMenuItem(menu, IDM_MAXIMIZE, zoomed ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, IDM_MINIMIZE, iconic ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, IDM_RESTORE, zoomed || iconic ? MF_ENABLED : MF_GRAYED);
}

void ShowPopupMenu(HWND hwnd, HMENU menu, INT x, INT y) {
    POINT point = {x, y};
    ClientToScreen(hwnd, &point);
    // A chosen item arrives afterwards as WM_COMMAND.
    TrackPopupMenu(menu, TPM_LEFTBUTTON, point.x, point.y, 0, hwnd, NULL);
}

void PickColor(HWND hwnd, INT which) {
    CHOOSECOLORA choice = {};
    // The record's own size: 36 bytes where pointers are 4 bytes, more on 64-bit systems.
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = hwnd;
    choice.rgbResult = which == kRealColour ? settings.realColor : settings.textColor;
    choice.lpCustColors = settings.customColors; // all 16 slots, written back in place
    choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    // After Cancel rgbResult still holds the initial colour, so storing it changes nothing.
    ChooseColorA(&choice);
    if (which == kRealColour) {
        settings.realColor = choice.rgbResult;
        DeriveRealChannels(settings);
    } else {
        settings.textColor = choice.rgbResult;
    }
    InvalidateRect(hwnd, NULL, FALSE);
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE; // focus on the first tab stop, the OK button
    case WM_COMMAND:
        // Only OK (or Enter on it) closes the box; Escape and the close button do not.
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// pending_stubs.cpp: stand-ins for the menus, dialogs, the colour dialog, the message box and
// the icon and cursor loaders until they are built. Each fails with the documented failure
// value (null handle, FALSE, -1, 0), so callers take their error paths.
#include <windows.h>

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
    return nullptr;
}
HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) {
    return nullptr;
}
BOOL WINAPI DestroyIcon(HICON) {
    return FALSE;
}
BOOL WINAPI DrawIcon(HDC, int, int, HICON) {
    return FALSE;
}

HMENU WINAPI LoadMenuA(HINSTANCE, LPCSTR) {
    return nullptr;
}
HMENU WINAPI CreatePopupMenu(void) {
    return nullptr;
}
BOOL WINAPI AppendMenuA(HMENU, UINT, UINT_PTR, LPCSTR) {
    return FALSE;
}
HMENU WINAPI GetSubMenu(HMENU, int) {
    return nullptr;
}
BOOL WINAPI DestroyMenu(HMENU) {
    return FALSE;
}
BOOL WINAPI IsMenu(HMENU) {
    return FALSE;
}
BOOL WINAPI TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*) {
    return FALSE;
}
// An all-ones DWORD means the item does not exist; 0 would be read as a previous state of
// MF_UNCHECKED.
DWORD WINAPI CheckMenuItem(HMENU, UINT, UINT) {
    return static_cast<DWORD>(-1);
}
BOOL WINAPI CheckMenuRadioItem(HMENU, UINT, UINT, UINT, UINT) {
    return FALSE;
}
// BOOL is an int, so -1 reaches the caller intact. It is non-zero: a plain truth test takes it for
// success, while 0 would mean the item was enabled before.
BOOL WINAPI EnableMenuItem(HMENU, UINT, UINT) {
    return -1;
}
// Every bit is set, so a test such as state & MF_CHECKED passes unless the caller compares with -1
// first.
UINT WINAPI GetMenuState(HMENU, UINT, UINT) {
    return static_cast<UINT>(-1);
}
int WINAPI GetMenuItemCount(HMENU) {
    return -1;
}
UINT WINAPI GetMenuItemID(HMENU, int) {
    return static_cast<UINT>(-1);
}
int WINAPI GetMenuStringA(HMENU, UINT, LPSTR text, int size, UINT) {
    // Leaves an empty string for callers that ignore the returned length; a size of 1 is enough,
    // and with size 0 nothing is written.
    if (text && size > 0) text[0] = 0;
    return 0;
}
BOOL WINAPI EndMenu(void) {
    return FALSE;
}

// The dialog procedure is never called, so no WM_INITDIALOG arrives.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
    return -1;
}
BOOL WINAPI EndDialog(HWND, INT_PTR) {
    return FALSE;
}
HWND WINAPI GetDlgItem(HWND, int) {
    return nullptr;
}
int WINAPI GetDlgCtrlID(HWND) {
    return 0;
}
BOOL WINAPI SetDlgItemTextA(HWND, int, LPCSTR) {
    return FALSE;
}
UINT WINAPI GetDlgItemTextA(HWND, int, LPSTR text, int size) {
    if (text && size > 0) text[0] = 0;
    return 0;
}
LRESULT WINAPI SendDlgItemMessageA(HWND, int, UINT, WPARAM, LPARAM) {
    return 0;
}
// FALSE lets a message loop go on to translate and dispatch the message itself.
BOOL WINAPI IsDialogMessageA(HWND, LPMSG) {
    return FALSE;
}
BOOL WINAPI MapDialogRect(HWND, LPRECT) {
    return FALSE;
}
int WINAPI MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) {
    return 0;
}

BOOL WINAPI ChooseColorA(LPCHOOSECOLORA) {
    return FALSE;
}
// Non-zero tells a failed ChooseColorA from a cancelled one, which also returns FALSE.
DWORD WINAPI CommDlgExtendedError(void) {
    return CDERR_INITIALIZATION;
}

} // extern "C"

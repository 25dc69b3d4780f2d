// pending_stubs.cpp: stand-ins for the menus, dialogs, the colour dialog, the message box and
// the icon and cursor loaders until they are built. Each fails with the documented failure
// value (null handle, FALSE, -1, 0), so callers take their error paths.
#include <windows.h>

extern "C" {




BOOL WINAPI ChooseColorA(LPCHOOSECOLORA) { return FALSE; }
DWORD WINAPI CommDlgExtendedError(void) { return CDERR_INITIALIZATION; }

}  // extern "C"

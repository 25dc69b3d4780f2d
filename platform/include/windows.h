/* windows.h: the one header a Win32 program includes. The layer declares the part of the
 * Win32 API that the clock uses, with the real names, signatures and values, so the same
 * sources build here and against the real headers with MinGW. */
#ifndef VITRANE2_WINDOWS_H
#define VITRANE2_WINDOWS_H

#include <windef.h>
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>
#include <commdlg.h>

#endif

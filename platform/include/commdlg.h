/* commdlg.h: the common colour dialog as the clock calls it (comdlg32). */
#ifndef VITRANE2_COMMDLG_H
#define VITRANE2_COMMDLG_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the colour dialog call: the caller fills one CHOOSECOLORA, passes it to ChooseColorA
   and reads the chosen colour back from the same structure. */
typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    /* Must point to 16 colours owned by the caller, since the dialog both reads and updates them. */
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA, *LPCHOOSECOLORA;
typedef CHOOSECOLORA CHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

/* FALSE covers both cancel and failure; CommDlgExtendedError, called right after, gives 0 for a
   cancel. */
BOOL WINAPI ChooseColorA(LPCHOOSECOLORA chooseColor);
DWORD WINAPI CommDlgExtendedError(void);
#define ChooseColor ChooseColorA
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_DIALOGFAILURE 0xFFFF

#ifdef __cplusplus
}
#endif

#endif

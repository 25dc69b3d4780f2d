/* winuser.h: USER32 as the clock uses it: rectangles, system colours, 3-D edges and text
 * drawing (implemented beside GDI), then windows, messages, painting, timers, input, menus,
 * dialogs and the message box. */
#ifndef VITRANE2_WINUSER_H
#define VITRANE2_WINUSER_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Rectangles ---- */
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI CopyRect(LPRECT dest, const RECT* source);
/* Moves all four sides, so the width grows by twice dx: {10, 10, 20, 20} with 2 and 2 becomes {8,
   8, 22, 22}. Negative amounts shrink it. */
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
/* Returns zero and sets dest to an empty rectangle when the two do not overlap. Rectangles that
   merely touch count as not overlapping. */
BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL WINAPI IsRectEmpty(const RECT* rect);
/* The left and top edges are inside, the right and bottom ones are not. For {0, 0, 10, 10} the
   point (9, 9) hits and (10, 10) misses, so adjoining rectangles do not both claim a point. */
BOOL WINAPI PtInRect(const RECT* rect, POINT point);
BOOL WINAPI EqualRect(const RECT* a, const RECT* b);

/* ---- System colours (the Windows Standard scheme) ---- */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28

DWORD WINAPI GetSysColor(int index);
/* The brush belongs to the system and must not be passed to DeleteObject. One from
   CreateSolidBrush has to be. */
HBRUSH WINAPI GetSysColorBrush(int index);

/* ---- Filling and 3-D edges ---- */
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
/* Draws the border one unit wide with a brush, not with the selected pen. */
int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL WINAPI InvertRect(HDC dc, const RECT* rect);

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
/* An edge consists of an outer and an inner line, each raised or sunken, which gives four
   combinations. EDGE_ETCHED is sunken outside and raised inside, 2 | 4 = 6, and EDGE_BUMP is the
   reverse, 1 | 8 = 9. */
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

/* The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge. Pass a copy
   if the outer size is needed afterwards. */
BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);

/* ---- Text ---- */
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
/* Takes effect together with DT_SINGLELINE; on its own it does not centre several lines
   vertically. */
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
/* Measures instead of drawing and writes the needed size into the rectangle. Use a first call with
   this flag, then a second one without it to draw. */
#define DT_CALCRECT 0x00000400
/* Without this flag an ampersand underlines the next character and disappears, and two in a row
   show one. Text from a user or a file usually needs the flag. */
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

/* A length of -1 means that the text ends in a zero byte. */
int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
#define DrawText DrawTextA

/* ---- Windows, messages, painting, timers, input (below) ---- */

/* LOGFONTA for NONCLIENTMETRICSA; the header guards make the order of inclusion free. */
#ifdef __cplusplus
}
#endif
#include <wingdi.h>
#ifdef __cplusplus
extern "C" {
#endif

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
/* Unlike a window procedure, it returns nonzero when it has handled the message and zero to ask
   for the default. It must not call DefWindowProcA itself. */
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

/* Class styles */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
/* Without this class style the second press of a double click arrives as another WM_LBUTTONDOWN,
   and WM_LBUTTONDBLCLK is not sent. */
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_SAVEBITS 0x0800

/* Window styles */
#define WS_OVERLAPPED 0x00000000L
/* On LP64 a long has 64 bits, so this constant is positive, while the same bit in a LONG makes it
   negative. Cast a style from GetWindowLongA to DWORD before comparing it for equality. */
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
/* Two bits, WS_BORDER | WS_DLGFRAME. A window with only a border also gives nonzero for style &
   WS_CAPTION, so compare the masked value with WS_CAPTION itself. */
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
/* The same bit as WS_GROUP, just as WS_MAXIMIZEBOX equals WS_TABSTOP. The meaning depends on the
   window: box buttons on one with a caption, keyboard grouping on a dialog control. */
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L

#define CW_USEDEFAULT ((int)0x80000000)

typedef struct tagWNDCLASSEXA {
    /* Set this to sizeof(WNDCLASSEXA) before calling RegisterClassExA or GetClassInfoExA, which
       use it to recognise the structure. */
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    /* Extra bytes kept for each window and reached through non-negative indexes of
       SetWindowLongPtrA. A pointer needs 8 of them here. */
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    /* May also be a system colour index plus one cast to HBRUSH. The added one keeps
       COLOR_SCROLLBAR, which is 0, apart from a null brush, which means no background erase. */
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    /* Height comes before width and y before x, the reverse of the CreateWindowExA arguments. Use
       the field names, because a positional initialiser would swap them. */
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    /* The part that needs repainting, in client coordinates. Drawing outside it is clipped away. */
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO, *PMINMAXINFO;

typedef struct tagWINDOWPLACEMENT {
    /* Set to sizeof(WINDOWPLACEMENT) before the structure is passed to GetWindowPlacement or
       SetWindowPlacement. */
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    /* The position used when the window is neither minimised nor maximised. It is in workspace
       coordinates, which can differ from screen coordinates, so save and restore it through the
       placement calls and not through MoveWindow. */
    RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

typedef struct tagNONCLIENTMETRICSA {
    /* Set to the size of this structure before SystemParametersInfoA is called with
       SPI_GETNONCLIENTMETRICS. */
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
} NONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;
typedef NONCLIENTMETRICSA NONCLIENTMETRICS;

/* Messages */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
/* Sent as long as the window has an invalid area. A handler that calls neither BeginPaint nor
   ValidateRect receives it again and again. */
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
/* Makes GetMessageA return zero and so ends the message loop. It has no window and does not reach
   a window procedure; send it with PostQuitMessage. */
#define WM_QUIT 0x0012
/* A nonzero answer says that the background is done. Painting everything in WM_PAINT and answering
   nonzero here avoids flicker. */
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ENDSESSION 0x0016
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_CONTEXTMENU 0x007B
/* Arrives before WM_CREATE, and a zero answer cancels the creation. WM_NCDESTROY comes last, after
   WM_DESTROY, which makes it the place to free data attached to the window. */
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
/* The point in lParam is in screen coordinates and can be negative, so it needs a signed
   conversion and ScreenToClient before it is compared with client rectangles. */
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
/* Together with WM_KEYLAST this bounds a message filter: 0x0100 to 0x0108 covers the key and
   character messages. WM_MOUSEFIRST and WM_MOUSELAST do the same for the client mouse messages. */
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
/* Numbers from here to 0x7FFF are private to a window class, and those from WM_APP on to the
   application. Standard controls use some of the first range, so do not send them your own. */
#define WM_USER 0x0400
#define WM_APP 0x8000

/* WM_ACTIVATE */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

/* WM_SIZE */
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

/* WM_MOUSEACTIVATE answers */
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

/* WM_NCHITTEST codes */
#define HTERROR (-2)
/* Passes the hit on to a window beneath that belongs to the same thread. */
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
/* Answering this for a point in the client area lets the user drag the window by it. The mouse
   messages there then arrive as the WM_NC ones. */
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

/* WM_SYSCOMMAND */
#define SC_SIZE 0xF000
/* The low four bits of wParam in WM_SYSCOMMAND are used by the system. Mask them before comparing:
   0xF012 & 0xFFF0 is 0xF010, which is SC_MOVE. */
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

/* Mouse key state in wParam */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

/* Virtual keys ('0'..'9' and 'A'..'Z' are their ASCII codes) */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
/* The Alt key, not the menu key, which is VK_APPS. */
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_APPS 0x5D
#define VK_F1 0x70
#define VK_F10 0x79

/* SetWindowPos */
#define HWND_TOP ((HWND)0)
/* These four are markers for the insertAfter argument of SetWindowPos, not real windows, and must
   not be passed where a window is expected. */
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_DESKTOP ((HWND)0)
/* The SWP_NO flags switch a change off. With flags 0 every argument counts, so zeros left in place
   move the window to the origin and collapse it. */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
/* Needed after changing frame styles with SetWindowLongPtrA, since the frame is otherwise not
   recalculated. Combine it with SWP_NOMOVE, SWP_NOSIZE and SWP_NOZORDER to change nothing else. */
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

/* ShowWindow */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
/* Shows the window without activating it, unlike SW_SHOWNORMAL, so the focus stays where it was. */
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

/* PeekMessageA */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* GetWindowLongPtrA */
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
/* A dialog procedure returns only handled or not handled for most messages. The real answer is
   stored here with SetWindowLongPtrA before it returns TRUE. */
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
/* One pointer past DWLP_DLGPROC: 8 + 8 = 16 with 8-byte pointers. The offset depends on the
   pointer size. */
#define DWLP_USER 16

/* GetSystemMetrics */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72

/* SystemParametersInfoA */
#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029

/* Menus */
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_POPUP 0x00000010L
#define MF_HILITE 0x00000080L
/* Shares its value with MF_REMOVE, as MF_HILITE does with MF_CHANGE and MF_OWNERDRAW with
   MF_APPEND. The meaning depends on the call, so do not carry flags from one menu function to
   another unchecked. */
#define MF_DEFAULT 0x00001000L
#define MF_OWNERDRAW 0x00000100L
#define MFT_RADIOCHECK 0x00000200L
/* Both MF_GRAYED and MF_DISABLED, 1 | 2 = 3. */
#define MFS_GRAYED 0x00000003L
#define MFS_CHECKED MF_CHECKED

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
/* Makes TrackPopupMenu return the chosen item's identifier, or 0 when nothing was chosen. Items
   therefore need nonzero identifiers. */
#define TPM_RETURNCMD 0x0100L

/* Dialogs and message boxes */
#define IDOK 1
/* Pressing Escape in a dialog also produces this identifier, so handle it even when the dialog has
   no Cancel button. */
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L

/* Icons and cursors (integer resource names) */
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
/* The same number as IDC_CROSS. LoadIconA or LoadCursorA decides which is meant, and the types do
   not catch a mix-up. */
#define IDI_WARNING MAKEINTRESOURCEA(32515)

/* ---- Window classes and windows ---- */
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA windowClass);
/* Sends WM_NCCREATE and WM_CREATE before it returns, so the window procedure runs while the
   caller's variable for the handle is still unset. Use the hwnd argument there, and param for data
   it needs from the start. */
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, a)                                             \
    CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, a)
BOOL WINAPI DestroyWindow(HWND hwnd);
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI ShowWindow(HWND hwnd, int command);
BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point);
BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point);
/* Takes the wanted client rectangle and grows it to the whole window. Starting from {0, 0, w, h},
   left and top usually turn negative, so the window width is right - left and not right. */
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsZoomed(HWND hwnd);
BOOL WINAPI IsIconic(HWND hwnd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
/* Return TRUE to go on to the next window and FALSE to stop the enumeration. */
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param);
HWND WINAPI GetParent(HWND hwnd);
HWND WINAPI GetDesktopWindow(void);
BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text);
/* size counts the terminating zero, so allow one byte more than GetWindowTextLengthA reports.
   Longer text is cut. */
int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int size);
int WINAPI GetWindowTextLengthA(HWND hwnd);
int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int size);
LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index);
/* Returns the previous value, and zero can be either a valid old value or a failure. To tell them
   apart, call SetLastError(0) first and check GetLastError afterwards. */
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
/* Layered windows. */
#define ULW_COLORKEY 0x00000001
#define ULW_ALPHA 0x00000002
#define ULW_OPAQUE 0x00000004
#define ULW_EX_NORESIZE 0x00000008
typedef struct tagUPDATELAYEREDWINDOWINFO {
    DWORD cbSize;
    HDC hdcDst;
    /* A null pointer here keeps the present position. */
    const POINT* pptDst;
    const SIZE* psize;
    HDC hdcSrc;
    const POINT* pptSrc;
    COLORREF crKey;
    const BLENDFUNCTION* pblend;
    DWORD dwFlags;
    const RECT* prcDirty;
} UPDATELAYEREDWINDOWINFO, *PUPDATELAYEREDWINDOWINFO;
BOOL WINAPI UpdateLayeredWindow(HWND hwnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc,
                                POINT* pptSrc, COLORREF crKey, BLENDFUNCTION* pblend,
                                DWORD dwFlags);
BOOL WINAPI UpdateLayeredWindowIndirect(HWND hwnd, const UPDATELAYEREDWINDOWINFO* info);
/* Holds only 32 bits. It fits the style indexes, but a pointer such as GWLP_USERDATA or
   GWLP_WNDPROC would lose its upper half on LP64 and needs GetWindowLongPtrA. */
LONG WINAPI GetWindowLongA(HWND hwnd, int index);
LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value);

/* Activation and focus */
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI GetForegroundWindow(void);
BOOL WINAPI SetForegroundWindow(HWND hwnd);
HWND WINAPI GetFocus(void);
HWND WINAPI SetFocus(HWND hwnd);

/* ---- Messages ---- */
LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/* Returns before the message is handled, whereas SendMessageA waits for the answer. Do not post
   the address of a local variable, which may be gone by then. */
BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
VOID WINAPI PostQuitMessage(int exitCode);
/* Despite the BOOL type there are three results: positive for a message, 0 for WM_QUIT and -1 for
   an error. A loop that tests for > 0 stops on both of the last two. */
BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL WINAPI WaitMessage(void);
/* Posts WM_CHAR for key presses, so call it before DispatchMessageA. Without it text input does
   not arrive. */
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
LONG WINAPI GetMessageTime(void);
DWORD WINAPI GetMessagePos(void);
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define DefWindowProc DefWindowProcA

/* ---- Timers ---- */
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
/* Does not remove a WM_TIMER already in the queue, so a handler may still see one after the timer
   has been stopped. */
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);

/* ---- Painting ---- */
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect);
BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
/* Sends WM_PAINT directly, past the queue, if an area is invalid, so the painting is finished when
   it returns. */
BOOL WINAPI UpdateWindow(HWND hwnd);
/* Marks the invalid area as valid and returns the context to draw with. Each call needs a matching
   EndPaint, and it belongs only in the handling of WM_PAINT. */
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetWindowDC(HWND hwnd);
/* Every GetDC or GetWindowDC needs this call with the same window. DeleteDC is not the
   counterpart. */
int WINAPI ReleaseDC(HWND hwnd, HDC dc);
HWND WINAPI WindowFromDC(HDC dc);

/* ---- Input ---- */
HWND WINAPI SetCapture(HWND hwnd);
BOOL WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
BOOL WINAPI GetCursorPos(LPPOINT point);
HWND WINAPI WindowFromPoint(POINT point);
UINT WINAPI GetDoubleClickTime(void);
/* The sign bit means that the key is down, so test for < 0; the lowest bit is the toggle state of
   keys such as Caps Lock. The state matches the message being handled, while GetAsyncKeyState
   reports the present moment. */
SHORT WINAPI GetKeyState(int virtualKey);
SHORT WINAPI GetAsyncKeyState(int virtualKey);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
BOOL WINAPI MessageBeep(UINT type);

/* ---- System values ---- */
int WINAPI GetSystemMetrics(int index);
BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT winIni);

/* ---- Resources: icons, cursors, menus ---- */
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL WINAPI DestroyIcon(HICON icon);
BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA

HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU WINAPI CreatePopupMenu(void);
BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
/* The submenu belongs to its parent and is destroyed with it. Destroy the menu that LoadMenuA
   returned, not this handle. */
HMENU WINAPI GetSubMenu(HMENU menu, int position);
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI IsMenu(HMENU menu);
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           const RECT* rect);
DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
/* Checks one item and clears the others from first to last, so the identifiers of a group must be
   consecutive. Pass MF_BYCOMMAND or MF_BYPOSITION to say how the numbers are meant. */
BOOL WINAPI CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
int WINAPI GetMenuItemCount(HMENU menu);
/* Gives 0xFFFFFFFF for an item that opens a submenu, since it has no command identifier. */
UINT WINAPI GetMenuItemID(HMENU menu, int position);
int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
BOOL WINAPI EndMenu(void);
#define LoadMenu LoadMenuA

/* ---- Dialogs and the message box ---- */
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
#define DialogBoxA(i, t, o, p) DialogBoxParamA(i, t, o, p, 0)
/* Ends a dialog started by DialogBoxParamA, whose return value becomes result. A dialog window is
   not closed with DestroyWindow in that case. */
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
int WINAPI GetDlgCtrlID(HWND hwnd);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
/* When this returns nonzero the message has been handled, and the loop must not translate or
   dispatch it again. */
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg);
BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define DialogBoxParam DialogBoxParamA
#define MessageBox MessageBoxA

/* Static, button and edit control styles and notifications */
#define SS_LEFT 0x0000L
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define SS_ICON 0x0003L
/* The types are numbers and not bits: SS_ICON (3) equals SS_CENTER | SS_RIGHT. Mask the style
   first, then compare. */
#define SS_TYPEMASK 0x001FL
#define SS_NOPREFIX 0x0080L
#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L
#define BS_TYPEMASK 0x000FL
#define ES_NUMBER 0x2000L
/* Arrives in the high word of wParam in WM_COMMAND, with the control's identifier in the low word.
   A menu choice also has 0 there, so one handler can serve both. */
#define BN_CLICKED 0
#define EN_CHANGE 0x0300
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION IDI_WARNING
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
/* Separates the parts of a message box type. MB_YESNO | MB_ICONWARNING is 0x34: this mask gives 4,
   the buttons, and MB_ICONMASK gives 0x30, the icon. Both parts are numbers, so compare them for
   equality. */
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

#ifdef __cplusplus
}
#endif

#endif

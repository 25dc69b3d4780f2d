/* windef.h: the basic Win32 types, handles and macros, with their documented sizes on an
 * LP64 system (LONG and DWORD stay 32-bit; WPARAM, LPARAM and LRESULT are pointer-sized).
 * Limits: only what the clock and the layer's own tests use. */
#ifndef VITRANE2_WINDEF_H
#define VITRANE2_WINDEF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define CONST const

#ifndef NULL
// A fallback only, since stddef.h normally defines NULL already. As a plain 0 it is an int, so a
// variadic call needs a cast to a pointer type, which is wider on LP64.
#define NULL 0
#endif
#define FALSE 0
#define TRUE 1
// The longest path the system takes (PATH_MAX): on this system paths are not limited to 260.
#define MAX_PATH 4096

typedef void VOID;
// Whether plain char is signed depends on the platform. Convert to BYTE before comparing with
// values above 0x7F, such as the lead bytes of code page 932.
typedef char CHAR;
typedef unsigned char BYTE, UCHAR;
typedef int16_t SHORT;
typedef uint16_t WORD, USHORT;
// LONG is built from int32_t because the native long has 64 bits on LP64. BOOL is a 32-bit
// integer, not the C++ bool, so compare it with 0 and not with TRUE: other nonzero values also
// mean success.
typedef int32_t INT, LONG, BOOL;
typedef uint32_t UINT, ULONG, DWORD;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR, LONG_PTR;
typedef uintptr_t UINT_PTR, ULONG_PTR, DWORD_PTR;
// Wide enough to carry a pointer through a message. Storing it in a UINT or LONG on the way cuts
// off the upper half.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef float FLOAT;

typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef BOOL* LPBOOL;
typedef INT* LPINT;
typedef WORD* LPWORD;
typedef LONG* LPLONG;
typedef DWORD* LPDWORD;
typedef DWORD* LPCOLORREF;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;

// Gives each handle its own pointer type, so the compiler rejects an HDC where an HWND is
// expected. The struct exists only to make the types differ.
#define DECLARE_HANDLE(name)                                                                       \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    typedef struct name##__* name

typedef void* HANDLE;
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
// As a void pointer it accepts a pen, brush, font or bitmap without a cast. In C++ the way back,
// as with the result of SelectObject, needs an explicit cast.
typedef void* HGDIOBJ;
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HGLOBAL);

// By Win32 convention right and bottom lie just outside the rectangle, so the width is right -
// left with no added one.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagPOINTS {
    SHORT x;
    SHORT y;
} POINTS;

// The first argument is the low byte: MAKEWORD(0x34, 0x12) gives 0x1234. Each part is masked
// first, so excess bits cannot spill into the other half.
#define MAKEWORD(a, b)                                                                             \
    ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// The result is unsigned. A coordinate of -3 packed in an LPARAM comes out as 65533, so cast to
// SHORT when negative positions are possible, as with the mouse.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))
// The DWORD cast stops sign extension when the value widens to 64 bits: MAKEWPARAM(0, 0x8000)
// gives 0x80000000 and not 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))

// Red is the lowest byte: RGB(0x11, 0x22, 0x33) gives 0x00332211. The BYTE casts keep the low
// eight bits, so 256 turns into 0 and is not clamped to 255.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// Stores a 16-bit number in a pointer, which must not be read as a string. IS_INTRESOURCE tells
// the two apart by the bits above the low 16, and it also accepts a null pointer.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

#ifdef __cplusplus
}
#endif

#endif

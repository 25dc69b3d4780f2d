/* wingdi.h: GDI32 as the clock and the layer's tests use it: device contexts, bitmaps and
 * device-independent pixels, raster operations, brushes, pens, shapes, fonts and text.
 * Limits: no paths, no regions beyond rectangles, no world transforms, no palettes. */
#ifndef VITRANE2_WINGDI_H
#define VITRANE2_WINGDI_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* RGB leaves the top byte zero, so this value cannot collide with a colour built by that macro. */
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

/* Ternary raster operations. */
#define SRCCOPY 0x00CC0020
/* Bits 16 to 23 are the truth table of the operation. With pattern 0xF0, source 0xCC and
   destination 0xAA, SRCPAINT is 0xCC | 0xAA = 0xEE, SRCAND is 0xCC & 0xAA = 0x88 and SRCINVERT is
   0xCC ^ 0xAA = 0x66. */
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
/* Uses the selected brush and no source (table 0xF0), so it suits PatBlt, as do PATINVERT,
   DSTINVERT, BLACKNESS and WHITENESS. */
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

/* Binary raster operations (mix modes). */
#define R2_BLACK 1
/* The modes count from 1, and the mode less one is a truth table with pen 1100 and destination
   1010. R2_XORPEN is 7, and 6 is 0110, the exclusive or. R2_COPYPEN is 13, and 12 is 1100, the pen
   itself. */
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

/* Background modes. */
#define TRANSPARENT 1
/* Text is drawn over a box filled with the background colour. With TRANSPARENT the old pixels stay
   between the strokes, so redrawing changed text needs an erase first. */
#define OPAQUE 2

/* Polygon fill modes. */
#define ALTERNATE 1
#define WINDING 2

/* Text alignment. */
#define TA_NOUPDATECP 0
/* The alignments are fields, not single bits. TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE
   (24) contains TA_BOTTOM (8). Mask with 6 or 24 and compare the result; the zero values cannot be
   tested with &. */
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

/* Stock objects. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

/* Object types (GetObjectType). */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

/* Brush styles. */
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

/* Pen styles. */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define PS_INSIDEFRAME 6

/* Device-independent bitmaps. */
#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

typedef struct tagBITMAPINFOHEADER {
    /* Must hold the size of the header, 40 bytes, since it tells GDI which header version follows. */
    DWORD biSize;
    LONG biWidth;
    /* A positive height means the first row in memory is the bottom one. A negative height stores
       the rows from the top down, so code that indexes pixels by y depends on this sign. */
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    /* May be zero for BI_RGB, where the size follows from the width, height and depth. */
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    /* Blue comes first in memory, while a COLORREF has red in its lowest byte. Copying one
       straight into the other swaps red and blue. */
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* Stands for a table of varying length. A bitmap with a 256-entry palette needs memory for the
       header plus 256 entries; a plain BITMAPINFO has room for one. */
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

/* Alpha blending descriptions (layered windows). */
#define AC_SRC_OVER 0x00
/* The source colours must already be multiplied by their alpha: red at half opacity is stored as
   red 128, alpha 128, not red 255. SourceConstantAlpha then scales the result, and 255 leaves it
   unchanged. */
#define AC_SRC_ALPHA 0x01
typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    /* Bytes per row including padding. Use it to step between rows, since width times depth can
       fall short. */
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    /* Pointer-sized because for BS_PATTERN it carries a bitmap handle, not a hatch number. */
    ULONG_PTR lbHatch;
} LOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    /* The width is in x; y is ignored. */
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN;

/* Fonts. */
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
/* The family sits above the low four bits and is combined with a pitch: FIXED_PITCH | FF_MODERN is
   1 | 0x30 = 0x31. */
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)

typedef struct tagLOGFONTA {
    /* A negative height asks for that character height without internal leading, a positive one
       for the whole cell, and zero for a default. The sign therefore changes the size of the text. */
    LONG lfHeight;
    LONG lfWidth;
    /* In tenths of a degree, so 900 is a quarter turn. */
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    /* The 32 bytes include the terminating zero, which leaves 31 for the name. */
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef struct tagTEXTMETRICA {
    /* The sum of tmAscent and tmDescent. tmExternalLeading is not part of it and is added
       separately for line spacing. */
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;

/* Device capabilities. */
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define SHADEBLENDCAPS 120
/* SHADEBLENDCAPS bits. */
#define SB_NONE 0x00000000
#define SB_CONST_ALPHA 0x00000001
#define SB_PIXEL_ALPHA 0x00000002
#define SB_PREMULT_ALPHA 0x00000004
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

/* Device contexts. */
HDC WINAPI CreateCompatibleDC(HDC dc);
/* For contexts made by CreateCompatibleDC. Those from GetDC or GetWindowDC go back through
   ReleaseDC. */
BOOL WINAPI DeleteDC(HDC dc);
/* Returns the object that was selected before. Keep it and select it back before deleting your own
   object or the context, because an object still selected must not be deleted. */
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HGDIOBJ WINAPI GetStockObject(int index);
HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
DWORD WINAPI GetObjectType(HGDIOBJ object);
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
int WINAPI GetDeviceCaps(HDC dc, int index);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC dc);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC dc);
int WINAPI SetBkMode(HDC dc, int mode);
int WINAPI GetBkMode(HDC dc);
int WINAPI SetROP2(HDC dc, int mode);
int WINAPI GetROP2(HDC dc);
int WINAPI SetPolyFillMode(HDC dc, int mode);
int WINAPI GetPolyFillMode(HDC dc);
UINT WINAPI SetTextAlign(HDC dc, UINT align);
UINT WINAPI GetTextAlign(HDC dc);
BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin);

/* Bitmaps. */
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits);
/* On success bits receives the address of the pixels, which belong to the bitmap and go away with
   it. Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes and occupy 16. */
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD offset);
/* Call this before touching the pixels of a DIB section directly, so that GDI drawing still
   pending is finished first. */
BOOL WINAPI GdiFlush(void);
int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                     UINT usage);
int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage);

/* Raster operations and pixels. */
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                   DWORD rop);
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF WINAPI GetPixel(HDC dc, int x, int y);

/* Brushes and pens. */
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);

/* Shapes. */
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
/* The last point is joined to the first, so the starting point need not be repeated. */
BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
/* Draws up to the end point but not the point itself, then moves the current position there.
   Joined segments thus do not paint a corner twice, which matters with R2_XORPEN. */
BOOL WINAPI LineTo(HDC dc, int x, int y);

/* Fonts and text. */
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName);
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logfont);
/* The length counts bytes, not characters: a two-byte character of code page 932 counts as two.
   Cutting between them garbles the text. */
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
int WINAPI GetTextFaceA(HDC dc, int size, LPSTR name);

/* TEXTMETRICA.tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable-pitch font). */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)

/* A plain text substitution that reaches every identifier of this name after the include, a class
   member included. The same holds for the other names without the A suffix. */
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define TextOut TextOutA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA
#define GetObject GetObjectA
#define LOGFONT LOGFONTA
#define TEXTMETRIC TEXTMETRICA

#ifdef __cplusplus
}
#endif

#endif

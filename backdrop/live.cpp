// live.cpp: the live backdrop. Where the screen cannot be read (the X server of a Wayland
// session has a root without pixels), or the settings ask for it and the desktop blends
// windows by their alpha, the window becomes a layered window and nothing hides, waits or reads
// the screen: the window's picture is painted exactly as the capture paints it, once with a
// black and once with a white screen in place of the real one, and every pixel gets the one
// alpha that best explains how the two differ (FitLivePixel). The desktop blends that picture
// over whatever lies beneath, and keeps doing so when the windows beneath change.
// Limits: a mode's tint that is no single-alpha blend (Real A, the fast pattern) comes out as
// the nearest such blend; Real B comes out exact to within rounding.
#include "backdrop/backdrop.h"
#include "app/app.h"
#include "clock/clock.h"
#include "settings/settings.h"

LiveBackdrop liveBackdrop;

namespace {

constexpr UINT kShowFlags =
    SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;

void SayOnce(BOOL& told, const char* line) {
    if (told) return;
    told = TRUE;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, DWORD(lstrlenA(line)), &written, NULL);
}

// What the display offers: whether its pixels can be read back (a copy of the screen DC fails
// where they cannot) and whether per-pixel alpha reaches the screen.
struct DisplayFacts {
    bool readable;
    bool composites;
};

DisplayFacts ReadDisplayFacts() {
    HDC screen = GetDC(NULL);
    DisplayFacts facts;
    facts.composites = (GetDeviceCaps(screen, SHADEBLENDCAPS) & SB_PIXEL_ALPHA) != 0;
    facts.readable = GetPixel(screen, 0, 0) != CLR_INVALID;
    ReleaseDC(NULL, screen);
    return facts;
}

// A window DC starts in this state; a canvas shared by nested painters is put back into it
// at every GetPaintDC, so each painter finds what it would find on the window.
void ResetToWindowDCState(HDC dc) {
    SetTextColor(dc, 0x00000000);
    SetBkColor(dc, 0x00FFFFFF);
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_COPYPEN);
    SetPolyFillMode(dc, ALTERNATE);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBrushOrgEx(dc, 0, 0, NULL);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

HBITMAP CreateTopDownSection(HDC dc, INT width, INT height, DWORD** bits) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: row y at bits + y * width
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = NULL;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, NULL, 0);
    *bits = bitmap ? static_cast<DWORD*>(memory) : NULL;
    return bitmap;
}

void DeleteCanvases(LiveBackdrop& live) {
    for (INT k = 0; k < 2; ++k) {
        DeleteObject(live.clientCanvas[k]);
        DeleteObject(live.frameCanvas[k]);
        live.clientCanvas[k] = NULL;
        live.frameCanvas[k] = NULL;
        live.frameBits[k] = NULL;
    }
    DeleteObject(live.picture);
    live.picture = NULL;
    live.pictureBits = NULL;
    live.size.cx = live.size.cy = 0;
}

// The canvases and the picture have the window's size; false when they cannot be had.
bool EnsureCanvases(HWND hwnd) {
    LiveBackdrop& live = liveBackdrop;
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    live.clientOrigin.x = origin.x - window.left;
    live.clientOrigin.y = origin.y - window.top;
    const INT width = ShownExtent(window.left, window.right);
    const INT height = ShownExtent(window.top, window.bottom);
    if (live.picture && live.size.cx == width && live.size.cy == height) return true;
    DeleteCanvases(live);
    HDC screen = GetDC(NULL);
    bool made = true;
    for (INT k = 0; k < 2; ++k) {
        live.clientCanvas[k] = CreateCompatibleBitmap(screen, width, height);
        live.frameCanvas[k] = CreateTopDownSection(screen, width, height, &live.frameBits[k]);
        made = made && live.clientCanvas[k] && live.frameCanvas[k];
    }
    live.picture = CreateTopDownSection(screen, width, height, &live.pictureBits);
    ReleaseDC(NULL, screen);
    if (!made || !live.picture) {
        DeleteCanvases(live);
        return false;
    }
    live.size.cx = width;
    live.size.cy = height;
    return true;
}

// A pass paints on its own canvases with its own saved face background and title capture.
void BeginPass(INT pass) {
    LiveBackdrop& live = liveBackdrop;
    HDC screen = GetDC(NULL);
    live.clientDC[pass] = CreateCompatibleDC(screen);
    live.frameDC[pass] = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    SelectObject(live.clientDC[pass], live.clientCanvas[pass]);
    SelectObject(live.frameDC[pass], live.frameCanvas[pass]);
    faceBackground = live.faceBackgrounds[pass];
    titleBackdrop.titleBitmap = live.titleBitmaps[pass];
    live.pass = pass;
}

void EndPass(INT pass) {
    LiveBackdrop& live = liveBackdrop;
    live.faceBackgrounds[pass] = faceBackground;
    live.titleBitmaps[pass] = titleBackdrop.titleBitmap;
    faceBackground = NULL;
    titleBackdrop.titleBitmap = NULL;
    DeleteDC(live.clientDC[pass]);
    DeleteDC(live.frameDC[pass]);
    live.clientDC[pass] = NULL;
    live.frameDC[pass] = NULL;
    live.pass = -1;
}

// The part `area` (client coordinates) of the pass's client canvas goes to its place in the
// whole window's canvas.
void ComposeClient(INT pass, const RECT& area) {
    const LiveBackdrop& live = liveBackdrop;
    BitBlt(live.frameDC[pass], live.clientOrigin.x + area.left, live.clientOrigin.y + area.top,
           area.right - area.left, area.bottom - area.top, live.clientDC[pass], area.left, area.top,
           SRCCOPY);
}

// Fits the pixels of `dirty` (window coordinates) and hands them to the desktop: the whole
// picture when `dirty` is null, else one dirty-rectangle update.
void ShowPicture(HWND hwnd, const RECT* dirty) {
    LiveBackdrop& live = liveBackdrop;
    RECT all = {0, 0, live.size.cx, live.size.cy};
    RECT area = all;
    if (dirty && !IntersectRect(&area, dirty, &all)) return;
    GdiFlush();
    // A backdrop holds few pairs of colours (one in a real mode, two in the fast checkerboard):
    // the last two fits are kept.
    DWORD pairs[2][2] = {{0, 0}, {0, 0}};
    DWORD fits[2] = {FitLivePixel(0, 0), FitLivePixel(0, 0)};
    INT older = 0;
    for (LONG y = area.top; y < area.bottom; ++y) {
        const size_t row = size_t(y) * size_t(live.size.cx);
        for (LONG x = area.left; x < area.right; ++x) {
            const DWORD black = live.frameBits[0][row + x] & 0xFFFFFF;
            const DWORD white = live.frameBits[1][row + x] & 0xFFFFFF;
            INT hit = -1;
            for (INT k = 0; k < 2 && hit < 0; ++k) {
                if (pairs[k][0] == black && pairs[k][1] == white) hit = k;
            }
            if (hit < 0) {
                hit = older;
                older = 1 - older;
                pairs[hit][0] = black;
                pairs[hit][1] = white;
                fits[hit] = FitLivePixel(black, white);
            }
            live.pictureBits[row + x] = fits[hit];
        }
    }
    HDC screen = GetDC(NULL);
    HDC pictureDC = CreateCompatibleDC(screen);
    HGDIOBJ kept = SelectObject(pictureDC, live.picture);
    POINT source = {0, 0};
    SIZE size = live.size;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    info.hdcDst = screen;
    info.psize = &size;
    info.hdcSrc = pictureDC;
    info.pptSrc = &source;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = dirty ? &area : NULL;
    UpdateLayeredWindowIndirect(hwnd, &info);
    SelectObject(pictureDC, kept);
    DeleteDC(pictureDC);
    ReleaseDC(NULL, screen);
}

void MakeLayered(HWND hwnd, BOOL layered) {
    const LONG style = GetWindowLongA(hwnd, GWL_EXSTYLE);
    const LONG wanted = layered ? (style | WS_EX_LAYERED) : (style & ~LONG(WS_EX_LAYERED));
    if (wanted != style) SetWindowLongA(hwnd, GWL_EXSTYLE, wanted);
}

} // namespace

// The fit. A mode's tint of an unknown background p is, per channel k, B_k + p (W_k - B_k) / 255,
// where B and W are the pixel painted over black and over white. A blend can only give
// s_k + p (1 - a) with one alpha a for all three channels, so:
//   1 - a = the mean over the channels of (W_k - B_k) / 255, within 0 and 1;
//   s_k   = B_k + ((W_k - B_k) / 255 - (1 - a)) * 127.5 (exact for a mid-grey background),
//           within 0 and 255 a;
// alpha and colours rounded to the nearest byte. Where B and W agree (face, hands, text, edges)
// the pixel is opaque; where nothing painted (B black, W white) it is fully transparent; Real B
// gives a = 1/2 and s = B, its own formula.
DWORD FitLivePixel(DWORD overBlack, DWORD overWhite) {
    if (overBlack == overWhite) return overBlack | 0xFF000000u;
    double spread[3];
    double mean = 0;
    for (INT k = 0; k < 3; ++k) {
        const INT black = INT((overBlack >> (8 * k)) & 0xFF);
        const INT white = INT((overWhite >> (8 * k)) & 0xFF);
        spread[k] = double(white - black) / 255.0;
        mean += spread[k];
    }
    mean /= 3.0;
    if (mean < 0) mean = 0;
    if (mean > 1) mean = 1;
    const INT alpha = INT((1.0 - mean) * 255.0 + 0.5);
    DWORD pixel = DWORD(alpha) << 24;
    for (INT k = 0; k < 3; ++k) {
        const INT black = INT((overBlack >> (8 * k)) & 0xFF);
        double colour = black + (spread[k] - mean) * 127.5;
        if (colour < 0) colour = 0;
        if (colour > alpha) colour = alpha;
        pixel |= DWORD(INT(colour + 0.5)) << (8 * k);
    }
    return pixel;
}

BOOL ChooseLiveBackdrop(HWND) {
    LiveBackdrop& live = liveBackdrop;
    const DisplayFacts facts = ReadDisplayFacts();
    if (facts.composites) {
        if (facts.readable) return settings.live != 0;
        SayOnce(live.toldLive, "vitrane2: the screen cannot be read here; the clock is drawn "
                               "live instead, blended by the desktop over what lies beneath\n");
        return TRUE;
    }
    if (!facts.readable) {
        SayOnce(live.toldNoCompositor,
                "vitrane2: the screen cannot be read and nothing blends windows here; the clock "
                "copies the screen anyway, so its backdrop may be black\n");
    } else if (settings.live != 0) {
        SayOnce(live.toldNoCompositor,
                "vitrane2: live=1 asks for a live backdrop, but nothing "
                "blends windows here; the clock copies the screen instead\n");
    }
    return FALSE;
}

void PrepareLiveBackdrop(HWND hwnd) {
    if (ChooseLiveBackdrop(hwnd)) MakeLayered(hwnd, TRUE);
}

void RepaintLive(HWND hwnd) {
    LiveBackdrop& live = liveBackdrop;
    MakeLayered(hwnd, TRUE);
    live.active = TRUE;
    // Between passes the long-lived bitmaps are the passes' own: what is there now is the
    // capture's, from before the clock drew live.
    DeleteObject(faceBackground);
    DeleteObject(titleBackdrop.titleBitmap);
    faceBackground = NULL;
    titleBackdrop.titleBitmap = NULL;
    if (EnsureCanvases(hwnd)) {
        // Paint everything as the capture would, over a black and over a white screen; pixels
        // nothing paints keep that screen, so they come out fully transparent.
        for (INT pass = 0; pass < 2; ++pass) {
            BeginPass(pass);
            const DWORD fill = pass == 0 ? BLACKNESS : WHITENESS;
            PatBlt(live.clientDC[pass], 0, 0, live.size.cx, live.size.cy, fill);
            PatBlt(live.frameDC[pass], 0, 0, live.size.cx, live.size.cy, fill);
            CaptureBackdrop(hwnd, 0);
            PaintTitleBar(hwnd);
            RefreshClock(hwnd, TRUE);
            PaintInnerEdge(hwnd);
            PaintOuterEdge(hwnd);
            RECT client;
            GetClientRect(hwnd, &client);
            ComposeClient(pass, client);
            EndPass(pass);
        }
        ShowPicture(hwnd, NULL);
    }
    // The end of a drag repaints a hidden window: it comes back here, as after a capture.
    if (!IsWindowVisible(hwnd)) SetWindowPos(hwnd, NULL, 0, 0, 0, 0, kShowFlags);
    ValidateRect(hwnd, NULL);
}

void RefreshLiveFace(HWND hwnd) {
    LiveBackdrop& live = liveBackdrop;
    if (!live.picture) return;
    // The face changes alone, over each pass's saved face background, never the screen.
    for (INT pass = 0; pass < 2; ++pass) {
        BeginPass(pass);
        RefreshClock(hwnd, FALSE);
        ComposeClient(pass, clockLayout.faceRect);
        EndPass(pass);
    }
    RECT dirty = clockLayout.faceRect;
    OffsetRect(&dirty, live.clientOrigin.x, live.clientOrigin.y);
    ShowPicture(hwnd, &dirty);
}

void PaintLiveTitle(HWND hwnd) {
    LiveBackdrop& live = liveBackdrop;
    if (!live.picture || !(settings.state & ST_TITLE_BAR)) return;
    // The strip: the client rows above the clock area.
    RECT area;
    GetClockRect(hwnd, area);
    RECT client;
    GetClientRect(hwnd, &client);
    RECT strip = {client.left, client.top, client.right, area.top};
    if (IsRectEmpty(&strip)) return;
    for (INT pass = 0; pass < 2; ++pass) {
        BeginPass(pass);
        PaintTitleBar(hwnd);
        ComposeClient(pass, strip);
        EndPass(pass);
    }
    OffsetRect(&strip, live.clientOrigin.x, live.clientOrigin.y);
    ShowPicture(hwnd, &strip);
}

void LeaveLiveBackdrop(HWND hwnd) {
    MakeLayered(hwnd, FALSE); // also a window made layered at creation, never drawn live
    if (liveBackdrop.active) ReleaseLiveBackdrop();
}

void ReleaseLiveBackdrop() {
    LiveBackdrop& live = liveBackdrop;
    DeleteCanvases(live);
    for (INT k = 0; k < 2; ++k) {
        DeleteObject(live.faceBackgrounds[k]);
        DeleteObject(live.titleBitmaps[k]);
        live.faceBackgrounds[k] = NULL;
        live.titleBitmaps[k] = NULL;
    }
    live.active = FALSE;
}

HDC GetPaintDC(HWND hwnd) {
    const LiveBackdrop& live = liveBackdrop;
    if (live.pass < 0) return GetDC(hwnd);
    ResetToWindowDCState(live.clientDC[live.pass]);
    return live.clientDC[live.pass];
}

HDC GetWindowPaintDC(HWND hwnd) {
    const LiveBackdrop& live = liveBackdrop;
    if (live.pass < 0) return GetWindowDC(hwnd);
    ResetToWindowDCState(live.frameDC[live.pass]);
    return live.frameDC[live.pass];
}

void ReleasePaintDC(HWND hwnd, HDC dc) {
    const LiveBackdrop& live = liveBackdrop;
    if (live.pass >= 0 && (dc == live.clientDC[live.pass] || dc == live.frameDC[live.pass]))
        return; // the pass's canvas lives until the pass ends
    ReleaseDC(hwnd, dc);
}

BOOL CopyScreenBehind(HDC dest, INT x, INT y, INT width, INT height, HDC screenDC, INT sx, INT sy,
                      DWORD rop) {
    const LiveBackdrop& live = liveBackdrop;
    if (live.pass < 0) return BitBlt(dest, x, y, width, height, screenDC, sx, sy, rop);
    // The same raster operation with the pass's plain screen as the source.
    HDC plain = CreateCompatibleDC(dest);
    HBITMAP pixels = CreateCompatibleBitmap(dest, width, height);
    HGDIOBJ kept = SelectObject(plain, pixels);
    PatBlt(plain, 0, 0, width, height, live.pass == 0 ? BLACKNESS : WHITENESS);
    const BOOL done = BitBlt(dest, x, y, width, height, plain, 0, 0, rop);
    SelectObject(plain, kept);
    DeleteDC(plain);
    DeleteObject(pixels);
    return done;
}

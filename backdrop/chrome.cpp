// chrome.cpp: the window's own chrome: the raised outer edge on the frame, the sunken edge
// around the clock area, and the title strip (a tinted copy of the screen behind it, or an
// embossed label). The caption font and colours are the platform's.
#include "backdrop/backdrop.h"
#include "app/app.h"
#include "settings/settings.h"

// Draws the window's decoration: a raised edge on the frame, a sunken edge around the clock area,
// and a title strip with its text. The strip works in two stages that share titleBackdrop: a
// capture stores the raw screen pixels and their geometry, and later paints tint a copy, so an
// activation change needs no new capture. Device contexts come from the paint DC helpers, so the
// same code draws on the window or on a live pass's canvas.
TitleBackdrop titleBackdrop;

namespace {
const char kTranslucentName[] = "Vitrane2";
const char kEmbossedName[] = " Vitrane2 ";
constexpr COLORREF kActiveLabelFace = 0x00FFB775;
constexpr COLORREF kActiveLabelBox = 0x00A08000;
constexpr UINT kNonClientMetricsSize = 340; // the record without the padded border width
} // namespace

// A window DC has its origin at the window's corner, so the screen rectangle is reduced to its
// size: a window from (100, 50) to (300, 250) gives 0, 0, 200, 200.
void PaintOuterEdge(HWND hwnd) {
    if (!(settings.state & ST_OUTER_EDGE) || IsZoomed(hwnd)) return;
    HDC dc = GetWindowPaintDC(hwnd);
    RECT window;
    GetWindowRect(hwnd, &window);
    RECT rect = {0, 0, window.right - window.left, window.bottom - window.top};
    DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT);
    ReleasePaintDC(hwnd, dc);
}

void PaintInnerEdge(HWND hwnd) {
    if (!(settings.state & ST_INNER_EDGE) || IsZoomed(hwnd)) return;
    HDC dc = GetPaintDC(hwnd);
    RECT area;
    GetClockRect(hwnd, area);
    DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT);
    ReleasePaintDC(hwnd, dc);
}

// CaptureBackdrop calls this between its hide and show, since the screen DC would otherwise yield
// the window's own pixels.
void CaptureTitleBackdrop(HWND hwnd) {
    RECT area;
    GetClockRect(hwnd, area);
    ComputeTitleGeometry(area, IsZoomed(hwnd), settings.state, titleBackdrop);
    TitleBackdrop& title = titleBackdrop;
    POINT origin = {title.titleX, 0};
    ClientToScreen(hwnd, &origin);

    HDC screenDC = GetDC(NULL);
    HDC windowDC = GetPaintDC(hwnd);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    // titleBackdrop owns the bitmap, so the old one goes before its handle is overwritten. During
    // a live pass the handle is that pass's own.
    if (title.titleBitmap != nullptr) DeleteObject(title.titleBitmap);
    const INT paddedWidth = title.titleW + title.titlePad;
    title.titleBitmap = CreateCompatibleBitmap(windowDC, paddedWidth, title.titleH);
    SelectObject(memoryDC, title.titleBitmap);
    // The screen copy covers only titleW columns; this gives the padding columns defined contents.
    PatBlt(memoryDC, 0, 0, paddedWidth, title.titleH, BLACKNESS);
    CopyScreenBehind(memoryDC, 0, 0, title.titleW, title.titleH, screenDC, origin.x, origin.y,
                     SRCCOPY);
    // Deleting the memory DC frees the bitmap for later selection.
    DeleteDC(memoryDC);
    ReleasePaintDC(hwnd, windowDC);
    ReleaseDC(NULL, screenDC);
}

// The text goes on after the strip, which would otherwise cover it.
void PaintTitleBar(HWND hwnd) {
    if (!(settings.state & ST_TITLE_BAR)) return;
    if (IsTranslucentTitle(settings.state)) PaintTranslucentTitle(hwnd);
    if (settings.state & ST_TITLE_TEXT) PaintTitleText(hwnd);
}

void PaintTranslucentTitle(HWND hwnd) {
    const TitleBackdrop& title = titleBackdrop;
    if (title.titleBitmap == nullptr) return; // nothing captured yet
    const INT paddedWidth = title.titleW + title.titlePad;

    HDC windowDC = GetPaintDC(hwnd);
    HDC copyDC = CreateCompatibleDC(windowDC);
    // A bitmap can be selected into only one memory DC at a time, so the capture and its copy each
    // need one.
    HDC sourceDC = CreateCompatibleDC(windowDC);
    HBITMAP copy = CreateCompatibleBitmap(windowDC, paddedWidth, title.titleH);
    HGDIOBJ kept = SelectObject(copyDC, copy);
    SelectObject(sourceDC, title.titleBitmap);
    // The stored capture is never tinted itself, so either caption colour can be applied later.
    BitBlt(copyDC, 0, 0, paddedWidth, title.titleH, sourceDC, 0, 0, SRCCOPY);

    const COLORREF caption =
        GetSysColor((settings.state & ST_ACTIVE) ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // TintBitmap needs the bitmap deselected while it exchanges the bits.
    SelectObject(copyDC, kept);
    // A COLORREF holds red in its low byte: 0x00FFB775 splits into red 0x75, green 0xB7 and blue
    // 0xFF.
    TintBitmap(windowDC, copy, paddedWidth, title.titleH, INT(caption & 0xFF),
               INT((caption >> 8) & 0xFF), INT((caption >> 16) & 0xFF));
    SelectObject(copyDC, copy);
    BitBlt(windowDC, title.titleX, title.titleY, title.titleW, title.titleH, copyDC, 0, 0, SRCCOPY);

    DeleteDC(copyDC);
    DeleteDC(sourceDC);
    DeleteObject(copy);
    ReleasePaintDC(hwnd, windowDC);
}

void PaintTitleText(HWND hwnd) {
    HDC windowDC = GetPaintDC(hwnd);
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = kNonClientMetricsSize;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0);
    HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
    HGDIOBJ previous = SelectObject(windowDC, font);
    if (IsTranslucentTitle(settings.state)) {
        DrawPlainTitle(windowDC, 5, 2, kTranslucentName);
    } else {
        DrawEmbossedTitle(windowDC, 2, 1, kEmbossedName);
    }
    // A font still selected into a DC must not be deleted, so the previous one returns first.
    SelectObject(windowDC, previous);
    DeleteObject(font);
    ReleasePaintDC(hwnd, windowDC);
}

// At (2, 1) the box and the face share that origin and the shadow lands at (3, 2).
void DrawEmbossedTitle(HDC dc, INT x, INT y, const char* text) {
    const int length = lstrlenA(text);
    const bool active = (settings.state & ST_ACTIVE) != 0;
    const COLORREF light = active ? kActiveLabelFace : GetSysColor(COLOR_3DLIGHT);
    const COLORREF back = active ? kActiveLabelBox : GetSysColor(COLOR_BTNSHADOW);
    // Box, then shadow one pixel right and down, then the face over the first glyphs.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, back);
    TextOutA(dc, x, y, text, length);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, 0x00FFFFFF);
    SetTextColor(dc, 0x00000000);
    TextOutA(dc, x + 1, y + 1, text, length);
    SetTextColor(dc, light);
    TextOutA(dc, x, y, text, length);
}

void DrawPlainTitle(HDC dc, INT x, INT y, const char* text) {
    const COLORREF colour =
        GetSysColor((settings.state & ST_ACTIVE) ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    // Transparent mode keeps the tinted strip visible between the glyphs.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, lstrlenA(text));
}

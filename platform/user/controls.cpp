// controls.cpp: the classic look shared by menus and dialogs: the desktop's UI fonts, small
// glyphs (check mark, radio bullet, submenu arrow, close cross), embossed gray text, focus
// dots and push buttons.
#include "user/controls_private.h"

namespace plat::user {
namespace {

// Draws classic controls into a device context the caller supplies, using GDI fills, edges and
// text and keeping no state between calls. Glyphs are rows of characters whose '#' cells become
// filled rectangles. The grayed look draws the same glyph or text twice with an offset. A push
// button picks its edge from its look, then lays the label and focus dots over it, both moved by a
// pixel when pressed.
const char* const kCheckRows[] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};
const char* const kBulletRows[] = {
    ".####.", "######", "######", "######", "######", ".####.",
};
const char* const kArrowRows[] = {
    "#...", "##..", "###.", "####", "###.", "##..", "#...",
};
const char* const kCloseRows[] = {
    "##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##",
};

HFONT CreateMetricsFont(bool menu) {
    NONCLIENTMETRICSA metrics{};
    // The call reads cbSize to tell which layout of the structure it has to fill, so it is set
    // beforehand.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectA(menu ? &metrics.lfMenuFont : &metrics.lfMessageFont);
}

} // namespace

const Glyph kCheckGlyph{7, 7, kCheckRows};
const Glyph kBulletGlyph{6, 6, kBulletRows};
const Glyph kArrowGlyph{4, 7, kArrowRows};
const Glyph kCloseGlyph{8, 7, kCloseRows};

HFONT CreateMenuFont() {
    return CreateMetricsFont(true);
}
HFONT CreateMessageFont() {
    return CreateMetricsFont(false);
}

void DrawGlyph(HDC dc, const Glyph& glyph, int x, int y, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    for (int row = 0; row < glyph.height; ++row) {
        // Runs of cells as one fill each.
        for (int col = 0; col < glyph.width;) {
            if (glyph.rows[row][col] != '#') {
                ++col;
                continue;
            }
            int end = col;
            while (end < glyph.width && glyph.rows[row][end] == '#') ++end;
            // The run is half-open. The check mark's third row, "#...###", gives two fills, x to x
            // + 1 and x + 4 to x + 7, each one pixel high.
            RECT run{x + col, y + row, x + end, y + row + 1};
            FillRect(dc, &run, brush);
            col = end;
        }
    }
    DeleteObject(brush);
}

void DrawGlyphEmbossed(HDC dc, const Glyph& glyph, int x, int y) {
    DrawGlyph(dc, glyph, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawGlyph(dc, glyph, x, y, GetSysColor(COLOR_BTNSHADOW));
}

void DrawTextEmbossed(HDC dc, const char* text, RECT rect, UINT format) {
    // Transparent mode keeps the second pass from painting a background box over the highlight
    // copy. Mode and colour are put back at the end, so the caller's own text settings survive.
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted = rect;
    OffsetRect(&shifted, 1, 1);
    DrawTextA(dc, text, -1, &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextA(dc, text, -1, &rect, format);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

void DrawFocusDots(HDC dc, const RECT& r) {
    COLORREF black = RGB(0, 0, 0);
    // Right and bottom lie outside a RECT, hence the - 1 for the far edges. Every second pixel is
    // left as it was.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, black);
        SetPixel(dc, x, r.bottom - 1, black);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, black);
        SetPixel(dc, r.right - 1, y, black);
    }
}

void DrawPushButton(HDC dc, RECT r, const char* text, ButtonLook look, bool focused, bool enabled) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    bool isDefault = look == ButtonLook::Default || look == ButtonLook::PressedDefault;
    bool pressed = look == ButtonLook::Pressed || look == ButtonLook::PressedDefault;
    if (isDefault) {
        // The default button's black outline, one pixel outside its 3-D edge.
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // r itself shrinks, so the edge, label and dots below all fall inside the outline.
        InflateRect(&r, -1, -1);
    }
    // A pressed default button gets a flat shadow frame inside the black one instead of a sunken
    // edge.
    if (pressed && isDefault) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else if (pressed) {
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    } else {
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    RECT label = r;
    if (pressed) OffsetRect(&label, 1, 1);
    UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    if (enabled) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, text, -1, &label, format);
    } else {
        DrawTextEmbossed(dc, text, label, format);
    }
    if (focused) {
        RECT dots = r;
        // The dots clear the two-pixel edge by one pixel: a Normal button of 75 × 23 at (0, 0) has
        // them in the rectangle (3, 3) to (72, 20).
        InflateRect(&dots, -3, -3);
        if (pressed) OffsetRect(&dots, 1, 1);
        DrawFocusDots(dc, dots);
    }
}

} // namespace plat::user

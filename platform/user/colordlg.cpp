// colordlg.cpp: ChooseColorA: the colour dialog, always fully open: 48 basic colours, the 16
// custom colours, the hue/saturation spectrum with its luminance bar, the preview, the
// hue/sat/lum and red/green/blue fields, "Add to Custom Colors", OK and Cancel.
// Limits: hooks, templates and CC_SOLIDCOLOR/CC_ANYCOLOR are ignored (every colour is
// solid on a 32-bit desktop); no help button.
#include "user/dialog_private.h"
#include "user/user_private.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace plat::user {
namespace {

// Runs a modal colour picker whose controls are described in a table and painted by callbacks. One
// ColorState on the stack of ChooseColorA holds the colour both as RGB and as hue, saturation and
// luminance; the dialog keeps a pointer to it from WM_INITDIALOG on. Clicks, keys and typed
// numbers change that state through SetColor, SetHsl or the edit handling in ColorProc, and each
// of these ends in Refresh, which rewrites the number fields and repaints the custom-drawn
// controls. The result reaches the caller only on OK, while custom colours are stored at once.
enum : int {
    kBasicLabel = 0x2C0,
    kBasicGrid,
    kCustomLabel,
    kCustomGrid,
    kDefineButton,
    kSpectrum,
    kLumBar,
    kPreview,
    kPreviewLabel,
    kHueLabel,
    kHueEdit,
    kSatLabel,
    kSatEdit,
    kLumLabel,
    kLumEdit,
    kRedLabel,
    kRedEdit,
    kGreenLabel,
    kGreenEdit,
    kBlueLabel,
    kBlueEdit,
    kAddButton,
};

// Hue is a circle of 240 steps, so it ends at 239 because 240 would be 0 again. Saturation and
// luminance are plain scales that include 240.
constexpr int kHueMax = 239, kSatMax = 240, kLumMax = 240;
constexpr int kCellW = 26, kCellH = 22; // one swatch with its margin
constexpr int kSpectrumW = 180, kSpectrumH = 160;

// In reading order, eight to a row; the index is also the swatch number in the grid.
const COLORREF kBasicColors[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// The colour and its hue, saturation and luminance must change together. The defaults agree with
// each other: RgbToHsl gives 160, 0, 0 for black.
struct ColorState {
    COLORREF color = 0;
    int hue = 160, sat = 0, lum = 0;
    // -1 means that no basic colour is marked, as after any choice made elsewhere in the dialog.
    int basicSelected = -1;
    // Always a valid slot, since it is also where "Add to Custom Colors" stores next.
    int customSelected = 0;
    COLORREF* custom = nullptr; // the caller's 16 slots, written in place
    COLORREF spareCustom[16];   // when the caller gave none
    HBITMAP spectrum = nullptr;
};

// Valid only once WM_INITDIALOG has stored the pointer.
ColorState* StateOf(HWND dialog) {
    return reinterpret_cast<ColorState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// ---- Hue, saturation, luminance on the 0..240 scale of the classic dialog ---------------

void RgbToHsl(COLORREF color, int* h, int* s, int* l) {
    // Integer arithmetic throughout, with half the divisor added before dividing so that results
    // round to nearest. Pure red has maxc 255 and minc 0, which gives hue 0, saturation 240 and
    // luminance 120.
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int maxc = std::max({r, g, b}), minc = std::min({r, g, b});
    *l = ((maxc + minc) * kLumMax + 255) / (2 * 255);
    // Greys leave here because diff would be 0 and the hue steps below divide by it.
    if (maxc == minc) {
        *s = 0;
        *h = 160; // no hue: the dialog shows 160, as Windows does
        return;
    }
    int sum = maxc + minc, diff = maxc - minc;
    *s = *l <= kLumMax / 2 ? (diff * kSatMax + sum / 2) / sum
                           : (diff * kSatMax + (510 - sum) / 2) / (510 - sum);
    // Each value is the channel's distance from the largest one, on a scale of 0 to 40, a sixth of
    // the circle.
    int rd = ((maxc - r) * 40 + diff / 2) / diff;
    int gd = ((maxc - g) * 40 + diff / 2) / diff;
    int bd = ((maxc - b) * 40 + diff / 2) / diff;
    // The largest channel picks the base: red 0, green 80, blue 160. The sum can be negative:
    // RGB(255, 0, 128) has gd 40 and bd 20, giving -20, which the next step wraps to 220.
    int hue = r == maxc ? bd - gd : g == maxc ? 80 + rd - bd : 160 + gd - rd;
    *h = ((hue % 240) + 240) % 240;
}

// One channel's level at a position on the hue circle: it climbs from n1 to n2 over 40 steps,
// stays at n2 for 80, falls back over 40 and rests at n1 for the remaining 80.
int HueToChannel(int n1, int n2, int hue) {
    // Callers pass the hue shifted by 80 either way, so it can be negative or above 239. C++ keeps
    // the sign in a remainder, hence the second step.
    hue = ((hue % 240) + 240) % 240;
    if (hue < 40) return n1 + ((n2 - n1) * hue + 20) / 40;
    if (hue < 120) return n2;
    if (hue < 160) return n1 + ((n2 - n1) * (160 - hue) + 20) / 40;
    return n1;
}

COLORREF HslToRgb(int h, int s, int l) {
    // Without saturation the hue has no effect: luminance 120 gives RGB(128, 128, 128).
    if (s == 0) {
        int v = (l * 255 + kLumMax / 2) / kLumMax;
        return RGB(v, v, v);
    }
    int m2 = l <= kLumMax / 2 ? (l * (kSatMax + s) + kSatMax / 2) / kSatMax
                              : l + s - (l * s + kSatMax / 2) / kSatMax;
    // m1 and m2 are the lowest and highest channel levels and lie evenly around the luminance.
    // Full saturation at luminance 120 gives 0 and 240.
    int m1 = 2 * l - m2;
    auto channel = [&](int hue) {
        return std::clamp((HueToChannel(m1, m2, hue) * 255 + kLumMax / 2) / kLumMax, 0, 255);
    };
    // The three channels read the same curve a third of the circle apart. At hue 0, red reads
    // position 80 (the top), green 0 and blue 160 (both the bottom), so the result is pure red.
    return RGB(channel(h + 80), channel(h), channel(h - 80));
}

// ---- Showing the state -------------------------------------------------------------------

void SetNumber(HWND dialog, int id, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    // Unchanged text is left alone, which saves a repaint. The new text is assigned to the control
    // directly, not sent as a message.
    if (DialogControl* c = FindDialogControl(dialog, id); c && c->text != text) {
        c->text = text;
        InvalidateControl(dialog, id);
    }
}

// Brings the whole dialog in line with the state, so it has to run after the state is complete.
// The field named by except keeps its text: rewriting the one being typed in would turn an emptied
// field into "0" under the user's hands.
void Refresh(HWND dialog, int except = 0) {
    ColorState* st = StateOf(dialog);
    const int values[][2] = {{kHueEdit, st->hue},
                             {kSatEdit, st->sat},
                             {kLumEdit, st->lum},
                             {kRedEdit, GetRValue(st->color)},
                             {kGreenEdit, GetGValue(st->color)},
                             {kBlueEdit, GetBValue(st->color)}};
    for (const auto& [id, value] : values) {
        if (id != except) SetNumber(dialog, id, value);
    }
    for (int id : {kBasicGrid, kCustomGrid, kSpectrum, kLumBar, kPreview})
        InvalidateControl(dialog, id);
}

// For colours that start as RGB. They are kept exactly, and hue, saturation and luminance are
// derived from them.
void SetColor(HWND dialog, COLORREF color) {
    ColorState* st = StateOf(dialog);
    st->color = color & 0xFFFFFF;
    RgbToHsl(st->color, &st->hue, &st->sat, &st->lum);
    Refresh(dialog);
}

// The counterpart of SetColor: the given numbers are kept and the RGB value is derived. They are
// not computed back from it, because rounding would shift them and a grey would lose its hue.
void SetHsl(HWND dialog, int h, int s, int l, int except = 0) {
    ColorState* st = StateOf(dialog);
    st->hue = std::clamp(h, 0, kHueMax);
    st->sat = std::clamp(s, 0, kSatMax);
    st->lum = std::clamp(l, 0, kLumMax);
    st->color = HslToRgb(st->hue, st->sat, st->lum);
    Refresh(dialog, except);
}

// ---- Swatch grids ------------------------------------------------------------------------

struct Grid {
    int rows;
    bool custom;
};
const Grid kBasic{6, false};
const Grid kCustom{2, true};

COLORREF SwatchColor(const ColorState& st, const Grid& grid, int index) {
    return grid.custom ? st.custom[index] : kBasicColors[index];
}
int SelectedSwatch(const ColorState& st, const Grid& grid) {
    return grid.custom ? st.customSelected : st.basicSelected;
}

void PaintGrid(HWND dialog, HDC dc, const DialogControl& c) {
    const ColorState* st = StateOf(dialog);
    const Grid& grid = *static_cast<const Grid*>(c.data);
    for (int i = 0; i < grid.rows * 8; ++i) {
        // Swatch i sits in column i % 8 and row i / 8: number 10 is the third in the second row.
        RECT cell{c.rect.left + (i % 8) * kCellW, c.rect.top + (i / 8) * kCellH, 0, 0};
        cell.right = cell.left + kCellW;
        cell.bottom = cell.top + kCellH;
        // Clearing the cell first removes the mark of a swatch that is no longer selected.
        FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
        RECT swatch = cell;
        InflateRect(&swatch, -3, -3);
        if (i == SelectedSwatch(*st, grid)) {
            RECT mark = cell;
            InflateRect(&mark, -1, -1);
            FrameRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        RECT edge = swatch;
        // BF_ADJUST shrinks edge to the area inside the border, and the colour fills just that.
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        HBRUSH brush = CreateSolidBrush(SwatchColor(*st, grid, i));
        FillRect(dc, &edge, brush);
        // Each swatch has its own brush, which must be freed on every pass. The system colour
        // brushes used above belong to the system and are not deleted.
        DeleteObject(brush);
    }
}

void PickSwatch(HWND dialog, const Grid& grid, int index) {
    ColorState* st = StateOf(dialog);
    if (grid.custom) {
        // A custom choice clears the basic mark, but a basic choice leaves the custom slot
        // selected, because it remains the target for adding a colour.
        st->customSelected = index;
        st->basicSelected = -1;
    } else {
        st->basicSelected = index;
    }
    SetColor(dialog, SwatchColor(*st, grid, index));
}

void MouseGrid(HWND dialog, DialogControl& c, UINT message, POINT pt) {
    if (message != WM_LBUTTONDOWN) return;
    const Grid& grid = *static_cast<const Grid*>(c.data);
    // The margin around a swatch counts as part of its cell, so there are no dead gaps between
    // swatches.
    int col = (pt.x - c.rect.left) / kCellW, row = (pt.y - c.rect.top) / kCellH;
    if (col < 0 || col >= 8 || row < 0 || row >= grid.rows) return;
    PickSwatch(dialog, grid, row * 8 + col);
}

bool KeyGrid(HWND dialog, DialogControl& c, UINT vk) {
    const Grid& grid = *static_cast<const Grid*>(c.data);
    ColorState* st = StateOf(dialog);
    // With no basic colour marked the index is -1, and moving starts from the first swatch.
    int index = std::max(SelectedSwatch(*st, grid), 0);
    int count = grid.rows * 8;
    switch (vk) {
    case VK_LEFT:
        // Adding count before the remainder keeps the index from going negative. Moves wrap round
        // the whole grid: left from 0 reaches 47 in the basic grid and 15 in the custom one.
        index = (index + count - 1) % count;
        break;
    case VK_RIGHT:
        index = (index + 1) % count;
        break;
    case VK_UP:
        // Eight back is one row up in the same column: from 3 in the basic grid, (3 + 48 - 8) % 48
        // = 43, the bottom row.
        index = (index + count - 8) % count;
        break;
    case VK_DOWN:
        index = (index + 8) % count;
        break;
    default:
        return false;
    }
    PickSwatch(dialog, grid, index);
    return true;
}

const CustomControlOps kGridOps{PaintGrid, MouseGrid, KeyGrid};

// ---- Spectrum, luminance bar and preview -------------------------------------------------

RECT Inner(const RECT& r) {
    RECT inner = r;
    InflateRect(&inner, -2, -2);
    return inner;
}

// Draws all hues from left to right and saturation from 240 at the top to 0 at the bottom, at the
// fixed luminance 120. The picture does not depend on the chosen colour, so one bitmap serves the
// whole dialog; the caller owns it.
HBITMAP MakeSpectrum(HDC dc) {
    std::vector<uint32_t> pixels(kSpectrumW * kSpectrumH);
    for (int y = 0; y < kSpectrumH; ++y) {
        // Dividing by the height less one makes both ends exact: row 0 gives 240 and row 159 gives
        // 0.
        int sat = kSatMax - y * kSatMax / (kSpectrumH - 1);
        for (int x = 0; x < kSpectrumW; ++x) {
            COLORREF c = HslToRgb(x * kHueMax / (kSpectrumW - 1), sat, kLumMax / 2);
            // A 32-bit DIB pixel has red in bits 16 to 23 and blue in the lowest byte, the reverse
            // of a COLORREF, so the channels are repacked.
            pixels[y * kSpectrumW + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSpectrumW;
    // A negative height puts row 0 at the top, matching how the array was filled.
    info.bmiHeader.biHeight = -kSpectrumH; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kSpectrumW, kSpectrumH);
    SetDIBits(dc, bitmap, 0, kSpectrumH, pixels.data(), &info, DIB_RGB_COLORS);
    return bitmap;
}

void PaintSpectrum(HWND dialog, HDC dc, const DialogControl& c) {
    ColorState* st = StateOf(dialog);
    RECT edge = c.rect;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    RECT inner = Inner(c.rect);
    // Built on the first paint, when a device context is at hand, and kept in the state until
    // ChooseColorA deletes it.
    if (!st->spectrum) st->spectrum = MakeSpectrum(dc);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, st->spectrum);
    BitBlt(dc, inner.left, inner.top, kSpectrumW, kSpectrumH, memory, 0, 0, SRCCOPY);
    // The bitmap has to be selected out before the memory context goes, as it is used again at the
    // next paint.
    SelectObject(memory, old);
    DeleteDC(memory);
    // The cross hair at the hue and saturation, with a gap at its centre.
    int x = inner.left + st->hue * (kSpectrumW - 1) / kHueMax;
    // The reverse of the mapping in MouseSpectrum: saturation 240 is the top row, and 120 gives
    // 120 * 159 / 240 = 79.
    int y = inner.top + (kSatMax - st->sat) * (kSpectrumH - 1) / kSatMax;
    HBRUSH black = GetSysColorBrush(COLOR_WINDOWTEXT);
    const RECT arms[] = {{x - 10, y - 1, x - 3, y + 2},
                         {x + 3, y - 1, x + 10, y + 2},
                         {x - 1, y - 10, x + 2, y - 3},
                         {x - 1, y + 3, x + 2, y + 10}};
    for (RECT arm : arms) {
        RECT clipped;
        // Near the border an arm would reach over the frame, so it is cut to the picture or left
        // out altogether.
        if (IntersectRect(&clipped, &arm, &inner)) FillRect(dc, &clipped, black);
    }
}

void MouseSpectrum(HWND dialog, DialogControl& c, UINT message, POINT pt) {
    if (message == WM_LBUTTONUP) return;
    ColorState* st = StateOf(dialog);
    RECT inner = Inner(c.rect);
    // A position outside the picture is pulled to the nearest edge, so dragging past the border
    // gives the extreme value.
    int x = std::clamp<int>(pt.x - inner.left, 0, kSpectrumW - 1);
    int y = std::clamp<int>(pt.y - inner.top, 0, kSpectrumH - 1);
    // Cleared before SetHsl, whose Refresh then asks for the grid to be repainted without the
    // mark.
    st->basicSelected = -1;
    // The luminance is passed on unchanged. While it is 0 the colour stays black, but the chosen
    // hue and saturation are kept for when it rises.
    SetHsl(dialog, x * kHueMax / (kSpectrumW - 1), kSatMax - y * kSatMax / (kSpectrumH - 1),
           st->lum);
}

const CustomControlOps kSpectrumOps{PaintSpectrum, MouseSpectrum, nullptr};

// The bar takes the left 14 pixels of the control; the pointer is drawn in the strip to its right.
RECT LumBarRect(const DialogControl& c) {
    return RECT{c.rect.left, c.rect.top, c.rect.left + 14, c.rect.bottom};
}

void PaintLumBar(HWND dialog, HDC dc, const DialogControl& c) {
    ColorState* st = StateOf(dialog);
    FillRect(dc, &c.rect, GetSysColorBrush(COLOR_BTNFACE));
    RECT bar = LumBarRect(c);
    RECT edge = bar;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    RECT inner = Inner(bar);
    int height = inner.bottom - inner.top;
    for (int y = 0; y < height; ++y) {
        // The top line is luminance 240 and the bottom one 0, in the current hue and saturation,
        // so the bar has to be redrawn whenever those change. The max keeps a height of one from
        // dividing by zero.
        int lum = kLumMax - y * kLumMax / std::max(height - 1, 1);
        HBRUSH brush = CreateSolidBrush(HslToRgb(st->hue, st->sat, lum));
        RECT line{inner.left, inner.top + y, inner.right, inner.top + y + 1};
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
    // The pointer: a small black triangle right of the bar, at the luminance.
    int y = inner.top + (kLumMax - st->lum) * (height - 1) / kLumMax;
    HBRUSH black = GetSysColorBrush(COLOR_WINDOWTEXT);
    for (int i = 0; i < 5; ++i) {
        // Column i is 2 * i + 1 pixels tall, from 1 next to the bar to 9, so the tip points at the
        // bar.
        RECT column{bar.right + 1 + i, y - i, bar.right + 2 + i, y + i + 1};
        FillRect(dc, &column, black);
    }
}

void MouseLumBar(HWND dialog, DialogControl& c, UINT message, POINT pt) {
    if (message == WM_LBUTTONUP) return;
    ColorState* st = StateOf(dialog);
    RECT inner = Inner(LumBarRect(c));
    int height = inner.bottom - inner.top;
    int y = std::clamp<int>(pt.y - inner.top, 0, height - 1);
    st->basicSelected = -1;
    // Uses the same formula as the painted lines, so the colour under the mouse is the one that is
    // set.
    SetHsl(dialog, st->hue, st->sat, kLumMax - y * kLumMax / std::max(height - 1, 1));
}

const CustomControlOps kLumBarOps{PaintLumBar, MouseLumBar, nullptr};

void PaintPreview(HWND dialog, HDC dc, const DialogControl& c) {
    RECT edge = c.rect;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    HBRUSH brush = CreateSolidBrush(StateOf(dialog)->color);
    FillRect(dc, &edge, brush);
    DeleteObject(brush);
}

const CustomControlOps kPreviewOps{PaintPreview, nullptr, nullptr};

// ---- Layout and procedure ----------------------------------------------------------------

DialogControl Make(int id, ControlKind kind, RECT rect, const char* text = "",
                   bool tabStop = false) {
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.rect = rect;
    c.text = text;
    c.tabStop = tabStop;
    return c;
}

DialogControl MakeCustom(int id, RECT rect, const CustomControlOps* ops, const void* data,
                         bool tabStop) {
    DialogControl c = Make(id, ControlKind::Custom, rect, "", tabStop);
    c.ops = ops;
    // The control's pointer is not const, but the paint, mouse and key code reads it back as a
    // const Grid. It is stored as it is, so the object has to outlive the dialog.
    c.data = const_cast<void*>(data);
    return c;
}

DialogControl MakeEdit(int id, RECT rect) {
    DialogControl c = Make(id, ControlKind::Edit, rect, "", true);
    c.style = ES_NUMBER;
    // Three digits are enough for 255 but also allow 999, so FieldValue has to limit what it
    // reads.
    c.maxLength = 3;
    return c;
}

// Builds the control table in client coordinates of a 448 by 286 area. The grids are on the left,
// the spectrum, bar, preview and number fields on the right.
std::vector<DialogControl> Controls() {
    std::vector<DialogControl> c;
    c.push_back(Make(kBasicLabel, ControlKind::Text, {6, 6, 214, 20}, "&Basic colors:"));
    c.push_back(
        MakeCustom(kBasicGrid, {6, 22, 6 + 8 * kCellW, 22 + 6 * kCellH}, &kGridOps, &kBasic, true));
    c.push_back(Make(kCustomLabel, ControlKind::Text, {6, 160, 214, 174}, "&Custom colors:"));
    c.push_back(MakeCustom(kCustomGrid, {6, 176, 6 + 8 * kCellW, 176 + 2 * kCellH}, &kGridOps,
                           &kCustom, true));
    DialogControl define = Make(kDefineButton, ControlKind::Button, {6, 226, 214, 249},
                                "&Define Custom Colors >>", true);
    define.enabled = false; // the dialog is always fully open
    c.push_back(define);
    DialogControl ok = Make(IDOK, ControlKind::Button, {6, 257, 81, 280}, "OK", true);
    ok.defaultButton = true;
    c.push_back(ok);
    c.push_back(Make(IDCANCEL, ControlKind::Button, {87, 257, 162, 280}, "Cancel", true));
    // The four extra pixels each way are the border that Inner removes, leaving exactly the size
    // of the spectrum bitmap.
    c.push_back(MakeCustom(kSpectrum, {226, 6, 226 + kSpectrumW + 4, 6 + kSpectrumH + 4},
                           &kSpectrumOps, nullptr, false));
    c.push_back(
        MakeCustom(kLumBar, {418, 6, 442, 6 + kSpectrumH + 4}, &kLumBarOps, nullptr, false));
    c.push_back(MakeCustom(kPreview, {226, 178, 290, 214}, &kPreviewOps, nullptr, false));
    c.push_back(Make(kPreviewLabel, ControlKind::Text, {226, 216, 296, 230}, "Color|S&olid"));
    const struct {
        int label, edit;
        const char* text;
        int x, y;
    } fields[] = {
        {kHueLabel, kHueEdit, "Hu&e:", 296, 178},       {kSatLabel, kSatEdit, "&Sat:", 296, 200},
        {kLumLabel, kLumEdit, "&Lum:", 296, 222},       {kRedLabel, kRedEdit, "&Red:", 370, 178},
        {kGreenLabel, kGreenEdit, "&Green:", 370, 200}, {kBlueLabel, kBlueEdit, "Bl&ue:", 370, 222},
    };
    for (const auto& f : fields) {
        c.push_back(Make(f.label, ControlKind::Text, {f.x, f.y + 3, f.x + 40, f.y + 17}, f.text));
        // Label and field together are 72 pixels wide, so the second column ends at 370 + 72 =
        // 442, level with the luminance bar and the wide button below.
        c.push_back(MakeEdit(f.edit, {f.x + 40, f.y, f.x + 72, f.y + 20}));
    }
    c.push_back(
        Make(kAddButton, ControlKind::Button, {226, 257, 442, 280}, "&Add to Custom Colors", true));
    return c;
}

// Reads a number field as a value from 0 to maximum. An empty field counts as 0 but stays empty,
// so the user can clear it and type on.
int FieldValue(HWND dialog, int id, int maximum) {
    DialogControl* c = FindDialogControl(dialog, id);
    if (!c) return 0;
    int value = c->text.empty() ? 0 : std::atoi(c->text.c_str());
    if (value > maximum) {
        value = maximum;
        SetNumber(dialog, id, value); // a value above the range is shown as its maximum
    }
    return value;
}

INT_PTR CALLBACK ColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Has to come first: SetColor and the painting code find the state through this pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* st = reinterpret_cast<ColorState*>(lParam);
        for (int i = 0; i < 48; ++i) {
            // The first match wins. RGB(64, 0, 64) is in the table twice, at 38 and 46, and 38
            // gets the mark. A colour not in the table leaves none.
            if (kBasicColors[i] == st->color) {
                st->basicSelected = i;
                break;
            }
        }
        SetColor(dialog, st->color);
        FocusControl(dialog, IDOK);
        return FALSE; // the focus is set
    }
    case WM_COMMAND: {
        ColorState* st = StateOf(dialog);
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kAddButton:
            // The write goes straight into the array in use, so when the caller supplied one the
            // colour stays there even if the dialog is then cancelled.
            st->custom[st->customSelected] = st->color;
            // Moves on to the next slot, so repeated adding fills the row and starts over after
            // the sixteenth. The current colour does not change.
            st->customSelected = (st->customSelected + 1) % 16;
            InvalidateControl(dialog, kCustomGrid);
            return TRUE;
        case kRedEdit:
        case kGreenEdit:
        case kBlueEdit:
            if (code != EN_CHANGE) return FALSE;
            // All three fields are read, not just the changed one; Refresh keeps the other two in
            // step with the state.
            st->color = RGB(FieldValue(dialog, kRedEdit, 255), FieldValue(dialog, kGreenEdit, 255),
                            FieldValue(dialog, kBlueEdit, 255));
            st->basicSelected = -1;
            // SetColor would do the same but rewrite every field. Here the one being edited has to
            // be passed to Refresh.
            RgbToHsl(st->color, &st->hue, &st->sat, &st->lum);
            Refresh(dialog, id);
            return TRUE;
        case kHueEdit:
        case kSatEdit:
        case kLumEdit:
            if (code != EN_CHANGE) return FALSE;
            st->basicSelected = -1;
            // Like the RGB case, but SetHsl itself takes the field to leave alone.
            SetHsl(dialog, FieldValue(dialog, kHueEdit, kHueMax),
                   FieldValue(dialog, kSatEdit, kSatMax), FieldValue(dialog, kLumEdit, kLumMax),
                   id);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// One value for the whole process, set by ChooseColorA and read by CommDlgExtendedError.
DWORD lastError = 0;

} // namespace
} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

BOOL WINAPI ChooseColorA(LPCHOOSECOLORA choose) {
    if (!choose) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The size is checked before any other member is read, since a structure of another size may
    // be laid out differently.
    if (choose->lStructSize != sizeof(CHOOSECOLORA)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (choose->hwndOwner && !IsWindow(choose->hwndOwner)) {
        lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    // A cancelled dialog also returns FALSE, and this 0 is how the caller tells it from a failure.
    lastError = 0;
    ColorState state;
    // The top byte is cut off so that the value can equal an entry of the basic table. Without
    // CC_RGBINIT the dialog opens on black.
    state.color = (choose->Flags & CC_RGBINIT) ? (choose->rgbResult & 0xFFFFFF) : RGB(0, 0, 0);
    std::fill(std::begin(state.spareCustom), std::end(state.spareCustom), RGB(255, 255, 255));
    // Without the caller's array the dialog works on its own, and nothing is written back.
    state.custom = choose->lpCustColors ? choose->lpCustColors : state.spareCustom;

    DialogLayout layout;
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    layout.exStyle = WS_EX_DLGMODALFRAME;
    layout.caption = "Color";
    layout.font = CreateMessageFont();
    layout.controls = Controls();
    RECT frame{0, 0, 448, 286};
    // The frame rectangle is the client area the controls were laid out for; this grows it by the
    // border and caption.
    AdjustWindowRectEx(&frame, layout.style, FALSE, layout.exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Near the owner's top-left corner, as the classic dialog opens, kept on the work area.
    POINT at{work.left + 20, work.top + 20};
    RECT ownerRect;
    if (choose->hwndOwner && GetWindowRect(choose->hwndOwner, &ownerRect))
        at = POINT{ownerRect.left + 20, ownerRect.top + 20};
    // The left and top limits are applied last, so a dialog larger than the work area still shows
    // its top-left corner.
    at.x = std::max<LONG>(work.left, std::min<LONG>(at.x, work.right - width));
    at.y = std::max<LONG>(work.top, std::min<LONG>(at.y, work.bottom - height));
    layout.rect = RECT{at.x, at.y, at.x + width, at.y + height};

    // The state is a local variable, which works because RunDialog returns only after the dialog
    // has ended. The layout is moved from and must not be used afterwards.
    INT_PTR result = RunDialog(std::move(layout), choose->hwndOwner, ColorProc,
                               reinterpret_cast<LPARAM>(&state));
    // Done before the result is examined, so the bitmap is freed on OK, Cancel and failure alike.
    // It is null if the spectrum was never painted.
    if (state.spectrum) DeleteObject(state.spectrum);
    if (result == -1) {
        lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if (result != IDOK) return FALSE;
    // Reached only on OK; otherwise the caller's colour keeps its old value.
    choose->rgbResult = state.color;
    return TRUE;
}

DWORD WINAPI CommDlgExtendedError(void) {
    return lastError;
}

} // extern "C"

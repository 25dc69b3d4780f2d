// edges.cpp: the filling half of USER32: FillRect, FrameRect, InvertRect and DrawEdge with the
// classic 3-D look. Limits: DrawEdge draws rectangle edges only (no BF_DIAGONAL) and ignores
// BF_SOFT; it paints with plain copies whatever the DC's mix mode.
#include "gdi/gdi_private.h"

namespace plat::gdi {
namespace {

Brush* BrushArgument(HBRUSH handle) {
    if (HBRUSH system = SysColorBrushFromHandle(handle)) handle = system;
    return LookupAs<Brush>(handle, ObjectType::Brush);
}

// PATCOPY of a logical rectangle with a given brush, clipped; ignores the mix mode.
void PaintRect(DC* dc, const DrawTarget& target, Brush* brush, long long l, long long t,
               long long r, long long b) {
    RECT device;
    if (!ClipToDevice(target, l, t, r, b, &device)) return;
    RopRect(dc, target, device, 0xF0, RealizeBrush(dc, brush, target), nullptr);
}

void PaintColor(DC* dc, const DrawTarget& target, COLORREF color, long long l, long long t,
                long long r, long long b) {
    Canvas canvas = CanvasOf(target);
    RECT device;
    if (!canvas.ops || !ClipToDevice(target, l, t, r, b, &device)) return;
    (void)dc;
    SolidMix(target, device, canvas.ops->fromColor(color), R2_COPYPEN);
}

struct EdgeColors {
    COLORREF topLeft, bottomRight;
};

// The classic colours of one ring: raised outer light / dark shadow, raised inner highlight /
// shadow, sunken outer shadow / highlight, sunken inner dark shadow / light.
bool RingColors(UINT edge, bool outer, UINT flags, EdgeColors* colors) {
    UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    if (flags & BF_MONO) {
        if (!(edge & (raised | sunken))) return false;
        COLORREF c = GetSysColor(outer ? COLOR_WINDOWFRAME : COLOR_WINDOW);
        *colors = {c, c};
        return true;
    }
    if (flags & BF_FLAT) {
        if (!(edge & (raised | sunken))) return false;
        COLORREF c = GetSysColor(outer ? COLOR_BTNSHADOW : COLOR_BTNFACE);
        *colors = {c, c};
        return true;
    }
    if (edge & raised) {
        *colors = outer ? EdgeColors{GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)}
                        : EdgeColors{GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)};
        return true;
    }
    if (edge & sunken) {
        *colors = outer ? EdgeColors{GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)}
                        : EdgeColors{GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)};
        return true;
    }
    return false;
}

} // namespace
} // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    DC* dc = LookupDC(handle);
    Brush* brush = BrushArgument(brushHandle);
    if (!dc || !rect || !brush) return 0;
    PaintRect(dc, TargetOf(dc), brush, rect->left, rect->top, rect->right, rect->bottom);
    return 1;
}

int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    DC* dc = LookupDC(handle);
    Brush* brush = BrushArgument(brushHandle);
    if (!dc || !rect || !brush) return 0;
    long long l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    if (l >= r || t >= b) return 1; // nothing to frame
    DrawTarget target = TargetOf(dc);
    PaintRect(dc, target, brush, l, t, r, t + 1);
    if (b - t > 1) PaintRect(dc, target, brush, l, b - 1, r, b);
    PaintRect(dc, target, brush, l, t + 1, l + 1, b - 1);
    if (r - l > 1) PaintRect(dc, target, brush, r - 1, t + 1, r, b - 1);
    return 1;
}

BOOL WINAPI InvertRect(HDC handle, const RECT* rect) {
    DC* dc = LookupDC(handle);
    if (!dc || !rect) return FALSE;
    DrawTarget target = TargetOf(dc);
    RECT device;
    if (ClipToDevice(target, rect->left, rect->top, rect->right, rect->bottom, &device))
        SolidMix(target, device, 0, R2_NOT);
    return TRUE;
}

BOOL WINAPI DrawEdge(HDC handle, LPRECT rect, UINT edge, UINT flags) {
    DC* dc = LookupDC(handle);
    if (!dc || !rect) return FALSE;
    DrawTarget target = TargetOf(dc);
    long long l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // Outer ring first, then the inner one a pixel further in. Within a ring the top and left
    // lines come first and the bottom and right ones over them, so the top-right and
    // bottom-left corners take the bottom-right colour.
    for (int ring = 0; ring < 2; ++ring) {
        EdgeColors colors;
        if (!RingColors(edge, ring == 0, flags, &colors)) continue;
        if (l < r && t < b) {
            if (flags & BF_TOP) PaintColor(dc, target, colors.topLeft, l, t, r, t + 1);
            if (flags & BF_LEFT) PaintColor(dc, target, colors.topLeft, l, t, l + 1, b);
            if (flags & BF_BOTTOM) PaintColor(dc, target, colors.bottomRight, l, b - 1, r, b);
            if (flags & BF_RIGHT) PaintColor(dc, target, colors.bottomRight, r - 1, t, r, b);
        }
        if (flags & BF_LEFT) ++l;
        if (flags & BF_TOP) ++t;
        if (flags & BF_RIGHT) --r;
        if (flags & BF_BOTTOM) --b;
    }
    if ((flags & BF_MIDDLE) && l < r && t < b)
        PaintColor(dc, target, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE), l, t,
                   r, b);
    if (flags & BF_ADJUST) {
        rect->left = static_cast<LONG>(l);
        rect->top = static_cast<LONG>(t);
        rect->right = static_cast<LONG>(r);
        rect->bottom = static_cast<LONG>(b);
    }
    return TRUE;
}

} // extern "C"

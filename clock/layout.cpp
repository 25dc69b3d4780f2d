// layout.cpp: the clock face's layout from the clock area and the display bits. All integer
// steps truncate toward zero; a tiny clock area gives an empty or inverted face on purpose.
#include <windows.h>

#include <math.h>

#include "app/app.h"
#include "clock/clock.h"
#include "settings/settings.h"

ClockLayout clockLayout;

namespace {

// Font height and line count of the text layout, from the shape of the clock area.
INT TextFontHeight(INT w, INT h, DWORD state, INT& lines) {
    bool digital = (state & ST_DIGITAL) != 0;
    bool uptime = (state & ST_UPTIME) != 0;
    if (digital && uptime) {
        lines = 3;
        INT base = w > (3 * h) / 2 ? h : (2 * w) / 3;
        return base / 4;
    }
    if (digital) {
        lines = 2;
        return w > 2 * h ? h / 3 : (w / 2) / 3;
    }
    lines = 1;
    return w > (7 * h) / 2 ? (2 * h) / 3 : (2 * ((2 * w) / 7)) / 3;
}

} // namespace

void ComputeClockLayoutFor(const RECT& r, DWORD state, ClockLayout& layout) {
    INT w = r.right - r.left;
    INT h = r.bottom - r.top;
    layout.centerX = (r.left + r.right) / 2;
    layout.centerY = (r.top + r.bottom) / 2;
    INT m = w < h ? w : h;
    layout.radius = double(m - 8) * 0.475;
    double rootArgument = (layout.radius + 40) * 0.01;
    double s = rootArgument < 0 ? 0.8 : sqrt(rootArgument);
    layout.scale = s < 0.8 ? 0.8 : s;

    if (state & ST_ANALOG) {
        layout.fontHeight = INT(layout.scale * 10);
        INT R = INT(layout.radius);
        layout.faceRect = {layout.centerX - R, layout.centerY - R, layout.centerX + R,
                           layout.centerY + R};
        return;
    }

    INT lines;
    INT F = TextFontHeight(w, h, state, lines);
    if (F < 5) F = 5;
    layout.fontHeight = F;
    // The text block is taken as 5.8 font heights wide and 1.5 font heights a line.
    INT e = INT(w - F * 5.8) / 2;
    INT f = INT(h - (lines * 1.5) * F) / 2;
    INT dx = 2 + (e > 0 ? e : 0);
    INT dy = 2 + (f > 0 ? f : 0);
    layout.faceRect = {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

void ComputeClockLayout(HWND hwnd, ClockLayout& layout) {
    RECT area;
    GetClockRect(hwnd, area);
    ComputeClockLayoutFor(area, settings.state, layout);
}

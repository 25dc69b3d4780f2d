// dial.cpp: the analog dial (60 marks, drawn once per full repaint) and the three bevelled
// hands (drawn every second into the face bitmap). Colours are the system's 3-D colours.
#include <windows.h>

#include <math.h>

#include "clock/clock.h"

// Points in thousandths of R: +x from the centre toward the tip, +y clockwise of it.
const HandShape HAND_SHAPES[3] = {
    {{{-100, -40}, {-100, 40}, {600, 40}, {650, 0}, {600, -40}}}, // hour
    {{{-200, -30}, {-200, 30}, {900, 30}, {950, 0}, {900, -30}}}, // minute
    {{{840, 0}, {840, 0}, {880, 25}, {950, 0}, {880, -25}}},      // second
};

// Highlight, black, face: each pass moves the points on from where the last one left them.
const double BEVEL_STEPS[3] = {-1.0, 2.5, -1.5};

DialMark DialMarkAt(INT angle, double radius) {
    // A position that fails its own threshold falls through to the next test, which the
    // rising thresholds then fail as well.
    if (angle % 90 == 0 && radius > 15) return DialMark::QuarterBar;
    if (angle % 30 == 0 && radius > 27) return DialMark::HourBump;
    if (radius > 53) return DialMark::MinuteDot;
    return DialMark::None;
}

POINT DialMarkPoint(const ClockLayout& layout, INT angle) {
    double radians = angle * RADIANS_PER_DEGREE;
    POINT point;
    point.x = INT(layout.radius * cos(radians)) + layout.centerX;
    point.y = INT(layout.radius * sin(radians)) + layout.centerY;
    return point;
}

RECT QuarterBarRect(INT x, INT y, INT angle, double s) {
    INT hx = INT(3 * s), hy = INT(3 * s), ox = 0, oy = 0;
    switch (angle) {
    case 0:
        hx = INT(6 * s);
        ox = INT(-2 * s);
        break;
    case 90:
        hy = INT(6 * s);
        oy = INT(-2 * s);
        break;
    case 180:
        hx = INT(6 * s);
        ox = INT(2 * s);
        break;
    case 270:
        hy = INT(6 * s);
        oy = INT(2 * s);
        break;
    default:
        break;
    }
    RECT rect = {x, y, x, y};
    InflateRect(&rect, hx, hy);
    OffsetRect(&rect, ox, oy);
    return rect;
}

void DrawQuarterBar(HDC dc, INT x, INT y, INT angle, double scale) {
    RECT rect = QuarterBarRect(x, y, angle, scale);
    DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT); // border only: the backdrop shows through
}

void DrawHourBump(HDC dc, INT x, INT y, HBRUSH highlight, HBRUSH shadow, double s) {
    INT w = INT(3 * s);
    INT c = INT(2 * s);
    SelectObject(dc, highlight);
    PatBlt(dc, INT(x - s), INT(y - s), w, w, PATCOPY);
    PatBlt(dc, x, y, w, w, BLACKNESS);
    SelectObject(dc, shadow);
    PatBlt(dc, x, y, c, c, PATCOPY);
}

void DrawDial(HDC dc, const ClockLayout& layout) {
    COLORREF highlightColor = GetSysColor(COLOR_BTNHIGHLIGHT);
    HBRUSH highlight = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    for (INT angle = 0; angle < 360; angle += 6) {
        POINT p = DialMarkPoint(layout, angle);
        switch (DialMarkAt(angle, layout.radius)) {
        case DialMark::QuarterBar:
            DrawQuarterBar(dc, p.x, p.y, angle, layout.scale);
            break;
        case DialMark::HourBump:
            DrawHourBump(dc, p.x, p.y, highlight, shadow, layout.scale);
            break;
        case DialMark::MinuteDot:
            SetPixel(dc, p.x + 1, p.y + 1, 0x00000000);
            SetPixel(dc, p.x, p.y, highlightColor);
            break;
        case DialMark::None:
            break;
        }
    }
}

void ComputeHandAngles(INT hour, INT minute, INT second, double angles[3]) {
    // The hour stays 0-23: 0:00 and 12:00 point alike but land on different pixels.
    angles[0] = (hour * 30 + minute * 0.5) - 90;
    angles[1] = (second * 0.1 + minute * 6) - 90;
    angles[2] = double(second * 6 - 90);
}

void RotateHand(POINT* points, INT count, double angle, INT radius) {
    double radians = angle * RADIANS_PER_DEGREE;
    double c = cos(radians);
    double s = sin(radians);
    for (INT i = 0; i < count; ++i) {
        double x = points[i].x;
        double y = points[i].y;
        // Multiplying by 0.001 (not dividing by 1000) decides some truncations.
        INT rotatedY = INT(((x * s + y * c) * 0.001 + 1.0) * radius);
        INT rotatedX = INT(((x * c - y * s) * 0.001 + 1.0) * radius);
        points[i].x = rotatedX;
        points[i].y = rotatedY;
    }
}

void OffsetPoints(POINT* points, INT count, INT d) {
    for (INT i = 0; i < count; ++i) {
        points[i].x += d;
        points[i].y += d;
    }
}

INT BevelOffset(double scale, INT pass) {
    return INT(scale * BEVEL_STEPS[pass]);
}

void DrawBeveledPolygon(HDC dc, POINT* points, INT count, const HBRUSH brushes[3],
                        const HPEN pens[3], double scale) {
    for (INT pass = 0; pass < 3; ++pass) {
        SelectObject(dc, brushes[pass]);
        SelectObject(dc, pens[pass]);
        OffsetPoints(points, count, BevelOffset(scale, pass));
        Polygon(dc, points, count);
    }
}

void DrawHands(HDC dc, const SYSTEMTIME& time, INT radius, double scale) {
    const HBRUSH brushes[3] = {GetSysColorBrush(COLOR_BTNHIGHLIGHT),
                               static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                               GetSysColorBrush(COLOR_BTNFACE)};
    const HPEN pens[3] = {CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT)),
                          CreatePen(PS_SOLID, 0, 0x00000000),
                          CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNFACE))};
    double angles[3];
    ComputeHandAngles(time.wHour, time.wMinute, time.wSecond, angles);

    HandShape hands[3] = {HAND_SHAPES[0], HAND_SHAPES[1], HAND_SHAPES[2]};
    for (INT hand = 0; hand < 3; ++hand) { // the second hand last, on top
        RotateHand(hands[hand].points, 5, angles[hand], radius);
        DrawBeveledPolygon(dc, hands[hand].points, 5, brushes, pens, scale);
    }

    SelectObject(dc, GetStockObject(BLACK_PEN));
    for (HPEN pen : pens) DeleteObject(pen);
}

// clock.h: the clock face: layout, analog dial and hands, digital text, per-second refresh.
#pragma once

#include <windows.h>

struct ClockLayout {
    double radius = 0;
    double scale = 0;
    INT centerX = 0;
    INT centerY = 0;
    RECT faceRect = {0, 0, 0, 0};
    INT fontHeight = 0;
};

struct Uptime {
    INT seconds = 0;
    INT minutes = 0;
    INT hours = 0;
};

extern ClockLayout clockLayout;
extern HBITMAP faceBackground;

// Layout.
void ComputeClockLayout(HWND hwnd, ClockLayout& layout);
// The same from a clock area and a state word, without a window.
void ComputeClockLayoutFor(const RECT& clockArea, DWORD state, ClockLayout& layout);

// Analog dial and hands.
struct HandShape {
    POINT points[5];
};
extern const HandShape HAND_SHAPES[3];
extern const double BEVEL_STEPS[3];
void DrawDial(HDC dc, const ClockLayout& layout);
void DrawQuarterBar(HDC dc, INT x, INT y, INT angle, double scale);
void DrawHourBump(HDC dc, INT x, INT y, HBRUSH highlight, HBRUSH shadow, double scale);
void DrawHands(HDC dc, const SYSTEMTIME& time, INT radius, double scale);
void RotateHand(POINT* points, INT count, double angle, INT radius);
void DrawBeveledPolygon(HDC dc, POINT* points, INT count, const HBRUSH brushes[3],
                        const HPEN pens[3], double scale);
void OffsetPoints(POINT* points, INT count, INT d);

// Digital text.
void DrawClockText(HDC dc, const SYSTEMTIME& time, const ClockLayout& layout);
const Uptime& GetUptime();
HFONT CreateClockFont(INT height);
COLORREF BrightenColor(COLORREF color);

// Refresh cycle.
void RefreshClock(HWND hwnd, INT full);
void SaveFaceBackground(HDC dc, const RECT& rect);
void DrawClockFace(HDC dc, const ClockLayout& layout);

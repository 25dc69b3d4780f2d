// clock.h: the clock face: layout, analog dial and hands, digital text, per-second refresh.
// The pure steps (layout, mark points, rotation, bevel offsets, texts) take plain values so
// they test without a window.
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

// Degrees to radians, as the face has always computed it (just below the rounded pi/180).
constexpr double RADIANS_PER_DEGREE = 0.017453292519943278;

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

// What the dial draws at one of its 60 positions.
enum class DialMark { None, QuarterBar, HourBump, MinuteDot };
DialMark DialMarkAt(INT angle, double radius);
POINT DialMarkPoint(const ClockLayout& layout, INT angle);
// The rectangle whose border a quarter bar draws.
RECT QuarterBarRect(INT x, INT y, INT angle, double scale);
// Hour, minute and second hand angles in degrees (0 at three o'clock, clockwise).
void ComputeHandAngles(INT hour, INT minute, INT second, double angles[3]);
// The offset of bevel pass 0, 1 or 2.
INT BevelOffset(double scale, INT pass);

// Digital text.
void DrawClockText(HDC dc, const SYSTEMTIME& time, const ClockLayout& layout);
const Uptime& GetUptime();
HFONT CreateClockFont(INT height);
COLORREF BrightenColor(COLORREF color);

enum : INT { DATE_TEXT_SIZE = 30, UPTIME_TEXT_SIZE = 32, CLOCK_TEXT_SIZE = 72 };
// The date and time of day, "7/17(Sat)\n9:5:7AM"; returns its length.
INT FormatDateText(char* out, const SYSTEMTIME& time);
Uptime UptimeFromTicks(DWORD ticks);
// "27h46m40s"; returns its length.
INT FormatUptimeText(char* out, const Uptime& uptime);
// The date, the separator the state word asks for, and the uptime; returns the length.
INT ComposeClockText(char* out, const char* date, const char* uptime, DWORD state);
// The top of the text inside the dial.
INT AnalogTextTop(INT faceHeight, double scale);

// Refresh cycle.
void RefreshClock(HWND hwnd, INT full);
void SaveFaceBackground(HDC dc, const RECT& rect);
void DrawClockFace(HDC dc, const ClockLayout& layout);

// text.cpp: the clock text: date and time of day, uptime, their composition, the clock font
// and the shadowed or embossed colour passes. Names are fixed English whatever the locale.
#include <windows.h>

#include "clock/clock.h"
#include "settings/settings.h"

namespace {

const char* const WEEKDAY_NAMES[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

Uptime uptime;

void DrawTextPass(HDC dc, COLORREF color, const char* text, INT length, RECT& rect) {
    SetTextColor(dc, color);
    DrawTextA(dc, text, length, &rect, DT_NOCLIP | DT_CENTER);
}

} // namespace

INT FormatDateText(char* out, const SYSTEMTIME& time) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1; the AM or PM suffix tells them apart.
    INT hour12 = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
    // A day number above 6 leaves the parentheses empty instead of reading past the table.
    const char* weekday = time.wDayOfWeek < 7 ? WEEKDAY_NAMES[time.wDayOfWeek] : "";
    return wsprintfA(out, "%d/%d(%s)\n%d:%d:%d%s", int(time.wMonth), int(time.wDay), weekday,
                     hour12, int(time.wMinute), int(time.wSecond), time.wHour < 12 ? "AM" : "PM");
}

// Hours are not folded into days: 90061000 ms is 90061 s, giving 25h1m1s. The 32-bit tick count
// wraps after about 49.7 days, so hours stay at 1193 or below.
Uptime UptimeFromTicks(DWORD ticks) {
    DWORD t = ticks / 1000;
    Uptime result;
    result.seconds = INT(t % 60);
    result.minutes = INT((t / 60) % 60);
    result.hours = INT(t / 3600);
    return result;
}

// The reference is to one shared record, which the next call overwrites.
const Uptime& GetUptime() {
    uptime = UptimeFromTicks(GetTickCount());
    return uptime;
}

INT FormatUptimeText(char* out, const Uptime& value) {
    return wsprintfA(out, "%dh%dm%ds", value.hours, value.minutes, value.seconds);
}

// The date text already holds one line break, so date plus uptime makes three lines. With the
// analog face the break is added even when one part is empty, so uptime alone lands on the second
// line.
INT ComposeClockText(char* out, const char* date, const char* uptimeText, DWORD state) {
    bool bothLines = (state & ST_DIGITAL) && (state & ST_UPTIME);
    const char* separator = (bothLines || (state & ST_ANALOG)) ? "\n" : "";
    return wsprintfA(out, "%s%s%s", date, separator, uptimeText);
}

// The division is in integers before the scale is applied: height 200 and scale 1.2 give 142 -
// 9.6, cut to 132.
INT AnalogTextTop(INT faceHeight, double scale) {
    return INT((5 * faceHeight) / 7 - 8 * scale);
}

COLORREF BrightenColor(COLORREF color) {
    COLORREF result = 0;
    for (INT shift = 0; shift < 24; shift += 8) {
        // Each channel is capped before it is shifted back, so 240 + 40 becomes 255 and cannot
        // carry into the next channel.
        DWORD channel = ((color >> shift) & 0xFF) + 40;
        result |= (channel > 255 ? 255 : channel) << shift;
    }
    return result;
}

HFONT CreateClockFont(INT height) {
    // A negative height asks for the character height, internal leading excluded.
    return CreateFontA(-height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Times New Roman");
}

void DrawClockText(HDC dc, const SYSTEMTIME& time, const ClockLayout& layout) {
    INT fw = layout.faceRect.right - layout.faceRect.left;
    INT fh = layout.faceRect.bottom - layout.faceRect.top;
    RECT rect = {0, 0, fw, fh};
    DWORD state = settings.state;

    // Both parts start empty because the composition reads them even when their display bit is
    // off.
    char date[DATE_TEXT_SIZE] = "";
    char uptimeText[UPTIME_TEXT_SIZE] = "";
    char text[CLOCK_TEXT_SIZE];
    if (state & ST_DIGITAL) FormatDateText(date, time);
    if (state & ST_UPTIME) FormatUptimeText(uptimeText, GetUptime());
    INT length = ComposeClockText(text, date, uptimeText, state);

    HFONT font = CreateClockFont(layout.fontHeight);
    HGDIOBJ previousFont = SelectObject(dc, font);

    if (state & ST_ANALOG) {
        rect.top = AnalogTextTop(fh, layout.scale);
    } else {
        // DT_CALCRECT rewrites the rectangle it is given, so a copy is measured. Its top is 0,
        // which makes its bottom the text height: 60 in a face of 100 gives a top of 20.
        RECT measured = rect;
        DrawTextA(dc, text, length, &measured, DT_CALCRECT | DT_NOCLIP | DT_CENTER);
        rect.top = (fh - measured.bottom) / 2;
    }

    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, 0x00FFFFFF);
    if (layout.fontHeight > 35) {
        // Embossed: light up-left, black down-right, the text between them.
        DrawTextPass(dc, BrightenColor(settings.textColor), text, length, rect);
        // Offsets add up: light at 0, black at +2, then the text at +1.
        OffsetRect(&rect, 2, 2);
        DrawTextPass(dc, 0x00000000, text, length, rect);
        OffsetRect(&rect, -1, -1);
        DrawTextPass(dc, settings.textColor, text, length, rect);
    } else {
        // Shadowed: the text one pixel up-left of its black copy.
        DrawTextPass(dc, 0x00000000, text, length, rect);
        OffsetRect(&rect, -1, -1);
        DrawTextPass(dc, settings.textColor, text, length, rect);
    }

    // The font has to leave the DC before it can be deleted.
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

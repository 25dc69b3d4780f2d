// Clock text: date and time of day, uptime, composition, brightening and the analog top.
#include <gtest/gtest.h>

#include <string>

#include "clock/clock.h"
#include "settings/settings.h"

namespace {

SYSTEMTIME LocalTime(int year, int month, int day, int weekday, int hour, int minute, int second) {
    SYSTEMTIME t = {};
    t.wYear = WORD(year);
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wDayOfWeek = WORD(weekday);
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    t.wSecond = WORD(second);
    return t;
}

TEST(FormatDateText, DateAndTimeOfDay) {
    struct Case {
        SYSTEMTIME time;
        const char* text;
    };
    const Case cases[] = {
        {LocalTime(1999, 7, 17, 6, 0, 0, 0), "7/17(Sat)\n12:0:0AM"},
        {LocalTime(1999, 7, 17, 6, 12, 0, 0), "7/17(Sat)\n12:0:0PM"},
        {LocalTime(1999, 7, 17, 6, 9, 5, 7), "7/17(Sat)\n9:5:7AM"},
        {LocalTime(1999, 7, 17, 6, 13, 0, 9), "7/17(Sat)\n1:0:9PM"},
        {LocalTime(1999, 12, 31, 5, 23, 59, 59), "12/31(Fri)\n11:59:59PM"},
        {LocalTime(2000, 1, 2, 0, 11, 59, 59), "1/2(Sun)\n11:59:59AM"},
        {LocalTime(2000, 1, 3, 1, 10, 8, 30), "1/3(Mon)\n10:8:30AM"},
    };
    for (const Case& c : cases) {
        char text[DATE_TEXT_SIZE];
        INT length = FormatDateText(text, c.time);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(length, INT(strlen(c.text)));
    }
    char longest[DATE_TEXT_SIZE];
    EXPECT_EQ(FormatDateText(longest, LocalTime(1999, 12, 31, 5, 23, 59, 59)), 21);
}

TEST(GetUptime, FromTheTickCount) {
    struct Case {
        DWORD ticks;
        const char* text;
    };
    const Case cases[] = {
        {0, "0h0m0s"},
        {999, "0h0m0s"},
        {59999, "0h0m59s"},
        {3600000, "1h0m0s"},
        {100000000, "27h46m40s"},
        {4294967295u, "1193h2m47s"},
        {4294967295u + 1u, "0h0m0s"}, // the tick count wraps
    };
    for (const Case& c : cases) {
        char text[UPTIME_TEXT_SIZE];
        FormatUptimeText(text, UptimeFromTicks(c.ticks));
        EXPECT_STREQ(text, c.text) << c.ticks;
    }
}

TEST(ComposeClockText, SeparatorByDisplayBits) {
    const char* date = "7/17(Sat)\n9:5:7AM";
    const char* uptime = "27h46m40s";
    struct Case {
        DWORD state;
        const char* text;
    };
    // Each buffer is empty when its bit is clear, as the drawing fills them.
    const Case cases[] = {
        {ST_DIGITAL, "7/17(Sat)\n9:5:7AM"},
        {ST_UPTIME, "27h46m40s"},
        {ST_DIGITAL | ST_UPTIME, "7/17(Sat)\n9:5:7AM\n27h46m40s"},
        {ST_ANALOG | ST_DIGITAL, "7/17(Sat)\n9:5:7AM\n"},
        {ST_ANALOG | ST_UPTIME, "\n27h46m40s"},
        {ST_ANALOG | ST_DIGITAL | ST_UPTIME, "7/17(Sat)\n9:5:7AM\n27h46m40s"},
    };
    for (const Case& c : cases) {
        char text[CLOCK_TEXT_SIZE];
        INT length = ComposeClockText(text, (c.state & ST_DIGITAL) ? date : "",
                                      (c.state & ST_UPTIME) ? uptime : "", c.state);
        EXPECT_STREQ(text, c.text) << std::hex << c.state;
        EXPECT_EQ(length, INT(strlen(c.text)));
    }
}

TEST(BrightenColor, AddsFortyPerChannelCappedAndDropsTheTopByte) {
    struct Case {
        COLORREF in, out;
    };
    const Case cases[] = {
        {0x00D5BE9B, 0x00FDE6C3}, {0x00000000, 0x00282828}, {0x00D7D8D9, 0x00FFFFFF},
        {0x02123456, 0x003A5C7E}, {0x00FFFFFF, 0x00FFFFFF}, {0x00D6D7D8, 0x00FEFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(BrightenColor(c.in), c.out) << std::hex << c.in;
}

TEST(DrawClockText, AnalogTop) {
    struct Case {
        INT faceHeight;
        double scale;
        INT top;
    };
    const Case cases[] = {
        {166, 1.1096170510586074, 109},
        {144, 1.059245014149229, 93},
        {0, 0.8, -6}, // a negative difference truncates toward zero
    };
    for (const Case& c : cases) EXPECT_EQ(AnalogTextTop(c.faceHeight, c.scale), c.top);
}

} // namespace

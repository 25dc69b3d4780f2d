// Clock text: date and time of day, uptime, composition, brightening and the analog top.
#include <gtest/gtest.h>

#include <platform/headless.h>

#include <string>
#include <vector>

#include "clock/clock.h"
#include "settings/settings.h"

namespace {

// Checks the clock's text in two stages. Table-driven tests first pin the pure helpers:
// formatting, composition, brightening and the top offset, with exact strings and numbers. The
// last test then runs DrawClockText into a bitmap and compares it, byte for byte, with a reference
// drawn here from literal texts, tops and passes. Because the reference calls none of the clock's
// helpers, an error in one of them cannot cancel itself out. The drawing test depends on global
// state, so it resets the headless platform once and the settings before each case.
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

// Hours 0 and 12 both print as 12, with AM and PM respectively, and 13 prints as 1PM. Numbers are
// not padded, so 9:05:07 becomes "9:5:7AM". Weekdays count from Sunday as 0.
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
    // Two-digit month, day, hour, minute and second give the longest form: 10 characters, the
    // newline and 10 more. The returned 21 leaves out the terminating zero, which the buffer must
    // also hold.
    char longest[DATE_TEXT_SIZE];
    EXPECT_EQ(FormatDateText(longest, LocalTime(1999, 12, 31, 5, 23, 59, 59)), 21);
}

TEST(GetUptime, FromTheTickCount) {
    struct Case {
        DWORD ticks;
        const char* text;
    };
    // Milliseconds are cut, not rounded: 59999 is still 59s. Hours are not folded into days:
    // 100000000 ms is 100000 s, or 27 h with 2800 s left, which is 46m40s.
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

// A newline joins the two parts when both are shown. With the analog bit it is present even beside
// an empty part, so the date keeps the first line and uptime alone starts on the second. Without
// that bit, a single part gets no newline.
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

// Each channel is capped separately, so no carry reaches its neighbour: in 0x00D7D8D9, D7 + 28 is
// exactly FF, while D8 and D9 would pass it and stay at FF.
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

// The drawn text against a reference drawn from the expected texts, tops and passes alone:
// it catches a wrong composition, placement, pass order, offset or colour.
namespace {

// A case lists its passes in drawing order, and a later pass covers an earlier one where they
// overlap.
struct Pass {
    COLORREF color;
    INT dx, dy; // top-left corner of the pass's rectangle, relative to (0, top)
};

// A COLORREF keeps red in its low byte, so this is red 0x80, green 0x60, blue 0x40. InkedPixels
// spells out the same three bytes and must change along with it.
const COLORREF FACE_FILL = 0x00406080;

// The bitmap stays selected in dc when this returns, and the caller owns it. It is made compatible
// with the screen because a fresh memory DC holds a monochrome bitmap, and one compatible with
// that would lose the colours.
HBITMAP FilledBitmap(HDC dc, INT w, INT h) {
    HDC screen = GetDC(NULL);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(NULL, screen);
    SelectObject(dc, bitmap);
    HBRUSH fill = CreateSolidBrush(FACE_FILL);
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    return bitmap;
}

// The bitmap must not be selected into a DC during the call, as GetDIBits requires. The positive
// height asks for bottom-up rows, which is harmless here because both pictures are read the same
// way.
std::vector<BYTE> BitsOf(HBITMAP bitmap, INT w, INT h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes: a width of 170 needs 510 bytes and takes 512.
    // InkedPixels has to step by the same stride.
    std::vector<BYTE> bits(size_t((w * 3 + 3) & ~3) * h);
    HDC dc = CreateCompatibleDC(NULL);
    GetDIBits(dc, bitmap, 0, h, bits.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    return bits;
}

// Pixels that differ from the fill, so a reference that draws nothing cannot pass.
int InkedPixels(const std::vector<BYTE>& bits, INT w, INT h) {
    const size_t stride = size_t((w * 3 + 3) & ~3);
    int inked = 0;
    for (INT y = 0; y < h; ++y)
        for (INT x = 0; x < w; ++x) {
            const BYTE* p = bits.data() + y * stride + 3 * x; // blue, green, red
            inked += p[0] != 0x40 || p[1] != 0x60 || p[2] != 0x80;
        }
    return inked;
}

TEST(DrawClockText, PassesAndPlacementMatchAReferenceDrawing) {
    plat::headless::Reset();
    // This tick count is what makes the uptime in the expected texts 27h46m40s.
    plat::headless::SetTickCount(100000000);
    const SYSTEMTIME time = LocalTime(1999, 7, 17, 6, 10, 8, 30);
    const COLORREF text = 0x00D5BE9B, light = 0x00FDE6C3;
    struct Case {
        const char* name;
        DWORD state;
        INT faceW, faceH, fontHeight;
        double scale;
        const char* composed;
        INT top; // -1: centred by the measured height
        std::vector<Pass> passes;
    };
    // The neighbouring font heights 35 and 36 pin the switch from the two-pass shadow to the
    // three-pass embossing. The last case sets three lines of height 30 on a face 60 high, so its
    // centred top is negative.
    const Case cases[] = {
        {"default face",
         ST_ANALOG | ST_DIGITAL,
         166,
         166,
         11,
         1.1096170510586074,
         "7/17(Sat)\n10:8:30AM\n",
         109,
         {{0, 0, 0}, {text, -1, -1}}},
        {"analog, height 35: shadow",
         ST_ANALOG | ST_DIGITAL,
         200,
         200,
         35,
         1.0,
         "7/17(Sat)\n10:8:30AM\n",
         134,
         {{0, 0, 0}, {text, -1, -1}}},
        {"analog, height 36: embossed",
         ST_ANALOG | ST_DIGITAL,
         200,
         200,
         36,
         1.0,
         "7/17(Sat)\n10:8:30AM\n",
         134,
         {{light, 0, 0}, {0, 2, 2}, {text, 1, 1}}},
        {"analog with uptime alone",
         ST_ANALOG | ST_UPTIME,
         144,
         144,
         10,
         1.059245014149229,
         "\n27h46m40s",
         93,
         {{0, 0, 0}, {text, -1, -1}}},
        {"digital alone, centred",
         ST_DIGITAL,
         188,
         96,
         33,
         0.9148770409186143,
         "7/17(Sat)\n10:8:30AM",
         -1,
         {{0, 0, 0}, {text, -1, -1}}},
        {"digital and uptime, taller than the face",
         ST_DIGITAL | ST_UPTIME,
         170,
         60,
         30,
         0.9654014708917735,
         "7/17(Sat)\n10:8:30AM\n27h46m40s",
         -1,
         {{0, 0, 0}, {text, -1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = Settings();
        settings.state = c.state;
        ClockLayout layout;
        // The face sits away from the origin while the bitmap is only as large as the face. Text
        // placed by the rectangle's left and top instead of from (0, 0) would therefore land in
        // the wrong spot and fail the comparison.
        layout.faceRect = {17, 23, 17 + c.faceW, 23 + c.faceH};
        layout.fontHeight = c.fontHeight;
        layout.scale = c.scale;

        HDC drawn = CreateCompatibleDC(NULL);
        HBITMAP drawnBitmap = FilledBitmap(drawn, c.faceW, c.faceH);
        DrawClockText(drawn, time, layout);

        HDC reference = CreateCompatibleDC(NULL);
        HBITMAP referenceBitmap = FilledBitmap(reference, c.faceW, c.faceH);
        // A negative height asks for the character height without internal leading; a positive one
        // would select by cell height and give smaller text.
        HFONT font = CreateFontA(-c.fontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Times New Roman");
        HGDIOBJ previous = SelectObject(reference, font);
        INT length = INT(strlen(c.composed));
        INT top = c.top;
        if (top < 0) {
            // DT_CALCRECT draws nothing and only adjusts the rectangle. As its top is 0, the
            // resulting bottom is the height of all lines together.
            RECT measured = {0, 0, c.faceW, c.faceH};
            DrawTextA(reference, c.composed, length, &measured,
                      DT_CALCRECT | DT_NOCLIP | DT_CENTER);
            top = (c.faceH - measured.bottom) / 2;
        }
        // With the default opaque mode, the background box of each later pass would wipe out the
        // passes beneath it.
        SetBkMode(reference, TRANSPARENT);
        for (const Pass& pass : c.passes) {
            // Left and right shift together, so the centred text moves by exactly dx. Moving one
            // edge alone would shift it by only half as much.
            RECT rect = {pass.dx, top + pass.dy, c.faceW + pass.dx, c.faceH + pass.dy};
            SetTextColor(reference, pass.color);
            DrawTextA(reference, c.composed, length, &rect, DT_NOCLIP | DT_CENTER);
        }
        // The font has to be out of the DC before it is deleted.
        SelectObject(reference, previous);
        DeleteObject(font);

        DeleteDC(drawn); // frees the bitmaps for reading
        DeleteDC(reference);
        std::vector<BYTE> got = BitsOf(drawnBitmap, c.faceW, c.faceH);
        std::vector<BYTE> want = BitsOf(referenceBitmap, c.faceW, c.faceH);
        // Two blank pictures would be equal, so the reference must first show that it has text on
        // it.
        EXPECT_GT(InkedPixels(want, c.faceW, c.faceH), 50);
        EXPECT_TRUE(got == want) << InkedPixels(got, c.faceW, c.faceH) << " inked pixels drawn, "
                                 << InkedPixels(want, c.faceW, c.faceH) << " in the reference";
        DeleteObject(drawnBitmap);
        DeleteObject(referenceBitmap);
    }
}

} // namespace

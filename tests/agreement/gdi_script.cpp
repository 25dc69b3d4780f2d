// gdi_script.cpp: one fixed script of the drawing the clock does (pattern brushes, SRCAND,
// inverted frames, the bevelled hands and the dial marks through the clock's own dial code,
// 3-D edges, DIB round trips, DIB sections) and of fills and copies with negative extents,
// each step into a memory bitmap whose pixels are then written out through a 32-bit GetDIBits.
// Built against the platform layer and against real Win32, so that the two outputs can be
// compared. No text: fonts differ between the two by design.
//
// Output (text): "syscolor NAME RRGGBB" lines, then per step "step NAME W H COLORS" (COLORS:
// the system colours the step draws with, comma-separated, or "-") followed by H rows of W
// hexadecimal RRGGBB values.
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "backdrop/backdrop.h"
#include "clock/clock.h"
#include "settings/settings.h"

namespace {

FILE* out;
HDC screen;

struct SysColorName {
    int index;
    const char* name;
};
const SysColorName SYS_COLORS[] = {
    {COLOR_BTNFACE, "BTNFACE"},           {COLOR_BTNSHADOW, "BTNSHADOW"},
    {COLOR_BTNHIGHLIGHT, "BTNHIGHLIGHT"}, {COLOR_3DLIGHT, "3DLIGHT"},
    {COLOR_3DDKSHADOW, "3DDKSHADOW"},
};

// Edges draw with the four 3-D colours; the hands and marks with highlight, shadow and face.
const char EDGE_COLORS[] = "BTNHIGHLIGHT,BTNSHADOW,3DLIGHT,3DDKSHADOW";
const char DIAL_COLORS[] = "BTNHIGHLIGHT,BTNSHADOW,BTNFACE,3DLIGHT,3DDKSHADOW";

struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    int width;
    int height;
};

// A background whose every channel varies differently with x and y, so raster operations
// and misplaced pixels show.
COLORREF GradientAt(int x, int y) {
    return RGB((x * 9 + y * 2) & 0xFF, (y * 11 + x) & 0xFF, ((x + y) * 5 + 17) & 0xFF);
}

void FillInfo(BITMAPINFO& info, int width, int height, int bits) {
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bits);
    info.bmiHeader.biCompression = BI_RGB;
}

// Writes the gradient into a bitmap that is not selected anywhere (32-bit, top-down).
void PutGradient(HBITMAP bitmap, int width, int height) {
    DWORD* pixels = new DWORD[size_t(width) * height];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = GradientAt(x, y);
            pixels[y * width + x] =
                (DWORD(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    BITMAPINFO info;
    FillInfo(info, width, -height, 32);
    SetDIBits(screen, bitmap, 0, UINT(height), pixels, &info, DIB_RGB_COLORS);
    delete[] pixels;
}

Canvas NewCanvas(int width, int height, bool gradient) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.bitmap = CreateCompatibleBitmap(screen, width, height);
    if (gradient) PutGradient(canvas.bitmap, width, height);
    canvas.dc = CreateCompatibleDC(screen);
    canvas.previous = SelectObject(canvas.dc, canvas.bitmap);
    if (!gradient) PatBlt(canvas.dc, 0, 0, width, height, BLACKNESS);
    return canvas;
}

// Writes the canvas as one step and releases it.
void EmitStep(Canvas& canvas, const char* name, const char* colors) {
    SelectObject(canvas.dc, canvas.previous); // GetDIBits wants the bitmap deselected
    const int w = canvas.width, h = canvas.height;
    DWORD* pixels = new DWORD[size_t(w) * h];
    memset(pixels, 0xAB, size_t(w) * h * 4);
    BITMAPINFO info;
    FillInfo(info, w, -h, 32);
    GetDIBits(screen, canvas.bitmap, 0, UINT(h), pixels, &info, DIB_RGB_COLORS);
    fprintf(out, "step %s %d %d %s\n", name, w, h, colors ? colors : "-");
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            fprintf(out, x ? " %06lx" : "%06lx", (unsigned long)(pixels[y * w + x] & 0xFFFFFF));
        fputc('\n', out);
    }
    delete[] pixels;
    DeleteDC(canvas.dc);
    DeleteObject(canvas.bitmap);
}

// [SECTION] DIB round trips

void DibRoundTrips() {
    Canvas plain = NewCanvas(45, 31, true);
    EmitStep(plain, "dib_32_top_down", NULL);

    // 24-bit bottom-up rows padded to 4 bytes, as the tint reads and writes them.
    const int widths[] = {5, 8, 13};
    for (int width : widths) {
        Canvas canvas = NewCanvas(width, 7, false);
        SelectObject(canvas.dc, canvas.previous);
        const int stride = (width * 3 + 3) & ~3;
        BYTE* rows = new BYTE[size_t(stride) * 7];
        memset(rows, 0x5A, size_t(stride) * 7); // padding bytes must be ignored
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < width; ++x) {
                COLORREF c = GradientAt(x * 3, y * 5);
                BYTE* p = rows + (6 - y) * stride + x * 3; // bottom-up
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
        BITMAPINFO info;
        FillInfo(info, width, 7, 24);
        SetDIBits(screen, canvas.bitmap, 0, 7, rows, &info, DIB_RGB_COLORS);
        delete[] rows;
        char name[40];
        snprintf(name, sizeof name, "dib_24_bottom_up_w%d", width);
        canvas.previous = SelectObject(canvas.dc, canvas.bitmap);
        EmitStep(canvas, name, NULL);
    }

    // The real modes' tint: GetDIBits 24, the clock's pixel rule, SetDIBits 24.
    const DWORD modes[] = {ST_REAL_A, ST_REAL_B};
    for (DWORD mode : modes) {
        Canvas canvas = NewCanvas(36, 21, true);
        SelectObject(canvas.dc, canvas.previous);
        BYTE* buffer = new BYTE[36 * 21 * 3];
        BITMAPINFO info;
        FillInfo(info, 36, 21, 24);
        GetDIBits(canvas.dc, canvas.bitmap, 0, 21, buffer, &info, DIB_RGB_COLORS);
        TintPixels(buffer, 36 * 21 * 3, mode, 108, 182, 255);
        SetDIBits(canvas.dc, canvas.bitmap, 0, 21, buffer, &info, DIB_RGB_COLORS);
        delete[] buffer;
        canvas.previous = SelectObject(canvas.dc, canvas.bitmap);
        EmitStep(canvas, mode == ST_REAL_A ? "tint_real_a" : "tint_real_b", NULL);
    }
}

// [SECTION] Fast pattern and raster operations

void FillPattern(HDC dc, int x, int y, int w, int h, DWORD state) {
    const FastColors colors = FastPatternColors(state);
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, FAST_PATTERN);
    HBRUSH brush = CreatePatternBrush(pattern);
    SetTextColor(dc, colors.foreground);
    SetBkColor(dc, colors.background);
    HGDIOBJ previous = SelectObject(dc, brush);
    PatBlt(dc, x, y, w, h, PATCOPY);
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteObject(pattern);
}

struct PatternCase {
    const char* name;
    DWORD state;
};
const PatternCase PATTERN_CASES[] = {
    {"cyan_light", ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_LIGHT},
    {"cyan_dark", ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_DARK},
    {"red_normal", ST_FAST_RED},
    {"white_normal", 0},
    {"yellow_light_and_dark", ST_FAST_RED | ST_FAST_GREEN | ST_FAST_LIGHT | ST_FAST_DARK},
};

void PatternsAndRasterOps() {
    char name[64];
    for (const PatternCase& c : PATTERN_CASES) {
        // The clock's capture: a padded black bitmap, the pattern over the shown columns, then
        // the screen ANDed in.
        Canvas canvas = NewCanvas(40, 23, false);
        FillPattern(canvas.dc, 0, 0, 37, 23, c.state);
        snprintf(name, sizeof name, "fast_pattern_%s", c.name);
        EmitStep(canvas, name, NULL);

        Canvas source = NewCanvas(60, 40, true);
        Canvas target = NewCanvas(40, 23, false);
        FillPattern(target.dc, 0, 0, 37, 23, c.state);
        BitBlt(target.dc, 0, 0, 37, 23, source.dc, 11, 7, SRCAND);
        snprintf(name, sizeof name, "srcand_%s", c.name);
        EmitStep(target, name, NULL);
        DeleteDC(source.dc);
        DeleteObject(source.bitmap);
    }

    // The pattern stays anchored at the bitmap's origin wherever the fill starts.
    Canvas offset = NewCanvas(24, 19, true);
    FillPattern(offset.dc, 3, 5, 17, 9, ST_FAST_RED | ST_FAST_BLUE | ST_FAST_DARK);
    EmitStep(offset, "fast_pattern_offset_fill", NULL);

    // Copies inside the bitmap and past its edges, and the black fill.
    Canvas source = NewCanvas(50, 30, true);
    Canvas copy = NewCanvas(32, 20, false);
    BitBlt(copy.dc, -4, 3, 20, 30, source.dc, 9, 2, SRCCOPY);
    BitBlt(copy.dc, 20, -2, 30, 10, source.dc, 0, 0, SRCCOPY);
    PatBlt(copy.dc, 5, 15, 10, 3, BLACKNESS);
    EmitStep(copy, "srccopy_clipped_and_blackness", NULL);
    DeleteDC(source.dc);
    DeleteObject(source.bitmap);

    // Fills with negative extents, inside and past every edge, with a solid colour, with the
    // pattern (still anchored at the origin) and with an inverting raster operation.
    Canvas negative = NewCanvas(40, 30, true);
    PatBlt(negative.dc, 8, 6, -5, 4, BLACKNESS);
    PatBlt(negative.dc, 20, 9, 6, -7, WHITENESS);
    PatBlt(negative.dc, 14, 20, -1, -1, BLACKNESS);
    PatBlt(negative.dc, 2, 25, -9, -3, WHITENESS);
    PatBlt(negative.dc, 41, 31, -4, -6, BLACKNESS);
    PatBlt(negative.dc, 30, 4, 0, -3, BLACKNESS);
    PatBlt(negative.dc, 36, 20, -12, -9, DSTINVERT);
    FillPattern(negative.dc, 18, 29, -7, -5, ST_FAST_GREEN | ST_FAST_LIGHT);
    EmitStep(negative, "patblt_negative_extents", NULL);

    // Copies with negative extents: the source moves with the mirrored rectangle.
    Canvas from = NewCanvas(50, 30, true);
    Canvas mirrored = NewCanvas(40, 30, false);
    BitBlt(mirrored.dc, 12, 9, -10, 7, from.dc, 30, 12, SRCCOPY);
    BitBlt(mirrored.dc, 20, 28, 15, -12, from.dc, 3, 20, SRCCOPY);
    BitBlt(mirrored.dc, 3, 29, -8, -6, from.dc, 44, 8, SRCCOPY);
    BitBlt(mirrored.dc, 39, 8, -5, -9, NULL, 0, 0, WHITENESS);
    EmitStep(mirrored, "bitblt_negative_extents", NULL);
    DeleteDC(from.dc);
    DeleteObject(from.bitmap);
}

// [SECTION] Inverted frames (the drag frame: two outlines 5 pixels apart)

void DrawInvertedFrame(HDC dc, const RECT& r) {
    const int oldMode = SetROP2(dc, R2_NOT);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    Rectangle(dc, r.left + 5, r.top + 5, r.right - 5, r.bottom - 5);
    SelectObject(dc, oldBrush);
    SetROP2(dc, oldMode);
}

void InvertedFrames() {
    const RECT inside = {3, 4, 41, 30};
    const RECT pastEdges = {-6, 20, 30, 50};
    const RECT thin = {10, 2, 22, 14}; // inner outline of 2 x 2

    Canvas once = NewCanvas(48, 36, true);
    DrawInvertedFrame(once.dc, inside);
    DrawInvertedFrame(once.dc, pastEdges);
    DrawInvertedFrame(once.dc, thin);
    EmitStep(once, "not_frame_once", NULL);

    Canvas twice = NewCanvas(48, 36, true);
    for (int pass = 0; pass < 2; ++pass) {
        DrawInvertedFrame(twice.dc, inside);
        DrawInvertedFrame(twice.dc, pastEdges);
        DrawInvertedFrame(twice.dc, thin);
    }
    EmitStep(twice, "not_frame_twice_restores", NULL);
}

// [SECTION] Edges

void DrawEdgeStep(const char* name, UINT edge, const RECT* rects, int count) {
    Canvas canvas = NewCanvas(48, 36, true);
    for (int i = 0; i < count; ++i) {
        RECT r = rects[i];
        DrawEdge(canvas.dc, &r, edge, BF_RECT);
    }
    EmitStep(canvas, name, EDGE_COLORS);
}

void Edges() {
    // Rectangles the 2-pixel border fits in: the frame, the inner edge, quarter bars (4 x 4 at
    // the smallest scale), a 3 x 3 one and one past the bitmap's corner.
    const RECT fitting[] = {{1, 1, 39, 27},   {42, 2, 45, 5},  {41, 8, 45, 12},
                            {40, 14, 48, 18}, {-3, 29, 8, 40}, {20, 29, 30, 33}};
    // Rectangles smaller than the border on one side, empty or inverted (the inner edge of a
    // window at its smallest size has an inverted clock area).
    const RECT tooSmall[] = {
        {2, 2, 3, 3}, {6, 2, 11, 4}, {14, 2, 14, 6}, {20, 2, 23, 4}, {30, 8, 26, 4}};
    DrawEdgeStep("edge_raised", EDGE_RAISED, fitting, 6);
    DrawEdgeStep("edge_sunken", EDGE_SUNKEN, fitting, 6);
    DrawEdgeStep("edge_raised_too_small", EDGE_RAISED, tooSmall, 5);
    DrawEdgeStep("edge_sunken_too_small", EDGE_SUNKEN, tooSmall, 5);
}

// [SECTION] Dial marks and hands (the clock's own drawing code)

// The face of a square clock area of the given side, as the clock lays it out.
ClockLayout SquareFace(INT side) {
    ClockLayout layout;
    layout.centerX = side / 2;
    layout.centerY = side / 2;
    layout.radius = double(side - 8) * 0.475;
    const double s = sqrt((layout.radius + 40) * 0.01);
    layout.scale = s < 0.8 ? 0.8 : s;
    return layout;
}

void Dials() {
    const INT sides[] = {200, 96, 60, 40};
    char name[40];
    for (INT side : sides) {
        const ClockLayout layout = SquareFace(side);
        Canvas canvas = NewCanvas(side, side, true);
        DrawDial(canvas.dc, layout);
        snprintf(name, sizeof name, "dial_marks_%d", side);
        EmitStep(canvas, name, DIAL_COLORS);
    }
}

void Hands() {
    struct HandCase {
        WORD hour, minute, second;
        INT side;
    };
    const HandCase cases[] = {
        {10, 8, 30, 200}, {3, 0, 0, 200}, {23, 59, 59, 200}, {6, 30, 45, 96}, {0, 0, 15, 40},
    };
    char name[48];
    for (const HandCase& c : cases) {
        const ClockLayout layout = SquareFace(c.side);
        const INT radius = INT(layout.radius);
        Canvas canvas = NewCanvas(2 * radius, 2 * radius, true);
        SYSTEMTIME time;
        memset(&time, 0, sizeof(time));
        time.wHour = c.hour;
        time.wMinute = c.minute;
        time.wSecond = c.second;
        DrawHands(canvas.dc, time, radius, layout.scale);
        snprintf(name, sizeof name, "hands_%02d%02d%02d_r%d", c.hour, c.minute, c.second, radius);
        EmitStep(canvas, name, DIAL_COLORS);
    }
}

// [SECTION] DIB sections: the rows GDI draws and the program writes, top-down and bottom-up

// Writes `height` rows of the section's memory, in memory order, as one step.
void EmitSectionMemory(const char* name, const DWORD* bits, int width, int height) {
    fprintf(out, "step %s %d %d -\n", name, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            fprintf(out, x ? " %06lx" : "%06lx", (unsigned long)(bits[y * width + x] & 0xFFFFFF));
        fputc('\n', out);
    }
}

void DibSections() {
    const int width = 9, height = 6;
    const int signs[] = {-1, 1};
    for (int sign : signs) {
        BITMAPINFO info;
        FillInfo(info, width, sign * height, 32);
        void* memory = NULL;
        HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &memory, NULL, 0);
        DWORD* bits = static_cast<DWORD*>(memory);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ previous = SelectObject(dc, section);
        // GDI draws: the memory shows where the rows went.
        PatBlt(dc, 0, 0, width, height, BLACKNESS);
        SetPixel(dc, 1, 0, RGB(255, 0, 0));
        SetPixel(dc, 7, 5, RGB(0, 255, 0));
        RECT box = {3, 1, 6, 4};
        FillRect(dc, &box, (HBRUSH)GetStockObject(WHITE_BRUSH));
        GdiFlush();
        EmitSectionMemory(sign < 0 ? "dib_section_top_down_drawn" : "dib_section_bottom_up_drawn",
                          bits, width, height);
        // The program writes: GDI reads the rows back from the same memory.
        for (int i = 0; i < width * height; ++i) {
            const COLORREF c = GradientAt(i % width * 7, i / width * 13);
            bits[i] = (DWORD(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
        Canvas copy = NewCanvas(width, height, false);
        BitBlt(copy.dc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        EmitStep(copy, sign < 0 ? "dib_section_top_down_written" : "dib_section_bottom_up_written",
                 NULL);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(section);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gdi_script OUTPUT\n");
        return 2;
    }
    out = fopen(argv[1], "wb");
    if (out == NULL) {
        fprintf(stderr, "gdi_script: cannot write %s\n", argv[1]);
        return 1;
    }
    screen = GetDC(NULL);
    for (const SysColorName& c : SYS_COLORS) {
        COLORREF v = GetSysColor(c.index);
        fprintf(out, "syscolor %s %02x%02x%02x\n", c.name, GetRValue(v), GetGValue(v),
                GetBValue(v));
    }
    DibRoundTrips();
    DibSections();
    PatternsAndRasterOps();
    InvertedFrames();
    Edges();
    Dials();
    Hands();
    ReleaseDC(NULL, screen);
    return fclose(out) == 0 ? 0 : 1;
}

// The window's own chrome as it lands on the screen: the raised edge on the frame and the
// sunken edge around the clock area (or nothing), the name on the title strip in each of its
// looks and activation states, the strip's capture taken even when nothing shows it, and no
// GDI object left behind by any of it.
#include "backdrop_desktop.h"

#include <platform/surface.h>

#include <string>
#include <vector>

namespace {

using scene::Hex;

constexpr COLORREF kSentinel = 0x00123457; // a colour DrawEdge never uses

// Where DrawEdge puts its pixels for a rectangle of this size: drawn on a bitmap filled with
// the sentinel, every other pixel is the edge.
std::vector<COLORREF> EdgeReference(int width, int height, UINT edge) {
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ kept = SelectObject(dc, bitmap);
    HBRUSH fill = CreateSolidBrush(kSentinel);
    RECT rect = {0, 0, width, height};
    FillRect(dc, &rect, fill);
    DrawEdge(dc, &rect, edge, BF_RECT);
    std::vector<COLORREF> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = GetPixel(dc, x, y);
    SelectObject(dc, kept);
    DeleteObject(fill);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// The caption font, as the platform gives it.
LOGFONTA CaptionFont() {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics.lfCaptionFont;
}

// The text extent of `text` in the caption font.
SIZE CaptionTextExtent(const char* text) {
    const LOGFONTA caption = CaptionFont();
    HDC dc = CreateCompatibleDC(NULL);
    HFONT font = CreateFontIndirectA(&caption);
    HGDIOBJ kept = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    SelectObject(dc, kept);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
}

// The pixels that the glyphs of `text` cover when drawn in the caption font at (x, y), on an
// area of width × height: true where a glyph is.
std::vector<bool> CaptionInk(const char* text, int x, int y, int width, int height) {
    const LOGFONTA caption = CaptionFont();
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ keptBitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    HFONT font = CreateFontIndirectA(&caption);
    HGDIOBJ keptFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, x, y, text, lstrlenA(text));
    std::vector<bool> ink(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ink[size_t(row) * width + column] = GetPixel(dc, column, row) != 0;
    SelectObject(dc, keptFont);
    SelectObject(dc, keptBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

class Chrome : public ClockDesktopTest {
  protected:
    COLORREF WindowPixel(int x, int y) const {
        const RECT window = WindowRect(hwnd);
        return scene::desk::ScreenPixel(window.left + x, window.top + y);
    }
    COLORREF WallpaperAtWindow(int x, int y) const {
        const RECT window = WindowRect(hwnd);
        return scene::NoiseAt(window.left + x, window.top + y);
    }
    // Ends the window and takes its quit message, so the next window's message loop runs.
    void Stop() {
        Destroy();
        MSG msg;
        while (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    void Deactivate() {
        OpenOtherWindow();
        ASSERT_FALSE(settings.state & ST_ACTIVE);
    }
};

// The outer edge: a raised 2-pixel border on the outside of the whole window, or nothing at
// all on the frame when it is off or the window is maximized.
TEST_F(Chrome, OuterEdgeOnTheFrameOnlyWhenOnAndNotMaximized) {
    const struct {
        const char* name;
        DWORD state;
        bool maximized;
        bool drawn;
    } kCases[] = {
        {"on", ST_DEFAULT, false, true},
        {"off", ST_DEFAULT & ~DWORD(ST_OUTER_EDGE), false, false},
        {"maximized", ST_DEFAULT, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        settings = Settings();
        Start(c.state);
        if (c.maximized) {
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            scene::desk::RunFor(300);
        }
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
        const RECT window = WindowRect(hwnd);
        const int width = window.right - window.left, height = window.bottom - window.top;
        const std::vector<COLORREF> edge = EdgeReference(width, height, EDGE_RAISED);
        long edgePixels = 0, wrong = 0;
        std::string first;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF reference = edge[size_t(y) * width + x];
                if (reference == kSentinel) continue;
                ++edgePixels;
                const COLORREF expected = c.drawn ? reference : WallpaperAtWindow(x, y);
                if (WindowPixel(x, y) != expected && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                            Hex(WindowPixel(x, y)) + " instead of " + Hex(expected);
            }
        EXPECT_EQ(edgePixels, 2L * 2 * (width + height) - 16) << "a 2-pixel ring";
        EXPECT_EQ(wrong, 0) << first;
        Stop();
    }
}

// The sunken edge covers the outer 2 pixels of the clock area itself, after everything else.
TEST_F(Chrome, InnerEdgeOnTheClockAreaOnlyWhenOnAndNotMaximized) {
    const struct {
        const char* name;
        DWORD state;
        bool maximized;
        bool drawn;
    } kCases[] = {
        {"both edges", ST_DEFAULT, false, true},
        {"inner edge alone", ST_DEFAULT & ~DWORD(ST_OUTER_EDGE), false, true},
        {"off", ST_DEFAULT & ~DWORD(ST_INNER_EDGE), false, false},
        {"maximized", ST_DEFAULT, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        settings = Settings();
        Start(c.state);
        if (c.maximized) {
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            scene::desk::RunFor(300);
        }
        const RECT area = ClockArea();
        const int width = area.right - area.left, height = area.bottom - area.top;
        const std::vector<COLORREF> edge = EdgeReference(width, height, EDGE_SUNKEN);
        long matching = 0, edgePixels = 0;
        std::string first;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF reference = edge[size_t(y) * width + x];
                if (reference == kSentinel) continue;
                ++edgePixels;
                const COLORREF shown = ClientPixel(area.left + x, area.top + y);
                if (shown == reference)
                    ++matching;
                else if (c.drawn && first.empty())
                    first = "(" + std::to_string(area.left + x) + ", " +
                            std::to_string(area.top + y) + ") " + Hex(shown) + " instead of " +
                            Hex(reference);
            }
        if (c.drawn)
            EXPECT_EQ(matching, edgePixels) << first;
        else // the tinted backdrop there matches the edge's few colours only by chance
            EXPECT_LT(matching, edgePixels / 10);
        Stop();
    }
}

// The name on the strip. Translucent look: "Vitrane2" from (5, 2) in the caption text colour
// over the tinted capture. Plain look: " Vitrane2 " embossed from (2, 1) on an opaque box,
// its face in the label colour with a black shadow one pixel right and down.
struct TitleLookCase {
    const char* name;
    DWORD state;
    bool active;
    bool embossed;
    COLORREF textOrFace; // translucent: the name's colour; embossed: the face
    COLORREF box;        // embossed only
};

void PrintTo(const TitleLookCase& c, std::ostream* os) {
    *os << c.name;
}

class TitleLook : public Chrome, public ::testing::WithParamInterface<TitleLookCase> {};

constexpr DWORD kChrome = ST_OUTER_EDGE | ST_INNER_EDGE | ST_TITLE_BAR | ST_TITLE_TEXT | ST_ANALOG;

TEST_P(TitleLook, NameIsDrawnInItsLookAndColours) {
    const TitleLookCase& c = GetParam();
    Start(c.state);
    if (!c.active) Deactivate();
    const RECT area = ClockArea();
    if (!c.embossed) {
        // Exactly the glyphs of the name at (5, 2) are in the text colour; every other pixel
        // of the strip is the capture tinted by the caption colour.
        const TitleBackdrop& t = titleBackdrop;
        const int width = t.titleX + t.titleW, height = t.titleY + t.titleH;
        const std::vector<bool> ink = CaptionInk("Vitrane2", 5, 2, width, height);
        const COLORREF caption =
            GetSysColor(c.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        long textPixels = 0, wrong = 0;
        std::string first;
        for (int y = t.titleY; y < height; ++y)
            for (int x = t.titleX; x < width; ++x) {
                const bool glyph = ink[size_t(y) * width + x];
                textPixels += glyph;
                const COLORREF expected =
                    glyph ? c.textOrFace
                          : scene::Tinted(WallpaperBehind(x, y), settings.state, caption);
                const COLORREF shown = ClientPixel(x, y);
                if (shown != expected && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(shown) +
                            " instead of " + Hex(expected);
            }
        EXPECT_GT(textPixels, 20) << "the name lies on the strip";
        EXPECT_EQ(wrong, 0) << wrong << " strip pixels wrong, first " << first;
        return;
    }
    const SIZE extent = CaptionTextExtent(" Vitrane2 ");
    const RECT box = {2, 1, 2 + extent.cx, 1 + extent.cy};
    long face = 0, shadow = 0, other = 0;
    std::string first;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const COLORREF shown = ClientPixel(x, y);
            if (shown == c.textOrFace) {
                ++face;
                // The shadow lies one pixel right and down of every face pixel, under the face
                // where the glyph goes on.
                const COLORREF below = ClientPixel(x + 1, y + 1);
                if (below != c.textOrFace && below != 0 && first.empty())
                    first =
                        "no shadow below (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            } else if (shown == 0) {
                ++shadow;
            } else if (shown != c.box) {
                if (other++ == 0 && first.empty())
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(shown);
            }
        }
    EXPECT_EQ(ClientPixel(2, 1), c.box) << "the box starts at (2, 1)";
    EXPECT_EQ(ClientPixel(box.right - 1, box.bottom - 1), c.box) << "the box ends after the space";
    EXPECT_NE(ClientPixel(1, 1), c.box);
    EXPECT_NE(ClientPixel(2, 0), c.box);
    EXPECT_GT(face, 20);
    EXPECT_GT(shadow, 10);
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(first.empty()) << first;
    // The strip itself is not painted in this look: beyond the box it keeps the wallpaper.
    if (area.top > box.bottom + 1) {
        EXPECT_EQ(Hex(ClientPixel(100, box.bottom)), Hex(WallpaperBehind(100, box.bottom)));
    }
    EXPECT_EQ(Hex(ClientPixel(area.right - 3, 3)), Hex(WallpaperBehind(area.right - 3, 3)));
}

INSTANTIATE_TEST_SUITE_P(
    Scene, TitleLook,
    ::testing::Values(TitleLookCase{"TranslucentActive", kChrome | ST_TRANSLUCENT_TITLE | ST_REAL_A,
                                    true, false, RGB(255, 255, 255), 0},
                      TitleLookCase{"TranslucentInactiveRealB",
                                    kChrome | ST_TRANSLUCENT_TITLE | ST_REAL_B, false, false,
                                    RGB(192, 192, 192), 0},
                      TitleLookCase{"FastModeEmbossedActive",
                                    kChrome | ST_TRANSLUCENT_TITLE | ST_FAST_GREEN, true, true,
                                    0x00FFB775, 0x00A08000},
                      TitleLookCase{"FastModeEmbossedInactive", kChrome | ST_FAST_GREEN, false,
                                    true, RGB(192, 192, 192), RGB(128, 128, 128)},
                      TitleLookCase{"TranslucentOffEmbossed", kChrome | ST_REAL_A, true, true,
                                    0x00FFB775, 0x00A08000}),
    [](const auto& info) { return std::string(info.param.name); });

// Read back the stored capture of the strip, pixel by pixel.
COLORREF TitleCapturePixel(int x, int y) {
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ kept = SelectObject(dc, titleBackdrop.titleBitmap);
    const COLORREF pixel = GetPixel(dc, x, y);
    SelectObject(dc, kept);
    DeleteDC(dc);
    return pixel;
}

// Whenever the translucent title bit is set, each full repaint captures the strip afresh, also
// when nothing shows it (fast mode, or the title bar off); without the bit it is left alone.
TEST_F(Chrome, TitleIsCapturedWheneverTheTranslucentBitIsSet) {
    const struct {
        const char* name;
        DWORD state;
        bool captured;
    } kCases[] = {
        {"fast mode", ST_DEFAULT & ~DWORD(ST_REAL_MASK), true},
        {"title bar off", ST_DEFAULT & ~DWORD(ST_TITLE_BAR), true},
        {"translucent title off", ST_DEFAULT & ~DWORD(ST_TRANSLUCENT_TITLE), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        settings = Settings();
        scene::desk::LoadWallpaperPng(wallpaperFile);
        Start(c.state);
        if (!c.captured) {
            EXPECT_EQ(titleBackdrop.titleBitmap, nullptr);
            Stop();
            continue;
        }
        ASSERT_NE(titleBackdrop.titleBitmap, nullptr);
        const TitleBackdrop& t = titleBackdrop;
        EXPECT_EQ(Hex(TitleCapturePixel(0, 0)), Hex(WallpaperBehind(t.titleX, 0)));
        EXPECT_EQ(Hex(TitleCapturePixel(t.titleW - 1, t.titleH - 1)),
                  Hex(WallpaperBehind(t.titleX + t.titleW - 1, t.titleH - 1)));
        scene::desk::SetWallpaperColor(0x00406080);
        InvalidateRect(hwnd, NULL, FALSE);
        scene::desk::RunFor(200);
        EXPECT_EQ(Hex(TitleCapturePixel(0, 0)), Hex(0x00406080)) << "captured again";
        Stop();
        // The window's end releases the long-lived bitmaps once a process; free later ones here.
        if (titleBackdrop.titleBitmap) DeleteObject(titleBackdrop.titleBitmap);
        titleBackdrop.titleBitmap = nullptr;
    }
}

// Every look of the chrome, repainted, activated and deactivated and its frame painted, leaves
// as many GDI objects alive as before: only the two long-lived bitmaps are kept, and each is
// replaced, not added to.
TEST_F(Chrome, NoLookLeavesAGdiObjectBehind) {
    const DWORD kStates[] = {
        ST_DEFAULT,
        (ST_DEFAULT & ~DWORD(ST_REAL_MASK)) | ST_FAST_DARK | ST_FAST_RED,
        ST_DEFAULT & ~DWORD(ST_TRANSLUCENT_TITLE),
        ST_DEFAULT & ~DWORD(ST_TITLE_BAR),
        (ST_DEFAULT & ~DWORD(ST_REAL_A)) | ST_REAL_B | ST_UPTIME,
        ST_ANALOG,
    };
    for (DWORD state : kStates) {
        for (bool maximized : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << state << (maximized ? " maximized" : ""));
            settings = Settings();
            Start(state);
            if (maximized) {
                ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                scene::desk::RunFor(300);
            }
            const int live = plat::LiveGdiObjectCount();
            for (int round = 0; round < 3; ++round) {
                InvalidateRect(hwnd, NULL, FALSE);
                UpdateWindow(hwnd);
                SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
                SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
                SendMessageA(hwnd, WM_NCPAINT, 1, 0);
            }
            EXPECT_EQ(plat::LiveGdiObjectCount(), live);
            Stop();
        }
    }
}

} // namespace

// Title bar off, outer edge off, inner edge on: the strip's capture is 0 rows high. Should an
// activation paint it before the next full repaint (the title bar just switched on), nothing
// is drawn from it and nothing breaks.
TEST_F(Chrome, AZeroRowStripCaptureIsNeverDrawn) {
    Start(ST_INNER_EDGE | ST_TRANSLUCENT_TITLE | ST_REAL_A | ST_ANALOG);
    ASSERT_EQ(titleBackdrop.titleH, 0);
    const COLORREF corner = ClientPixel(titleBackdrop.titleX + 5, 0);
    const int live = plat::LiveGdiObjectCount();
    settings.state |= ST_TITLE_BAR;
    SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(Hex(ClientPixel(titleBackdrop.titleX + 5, 0)), Hex(corner));
    EXPECT_EQ(plat::LiveGdiObjectCount(), live);
}

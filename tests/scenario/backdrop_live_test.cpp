// The live backdrop on the headless desktop: where the screen cannot be read, or the file asks
// for it and the desktop composites, the clock is a layered window whose picture the desktop
// blends over the wallpaper. Each pixel on the screen is then the single-alpha fit of the
// clock's own capture pictures over black and over white, blended over what lies beneath;
// nothing hides, waits or reads the screen, and the tick changes the face alone.
#include "backdrop_desktop.h"

#include <platform/surface.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

namespace desk = scene::desk;
using scene::Hex;

constexpr DWORD kChrome = ST_OUTER_EDGE | ST_INNER_EDGE | ST_ANALOG | ST_DIGITAL | ST_UPTIME;
constexpr DWORD kTitle = ST_TITLE_BAR | ST_TRANSLUCENT_TITLE | ST_TITLE_TEXT;

struct LiveCase {
    const char* name;
    DWORD state;
};

void PrintTo(const LiveCase& c, std::ostream* os) {
    *os << c.name;
}

const LiveCase kLiveCases[] = {
    {"RealA", kChrome | ST_REAL_A},
    {"RealB", kChrome | ST_REAL_B},
    {"RealATitleStrip", kChrome | kTitle | ST_REAL_A},
    {"RealBTitleStrip", kChrome | kTitle | ST_REAL_B},
    {"FastPlain", kChrome | ST_FAST_RED | ST_FAST_GREEN},
    {"FastLight", kChrome | ST_FAST_BLUE | ST_FAST_LIGHT},
    {"FastDark", kChrome | ST_FAST_RED | ST_FAST_DARK},
    {"FastWhiteOnWhite", kChrome | kTitle},
};

// The fit as the user is promised it, per channel k with B and W the pixel over black and over
// white: 1 - a = mean (W_k - B_k) / 255; s_k = B_k + ((W_k - B_k) / 255 - (1 - a)) * 127.5
// within 0 and 255 a; the desktop shows s_k + p_k (1 - a) over a background p.
COLORREF ExpectedLive(COLORREF black, COLORREF white, COLORREF beneath) {
    const int b[3] = {GetRValue(black), GetGValue(black), GetBValue(black)};
    const int w[3] = {GetRValue(white), GetGValue(white), GetBValue(white)};
    const int p[3] = {GetRValue(beneath), GetGValue(beneath), GetBValue(beneath)};
    double spread[3], clear = 0;
    for (int k = 0; k < 3; ++k) clear += spread[k] = (w[k] - b[k]) / 255.0;
    clear = std::clamp(clear / 3, 0.0, 1.0);
    const int alpha = int((1 - clear) * 255 + 0.5);
    int out[3];
    for (int k = 0; k < 3; ++k) {
        const double s = std::clamp(b[k] + (spread[k] - clear) * 127.5, 0.0, 1.0 * alpha);
        out[k] = std::min(255, int(s + 0.5) + (p[k] * (255 - alpha) + 127) / 255);
    }
    return RGB(out[0], out[1], out[2]);
}

// Writes a wallpaper that runs smoothly through every channel: red along x, green along y, blue
// across both.
bool WriteGradientPng(const std::string& path) {
    std::vector<uint8_t> rgb(1024 * 768 * 3);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            uint8_t* p = &rgb[(size_t(y) * 1024 + x) * 3];
            p[0] = uint8_t(x * 255 / 1023);
            p[1] = uint8_t(y * 255 / 767);
            p[2] = uint8_t((x + y) * 255 / (1023 + 767));
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 1024;
    image.height = 768;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

class LiveBackdropTest : public ClockDesktopTest {
  protected:
    // The whole window as the screen shows it, row by row.
    std::vector<COLORREF> WindowPixels() const {
        const RECT r = WindowRect(hwnd);
        std::vector<COLORREF> pixels;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) pixels.push_back(desk::ScreenPixel(x, y));
        return pixels;
    }
    // A full repaint of the clock as it is now, with what it draws left on the screen.
    void Repaint() {
        InvalidateRect(hwnd, NULL, FALSE);
        UpdateWindow(hwnd);
        desk::RunFor(10);
        ASSERT_FALSE(WmPaintPending());
    }
    // The clock's capture over a plain black and a plain white screen.
    void RenderOverBlackAndWhite() {
        desk::SetWallpaperColor(RGB(0, 0, 0));
        Repaint();
        overBlack = WindowPixels();
        desk::SetWallpaperColor(RGB(255, 255, 255));
        Repaint();
        overWhite = WindowPixels();
    }
    // The live picture expected over the wallpaper as it is now.
    std::vector<COLORREF> ExpectedOverWallpaper(const std::vector<COLORREF>& beneath) const {
        std::vector<COLORREF> expected(beneath.size());
        for (size_t i = 0; i < beneath.size(); ++i)
            expected[i] = ExpectedLive(overBlack[i], overWhite[i], beneath[i]);
        return expected;
    }
    std::vector<COLORREF> WallpaperUnderWindow() const {
        const RECT r = WindowRect(hwnd);
        std::vector<COLORREF> pixels;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) pixels.push_back(scene::NoiseAt(x, y));
        return pixels;
    }
    // Draws live from now on, as the file's live=1 asks.
    void AskForLive() {
        settings.live = 1;
        Repaint();
        ASSERT_TRUE(desk::IsLayered(hwnd));
    }

    std::vector<COLORREF> overBlack, overWhite;
};

class LivePicture : public LiveBackdropTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LivePicture, IsTheFittedBlendOfTheCapturesOverBlackAndWhite) {
    Start(GetParam().state);
    RenderOverBlackAndWhite();
    ASSERT_TRUE(desk::LoadWallpaperPng(wallpaperFile));
    AskForLive();
    const std::vector<COLORREF> shown = WindowPixels();
    const std::vector<COLORREF> expected = ExpectedOverWallpaper(WallpaperUnderWindow());
    size_t wrong = 0, opaque = 0, seeThrough = 0;
    std::string first;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (overBlack[i] == overWhite[i])
            ++opaque;
        else
            ++seeThrough;
        if (shown[i] == expected[i]) continue;
        if (wrong++ == 0)
            first = "pixel " + std::to_string(i) + ": " + Hex(shown[i]) + " instead of " +
                    Hex(expected[i]);
    }
    EXPECT_EQ(wrong, 0u) << first;
    // Both kinds are there: the face and edges are opaque, the backdrop lets the desktop through.
    EXPECT_GT(opaque, 1000u);
    EXPECT_GT(seeThrough, 10000u);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, LivePicture, ::testing::ValuesIn(kLiveCases),
                         [](const ::testing::TestParamInfo<LiveCase>& info) {
                             return std::string(info.param.name);
                         });

struct Difference {
    double mean[3] = {0, 0, 0};
    int largest[3] = {0, 0, 0};
};

Difference Compare(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    Difference d;
    for (size_t i = 0; i < a.size(); ++i) {
        const int da[3] = {GetRValue(a[i]), GetGValue(a[i]), GetBValue(a[i])};
        const int db[3] = {GetRValue(b[i]), GetGValue(b[i]), GetBValue(b[i])};
        for (int k = 0; k < 3; ++k) {
            const int diff = std::abs(da[k] - db[k]);
            d.mean[k] += diff;
            d.largest[k] = std::max(d.largest[k], diff);
        }
    }
    for (double& m : d.mean) m /= double(a.size());
    return d;
}

class LiveAgainstCapture : public LiveBackdropTest,
                           public ::testing::WithParamInterface<LiveCase> {};

// Over a gradient the live picture is compared with the capture's; Real B must agree to within
// rounding, the others come out as the nearest single-alpha blend (the figures are printed).
TEST_P(LiveAgainstCapture, OverAGradient) {
    const std::string gradient = iniFile + ".gradient.png";
    ASSERT_TRUE(WriteGradientPng(gradient));
    ASSERT_TRUE(desk::LoadWallpaperPng(gradient));
    Start(GetParam().state);
    const std::vector<COLORREF> captured = WindowPixels();
    AskForLive();
    const std::vector<COLORREF> live = WindowPixels();
    DeleteFileA(gradient.c_str());
    const Difference d = Compare(live, captured);
    std::printf("live vs capture, %s: mean %.2f %.2f %.2f, largest %d %d %d (red green blue)\n",
                GetParam().name, d.mean[0], d.mean[1], d.mean[2], d.largest[0], d.largest[1],
                d.largest[2]);
    if (GetParam().state & ST_REAL_B) {
        for (int k = 0; k < 3; ++k) EXPECT_LE(d.largest[k], 1) << "channel " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, LiveAgainstCapture, ::testing::ValuesIn(kLiveCases),
                         [](const ::testing::TestParamInfo<LiveCase>& info) {
                             return std::string(info.param.name);
                         });

// Where the screen cannot be read the clock draws live on its own, says so once, and never
// leaves the screen: no hidden interval, no wait.
TEST_F(LiveBackdropTest, UnreadableScreenDrawsLiveWithoutHidingOrWaiting) {
    desk::SetScreenReadable(false);
    ::testing::internal::CaptureStderr();
    Start(kChrome | ST_REAL_B, 1000);
    ASSERT_TRUE(desk::IsShown(hwnd));
    EXPECT_TRUE(desk::IsLayered(hwnd));
    const uint64_t before = desk::Now();
    InvalidateRect(hwnd, NULL, FALSE);
    UpdateWindow(hwnd);
    EXPECT_LT(desk::Now() - before, 1000u) << "the repaint waited";
    EXPECT_TRUE(desk::IsShown(hwnd));
    // The wallpaper shows through, half way to the tint (Real B).
    const RECT area = ClockArea();
    const COLORREF tint = settings.realColor;
    const COLORREF shown = ClientPixel(area.left + 4, area.bottom - 4);
    const COLORREF expected = scene::Average(WallpaperBehind(area.left + 4, area.bottom - 4), tint);
    EXPECT_LE(std::abs(GetRValue(shown) - GetRValue(expected)), 1) << Hex(shown);
    EXPECT_LE(std::abs(GetGValue(shown) - GetGValue(expected)), 1) << Hex(shown);
    EXPECT_LE(std::abs(GetBValue(shown) - GetBValue(expected)), 1) << Hex(shown);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
}

// Without a compositor the capture is used whatever the file says, and the clock says why once.
TEST_F(LiveBackdropTest, LiveAskedWithoutCompositorCapturesAndSaysSo) {
    desk::SetCompositing(false);
    ::testing::internal::CaptureStderr();
    WriteIni("[Vitrane2]\nlive=1\n");
    Create();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    desk::RunFor(10);
    InvalidateRect(hwnd, NULL, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(settings.live, 1);
    EXPECT_FALSE(desk::IsLayered(hwnd));
    const RECT area = ClockArea();
    EXPECT_EQ(ClientPixel(area.left + 4, area.bottom - 4),
              scene::Multiply(WallpaperBehind(area.left + 4, area.bottom - 4), settings.realColor));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("live=1"), std::string::npos) << said;
}

// A readable screen with a compositor and no key: the capture as always, nothing said.
TEST_F(LiveBackdropTest, ReadableScreenKeepsTheCaptureByDefault) {
    ::testing::internal::CaptureStderr();
    Start(kChrome | ST_REAL_A);
    EXPECT_FALSE(desk::IsLayered(hwnd));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The desktop blends the live picture over whatever lies beneath now: a window moved there
// shows through at once, without a repaint of the clock.
TEST_F(LiveBackdropTest, WindowMovedBeneathShowsThroughWithoutARepaint) {
    Start(kChrome | ST_REAL_B);
    AskForLive();
    const RECT area = ClockArea();
    POINT probe = {area.left + 4, area.bottom - 4};
    ClientToScreen(hwnd, &probe);
    const COLORREF before = desk::ScreenPixel(probe.x, probe.y);
    desk::AddForeignWindow(RECT{probe.x - 20, probe.y - 20, probe.x + 20, probe.y + 20},
                           RGB(250, 10, 10), 500);
    EXPECT_FALSE(WmPaintPending());
    const COLORREF after = desk::ScreenPixel(probe.x, probe.y);
    EXPECT_NE(after, before);
    const COLORREF expected = scene::Average(RGB(250, 10, 10), settings.realColor);
    EXPECT_LE(std::abs(GetRValue(after) - GetRValue(expected)), 1) << Hex(after);
    EXPECT_LE(std::abs(GetBValue(after) - GetBValue(expected)), 1) << Hex(after);
}

// The tick redraws the face over its saved backgrounds: the screen changes inside the face
// alone, and the screen is never read for it.
TEST_F(LiveBackdropTest, TickChangesTheFaceAlone) {
    Start(kChrome | ST_REAL_A);
    AskForLive();
    const std::vector<COLORREF> before = WindowPixels();
    desk::SetScreenReadable(false); // a tick that read the screen would now fail
    desk::Advance(1000);
    SendMessageA(hwnd, WM_TIMER, CLOCK_TIMER_ID, 0);
    const std::vector<COLORREF> after = WindowPixels();
    const RECT window = WindowRect(hwnd);
    RECT face = clockLayout.faceRect;
    POINT corner = {face.left, face.top};
    ClientToScreen(hwnd, &corner);
    OffsetRect(&face, corner.x - face.left - window.left, corner.y - face.top - window.top);
    size_t changedInside = 0, changedOutside = 0;
    const LONG width = window.right - window.left;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        const POINT p = {LONG(i % width), LONG(i / width)};
        (PtInRect(&face, p) ? changedInside : changedOutside)++;
    }
    EXPECT_GT(changedInside, 0u) << "the second hand moved";
    EXPECT_EQ(changedOutside, 0u);
}

// Going live and back, with ticks and title repaints between, leaves no GDI object behind.
TEST_F(LiveBackdropTest, SwitchingBetweenLiveAndCaptureKeepsTheObjectCount) {
    Start(kChrome | kTitle | ST_REAL_A);
    AskForLive();
    settings.live = 0;
    Repaint();
    const int objects = plat::LiveGdiObjectCount();
    for (int round = 0; round < 5; ++round) {
        settings.live = 1;
        Repaint();
        EXPECT_TRUE(desk::IsLayered(hwnd));
        for (int tick = 0; tick < 20; ++tick) SendMessageA(hwnd, WM_TIMER, CLOCK_TIMER_ID, 0);
        SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        settings.live = 0;
        Repaint();
        EXPECT_FALSE(desk::IsLayered(hwnd));
    }
    EXPECT_EQ(plat::LiveGdiObjectCount(), objects);
}

} // namespace

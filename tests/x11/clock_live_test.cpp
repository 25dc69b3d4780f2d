// clock_live_test.cpp: the real clock drawn live. On Xvfb under a compositor (xcompmgr,
// picom) with live=1 in its file, the composited screen read back from the root shows the
// wallpaper through the clock by the fitted single-alpha blend, follows a window moved
// beneath it, and the clock never leaves the screen. Under weston with its rootless Xwayland
// (a Wayland session) the clock finds that the screen cannot be read, says so, and the
// compositor's screenshot shows weston's background through it, not black.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "win32_program.h"

#include <X11/extensions/shape.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace x11test {
namespace {

constexpr int kFrame = 4;                   // the clock's sizing frame
constexpr uint32_t kRealAColour = 0x6CB6FF; // the default real colour as 0xRRGGBB

// The fit the clock promises, per channel k for B and W the pixel over black and over white:
// 1 - a = mean (W_k - B_k) / 255; s_k = B_k + ((W_k - B_k) / 255 - (1 - a)) * 127.5 within 0
// and 255 a; a compositor shows s_k + p_k (1 - a) over a background p.
uint32_t FittedBlend(uint32_t black, uint32_t white, uint32_t beneath) {
    double spread[3], clear = 0;
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        clear += spread[k] = (int(white >> shift & 0xFF) - int(black >> shift & 0xFF)) / 255.0;
    }
    clear = std::clamp(clear / 3, 0.0, 1.0);
    const int alpha = int((1 - clear) * 255 + 0.5);
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        const double s =
            std::clamp(int(black >> shift & 0xFF) + (spread[k] - clear) * 127.5, 0.0, 1.0 * alpha);
        const int p = int(beneath >> shift & 0xFF);
        out |= uint32_t(std::min(255, int(s + 0.5) + (p * (255 - alpha) + 127) / 255)) << shift;
    }
    return out;
}

// Real A over black is black, over white the real colour.
uint32_t LiveRealA(uint32_t beneath) {
    return FittedBlend(0, kRealAColour, beneath);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
    }
    return true;
}

// A strip of the default 200 × 200 clock's client area that only the backdrop paints: below
// the face, inside the clock area and its inner edge, away from the dial's marks (which reach
// 4 pixels past the face's 79-pixel radius about (96, 102)).
constexpr int kStripLeft = 4, kStripTop = 184, kStripRight = 188, kStripBottom = 188;
bool ClearOfTheDial(int x, int y) {
    const int dx = x - 96, dy = y - 102;
    return dx * dx + dy * dy > 88 * 88;
}

enum class Compositor { Xcompmgr, Picom };

std::string CompositorName(Compositor c) {
    return c == Compositor::Xcompmgr ? "Xcompmgr" : "Picom";
}

class LiveUnderCompositor : public ::testing::TestWithParam<Compositor> {
  protected:
    void SetUp() override {
        const char* tool = GetParam() == Compositor::Xcompmgr ? "xcompmgr" : "picom";
        const std::string missing = MissingTool(Manager::NoManager, {tool});
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_FALSE(folder.path().empty());
        ASSERT_EQ(server.Start(false), "");
        if (GetParam() == Compositor::Xcompmgr) {
            compositor = Spawn({"xcompmgr"});
        } else {
            // No shadows, no fading: what lies beneath shows exactly by the blend.
            compositor = Spawn({"picom", "--config", "/dev/null", "--backend", "xrender",
                                "--no-fading-openclose"});
        }
        PublishWallpaper();
        const Atom selection = server.AtomOf("_NET_WM_CM_S0");
        ASSERT_TRUE(XServer::WaitFor(
            [&] { return XGetSelectionOwner(server.display(), selection) != 0; }, 10000))
            << tool << " did not start compositing";
        executable = folder.path() + "/vitrane2";
        ASSERT_EQ(x11test::Run({"cp", VITRANE2_CLOCK_PROGRAM, executable}), 0);
        std::ofstream(folder.path() + "/vitrane2.ini") << "[Vitrane2]\nlive=1\n";
        errors = folder.path() + "/stderr.txt";
        ASSERT_TRUE(clock.Start({executable}, folder.path(), errors));
        // The clock makes its window layered before it shows it: the first X window it
        // created goes away, so the one found may vanish before it is looked at.
        IgnoreXErrors ignore(server.display());
        ASSERT_TRUE(XServer::WaitFor(
            [&] {
                xid = WindowOfProcess(server, clock.pid());
                return xid != 0 && server.Viewable(xid);
            },
            5000))
            << "the clock's window did not appear";
    }
    void TearDown() override {
        clock.Stop();
        if (compositor > 0) {
            kill(compositor, SIGTERM);
            waitpid(compositor, nullptr, 0);
        }
    }

    // Compositors paint the root from the pixmap that _XROOTPMAP_ID names, as wallpaper setters
    // leave it: the wallpaper goes there too (the pixmap lives as long as this connection).
    void PublishWallpaper() {
        Display* d = server.display();
        const int width = DisplayWidth(d, 0), height = DisplayHeight(d, 0);
        const int depth = DefaultDepth(d, 0);
        Pixmap pixmap =
            XCreatePixmap(d, server.root(), unsigned(width), unsigned(height), unsigned(depth));
        GC gc = XCreateGC(d, pixmap, 0, nullptr);
        XImage* image = XCreateImage(d, DefaultVisual(d, 0), unsigned(depth), ZPixmap, 0, nullptr,
                                     unsigned(width), unsigned(height), 32, 0);
        image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) XPutPixel(image, x, y, Wallpaper(x, y));
        XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
        XDestroyImage(image);
        XFreeGC(d, gc);
        const Atom property = server.AtomOf("_XROOTPMAP_ID");
        XChangeProperty(d, server.root(), property, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pixmap), 1);
        XSync(d, False);
    }

    // Whether the strip shows `expected` of the screen point within `tolerance`; else where
    // it does not.
    template <class Expected>
    bool StripShows(Expected expected, int tolerance, std::string* where) const {
        const ScreenPoint window = server.PositionOf(xid);
        const int x0 = window.x + kFrame + kStripLeft, y0 = window.y + kFrame + kStripTop;
        const int w = kStripRight - kStripLeft, h = kStripBottom - kStripTop;
        const std::vector<uint32_t> shot = server.Grab(x0, y0, w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!ClearOfTheDial(kStripLeft + x, kStripTop + y)) continue;
                const uint32_t got = shot[size_t(y) * w + x], want = expected(x0 + x, y0 + y);
                if (Near(got, want, tolerance)) continue;
                char text[128];
                std::snprintf(text, sizeof text, "screen (%d, %d): %06x instead of %06x", x0 + x,
                              y0 + y, got, want);
                *where = text;
                return false;
            }
        }
        return true;
    }

    // The clock is on the screen: mapped, and no bounding shape cuts it away.
    bool ClockOnScreen() const {
        if (!server.Viewable(xid)) return false;
        Bool shaped = False, clipShaped = False;
        int bx = 0, by = 0, cx = 0, cy = 0;
        unsigned int bw = 0, bh = 0, cw = 0, ch = 0;
        XShapeQueryExtents(server.display(), xid, &shaped, &bx, &by, &bw, &bh, &clipShaped, &cx,
                           &cy, &cw, &ch);
        return !shaped || (bw > 0 && bh > 0);
    }

    TempFolder folder;
    XServer server;
    ChildProgram clock;
    pid_t compositor = -1;
    std::string executable, errors;
    Window xid = 0;
};

TEST_P(LiveUnderCompositor, WallpaperShowsThroughAndFollowsAWindowMovedBeneath) {
    std::string where;
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            return StripShows([](int x, int y) { return LiveRealA(Wallpaper(x, y)); }, 2, &where);
        },
        5000))
        << where;

    // Another client's window slides in beneath the clock: the desktop blends the clock over it
    // as it comes, and the clock never leaves the screen meanwhile.
    const ScreenPoint window = server.PositionOf(xid);
    const uint32_t red = 0xE01020;
    Window other = server.CreateForeignWindow(window.x + 300, window.y, 250, 250, red);
    XMapWindow(server.display(), other);
    XLowerWindow(server.display(), other);
    XSync(server.display(), False);
    bool alwaysOnScreen = true;
    for (int step = 0; step <= 6; ++step) {
        XMoveWindow(server.display(), other, window.x + 300 - step * 50, window.y);
        XSync(server.display(), False);
        for (int look = 0; look < 10; ++look) {
            alwaysOnScreen = alwaysOnScreen && ClockOnScreen();
            SleepMs(5);
        }
    }
    EXPECT_TRUE(alwaysOnScreen) << "the clock left the screen";
    EXPECT_TRUE(server.StackedAbove(xid, other));
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return StripShows([&](int, int) { return LiveRealA(red); }, 2, &where); }, 5000))
        << where;
    // A readable screen under a compositor: nothing to say.
    EXPECT_EQ(ReadWholeFile(errors), "");
}

// When the compositor goes, nothing blends the clock any more: it copies the screen again at
// once, as its file's live=1 cannot be had, and says so once.
TEST_P(LiveUnderCompositor, CompositorGoneTurnsBackToTheCapture) {
    std::string where;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            return StripShows([](int x, int y) { return LiveRealA(Wallpaper(x, y)); }, 2, &where);
        },
        5000))
        << where;
    kill(compositor, SIGTERM);
    waitpid(compositor, nullptr, 0);
    compositor = -1;
    const auto realA = [](int x, int y) {
        const uint32_t p = Wallpaper(x, y);
        return (p >> 16 & 0xFF) * 108 / 255 << 16 | (p >> 8 & 0xFF) * 182 / 255 << 8 | (p & 0xFF);
    };
    IgnoreXErrors ignore(server.display()); // the layered window is replaced by an opaque one
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            xid = WindowOfProcess(server, clock.pid());
            return xid != 0 && server.Viewable(xid) && StripShows(realA, 0, &where);
        },
        5000))
        << where;
    const std::string said = ReadWholeFile(errors);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("live=1"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Compositors, LiveUnderCompositor,
                         ::testing::Values(Compositor::Xcompmgr, Compositor::Picom),
                         [](const auto& info) { return CompositorName(info.param); });

// ---- weston with a rootless Xwayland ----

bool ReadPngRgb(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> data(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) return false;
    for (uint32_t& p : data) p &= 0xFFFFFF;
    *pixels = std::move(data);
    *width = int(image.width);
    *height = int(image.height);
    return true;
}

class LiveUnderWeston : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"weston", "Xwayland", "weston-screenshooter"}) {
            if (!CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_FALSE(folder.path().empty());
        const std::string runtime = folder.path() + "/run";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("WAYLAND_DISPLAY", "vitrane2-test", 1);
        std::ofstream(folder.path() + "/weston.ini")
            << "[core]\nxwayland=true\n[shell]\nbackground-color=0xff2080c0\npanel-position=none\n";
        log = folder.path() + "/weston.log";
        // The headless backend has no seat: nothing here sends input (it makes Xwayland abort).
        weston = Spawn({"weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland",
                        "--debug", "--socket=vitrane2-test",
                        "--config=" + folder.path() + "/weston.ini", "--log=" + log});
        ASSERT_TRUE(XServer::WaitFor([&] { return !XDisplay().empty(); }, 15000))
            << "weston started no Xwayland:\n"
            << ReadWholeFile(log);
        setenv("DISPLAY", XDisplay().c_str(), 1);
    }
    void TearDown() override {
        clock.Stop();
        if (weston > 0) {
            kill(weston, SIGTERM);
            waitpid(weston, nullptr, 0);
        }
    }

    // The display weston's Xwayland listens on, from its log ("xserver listening on display :N").
    std::string XDisplay() const {
        const std::string text = ReadWholeFile(log), marker = "listening on display ";
        const size_t at = text.find(marker);
        if (at == std::string::npos) return "";
        const size_t end = text.find_first_of("\r\n", at);
        return text.substr(at + marker.size(), end - at - marker.size());
    }

    TempFolder folder;
    ChildProgram clock;
    pid_t weston = -1;
    std::string log;
};

TEST_F(LiveUnderWeston, RootlessXwaylandShowsTheBackgroundThroughTheClock) {
    const std::string executable = folder.path() + "/vitrane2";
    ASSERT_EQ(x11test::Run({"cp", VITRANE2_CLOCK_PROGRAM, executable}), 0);
    const std::string errors = folder.path() + "/stderr.txt";
    ASSERT_TRUE(clock.Start({executable}, folder.path(), errors));
    ASSERT_TRUE(XServer::WaitFor(
        [&] { return ReadWholeFile(errors).find("cannot be read") != std::string::npos; }, 10000))
        << "the clock did not find the screen unreadable: " << ReadWholeFile(errors);
    const std::string said = ReadWholeFile(errors);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // weston's background through the clock's Real A backdrop, not black: the pixels of that
    // colour (the clock area less its face) are there; screenshots land in the current folder.
    const uint32_t background = 0x2080C0, expected = LiveRealA(background);
    const std::string shooter = "cd '" + folder.path() + "' && weston-screenshooter";
    std::vector<uint32_t> shot;
    int width = 0, height = 0;
    long through = 0;
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            if (std::system(shooter.c_str()) != 0) return false;
            std::string file;
            for (int attempt = 0; attempt < 1 && file.empty(); ++attempt) {
                FILE* list = popen(("ls -t '" + folder.path() +
                                    "'/wayland-screenshot-*.png "
                                    "2>/dev/null | head -1")
                                       .c_str(),
                                   "r");
                char name[4096] = {};
                if (list && fgets(name, sizeof name, list)) file = name;
                if (list) pclose(list);
            }
            while (!file.empty() && (file.back() == '\n' || file.back() == '\r')) file.pop_back();
            if (file.empty() || !ReadPngRgb(file, &shot, &width, &height)) return false;
            through = std::count_if(shot.begin(), shot.end(),
                                    [&](uint32_t p) { return Near(p, expected, 3); });
            return through > 5000;
        },
        10000))
        << through << " pixels of " << std::hex << expected << " in a " << std::dec << width
        << " x " << height << " screenshot";
    // A black backdrop would give some 30000 black pixels; the edges draw about 1600.
    EXPECT_LT(std::count(shot.begin(), shot.end(), 0u), 5000) << "black where the clock is";
}

} // namespace
} // namespace x11test

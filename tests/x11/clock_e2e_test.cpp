// clock_e2e_test.cpp: the real clock (build/vitrane2, copied into a fresh folder) on a private
// Xvfb with and without openbox: its backdrop is the tinted wallpaper, captured afresh after
// another window passed over it, SIGTERM saves the first-run settings file beside the copy, and a
// left drag moves the window. GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "clock_look.h"
#include "win32_program.h"

#include <csignal>
#include <sstream>

namespace x11test {
namespace {

constexpr int kFrame = 4; // the clock's sizing frame

// Client-area bands of the default 200 × 200 clock that only the backdrop paints: inside the
// clock area (2, 15)-(190, 190) less its 2-pixel inner edge, 3 pixels clear of the face
// (17, 23)-(175, 181), and outside the dial, whose long marks at 12, 3, 6 and 9 o'clock reach
// 4 pixels past the face's 79-pixel radius about (96, 102).
struct Band {
    int left, top, right, bottom;
};
constexpr Band kBackdropBands[] = {
    {4, 17, 188, 20},   // above the face
    {4, 184, 188, 188}, // below the face
    {4, 20, 14, 184},   // left of the face
    {178, 20, 188, 184} // right of the face
};
bool ClearOfTheDial(int x, int y) {
    const int dx = x - 96, dy = y - 102;
    return dx * dx + dy * dy > 88 * 88;
}

// The real clock copied into a fresh folder and started on its own Xvfb.
class ClockOnXvfb : public ::testing::Test {
  protected:
    void StartClock(Manager manager) {
        const std::string missing = MissingTool(manager);
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_FALSE(folder.path().empty());
        ASSERT_EQ(server.Start(manager == Manager::Openbox), "");
        executable = folder.path() + "/vitrane2";
        ASSERT_EQ(x11test::Run({"cp", VITRANE2_CLOCK_PROGRAM, executable}), 0);
        ASSERT_TRUE(clock.Start({executable}, folder.path()));
        ASSERT_TRUE(XServer::WaitFor(
            [&] {
                xid = WindowOfProcess(server, clock.pid());
                return xid != 0 && server.Viewable(xid);
            },
            5000))
            << "the clock's window did not appear";
    }

    // Whether every backdrop band shows the tint of the wallpaper behind it; else the first
    // pixel that does not, in `where`.
    template <class Paper>
    bool BackdropIsTintedWallpaper(Paper wallpaper, std::string* where) const {
        ScreenPoint window = server.PositionOf(xid);
        const int cx = window.x + kFrame, cy = window.y + kFrame;
        for (const Band& band : kBackdropBands) {
            const int w = band.right - band.left, h = band.bottom - band.top;
            std::vector<uint32_t> shot = server.Grab(cx + band.left, cy + band.top, w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (!ClearOfTheDial(band.left + x, band.top + y)) continue;
                    const int sx = cx + band.left + x, sy = cy + band.top + y;
                    const uint32_t got = shot[static_cast<size_t>(y) * w + x];
                    const uint32_t want = RealATint(wallpaper(sx, sy));
                    if (got == want) continue;
                    char text[128];
                    std::snprintf(text, sizeof text,
                                  "client (%d, %d), screen (%d, %d): %06x instead of %06x",
                                  band.left + x, band.top + y, sx, sy, got, want);
                    *where = text;
                    return false;
                }
            }
        }
        return true;
    }

    template <class Paper = uint32_t (*)(int, int)>
    void ExpectTintedBackdrop(Paper wallpaper = Wallpaper) const {
        std::string where;
        EXPECT_TRUE(
            XServer::WaitFor([&] { return BackdropIsTintedWallpaper(wallpaper, &where); }, 5000))
            << where;
    }

    // Ends the session as the desktop does and returns the settings file's lines.
    std::vector<std::string> EndAndReadSettings(int signal = SIGTERM) {
        EXPECT_EQ(kill(clock.pid(), signal), 0);
        EXPECT_EQ(clock.WaitForExit(5000), 0);
        std::istringstream text(ReadWholeFile(folder.path() + "/vitrane2.ini"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The settings file of a first run with the window at `pos` ("L, T, R, B").
    static void ExpectFirstRunFile(const std::vector<std::string>& lines, const std::string& pos) {
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "[Vitrane2]");
        EXPECT_EQ(lines[1], "pos=" + pos);
        // 0x3FAE, with ST_ACTIVE (0x8000) when the window was active at the end.
        EXPECT_TRUE(lines[2] == "state=16302" || lines[2] == "state=49070") << lines[2];
        EXPECT_EQ(lines[3], "wait=60");
        EXPECT_EQ(lines[4], "colors=ffb66c,d5be9b,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    }

    TempFolder folder;
    XServer server;
    ChildProgram clock;
    std::string executable;
    Window xid = 0;
};

class ClockEndToEnd : public ClockOnXvfb, public ::testing::WithParamInterface<Manager> {
  protected:
    void SetUp() override { StartClock(GetParam()); }
};

TEST_P(ClockEndToEnd, FirstRunShowsTheTintedWallpaperAndSavesTheFirstRunFile) {
    EXPECT_EQ(server.PositionOf(xid), (ScreenPoint{10, 10}));
    EXPECT_EQ(SizeOf(server, xid), (ScreenPoint{200, 200}));
    ExpectTintedBackdrop();
    ExpectFirstRunFile(EndAndReadSettings(), "10, 10, 210, 210");
}

TEST_P(ClockEndToEnd, AWindowPassingOverMakesTheClockCaptureAfresh) {
    ExpectTintedBackdrop();
    // Another client's window covers part of the clock; while it does, the wallpaper changes
    // to one colour; when it goes, the exposure makes the clock repaint from a fresh capture
    // taken with its own window off the screen: the tint of the new wallpaper everywhere, with
    // nothing of its old picture or of the other window in it.
    Window passing = server.CreateForeignWindow(0, 0, 150, 150, 0x2040C0);
    XMapRaised(server.display(), passing);
    XSync(server.display(), False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Grab(100, 100, 1, 1)[0] == 0x2040C0; }, 3000));
    constexpr uint32_t kNewWallpaper = 0x90C0F0;
    XSetWindowBackground(server.display(), server.root(), kNewWallpaper);
    XClearWindow(server.display(), server.root());
    XDestroyWindow(server.display(), passing);
    XSync(server.display(), False);
    ExpectTintedBackdrop([](int, int) { return kNewWallpaper; });
}

TEST_P(ClockEndToEnd, LeftDragMovesTheWindowAndTheBackdropFollows) {
    if (!CommandExists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ExpectTintedBackdrop();
    // Press inside the clock area, move by (30, 40) in ten steps, release.
    const int x = 10 + kFrame + 60, y = 10 + kFrame + 100;
    std::vector<std::string> drag{"xdotool", "mousemove", std::to_string(x), std::to_string(y),
                                  "sleep",   "0.1",       "mousedown",       "1"};
    for (int step = 1; step <= 10; ++step) {
        for (const std::string& word :
             {std::string("sleep"), std::string("0.02"), std::string("mousemove"),
              std::to_string(x + 3 * step), std::to_string(y + 4 * step)}) {
            drag.push_back(word);
        }
    }
    for (const char* word : {"sleep", "0.05", "mouseup", "1"}) drag.push_back(word);
    ASSERT_EQ(x11test::Run(drag), 0);
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            return server.PositionOf(xid) == ScreenPoint{40, 50};
        },
        5000))
        << "the window is at " << server.PositionOf(xid).x << ", " << server.PositionOf(xid).y;
    EXPECT_EQ(SizeOf(server, xid), (ScreenPoint{200, 200}));
    ExpectTintedBackdrop();
    ExpectFirstRunFile(EndAndReadSettings(), "40, 50, 240, 250");
}

// The end of the session in the middle of a drag: the inverted frame goes with the clock, and
// the drag is not committed. With no manager the clock's window goes too, so every pixel of
// the root is the wallpaper again.
class ClockDragAtSessionEnd : public ClockOnXvfb, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override { StartClock(Manager::NoManager); }
};

TEST_P(ClockDragAtSessionEnd, ASignalDuringADragLeavesNoInvertedPixels) {
    if (!CommandExists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ExpectTintedBackdrop();
    const int x = 10 + kFrame + 60, y = 10 + kFrame + 100;
    std::vector<std::string> press{"xdotool", "mousemove", std::to_string(x), std::to_string(y),
                                   "sleep",   "0.1",       "mousedown",       "1"};
    for (int step = 1; step <= 5; ++step) {
        for (const std::string& word :
             {std::string("sleep"), std::string("0.02"), std::string("mousemove"),
              std::to_string(x + 6 * step), std::to_string(y + 8 * step)}) {
            press.push_back(word);
        }
    }
    ASSERT_EQ(x11test::Run(press), 0);
    const int width = DisplayWidth(server.display(), 0),
              height = DisplayHeight(server.display(), 0);
    auto changedPixels = [&](bool outsideTheWindowOnly) {
        std::vector<uint32_t> shot = server.Grab(0, 0, width, height);
        int changed = 0;
        for (int sy = 0; sy < height; ++sy) {
            for (int sx = 0; sx < width; ++sx) {
                if (outsideTheWindowOnly && sx < 210 && sy < 210) continue;
                if (shot[static_cast<size_t>(sy) * width + sx] != Wallpaper(sx, sy)) ++changed;
            }
        }
        return changed;
    };
    ASSERT_TRUE(XServer::WaitFor([&] { return changedPixels(true) > 0; }, 5000))
        << "the drag frame never reached the screen";
    std::vector<std::string> lines = EndAndReadSettings(GetParam());
    int left = -1;
    EXPECT_TRUE(XServer::WaitFor([&] { return (left = changedPixels(false)) == 0; }, 3000))
        << left << " pixels of the root are not the wallpaper after the clock ended";
    x11test::Run({"xdotool", "mouseup", "1"});
    ExpectFirstRunFile(lines, "10, 10, 210, 210");
}

INSTANTIATE_TEST_SUITE_P(Signals, ClockDragAtSessionEnd, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

INSTANTIATE_TEST_SUITE_P(Managers, ClockEndToEnd,
                         ::testing::Values(Manager::NoManager, Manager::Openbox),
                         [](const auto& info) { return ManagerName(info.param); });

} // namespace
} // namespace x11test

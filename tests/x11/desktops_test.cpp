// desktops_test.cpp: the real clock on today's desktops (window managers, a panel, compositing
// managers, two Xinerama screens, a screen split into two monitors), over a wallpaper the test
// drew with a window of one colour partly beneath the clock.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "clock_look.h"
#include "win32_program.h"

#include <X11/extensions/shape.h>

#include <sstream>

namespace x11test {
namespace {

constexpr int kFrame = 4; // the clock's sizing frame

// How many pixels of the screen's rectangle differ from the wallpaper.
int PixelsOffTheWallpaper(const XServer& server, int left, int top, int width, int height) {
    std::vector<uint32_t> shot = server.Grab(left, top, width, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            wrong += shot[static_cast<size_t>(y) * width + x] != Wallpaper(left + x, top + y);
        }
    }
    return wrong;
}

// Each desktop starts on Xvfb, composites when it should, and shows the wallpaper in the middle
// of the screen (clear of panels and task bars), also where a window was and went.
class DesktopStart : public ::testing::TestWithParam<Desktop> {};

TEST_P(DesktopStart, StartsAndShowsTheWallpaper) {
    const std::string missing = MissingTool(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    XServer server;
    DesktopSetup desktopSetup;
    desktopSetup.desktop = GetParam();
    std::string problem = server.Start(desktopSetup);
    if (!problem.empty() && server.unavailable()) GTEST_SKIP() << problem;
    ASSERT_EQ(problem, "");
    EXPECT_EQ(server.CompositorRunning(), Composites(GetParam()));
    EXPECT_EQ(PixelsOffTheWallpaper(server, 300, 200, 400, 300), 0);

    IgnoreXErrors ignore(server.display());
    Window passing = server.CreateForeignWindow(400, 300, 200, 150, 0x00FF00);
    XMapRaised(server.display(), passing);
    XSync(server.display(), False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Grab(500, 370, 1, 1)[0] == 0x00FF00; }, 5000));
    XDestroyWindow(server.display(), passing);
    XSync(server.display(), False);
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return PixelsOffTheWallpaper(server, 300, 200, 400, 300) == 0; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopStart, ::testing::ValuesIn(kAllDesktops),
                         [](const auto& info) { return DesktopName(info.param); });

// The desktops and screens the clock is tried on.
struct DesktopCase {
    const char* name;
    Desktop desktop;
    ScreenSpec screen;
};

std::vector<DesktopCase> DesktopCases() {
    std::vector<DesktopCase> cases;
    for (Desktop desktop : kAllDesktops) {
        cases.push_back(DesktopCase{nullptr, desktop, ScreenSpec{}});
    }
    ScreenSpec xinerama;
    xinerama.xinerama = true;
    cases.push_back(DesktopCase{"XineramaNoManager", Desktop::Bare, xinerama});
    cases.push_back(DesktopCase{"XineramaOpenbox", Desktop::Openbox, xinerama});
    ScreenSpec split;
    split.splitMonitors = true;
    cases.push_back(DesktopCase{"SplitMonitorsOpenbox", Desktop::Openbox, split});
    return cases;
}

std::string CaseName(const DesktopCase& c) {
    return c.name ? c.name : DesktopName(c.desktop);
}

void PrintTo(const DesktopCase& c, std::ostream* out) {
    *out << CaseName(c);
}

// Client-area bands of the default 200 × 200 clock that only the backdrop paints: inside the
// clock area (2, 15)-(190, 190) less its 2-pixel inner edge, 3 pixels clear of the face, and
// outside the dial (radius 79 about (96, 102), marks reaching 4 pixels further).
struct Band {
    int left, top, right, bottom;
};
constexpr Band kBackdropBands[] = {
    {4, 17, 188, 20}, {4, 184, 188, 188}, {4, 20, 14, 184}, {178, 20, 188, 184}};
bool ClearOfTheDial(int x, int y) {
    const int dx = x - 96, dy = y - 102;
    return dx * dx + dy * dy > 88 * 88;
}

// The real clock on one desktop, over the test's wallpaper with a window of one colour partly
// beneath it: where it starts, what its backdrop shows before and after that window moves and
// Redraw is chosen, how often it leaves the screen for a capture, and that it reports no X
// error.
class DesktopScenario : public ::testing::TestWithParam<DesktopCase> {
  protected:
    static constexpr uint32_t kBeneathColor = 0x3060C0; // blue 0xC0: never the wallpaper's
    // Pixels this close to the window beneath are not checked: compositors draw its shadow.
    static constexpr int kShadowMargin = 40;

    void SetUp() override {
        const std::string missing = MissingTool(GetParam().desktop, {"xdotool"});
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_FALSE(folder.path().empty());
        DesktopSetup desktopSetup{GetParam().desktop, GetParam().screen};
        std::string problem = server.Start(desktopSetup);
        if (!problem.empty() && server.unavailable()) GTEST_SKIP() << problem;
        ASSERT_EQ(problem, "");
        display = server.display();

        beneath = server.CreateForeignWindow(120, 80, 300, 250, kBeneathColor);
        XSizeHints fixed{}; // a fixed size: tiling managers float it
        fixed.flags = USPosition | USSize | PMinSize | PMaxSize;
        fixed.x = 120;
        fixed.y = 80;
        fixed.width = fixed.min_width = fixed.max_width = 300;
        fixed.height = fixed.min_height = fixed.max_height = 250;
        XSetWMNormalHints(display, beneath, &fixed);
        XMapWindow(display, beneath);
        XSync(display, False);
        ASSERT_TRUE(WaitForBeneathToSettle()) << "the window beneath did not appear";

        const std::string executable = folder.path() + "/vitrane2";
        ASSERT_EQ(x11test::Run({"cp", VITRANE2_CLOCK_PROGRAM, executable}), 0);
        ASSERT_TRUE(clock.Start({executable}, folder.path(), folder.path() + "/stderr.txt"));
        ASSERT_TRUE(XServer::WaitFor(
            [&] {
                xid = WindowOfProcess(server, clock.pid());
                return xid != 0 && server.Viewable(xid);
            },
            5000))
            << "the clock's window did not appear";
        XShapeSelectInput(display, xid, ShapeNotifyMask);
        XSelectInput(display, xid, StructureNotifyMask);
        XSync(display, False);
        shapeEventBase = 0;
        int errorBase = 0;
        XShapeQueryExtension(display, &shapeEventBase, &errorBase);
    }

    void TearDown() override {
        if (IsSkipped() || !clock.pid()) return;
        const std::string errors = ReadWholeFile(folder.path() + "/stderr.txt");
        std::istringstream text(errors);
        for (std::string line; std::getline(text, line);) {
            EXPECT_EQ(line.find("X error"), std::string::npos) << line;
        }
        if (HasFailure() && !errors.empty()) std::printf("the clock's stderr:\n%s", errors.c_str());
    }

    // Whether the window beneath is on the screen where the server has it; its rectangle.
    bool BeneathShows() {
        IgnoreXErrors ignore(display);
        ScreenPoint at = server.PositionOf(beneath);
        ScreenPoint size = SizeOf(server, beneath);
        beneathRect = ScreenRect{at.x, at.y, at.x + size.x, at.y + size.y};
        return server.Viewable(beneath) &&
               server.Grab(at.x + size.x - 20, at.y + size.y - 20, 1, 1)[0] == kBeneathColor;
    }

    // Waits until the window beneath shows and stays where it is (a manager may place it once
    // more after its first show).
    bool WaitForBeneathToSettle() {
        ScreenRect last{-1, -1, -1, -1};
        return XServer::WaitFor(
            [&] {
                if (!BeneathShows()) return false;
                const bool same = beneathRect == last;
                last = beneathRect;
                if (!same) SleepMs(250);
                return same;
            },
            5000);
    }

    // What lies beneath the clock at a screen point: the window beneath or the wallpaper; false
    // where its shadow may fall.
    bool Beneath(int x, int y, uint32_t* rgb) const {
        const ScreenRect& r = beneathRect;
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const bool nearEdge = x >= r.left - kShadowMargin && x < r.right + kShadowMargin &&
                              y >= r.top - kShadowMargin && y < r.bottom + kShadowMargin && !inside;
        if (nearEdge) return false;
        *rgb = inside ? kBeneathColor : paper(x, y);
        return true;
    }

    // Whether every checked backdrop pixel is the tint of what lies beneath; else the first
    // one that is not, in `where`.
    bool BackdropIsTintOfBeneath(std::string* where) const {
        ScreenPoint window = server.PositionOf(xid);
        const int cx = window.x + kFrame, cy = window.y + kFrame;
        int checked = 0;
        for (const Band& band : kBackdropBands) {
            const int w = band.right - band.left, h = band.bottom - band.top;
            std::vector<uint32_t> shot = server.Grab(cx + band.left, cy + band.top, w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int sx = cx + band.left + x, sy = cy + band.top + y;
                    uint32_t below = 0;
                    if (!ClearOfTheDial(band.left + x, band.top + y) || !Beneath(sx, sy, &below))
                        continue;
                    ++checked;
                    const uint32_t got = shot[static_cast<size_t>(y) * w + x];
                    if (got == RealATint(below)) continue;
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "client (%d, %d), screen (%d, %d): %06x instead of %06x, the "
                                  "tint of %06x",
                                  band.left + x, band.top + y, sx, sy, got, RealATint(below),
                                  below);
                    *where = text;
                    return false;
                }
            }
        }
        if (checked < 500) {
            *where = "only " + std::to_string(checked) + " pixels could be checked";
            return false;
        }
        return true;
    }

    void ExpectBackdropIsTintOfBeneath(const char* when) {
        std::string where;
        if (XServer::WaitFor([&] { return BackdropIsTintOfBeneath(&where); }, 5000)) return;
        ADD_FAILURE() << when << ": " << where << "; " << WindowState() << ", " << HidesSeen()
                      << " hides so far";
    }

    // What the server has of the clock's window, to explain a picture that is not there.
    std::string WindowState() const {
        IgnoreXErrors ignore(display);
        std::ostringstream text;
        const ScreenPoint at = server.PositionOf(xid), size = SizeOf(server, xid);
        text << "the window is " << (server.Viewable(xid) ? "viewable" : "not viewable") << " at "
             << at.x << ", " << at.y << ", " << size.x << " x " << size.y;
        std::vector<unsigned long> opacity =
            server.Property(xid, server.AtomOf("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL);
        if (!opacity.empty()) text << ", opacity " << opacity[0];
        int count = 0, ordering = 0;
        XRectangle* shape = XShapeGetRectangles(display, xid, ShapeBounding, &count, &ordering);
        if (shape) XFree(shape);
        text << ", " << count << " shape rectangles";
        // Its own pixels (a redirected window's image), against what the screen shows there.
        XImage* own = XGetImage(display, xid, kFrame + 4, kFrame + 17, 1, 1, AllPlanes, ZPixmap);
        if (own) {
            char pixel[64];
            std::snprintf(pixel, sizeof pixel, ", its pixel at client (4, 17) %06lx",
                          XGetPixel(own, 0, 0) & 0xFFFFFF);
            text << pixel;
            XDestroyImage(own);
        }
        return text.str();
    }

    // The clock's hides for a capture seen since the last call: an empty bounding shape or an
    // unmapping of its window.
    int HidesSeen() {
        XSync(display, False);
        int hides = 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == shapeEventBase + ShapeNotify) {
                const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
                if (shape.window == xid && shape.kind == ShapeBounding && shape.shaped &&
                    (shape.width == 0 || shape.height == 0)) {
                    ++hides;
                }
            } else if (event.type == UnmapNotify && event.xunmap.window == xid) {
                ++hides;
            }
        }
        return hides;
    }

    static void Xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), "xdotool");
        ASSERT_EQ(x11test::Run(words), 0);
    }

    // The clock's viewable popup menus, bottom first.
    std::vector<Window> Popups() const {
        IgnoreXErrors ignore(display);
        const Atom type = server.AtomOf("_NET_WM_WINDOW_TYPE");
        const Atom popupMenu = server.AtomOf("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<Window> popups;
        XQueryTree(display, server.root(), &rootReturn, &parent, &children, &count);
        for (unsigned int i = 0; i < count; ++i) {
            std::vector<unsigned long> types = server.Property(children[i], type, XA_ATOM);
            if (!types.empty() && types[0] == popupMenu && server.Viewable(children[i]))
                popups.push_back(children[i]);
        }
        if (children) XFree(children);
        return popups;
    }

    // The centre of row `position` of the topmost of `count` open menus laid out as `rows`
    // (i an item, s a separator of 9 pixels, inside a 3-pixel border).
    ScreenPoint MenuRow(size_t count, const char* rows, int position) const {
        std::vector<Window> popups;
        XServer::WaitFor([&] { return (popups = Popups()).size() == count; }, 3000);
        if (popups.size() != count) return ScreenPoint{-1, -1};
        const ScreenPoint at = server.PositionOf(popups.back());
        const ScreenPoint size = SizeOf(server, popups.back());
        int items = 0, separators = 0;
        for (const char* r = rows; *r; ++r) (*r == 's' ? separators : items) += 1;
        const int itemHeight = (size.y - 2 * 3 - separators * 9) / items;
        int y = at.y + 3;
        for (int p = 0; p < position; ++p) y += rows[p] == 's' ? 9 : itemHeight;
        return ScreenPoint{at.x + size.x / 2, y + itemHeight / 2};
    }

    static void MoveTo(ScreenPoint p) {
        Xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "sleep", "0.1"});
    }
    static void ClickAt(ScreenPoint p, int button = 1) {
        MoveTo(p);
        Xdotool({"click", std::to_string(button)});
    }

    static constexpr char kMainMenuRows[] = "iiisiiisiiisii";
    static constexpr char kModeMenuRows[] = "iii";
    static constexpr int kModeRow = 4, kRedrawRow = 9, kRealARow = 1;

    // Opens the menu by a right click at client (150, 30).
    void OpenMenu() {
        ScreenPoint window = server.PositionOf(xid);
        ClickAt(ScreenPoint{window.x + kFrame + 150, window.y + kFrame + 30}, 3);
    }

    // Redraw: a repaint that waits five times the wait.
    void ChooseRedraw() {
        OpenMenu();
        ClickAt(MenuRow(1, kMainMenuRows, kRedrawRow));
    }

    // Real A, the mode it is in: a repaint with the plain wait right after the menus close.
    void ChooseRealA() {
        OpenMenu();
        MoveTo(MenuRow(1, kMainMenuRows, kModeRow));
        ClickAt(MenuRow(2, kModeMenuRows, kRealARow));
    }

    TempFolder folder;
    XServer server;
    Display* display = nullptr;
    ChildProgram clock;
    Window xid = 0;
    Window beneath = 0;
    ScreenRect beneathRect;
    int shapeEventBase = 0;
    uint32_t (*paper)(int, int) = Wallpaper; // the wallpaper the test put last
};

TEST_P(DesktopScenario, ClockCapturesWhatLiesBeneathOncePerRepaint) {
    // First run: the place and size the settings ask for, in the work area.
    const ScreenRect work = server.WorkArea();
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            return server.PositionOf(xid) == ScreenPoint{work.left + 10, work.top + 10};
        },
        3000))
        << "the clock is at " << server.PositionOf(xid).x << ", " << server.PositionOf(xid).y;
    EXPECT_EQ(SizeOf(server, xid), (ScreenPoint{200, 200}));
    ExpectBackdropIsTintOfBeneath("at the start");

    // Settled, the clock stays on the screen: no capture follows from its own show.
    HidesSeen();
    SleepMs(1000);
    EXPECT_EQ(HidesSeen(), 0) << "the clock keeps repainting itself";

    // An option chosen from the menu repaints right after the menus close: nothing of them
    // is in the picture (fading compositors fade them out meanwhile), one hide.
    ChooseRealA();
    ASSERT_TRUE(XServer::WaitFor([&] { return Popups().empty(); }, 3000));
    SleepMs(600);
    EXPECT_EQ(HidesSeen(), 1)
        << "the option's repaint took the clock off the screen other than once";
    ExpectBackdropIsTintOfBeneath("after an option from the menu");

    // The window beneath moves to the clock's lower left; Redraw captures it there, leaving
    // the screen once, with nothing of the menu in the picture.
    XMoveWindow(display, beneath, 40, 150);
    XSync(display, False);
    ASSERT_TRUE(XServer::WaitFor([&] { return BeneathShows() && beneathRect.left < 100; }, 5000))
        << "the window beneath did not move";
    ASSERT_TRUE(WaitForBeneathToSettle());
    SleepMs(500); // a repaint its exposure may cause is over
    HidesSeen();
    ChooseRedraw();
    ExpectBackdropIsTintOfBeneath("after the move and Redraw");
    SleepMs(500);
    EXPECT_EQ(HidesSeen(), 1) << "Redraw took the clock off the screen other than once";

    // A wallpaper setter puts a new picture on the root: the clock captures it afresh.
    paper = [](int x, int y) { return Wallpaper(x + 300, 767 - y); };
    server.PutWallpaper(paper);
    ExpectBackdropIsTintOfBeneath("after a new wallpaper");

    // Maximize, Restore and the saved file on each desktop: desktop_geometry_test.cpp.

    EXPECT_EQ(kill(clock.pid(), SIGTERM), 0);
    EXPECT_EQ(clock.WaitForExit(5000), 0);
}

// A screen the clock cannot draw on ends it at once with one line saying what the screen is
// and what it needs, and status 1.
TEST(UnsupportedScreen, PseudoColorEndsTheClockWithOneClearMessage) {
    if (!CommandExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    TempFolder folder;
    XServer server;
    DesktopSetup desktopSetup;
    desktopSetup.screen.depth = 8;
    ASSERT_EQ(server.Start(desktopSetup), "");
    ASSERT_NE(DefaultVisual(server.display(), 0)->c_class, TrueColor);
    const std::string executable = folder.path() + "/vitrane2";
    ASSERT_EQ(x11test::Run({"cp", VITRANE2_CLOCK_PROGRAM, executable}), 0);
    ChildProgram clock;
    ASSERT_TRUE(clock.Start({executable}, folder.path(), folder.path() + "/stderr.txt"));
    EXPECT_EQ(clock.WaitForExit(5000), 1);
    EXPECT_EQ(ReadWholeFile(folder.path() + "/stderr.txt"),
              "vitrane2: the screen of display \"" + server.name() +
                  "\" is PseudoColor at depth 8; the clock needs a TrueColor screen (depth 16, "
                  "24 or 30)\n");
    EXPECT_FALSE(std::ifstream(folder.path() + "/vitrane2.ini").good())
        << "a settings file was written";
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopScenario, ::testing::ValuesIn(DesktopCases()),
                         [](const auto& info) { return CaseName(info.param); });

} // namespace
} // namespace x11test

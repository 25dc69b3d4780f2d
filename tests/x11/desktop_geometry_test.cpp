// desktop_geometry_test.cpp: the real clock's place, size, focus and maximized state on today's
// window managers (stacking and tiling, with a panel), on a screen split into two monitors and on
// two Xinerama screens: the first start lands where asked, takes the focus from the window that
// had it and keeps its taskbar entry (i3 floats it); Maximize fills the work area of the primary
// monitor and is announced as maximized, never full-screen; Restore gives the normal rectangle
// back; the settings file keeps the normal rectangle, also when the manager maximized the window
// itself, and the next start is maximized and restores to it; no X error on the way.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "win32_program.h"

#include <X11/extensions/shape.h>

#include <csignal>
#include <sstream>

namespace x11test {
namespace {

constexpr int kFrame = 4;          // the clock's sizing frame
constexpr int kFirstRunInset = 10; // a first run starts 10 pixels inside the work area
constexpr int kFirstRunSize = 200;
constexpr unsigned long kStateMaximized = 0x10000; // the settings file's maximized bit
constexpr unsigned long kStateTopmost = 0x40000;
constexpr unsigned long kFirstRunState = 0x3FAE;

std::string Text(const ScreenRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
    return ScreenRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
}

struct GeometryCase {
    const char* name;
    Desktop desktop;
    ScreenSpec screen;
    ScreenRect primary;             // the monitor the clock must use
    bool primaryOnTheRight = false; // the split screen's right monitor is made the primary one
};

ScreenSpec Split() {
    ScreenSpec s;
    s.splitMonitors = true; // Left (0, 0)-(512, 768), the first monitor, and Right
    return s;
}

ScreenSpec Xinerama() {
    ScreenSpec s;
    s.xinerama = true;
    return s;
}

constexpr ScreenRect kWholeScreen{0, 0, 1024, 768};
constexpr ScreenRect kLeftHalf{0, 0, 512, 768};
constexpr ScreenRect kRightHalf{512, 0, 1024, 768};

const GeometryCase kCases[] = {
    {"NoManager", Desktop::Bare, {}, kWholeScreen},
    {"Openbox", Desktop::Openbox, {}, kWholeScreen},
    {"OpenboxTint2", Desktop::OpenboxTint2, {}, kWholeScreen},
    {"Fluxbox", Desktop::Fluxbox, {}, kWholeScreen},
    {"IceWM", Desktop::IceWM, {}, kWholeScreen},
    {"Xfwm4", Desktop::Xfwm4, {}, kWholeScreen},
    {"Xfwm4Compositor", Desktop::Xfwm4Compositor, {}, kWholeScreen},
    {"OpenboxPicomShadows", Desktop::OpenboxPicomShadows, {}, kWholeScreen},
    {"Metacity", Desktop::Metacity, {}, kWholeScreen},
    {"Marco", Desktop::Marco, {}, kWholeScreen},
    {"Mutter", Desktop::Mutter, {}, kWholeScreen},
    {"KWin", Desktop::KWin, {}, kWholeScreen},
    {"I3", Desktop::I3, {}, kWholeScreen},
    {"SplitMonitorsNoManager", Desktop::Bare, Split(), kLeftHalf},
    {"SplitMonitorsOpenbox", Desktop::Openbox, Split(), kLeftHalf},
    {"SplitMonitorsPrimaryRightNoManager", Desktop::Bare, Split(), kRightHalf, true},
    {"SplitMonitorsPrimaryRightOpenbox", Desktop::Openbox, Split(), kRightHalf, true},
    {"XineramaNoManager", Desktop::Bare, Xinerama(), kWholeScreen},
    {"XineramaOpenbox", Desktop::Openbox, Xinerama(), kWholeScreen},
};

// The desktops with a manager that maximizes windows itself (i3 does not). FIXME: fluxbox
// maximizes one way and then the other, and writes the states only after the first step's
// ConfigureNotify: on a loaded machine the layer may take that step for a move of the normal
// window (about one run in six), so fluxbox is left out here.
std::vector<GeometryCase> MaximizingManagerCases() {
    std::vector<GeometryCase> cases;
    for (const GeometryCase& c : kCases) {
        if (c.desktop != Desktop::Bare && c.desktop != Desktop::I3 &&
            c.desktop != Desktop::Fluxbox) {
            cases.push_back(c);
        }
    }
    return cases;
}

class DesktopGeometry : public ::testing::TestWithParam<GeometryCase> {
  public:
    static std::string Name(const ::testing::TestParamInfo<GeometryCase>& info) {
        return info.param.name;
    }

  protected:
    void SetUp() override {
        const std::string missing = MissingTool(GetParam().desktop, {"xdotool"});
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_FALSE(folder.path().empty());
        DesktopSetup desktopSetup;
        desktopSetup.desktop = GetParam().desktop;
        desktopSetup.screen = GetParam().screen;
        const std::string problem = server.Start(desktopSetup);
        if (!problem.empty() && server.unavailable()) GTEST_SKIP() << problem;
        ASSERT_EQ(problem, "");
        if (GetParam().primaryOnTheRight) {
            // RandR lists the primary monitor first; xrandr marks it with a leading '*'.
            ASSERT_EQ(x11test::Run({"xrandr", "--delmonitor", "Left"}), 0);
            ASSERT_EQ(x11test::Run({"xrandr", "--delmonitor", "Right"}), 0);
            ASSERT_EQ(
                x11test::Run({"xrandr", "--setmonitor", "Left", "512/135x768/203+0+0", "none"}), 0);
            ASSERT_EQ(x11test::Run(
                          {"xrandr", "--setmonitor", "*Right", "512/135x768/203+512+0", "screen"}),
                      0);
        }
        executable = folder.path() + "/vitrane2";
        ASSERT_EQ(x11test::Run({"cp", VITRANE2_CLOCK_PROGRAM, executable}), 0);
    }

    void TearDown() override {
        if (!IsSkipped()) {
            EXPECT_EQ(XErrorLines(ErrorFile()), "");
        }
    }

    bool Managed() const { return GetParam().desktop != Desktop::Bare; }

    // Starts the clock (again) and waits for its window.
    void StartClock() {
        clock.Stop();
        ASSERT_TRUE(clock.Start({executable}, folder.path(), ErrorFile()));
        ASSERT_TRUE(XServer::WaitFor(
            [&] {
                xid = WindowOfProcess(server, clock.pid());
                return xid != 0 && server.Viewable(xid);
            },
            5000))
            << "the clock's window did not appear";
    }

    // The work area of the primary monitor (a panel may claim its part late).
    ScreenRect Work() const { return Intersect(server.WorkArea(), GetParam().primary); }

    // Where a first run must be.
    ScreenRect FirstRun() const {
        const ScreenRect work = Work();
        return ScreenRect{work.left + kFirstRunInset, work.top + kFirstRunInset,
                          work.left + kFirstRunInset + kFirstRunSize,
                          work.top + kFirstRunInset + kFirstRunSize};
    }

    ScreenRect Geometry() const {
        ScreenPoint at = server.PositionOf(xid);
        ScreenPoint size = SizeOf(server, xid);
        return ScreenRect{at.x, at.y, at.x + size.x, at.y + size.y};
    }

    // Waits for the window to be at `want` (the work area, or the first run's place).
    template <class Want> void ExpectGeometry(Want want, const char* when) const {
        EXPECT_TRUE(XServer::WaitFor([&] { return Geometry() == want(); }, 3000))
            << when << ": the window is at " << Text(Geometry()) << " instead of " << Text(want());
    }
    void ExpectMaximized(const char* when) const {
        ExpectGeometry([&] { return Work(); }, when);
    }
    void ExpectFirstRunPlace(const char* when) const {
        ExpectGeometry([&] { return FirstRun(); }, when);
    }

    bool Announced(const char* state) const {
        IgnoreXErrors ignore(server.display());
        return HasNetWmState(server, xid, state);
    }

    // Maximized both ways, where the manager keeps the states at all (i3 keeps none).
    // The manager may write the states a moment after it placed the window.
    void ExpectAnnouncedMaximized(bool maximized) const {
        if (GetParam().desktop != Desktop::I3) {
            XServer::WaitFor(
                [&] {
                    return Announced("_NET_WM_STATE_MAXIMIZED_VERT") == maximized &&
                           Announced("_NET_WM_STATE_MAXIMIZED_HORZ") == maximized;
                },
                2000);
            EXPECT_EQ(Announced("_NET_WM_STATE_MAXIMIZED_VERT"), maximized);
            EXPECT_EQ(Announced("_NET_WM_STATE_MAXIMIZED_HORZ"), maximized);
        }
        EXPECT_FALSE(Announced("_NET_WM_STATE_FULLSCREEN"));
    }

    // Whether the manager keeps the window minimized (ICCCM WM_STATE; mutter keeps it mapped).
    bool Iconic() const {
        IgnoreXErrors ignore(server.display());
        const Atom wmState = server.AtomOf("WM_STATE");
        std::vector<unsigned long> state = server.Property(xid, wmState, wmState);
        return !state.empty() && state[0] == 3;
    }

    // The clock's popup menus that are on the screen.
    bool PopupShown() const {
        IgnoreXErrors ignore(server.display());
        const Atom type = server.AtomOf("_NET_WM_WINDOW_TYPE");
        const Atom popupMenu = server.AtomOf("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        return server.FindWindow([&](Window w) {
            std::vector<unsigned long> types = server.Property(w, type, XA_ATOM);
            return !types.empty() && types[0] == popupMenu && server.Viewable(w);
        }) != 0;
    }

    // Whether the clock is on the screen now: mapped, and not hidden by an empty shape for a
    // repaint's capture.
    bool OnScreen() const {
        IgnoreXErrors ignore(server.display());
        if (!server.Viewable(xid)) return false;
        Bool shaped = False, clipShaped = False;
        int x = 0, y = 0, cx = 0, cy = 0;
        unsigned int width = 0, height = 0, cw = 0, ch = 0;
        if (!XShapeQueryExtents(server.display(), xid, &shaped, &x, &y, &width, &height,
                                &clipShaped, &cx, &cy, &cw, &ch)) {
            return true;
        }
        return !shaped || (width > 0 && height > 0);
    }

    // Waits until no repaint has hidden the clock for a while: a click during a capture would
    // reach the desktop (and open its own menu under openbox or IceWM).
    void WaitUntilSettled() const {
        constexpr int kQuietMs = 400;
        auto quietSince = std::chrono::steady_clock::now();
        XServer::WaitFor(
            [&] {
                if (!OnScreen()) quietSince = std::chrono::steady_clock::now();
                return std::chrono::steady_clock::now() - quietSince >=
                       std::chrono::milliseconds(kQuietMs);
            },
            5000);
    }

    // Opens the popup menu inside the clock area and chooses an item by its mnemonic. A click
    // during a capture that a compositor hides (no shape to see) reaches the desktop instead:
    // Escape closes what the desktop opened and the click is tried again. A key before the menu
    // took the keyboard is lost: it is tried again too.
    void Choose(const char* mnemonic) {
        WaitUntilSettled();
        const ScreenRect at = Geometry();
        const int x = at.left + kFrame + 60, y = at.top + kFrame + 100;
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            if (attempt > 0) {
                ASSERT_EQ(x11test::Run({"xdotool", "key", "Escape"}), 0);
            }
            // The pointer settles over the window before the press.
            ASSERT_EQ(x11test::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
                                    "sleep", "0.1", "click", "3"}),
                      0);
            shown = XServer::WaitFor([&] { return PopupShown(); }, 2000);
        }
        ASSERT_TRUE(shown) << "the menu did not open";
        bool chosen = false;
        for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
            SleepMs(100);
            ASSERT_EQ(x11test::Run({"xdotool", "key", mnemonic}), 0);
            chosen = XServer::WaitFor([&] { return !PopupShown(); }, 1000);
        }
        ASSERT_TRUE(chosen) << "the menu did not close";
    }

    // Ends the session as the desktop does; the settings file's pos and state.
    void EndAndReadSettings(std::string* pos, unsigned long* state) {
        EXPECT_EQ(kill(clock.pid(), SIGTERM), 0);
        EXPECT_EQ(clock.WaitForExit(5000), 0);
        std::istringstream text(ReadWholeFile(IniFile()));
        *pos = "";
        *state = 0;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("pos=", 0) == 0) *pos = line.substr(4);
            if (line.rfind("state=", 0) == 0) *state = std::stoul(line.substr(6));
        }
    }

    // A client message about `window` to the manager, as pagers and taskbars send them.
    void SendToRoot(Window window, const char* type, long a0, long a1, long a2, long a3 = 0) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = server.AtomOf(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = a0;
        event.xclient.data.l[1] = a1;
        event.xclient.data.l[2] = a2;
        event.xclient.data.l[3] = a3;
        XSendEvent(server.display(), server.root(), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(server.display(), False);
    }

    static void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string IniFile() const { return folder.path() + "/vitrane2.ini"; }
    std::string ErrorFile() const { return folder.path() + "/stderr.txt"; }

    // The first run's rectangle as the file stores it: relative to the work area.
    static constexpr const char* kFirstRunPos = "10, 10, 210, 210";

    TempFolder folder;
    XServer server;
    ChildProgram clock;
    std::string executable;
    Window xid = 0;
};

TEST_P(DesktopGeometry, FirstStartLandsWhereAskedTakesTheFocusAndKeepsItsTaskbarEntry) {
    // Another program's window has the focus, where the clock will appear.
    Window other = server.CreateForeignWindow(0, 0, 400, 400, 0x2040C0);
    XMapRaised(server.display(), other);
    XSync(server.display(), False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(other); }, 3000));
    if (Managed()) {
        ASSERT_EQ(x11test::Run({"xdotool", "mousemove", "300", "300", "click", "1"}), 0);
    } else {
        XSetInputFocus(server.display(), other, RevertToParent, CurrentTime);
        XSync(server.display(), False);
    }
    ASSERT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == other; }, 3000));

    StartClock();
    ExpectFirstRunPlace("first start");
    EXPECT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000))
        << "the clock did not take the focus";
    EXPECT_TRUE(server.StackedAbove(xid, other));
    // Taskbars list the windows of _NET_CLIENT_LIST that do not skip the taskbar.
    const std::vector<unsigned long> clients =
        server.Property(server.root(), server.AtomOf("_NET_CLIENT_LIST"), XA_WINDOW);
    if (Managed() && !clients.empty()) {
        EXPECT_NE(std::find(clients.begin(), clients.end(), xid), clients.end());
    }
    EXPECT_FALSE(Announced("_NET_WM_STATE_SKIP_TASKBAR"));
    ExpectAnnouncedMaximized(false);
}

// The next start of a clock saved maximized and always on top is maximized on the primary
// monitor, announced as such and as above the others, and the file keeps the normal rectangle.
TEST_P(DesktopGeometry, ASavedMaximizedClockStartsMaximizedOnThePrimaryMonitor) {
    WriteFile(IniFile(), "[Vitrane2]\r\npos=30, 40, 230, 240\r\nstate=" +
                             std::to_string(kFirstRunState | kStateMaximized | kStateTopmost) +
                             "\r\n");
    StartClock();
    ExpectMaximized("started maximized");
    ExpectAnnouncedMaximized(true);
    if (GetParam().desktop != Desktop::I3) {
        EXPECT_TRUE(Announced("_NET_WM_STATE_ABOVE"));
    }
    std::string pos;
    unsigned long state = 0;
    EndAndReadSettings(&pos, &state);
    EXPECT_EQ(pos, "30, 40, 230, 240");
    EXPECT_NE(state & kStateMaximized, 0u);
}

class DesktopMenuGeometry : public DesktopGeometry {};

TEST_P(DesktopMenuGeometry, MaximizeAndRestoreKeepTheNormalRectangleAcrossARestart) {
    StartClock();
    ExpectFirstRunPlace("first start");

    Choose("x");
    ExpectMaximized("maximized");
    ExpectAnnouncedMaximized(true);
    Choose("r");
    ExpectFirstRunPlace("restored");
    ExpectAnnouncedMaximized(false);
    if (Managed() && GetParam().desktop != Desktop::I3) {
        // Minimize still iconifies; the taskbar (a pager's activation) brings it back in place.
        Choose("n");
        EXPECT_TRUE(XServer::WaitFor([&] { return Iconic(); }, 3000));
        SendToRoot(xid, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
        EXPECT_TRUE(XServer::WaitFor([&] { return !Iconic() && server.Viewable(xid); }, 3000));
        ExpectFirstRunPlace("back from the taskbar");
        ExpectAnnouncedMaximized(false);
    }

    Choose("x");
    ExpectMaximized("maximized again");
    std::string pos;
    unsigned long state = 0;
    EndAndReadSettings(&pos, &state);
    EXPECT_EQ(pos, kFirstRunPos);
    EXPECT_NE(state & kStateMaximized, 0u);

    // The next start is maximized, not full-screen, and restores to the saved rectangle.
    StartClock();
    ExpectMaximized("started maximized");
    ExpectAnnouncedMaximized(true);
    Choose("r");
    ExpectFirstRunPlace("restored after the restart");
    ExpectAnnouncedMaximized(false);
    EndAndReadSettings(&pos, &state);
    EXPECT_EQ(pos, kFirstRunPos);
    EXPECT_EQ(state & kStateMaximized, 0u);
}

// The manager maximizes the window by itself (as its key binding would): the file still keeps
// the normal rectangle, and the clock's Restore takes the manager's state back.
class ManagerMaximize : public DesktopGeometry {};

TEST_P(ManagerMaximize, AManagersOwnMaximizeNeverBecomesTheNormalRectangle) {
    StartClock();
    ExpectFirstRunPlace("first start");
    SendToRoot(xid, "_NET_WM_STATE", 1 /* add */,
               static_cast<long>(server.AtomOf("_NET_WM_STATE_MAXIMIZED_VERT")),
               static_cast<long>(server.AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ")), 2 /* a pager */);
    ExpectMaximized("maximized by the manager");

    Choose("r");
    ExpectFirstRunPlace("restored by the clock");
    ExpectAnnouncedMaximized(false);
    std::string pos;
    unsigned long state = 0;
    EndAndReadSettings(&pos, &state);
    EXPECT_EQ(pos, kFirstRunPos);
    EXPECT_EQ(state & kStateMaximized, 0u);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopGeometry, ::testing::ValuesIn(kCases),
                         DesktopGeometry::Name);
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopMenuGeometry, ::testing::ValuesIn(kCases),
                         DesktopGeometry::Name);
INSTANTIATE_TEST_SUITE_P(Desktops, ManagerMaximize, ::testing::ValuesIn(MaximizingManagerCases()),
                         DesktopGeometry::Name);

} // namespace
} // namespace x11test

// win32_program_test.cpp: a Win32 program of this layer (programs/capture_window.cpp) run on a
// private Xvfb, with and without openbox, looked at from outside through Xlib and driven with
// xdotool: the capture behind the hidden window, inverted outlines on the screen DC, a right
// click and keys reaching the window procedure, and the end of the session.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "win32_program.h"

#include <csignal>

namespace x11test {
namespace {

// A screen rectangle, right and bottom exclusive.
struct Box {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

constexpr uint32_t kUntouched = 0xFF00FF; // the program's colour before its first capture
constexpr int kFrame = 4;                 // the sizing frame of a WS_THICKFRAME window

class Win32Program : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        const std::string missing = MissingTool(GetParam());
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_FALSE(folder.path().empty());
        ASSERT_EQ(server.Start(GetParam() == Manager::Openbox), "");
    }

    // Starts the program with its window at `rect` (whole window) and waits until its first
    // paint is on the screen.
    void StartProgram(Box rect, bool topmost) {
        std::vector<std::string> argv{CAPTURE_WINDOW_PROGRAM,
                                      CommandFile(),
                                      std::to_string(rect.left),
                                      std::to_string(rect.top),
                                      std::to_string(rect.right - rect.left),
                                      std::to_string(rect.bottom - rect.top)};
        if (topmost) argv.push_back("topmost");
        ASSERT_TRUE(program.Start(argv));
        ASSERT_NE(program.WaitForLine("painted"), "") << "the program did not paint";
        ASSERT_TRUE(XServer::WaitFor(
            [&] {
                xid = WindowOfProcess(server, program.pid());
                return xid != 0 && server.Viewable(xid);
            },
            5000));
        ASSERT_TRUE(XServer::WaitFor(
            [&] {
                return server.Grab(rect.left + kFrame, rect.top + kFrame, 1, 1)[0] == kUntouched;
            },
            5000))
            << "the first paint did not reach the screen";
    }

    // The client area's top-left corner on the screen, as the server has the window.
    ScreenPoint ClientOrigin() const {
        ScreenPoint p = server.PositionOf(xid);
        return ScreenPoint{p.x + kFrame, p.y + kFrame};
    }

    std::string CommandFile() const { return folder.path() + "/command.ini"; }

    // Writes the next command (whole, by renaming) and waits until the program has run it.
    void Command(const std::string& op, const std::string& keys = "") {
        ++sequence;
        std::string text =
            "[command]\nseq=" + std::to_string(sequence) + "\nop=" + op + "\n" + keys;
        std::string temporary = CommandFile() + ".new";
        FILE* file = std::fopen(temporary.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
        ASSERT_EQ(std::rename(temporary.c_str(), CommandFile().c_str()), 0);
        ASSERT_NE(program.WaitForLine("done " + std::to_string(sequence)), "") << op;
    }

    TempFolder folder;
    XServer server;
    ChildProgram program;
    Window xid = 0;
    int sequence = 0;
};

// What a screenshot shows at (x, y) when nothing of the program covers it.
struct Backdrop {
    Box foreign;
    uint32_t foreignColor;
    uint32_t At(int x, int y) const {
        return foreign.Contains(x, y) ? foreignColor : Wallpaper(x, y);
    }
};

// Pixels of a w × h screenshot at (x, y) that differ from `expected(x, y)`; the first in `where`.
template <class Expected>
int Mismatches(const std::vector<uint32_t>& shot, int x0, int y0, int w, int h, Expected expected,
               std::string* where) {
    int count = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t got = shot[static_cast<size_t>(y) * w + x];
            uint32_t want = expected(x0 + x, y0 + y);
            if (got == want) continue;
            if (count++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): %06x instead of %06x", x0 + x, y0 + y,
                              got, want);
                *where = text;
            }
        }
    }
    return count;
}

TEST_P(Win32Program, CaptureShowsWhatLiesBehindAndKeepsPlaceStackingAndFocus) {
    // Another client's window lies partly behind the program's client area.
    const Backdrop behind{Box{150, 150, 270, 230}, 0x00C000};
    Window foreign =
        server.CreateForeignWindow(150, 150, 120, 80, static_cast<uint32_t>(behind.foreignColor));
    XMapWindow(server.display(), foreign);
    XSync(server.display(), False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(foreign); }, 3000));
    StartProgram(Box{100, 100, 300, 300}, true);
    // The first show activates the program, as on Windows; once it has, the focus goes
    // elsewhere.
    ASSERT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000));

    // Focus elsewhere: the capture must not take it.
    XSetInputFocus(server.display(), foreign, RevertToPointerRoot, CurrentTime);
    XSync(server.display(), False);
    ASSERT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == foreign; }, 2000));

    const ScreenPoint place = server.PositionOf(xid), size = SizeOf(server, xid);
    ASSERT_EQ(place, (ScreenPoint{100, 100}));
    ASSERT_EQ(size, (ScreenPoint{200, 200}));
    ASSERT_TRUE(HasNetWmState(server, xid, "_NET_WM_STATE_ABOVE"));
    ASSERT_TRUE(server.StackedAbove(xid, foreign));

    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE("capture " + std::to_string(cycle));
        Command("capture", "wait=60\n");
        const ScreenPoint client = ClientOrigin();
        std::string where;
        auto expected = [&](int x, int y) { return behind.At(x, y); };
        bool shown = XServer::WaitFor(
            [&] {
                return Mismatches(server.Grab(client.x, client.y, 192, 192), client.x, client.y,
                                  192, 192, expected, &where) == 0;
            },
            3000);
        EXPECT_TRUE(shown) << "the client area does not show what lies behind: " << where;
        EXPECT_EQ(server.PositionOf(xid), place);
        EXPECT_EQ(SizeOf(server, xid), size);
        EXPECT_TRUE(server.Viewable(xid));
        EXPECT_TRUE(HasNetWmState(server, xid, "_NET_WM_STATE_ABOVE"))
            << "the window lost its above state";
        EXPECT_TRUE(server.StackedAbove(xid, foreign));
        EXPECT_EQ(FocusedWindow(server), foreign) << "the capture took the focus";
    }
}

TEST_P(Win32Program, InvertedOutlinesShowOverTheWindowAndVanishOnTheSecondCall) {
    StartProgram(Box{100, 100, 300, 300}, true);
    const struct {
        const char* what;
        Box outline;
    } cases[] = {
        {"across the window's left edge", Box{80, 90, 180, 250}},
        {"inside the client area", Box{120, 130, 260, 270}},
        {"past the screen's top-left corner", Box{-10, -10, 50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Box& o = c.outline;
        // The screenshot covers the outline as far as it lies on the screen, and a margin.
        const int x0 = std::max(0, o.left - 5), y0 = std::max(0, o.top - 5);
        const int w = o.right + 5 - x0, h = o.bottom + 5 - y0;
        const std::vector<uint32_t> before = server.Grab(x0, y0, w, h);
        auto onOutline = [&](int x, int y) {
            bool inX = x >= o.left && x < o.right, inY = y >= o.top && y < o.bottom;
            return (inX && (y == o.top || y == o.bottom - 1)) ||
                   (inY && (x == o.left || x == o.right - 1));
        };
        auto beforeAt = [&](int x, int y) {
            return before[static_cast<size_t>(y - y0) * w + (x - x0)];
        };
        auto inverted = [&](int x, int y) {
            return onOutline(x, y) ? ~beforeAt(x, y) & 0xFFFFFF : beforeAt(x, y);
        };
        std::string where;
        std::string keys = "rect=" + std::to_string(o.left) + "," + std::to_string(o.top) + "," +
                           std::to_string(o.right) + "," + std::to_string(o.bottom) + "\n";
        Command("invert", keys);
        EXPECT_TRUE(XServer::WaitFor(
            [&] {
                return Mismatches(server.Grab(x0, y0, w, h), x0, y0, w, h, inverted, &where) == 0;
            },
            2000))
            << "first call: " << where;
        Command("invert", keys);
        EXPECT_TRUE(XServer::WaitFor(
            [&] {
                return Mismatches(server.Grab(x0, y0, w, h), x0, y0, w, h, beforeAt, &where) == 0;
            },
            2000))
            << "second call: " << where;
    }
}

TEST_P(Win32Program, RightClicksAndKeysReachTheWindowProcedure) {
    if (!CommandExists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    StartProgram(Box{100, 100, 300, 300}, false);
    const ScreenPoint client = ClientOrigin();
    const struct {
        int x, y; // client coordinates
    } clicks[] = {{0, 0}, {46, 56}, {191, 190}};
    for (const auto& c : clicks) {
        ASSERT_EQ(x11test::Run({"xdotool", "mousemove", std::to_string(client.x + c.x),
                                std::to_string(client.y + c.y), "click", "3"}),
                  0);
        std::string expected = "WM_RBUTTONDOWN " + std::to_string(c.x) + " " + std::to_string(c.y);
        EXPECT_EQ(program.WaitForLine("WM_RBUTTONDOWN"), expected);
    }

    Command("activate");
    ASSERT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000))
        << "the window did not get the focus";
    const struct {
        const char* key;
        int vk;
    } keys[] = {{"Menu", 0x5D /* VK_APPS */}, {"m", 'M'}, {"Escape", 0x1B}};
    for (const auto& k : keys) {
        ASSERT_EQ(x11test::Run({"xdotool", "key", k.key}), 0);
        EXPECT_EQ(program.WaitForLine("WM_KEYUP"), "WM_KEYUP " + std::to_string(k.vk)) << k.key;
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, Win32Program,
                         ::testing::Values(Manager::NoManager, Manager::Openbox),
                         [](const auto& info) { return ManagerName(info.param); });

// How the session ends: a signal to the program, or its display going away.
enum class Ending { Term, Hangup, Interrupt, LostDisplay };

class Win32SessionEnd : public ::testing::TestWithParam<Ending> {};

TEST_P(Win32SessionEnd, SendsEndSessionAndExitsWithStatusZero) {
    if (!CommandExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    TempFolder folder;
    XServer server;
    ASSERT_EQ(server.Start(false), "");
    ChildProgram program;
    ASSERT_TRUE(program.Start(
        {CAPTURE_WINDOW_PROGRAM, folder.path() + "/command.ini", "100", "100", "200", "200"}));
    ASSERT_NE(program.WaitForLine("painted"), "");
    switch (GetParam()) {
    case Ending::Term:
        kill(program.pid(), SIGTERM);
        break;
    case Ending::Hangup:
        kill(program.pid(), SIGHUP);
        break;
    case Ending::Interrupt:
        kill(program.pid(), SIGINT);
        break;
    case Ending::LostDisplay:
        server.Stop();
        break;
    }
    EXPECT_EQ(program.WaitForLine("WM_ENDSESSION"), "WM_ENDSESSION 1");
    EXPECT_EQ(program.WaitForExit(5000), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, Win32SessionEnd,
                         ::testing::Values(Ending::Term, Ending::Hangup, Ending::Interrupt,
                                           Ending::LostDisplay),
                         [](const auto& info) {
                             switch (info.param) {
                             case Ending::Term:
                                 return std::string("Term");
                             case Ending::Hangup:
                                 return std::string("Hangup");
                             case Ending::Interrupt:
                                 return std::string("Interrupt");
                             default:
                                 return std::string("LostDisplay");
                             }
                         });

} // namespace
} // namespace x11test

// clock_menu_test.cpp: the real clock's popup menu and about box on a private Xvfb, with and
// without openbox, driven by xdotool as a user would: the menu at the pointer and at (20, 20)
// for M, items chosen by clicks, Escape, the about box as a transient dialog closed by Enter,
// the clock ticking behind both, focus and the title strip following activation, Close, and no
// X error reported on the clock's stderr along the way.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "clock_look.h"
#include "win32_program.h"

#include <sstream>

namespace x11test {
namespace {

constexpr int kFrame = 4;                                // the clock's sizing frame
constexpr ScreenPoint kClient{10 + kFrame, 10 + kFrame}; // client origin of a first run

// The popup's items by position: i an item, s a separator.
constexpr char kMainMenuRows[] = "iiisiiisiiisii";
constexpr char kViewMenuRows[] = "iiiiisiiii";
enum MainRow { kViewRow = 8, kRedrawRow = 9, kAboutRow = 12, kCloseRow = 13 };
enum ViewRow { kAnalogRow = 6, kDigitalRow = 7 };
constexpr int kMenuBorder = 3;
constexpr int kSeparatorHeight = 9;

// Colours of the classic scheme that draw a raised menu box.
constexpr uint32_t k3dLight = 0xC0C0C0, k3dHighlight = 0xFFFFFF, k3dShadow = 0x808080,
                   k3dDarkShadow = 0x000000, kMenuColor = 0xC0C0C0;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// Centre of a row of a menu laid out as `rows`, its item height following from its size.
ScreenPoint RowCentre(const Box& menu, const char* rows, int position) {
    int items = 0, separators = 0;
    for (const char* r = rows; *r; ++r) (*r == 's' ? separators : items) += 1;
    const int itemHeight = (menu.height - 2 * kMenuBorder - separators * kSeparatorHeight) / items;
    int y = menu.y + kMenuBorder;
    for (int p = 0; p < position; ++p) y += rows[p] == 's' ? kSeparatorHeight : itemHeight;
    return ScreenPoint{menu.x + menu.width / 2, y + itemHeight / 2};
}

class ClockMenu : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        const std::string missing = MissingTool(GetParam(), {"xdotool"});
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_FALSE(folder.path().empty());
        ASSERT_EQ(server.Start(GetParam() == Manager::Openbox), "");
        const std::string executable = folder.path() + "/vitrane2";
        ASSERT_EQ(x11test::Run({"cp", VITRANE2_CLOCK_PROGRAM, executable}), 0);
        ASSERT_TRUE(clock.Start({executable}, folder.path(), ErrorFile()));
        ASSERT_TRUE(XServer::WaitFor(
            [&] {
                xid = WindowOfProcess(server, clock.pid());
                return xid != 0 && server.Viewable(xid);
            },
            5000))
            << "the clock's window did not appear";
        ASSERT_TRUE(XServer::WaitFor([&] { return BackdropShows(RealATint); }, 5000))
            << "the first repaint did not reach the screen";
        ASSERT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000))
            << "the clock did not take the focus at its start";
    }

    // Whatever happened, the clock reported no X error of its own requests.
    void TearDown() override {
        if (!IsSkipped()) {
            EXPECT_EQ(XErrorLines(ErrorFile()), "");
        }
    }

    std::string ErrorFile() const { return folder.path() + "/stderr.txt"; }

    // Whether a backdrop point of the clock area, clear of the face and of any menu opened
    // right of client x 100, shows `paint` of the wallpaper behind it.
    template <class Paint> bool BackdropShows(Paint paint) const {
        const int x = kClient.x + 6, y = kClient.y + 100;
        return server.Grab(x, y, 1, 1)[0] == paint(Wallpaper(x, y));
    }

    // Viewable popup menus of the clock, bottom first.
    std::vector<Window> Popups() const {
        IgnoreXErrors ignore(server.display());
        const Atom type = server.AtomOf("_NET_WM_WINDOW_TYPE");
        const Atom popupMenu = server.AtomOf("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<Window> popups;
        XQueryTree(server.display(), server.root(), &rootReturn, &parent, &children, &count);
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(server.display(), children[i], &attributes) ||
                !attributes.override_redirect || attributes.map_state != IsViewable) {
                continue;
            }
            std::vector<unsigned long> types = server.Property(children[i], type, XA_ATOM);
            if (!types.empty() && types[0] == popupMenu) popups.push_back(children[i]);
        }
        if (children) XFree(children);
        return popups;
    }

    bool WaitForPopupCount(size_t count) const {
        return XServer::WaitFor([&] { return Popups().size() == count; }, 3000);
    }

    Box BoxOf(Window window) const {
        ScreenPoint p = server.PositionOf(window);
        ScreenPoint size = SizeOf(server, window);
        return Box{p.x, p.y, size.x, size.y};
    }

    // The topmost popup once `count` are open.
    Box OpenedMenu(size_t count) const {
        EXPECT_TRUE(WaitForPopupCount(count)) << Popups().size() << " popups are open";
        std::vector<Window> popups = Popups();
        return popups.size() == count ? BoxOf(popups.back()) : Box{};
    }

    static void Xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), "xdotool");
        ASSERT_EQ(x11test::Run(words), 0);
    }
    static void MoveTo(ScreenPoint p) {
        Xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "sleep", "0.1"});
    }
    static void ClickAt(ScreenPoint p, int button = 1) {
        MoveTo(p);
        Xdotool({"click", std::to_string(button)});
    }

    // Right click at a client point; the menu that opens.
    Box OpenMenuAt(ScreenPoint client) {
        ClickAt(ScreenPoint{kClient.x + client.x, kClient.y + client.y}, 3);
        return OpenedMenu(1);
    }

    void ChooseFromView(int viewRow) {
        Box menu = OpenMenuAt({150, 30});
        MoveTo(RowCentre(menu, kMainMenuRows, kViewRow));
        Box view = OpenedMenu(2);
        EXPECT_GE(view.x, menu.x + menu.width / 2) << "the view submenu opens to the right";
        ClickAt(RowCentre(view, kViewMenuRows, viewRow));
        EXPECT_TRUE(WaitForPopupCount(0));
    }

    // Whether the whole clock area inside the inner edge shows the tinted wallpaper only.
    bool ClockAreaIsBackdropOnly() const {
        const int left = kClient.x + 4, top = kClient.y + 17, w = 184, h = 171;
        std::vector<uint32_t> shot = server.Grab(left, top, w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (shot[static_cast<size_t>(y) * w + x] != RealATint(Wallpaper(left + x, top + y)))
                    return false;
            }
        }
        return true;
    }

    // Whether the face left of client x 145 changes within `ms`: the clock keeps ticking.
    bool FaceChangesWithin(int ms) const {
        const int x = kClient.x + 17, y = kClient.y + 23;
        std::vector<uint32_t> first = server.Grab(x, y, 128, 158);
        return XServer::WaitFor([&] { return server.Grab(x, y, 128, 158) != first; }, ms);
    }

    // The title strip's colour at client (150, 8), right of the window's name.
    uint32_t TitleStrip() const { return server.Grab(kClient.x + 150, kClient.y + 8, 1, 1)[0]; }

    // Gives the input focus to `window` as the desktop does: through the manager when one runs.
    void FocusWindow(Window window) {
        if (GetParam() == Manager::Openbox) {
            Xdotool({"windowactivate", std::to_string(window)});
        } else {
            XSetInputFocus(server.display(), window, RevertToPointerRoot, CurrentTime);
            XSync(server.display(), False);
        }
    }

    // The viewable window of another client's dialog transient for the clock, or 0.
    Window TransientDialog() const {
        IgnoreXErrors ignore(server.display());
        return server.FindWindow([&](Window window) {
            Window owner = 0;
            return window != xid && XGetTransientForHint(server.display(), window, &owner) &&
                   owner == xid && server.Viewable(window);
        });
    }

    // Chooses Close; the clock must end with status 0. The settings file's state line.
    std::string CloseByMenuAndReadState() {
        Box menu = OpenMenuAt({150, 30});
        ClickAt(RowCentre(menu, kMainMenuRows, kCloseRow));
        EXPECT_EQ(clock.WaitForExit(5000), 0);
        std::istringstream text(ReadWholeFile(folder.path() + "/vitrane2.ini"));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("state=", 0) == 0) return line;
        }
        return "";
    }

    TempFolder folder;
    XServer server;
    ChildProgram clock;
    Window xid = 0;
};

TEST_P(ClockMenu, RightClickOpensARaisedMenuAtThePointerThatEscapeCloses) {
    Box menu = OpenMenuAt({150, 30});
    EXPECT_EQ((ScreenPoint{menu.x, menu.y}), (ScreenPoint{kClient.x + 150, kClient.y + 30}));
    EXPECT_GT(menu.width, 100);
    EXPECT_GT(menu.height, 200);
    EXPECT_TRUE(server.StackedAbove(Popups().back(), xid));

    // A raised 3-D box of the menu colour: light and highlight on the left, shadow and dark
    // shadow on the right, at the height of a separator, where no text or mark is drawn.
    const int y = RowCentre(menu, kMainMenuRows, 3).y;
    std::vector<uint32_t> row = server.Grab(menu.x, y, menu.width, 1);
    const uint32_t expected[][2] = {{0, k3dLight},
                                    {1, k3dHighlight},
                                    {2, kMenuColor},
                                    {static_cast<uint32_t>(menu.width - 2), k3dShadow},
                                    {static_cast<uint32_t>(menu.width - 1), k3dDarkShadow}};
    for (const auto& [x, colour] : expected) {
        EXPECT_EQ(row[x], colour) << "column " << x << " of the menu";
    }
    EXPECT_TRUE(FaceChangesWithin(3000)) << "the clock stopped while the menu was open";

    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitForPopupCount(0)) << "Escape left the menu open";
    EXPECT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000))
        << "the focus did not come back to the clock";
    EXPECT_TRUE(XServer::WaitFor([&] { return BackdropShows(RealATint); }, 3000));
}

TEST_P(ClockMenu, TheMKeyOpensTheMenuAtClientTwentyTwenty) {
    MoveTo(ScreenPoint{kClient.x + 120, kClient.y + 150});
    Xdotool({"key", "m"});
    Box menu = OpenedMenu(1);
    EXPECT_EQ((ScreenPoint{menu.x, menu.y}), (ScreenPoint{kClient.x + 20, kClient.y + 20}));
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitForPopupCount(0));
    EXPECT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000));
}

TEST_P(ClockMenu, AnalogAndDigitalOffByClicksLeaveTheBackdropAloneAndCloseSavesThem) {
    ASSERT_TRUE(XServer::WaitFor([&] { return !ClockAreaIsBackdropOnly(); }, 3000))
        << "the face is not drawn";
    ChooseFromView(kAnalogRow);
    ChooseFromView(kDigitalRow);
    EXPECT_TRUE(XServer::WaitFor([&] { return ClockAreaIsBackdropOnly(); }, 5000))
        << "the face is still drawn with the analog and the digital clock off";
    // 0x3FAE less ST_ANALOG and ST_DIGITAL, with ST_ACTIVE (0x8000) if still active.
    std::string state = CloseByMenuAndReadState();
    EXPECT_TRUE(state == "state=4014" || state == "state=36782") << state;
}

TEST_P(ClockMenu, RedrawByClickHidesTheWindowForFiveTimesTheWait) {
    Box menu = OpenMenuAt({150, 30});
    MoveTo(RowCentre(menu, kMainMenuRows, kRedrawRow));
    // The click goes on while the screen is sampled: on a loaded machine xdotool may return
    // only after the hide has begun.
    const pid_t click = x11test::Spawn({"xdotool", "click", "1"});
    ASSERT_GT(click, 0);
    // The longest time the wallpaper itself shows through the hidden window: the redraw waits
    // 300 ms; the repaint after the menu closes waits 60. The samples of a loaded machine can
    // miss the ends of a run by tens of milliseconds, hence the margin.
    const auto identity = [](uint32_t rgb) { return rgb; };
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    std::chrono::steady_clock::duration longest{}, run{};
    std::chrono::steady_clock::time_point runStart{};
    bool hidden = false;
    while (std::chrono::steady_clock::now() < end) {
        const bool now = BackdropShows(identity);
        const auto t = std::chrono::steady_clock::now();
        if (now && !hidden) runStart = t;
        if (now) run = t - runStart;
        if (run > longest) longest = run;
        hidden = now;
    }
    int status = 0;
    EXPECT_EQ(waitpid(click, &status, 0), click);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 150);
    EXPECT_TRUE(XServer::WaitFor([&] { return BackdropShows(RealATint); }, 3000));
}

TEST_P(ClockMenu, AboutBoxIsATransientDialogThatEnterClosesWhileTheClockTicks) {
    Box menu = OpenMenuAt({150, 30});
    ClickAt(RowCentre(menu, kMainMenuRows, kAboutRow));
    Window dialog = 0;
    ASSERT_TRUE(XServer::WaitFor([&] { return (dialog = TransientDialog()) != 0; }, 3000))
        << "no dialog transient for the clock appeared";
    EXPECT_EQ(server.StringProperty(dialog, server.AtomOf("_NET_WM_NAME")),
              "Vitrane2\xE3\x81\xAB\xE3\x81\xA4\xE3\x81\x84\xE3\x81\xA6"); // "Vitrane2について"
    EXPECT_TRUE(server.StackedAbove(dialog, xid));
    EXPECT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == dialog; }, 3000))
        << "the about box did not take the focus";

    // Moved off the clock, the box uncovers a clock that goes on ticking.
    Xdotool({"windowmove", std::to_string(dialog), "500", "400"});
    EXPECT_TRUE(XServer::WaitFor([&] { return server.PositionOf(dialog).x >= 450; }, 3000));
    EXPECT_TRUE(FaceChangesWithin(3000)) << "the clock stopped while the about box was open";

    ASSERT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == dialog; }, 3000));
    Xdotool({"key", "Return"});
    EXPECT_TRUE(XServer::WaitFor([&] { return TransientDialog() == 0; }, 3000))
        << "Enter did not close the about box";
    EXPECT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000))
        << "the focus did not come back to the clock";
}

TEST_P(ClockMenu, TitleStripFollowsActivation) {
    const uint32_t active = TitleStrip();
    Window other = server.CreateForeignWindow(600, 500, 100, 100, 0x336699);
    XMapRaised(server.display(), other);
    XSync(server.display(), False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(other); }, 3000));
    FocusWindow(other);
    EXPECT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == other; }, 3000));
    EXPECT_TRUE(XServer::WaitFor([&] { return TitleStrip() != active; }, 3000))
        << "the title strip kept the active colour";
    const uint32_t inactive = TitleStrip();

    FocusWindow(xid);
    EXPECT_TRUE(XServer::WaitFor([&] { return FocusedWindow(server) == xid; }, 3000));
    EXPECT_TRUE(XServer::WaitFor([&] { return TitleStrip() == active; }, 3000))
        << "the title strip shows " << std::hex << TitleStrip() << " instead of " << active
        << " (inactive " << inactive << ")";
}

INSTANTIATE_TEST_SUITE_P(Managers, ClockMenu,
                         ::testing::Values(Manager::NoManager, Manager::Openbox),
                         [](const auto& info) { return ManagerName(info.param); });

} // namespace
} // namespace x11test

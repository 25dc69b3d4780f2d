// window_test.cpp: the backend's windows on a real X server: their properties, hiding for a
// capture without the window manager moving, re-stacking, forgetting or focusing them, the
// exposures that are and are not reported, and moves by the desktop.
#include "x11_fixture.h"

#include <cstring>
#include <tuple>

namespace x11test {
namespace {

TEST(X11Open, FailsWithoutADisplay) {
    // open() takes no argument, so the display is named through the environment.
    setenv("DISPLAY", ":4093", 1); // no server listens there
    EXPECT_FALSE(kX11Driver.open());
}

class WindowProperties : public DesktopTest {};

// Reads the window's properties back through server.display(), as another client would see them,
// without ever showing the window. There is no manager here, so nothing else reparents, moves or
// rewrites it in between.
TEST_F(WindowProperties, TopLevelIsUndecoratedManagedAndNamed) {
    StartDesktop(Manager::NoManager);
    // The alpha bytes are FF, 80, 00 and FF, so a conversion that touches alpha shows up.
    // Premultiplying would turn 0x80445566 into about 0x80222B33 and wipe the colour of
    // 0x00778899.
    const uint32_t icon[4] = {0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC};
    NativeWindowDesc desc;
    desc.rect = RECT{10, 20, 210, 220};
    desc.title = "Vitrane2 \xE6\x99\x82\xE8\xA8\x88"; // UTF-8, not ASCII
    desc.icon = icon;
    desc.iconSize = 2;
    NativeWindow* window = kX11Driver.createWindow(desc);
    Window xid = XidOf(window);
    XSync(server.display(), False);

    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(server.display(), xid, &hint));
    EXPECT_STREQ(hint.res_name, "vitrane2");
    EXPECT_STREQ(hint.res_class, "Vitrane2");
    // Xlib allocates both strings for the caller, so they are released only after the comparisons
    // have read them.
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(server.StringProperty(xid, server.AtomOf("_NET_WM_NAME")), desc.title);

    std::vector<unsigned long> motif =
        server.Property(xid, server.AtomOf("_MOTIF_WM_HINTS"), server.AtomOf("_MOTIF_WM_HINTS"));
    // The hints are five longs, with the flags first and the decorations third. A manager reads
    // the third only if the flag with value 2 is set, so both are checked.
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0] & 2, 2u); // decorations given
    EXPECT_EQ(motif[2], 0u);     // and none

    std::vector<unsigned long> iconData =
        server.Property(xid, server.AtomOf("_NET_WM_ICON"), XA_CARDINAL);
    // Width, height and then 2 × 2 pixels make six entries. A wrong size must end the test here,
    // because the checks below index up to entry 5.
    ASSERT_EQ(iconData.size(), 6u);
    EXPECT_EQ(iconData[0], 2u);
    EXPECT_EQ(iconData[1], 2u);
    // Xlib hands format-32 data back as sign-extended longs.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(iconData[2 + i] & 0xFFFFFFFFu, icon[i]);

    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(server.display(), xid, &protocols, &count));
    // The atoms are copied because the array belongs to Xlib and is freed before the search.
    std::vector<Atom> list(protocols, protocols + count);
    XFree(protocols);
    EXPECT_NE(std::find(list.begin(), list.end(), server.AtomOf("WM_DELETE_WINDOW")), list.end());

    XWindowAttributes attributes{};
    XGetWindowAttributes(server.display(), xid, &attributes);
    EXPECT_EQ(attributes.visual, DefaultVisual(server.display(), 0));
    EXPECT_FALSE(attributes.override_redirect);
    // This position is relative to the parent window. It equals the screen position only because
    // no manager has put a frame around the window. The width is 210 - 10 = 200.
    EXPECT_EQ(attributes.x, 10);
    EXPECT_EQ(attributes.width, 200);
}

// Override-redirect keeps a manager from placing or framing the popup, while the dialog stays
// managed and is tied to its owner by the transient hint.
TEST_F(WindowProperties, PopupIsOverrideRedirectAndDialogIsTransient) {
    StartDesktop(Manager::NoManager);
    NativeWindow* owner = CreateWindow(RECT{0, 0, 100, 100});
    NativeWindow* popup = CreateWindow(RECT{10, 10, 60, 60}, NativeKind::Popup);
    NativeWindow* dialog = CreateWindow(RECT{20, 20, 120, 120}, NativeKind::Dialog, nullptr, owner);
    XSync(server.display(), False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(server.display(), XidOf(popup), &attributes);
    EXPECT_TRUE(attributes.override_redirect);
    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(server.display(), XidOf(dialog), &transientFor));
    EXPECT_EQ(transientFor, XidOf(owner));
}

TEST_F(WindowProperties, DeleteWindowMessageBecomesCloseRequest) {
    StartDesktop(Manager::NoManager);
    int cookie = 0;
    NativeWindow* window = CreateWindow(RECT{0, 0, 100, 100}, NativeKind::TopLevel, &cookie);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = XidOf(window);
    message.xclient.message_type = server.AtomOf("WM_PROTOCOLS");
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(server.AtomOf("WM_DELETE_WINDOW"));
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client selected. This is how a manager's close button reaches
    // the backend.
    XSendEvent(server.display(), XidOf(window), False, NoEventMask, &message);
    XSync(server.display(), False);
    auto events = PumpUntil([&](const Event& e) { return e.type == EventType::CloseRequest; });
    // PumpUntil returns at the first close request, so this count tells whether that request
    // carries this window's cookie.
    EXPECT_EQ(Count(events, EventType::CloseRequest, &cookie), 1);
}

// Hiding for a capture, with each window manager and each mechanism.
enum class Hide { Shape, Unmap };

class HideShowCycle : public DesktopTest,
                      public ::testing::WithParamInterface<std::tuple<Manager, Hide>> {};

TEST_P(HideShowCycle, CaptureSeesBeneathAndWindowKeepsPlaceStateAndFocus) {
    auto [manager, hide] = GetParam();
    // Set before StartDesktop opens the driver. TearDown puts the defaults back, so the choice
    // doesn't leak into the next test.
    plat::x11::testOptions.forceUnmapHide = hide == Hide::Unmap;
    StartDesktop(manager);
    Display* d = server.display();

    // Another client's window, partly beneath the clock, holding the focus.
    const uint32_t foreignColor = 0x00C03020;
    // It covers x 40 to 240 and y 60 to 210. The clock's rectangle starts at (100, 120), so they
    // share 140 × 90 = 12600 pixels, and the other 27400 of the capture must show wallpaper.
    Window foreign = server.CreateForeignWindow(40, 60, 200, 150, foreignColor);
    XMapWindow(d, foreign);
    XSync(d, False);
    // The window must be viewable before it is given the focus, since X answers XSetInputFocus on
    // an unviewable window with a BadMatch error.
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(foreign); }, 3000));
    XSetInputFocus(d, foreign, RevertToPointerRoot, CurrentTime);
    XSync(d, False);

    int cookie = 0;
    const RECT rect{100, 120, 300, 320};
    NativeWindow* window = CreateWindow(rect, NativeKind::TopLevel, &cookie);
    kX11Driver.setTopmost(window, true);
    Pixels pixels(200, 200, 0x00336699);
    ShowAndPresent(window, pixels);
    // What this pump returns is dropped, so the counts at the end cover the hide and show cycles
    // and not the first show.
    Pump(200);
    Window xid = XidOf(window);
    Atom above = server.AtomOf("_NET_WM_STATE_ABOVE");
    // Reads the property afresh at each call. It is expected without a manager too, where no one
    // but the backend could have set it.
    auto hasAbove = [&] {
        auto state = server.Property(xid, server.AtomOf("_NET_WM_STATE"), XA_ATOM);
        return std::find(state.begin(), state.end(), above) != state.end();
    };
    const ScreenPoint place = server.PositionOf(xid);
    ASSERT_EQ(place, (ScreenPoint{100, 120}));
    ASSERT_TRUE(hasAbove());
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // The first show must already have left the focus alone, otherwise the check after the cycles
    // would prove nothing.
    ASSERT_EQ(focus, foreign);
    ASSERT_TRUE(server.StackedAbove(xid, foreign));

    std::vector<Event> events;
    // Several cycles, because a small shift in position or a lost state may show only once it has
    // added up or been repeated.
    for (int cycle = 0; cycle < 5; ++cycle) {
        kX11Driver.setVisible(window, false);
        kX11Driver.sleep(40); // the capture's wait: the desktop repaints what lay beneath
        // Starts white, which differs from foreignColor, so a readScreen that writes nothing is
        // counted wrong at least over the foreign window.
        Pixels capture(200, 200, 0x00FFFFFF);
        kX11Driver.readScreen(rect, &capture.surface, 0, 0);
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Capture pixel (0, 0) is screen (100, 120). The last one over the foreign window
                // is (139, 89), at screen (239, 209).
                int sx = rect.left + x, sy = rect.top + y;
                bool inForeign = sx >= 40 && sx < 240 && sy >= 60 && sy < 210;
                uint32_t expected = inForeign ? foreignColor : Wallpaper(sx, sy);
                wrong += capture.At(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "cycle " << cycle;
        kX11Driver.setVisible(window, true);
        // No exposure may be reported for this show, so nothing will ask for a repaint and the
        // caller presents by itself.
        kX11Driver.present(window, pixels.surface, RECT{0, 0, 200, 200});
        auto more = Pump(100);
        events.insert(events.end(), more.begin(), more.end());
    }
    // A manager may answer late, so a longer pump catches stragglers from the last cycle before
    // the counts are taken.
    auto more = Pump(300);
    events.insert(events.end(), more.begin(), more.end());

    EXPECT_EQ(server.PositionOf(xid), place);
    EXPECT_TRUE(hasAbove());
    XGetInputFocus(d, &focus, &revert);
    EXPECT_EQ(focus, foreign);
    EXPECT_TRUE(server.StackedAbove(xid, foreign));
    EXPECT_EQ(Count(events, kExposeEvent, &cookie), 0) << "own shows must be absorbed";
    EXPECT_EQ(Count(events, EventType::Configure, &cookie), 0);
    EXPECT_EQ(Count(events, kFocusInEvent, &cookie), 0);
    // The window shows its pixels again, repainted without the layer's help.
    std::vector<uint32_t> shown = server.Grab(rect.left, rect.top, 200, 200);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0x00336699u), 200 * 200);
}

INSTANTIATE_TEST_SUITE_P(ManagersAndMechanisms, HideShowCycle,
                         ::testing::Combine(::testing::Values(Manager::NoManager, Manager::Openbox),
                                            ::testing::Values(Hide::Shape, Hide::Unmap)),
                         [](const auto& info) {
                             return ManagerName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Hide::Shape ? "Shape" : "Unmap");
                         });

class DesktopEvents : public DesktopTest, public ::testing::WithParamInterface<Manager> {};

TEST_P(DesktopEvents, ExposureByAnotherWindowIsReportedInScreenCoordinates) {
    StartDesktop(GetParam());
    Display* d = server.display();
    int cookie = 0;
    const RECT rect{300, 200, 500, 400};
    NativeWindow* window = CreateWindow(rect, NativeKind::TopLevel, &cookie);
    // Colour 0 selects the pattern, which changes with position, so pixels restored from the wrong
    // place are noticed. Pixel (50, 50), the first one the foreign window covers, is 0x96FA40.
    Pixels pixels(200, 200, 0);
    ShowAndPresent(window, pixels);

    Window foreign = server.CreateForeignWindow(350, 250, 100, 80, 0x00FF00FF);
    XMapRaised(d, foreign);
    XSync(d, False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(foreign); }, 3000));
    // Drops whatever mapping the foreign window caused, so that the exposure awaited below comes
    // from its removal.
    Pump(100);
    XUnmapWindow(d, foreign);
    XSync(d, False);
    auto events = PumpUntil([&](const Event& e) { return e.type == kExposeEvent; });
    ASSERT_EQ(Count(events, kExposeEvent, &cookie), 1);
    const Event& exposed = *std::find_if(events.begin(), events.end(),
                                         [](const Event& e) { return e.type == kExposeEvent; });
    // The uncovered area, within both windows.
    EXPECT_GE(exposed.rect.left, 350 - 1);
    // The backend's own coordinates would give 50 here instead of 250, so the lower bounds tell
    // screen from window coordinates.
    EXPECT_GE(exposed.rect.top, 250 - 1);
    // Reporting the whole window would give 500 and 400 and fail these upper bounds.
    EXPECT_LE(exposed.rect.right, 450 + 1);
    EXPECT_LE(exposed.rect.bottom, 330 + 1);
    EXPECT_LT(exposed.rect.left, exposed.rect.right);
    // And the window's pixels are back at once.
    Pump(100);
    // The test presents nothing after the exposure, so the backend itself must have put these
    // pixels back.
    std::vector<uint32_t> shown = server.Grab(rect.left, rect.top, 200, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x)
            wrong += shown[static_cast<size_t>(y) * 200 + x] != pixels.At(x, y);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(DesktopEvents, OwnMovesAreSilentAndTheDesktopsMovesAreReported) {
    StartDesktop(GetParam());
    Display* d = server.display();
    int cookie = 0;
    NativeWindow* window = CreateWindow(RECT{100, 100, 300, 300}, NativeKind::TopLevel, &cookie);
    ShowAndPresent(window, Pixels(200, 200, 0x00101010));

    // The width changes too, from 200 to 250, which the reported rectangle further down has to
    // reflect.
    const RECT moved{150, 130, 400, 330};
    kX11Driver.setWindowRect(window, moved);
    // Silence can only be shown by waiting a fixed time, so this is not a PumpUntil.
    auto events = Pump(300);
    EXPECT_EQ(Count(events, EventType::Configure, &cookie), 0);
    EXPECT_EQ(server.PositionOf(XidOf(window)), (ScreenPoint{150, 130}));

    // Another client (a pager, the user through the manager) moves it.
    if (GetParam() == Manager::Openbox) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = XidOf(window);
        message.xclient.message_type = server.AtomOf("_NET_MOVERESIZE_WINDOW");
        message.xclient.format = 32;
        // Static gravity (10), x and y given (bits 8, 9), from a pager (source 2, bit 13).
        message.xclient.data.l[0] = 10 | (1 << 8) | (1 << 9) | (2 << 12);
        // The width and height flags are unset, so the manager changes only the position and keeps
        // 250 × 200.
        message.xclient.data.l[1] = 420;
        message.xclient.data.l[2] = 310;
        // Sent to the root with the redirect mask, because that is where a manager listens for
        // such requests.
        XSendEvent(d, server.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &message);
    } else {
        // With no manager to redirect the request, the server moves the window at once.
        XMoveWindow(d, XidOf(window), 420, 310);
    }
    XSync(d, False);
    events = PumpUntil([&](const Event& e) { return e.type == EventType::Configure; });
    // Must come before events.back(): after a timeout the list may be empty. On success the last
    // event is the match, since PumpUntil returns right after storing it.
    ASSERT_EQ(Count(events, EventType::Configure, &cookie), 1);
    const Event& configure = events.back();
    EXPECT_EQ(configure.rect.left, 420);
    EXPECT_EQ(configure.rect.top, 310);
    EXPECT_EQ(configure.rect.right, 420 + 250);
    EXPECT_EQ(configure.rect.bottom, 310 + 200);
}

TEST_P(DesktopEvents, TopmostWindowStaysAboveANewWindow) {
    StartDesktop(GetParam());
    Display* d = server.display();
    NativeWindow* window = CreateWindow(RECT{100, 100, 300, 300});
    kX11Driver.setTopmost(window, true);
    ShowAndPresent(window, Pixels(200, 200, 0x00202020));
    Window foreign = server.CreateForeignWindow(150, 150, 200, 200, 0x00FFFF00);
    XMapRaised(d, foreign);
    XSync(d, False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(foreign); }, 3000));
    // Without a manager the server leaves the newly raised window on top, so the backend needs
    // this time to notice and raise its own again.
    Pump(300);
    EXPECT_TRUE(server.StackedAbove(XidOf(window), foreign));

    kX11Driver.setTopmost(window, false);
    Pump(200);
    // Once topmost is cleared, another client's raise has to last; a backend still defending its
    // place would undo it during the pump.
    XRaiseWindow(d, foreign);
    XSync(d, False);
    Pump(300);
    EXPECT_TRUE(server.StackedAbove(foreign, XidOf(window)));
}

TEST_P(DesktopEvents, MinimizeAndRestore) {
    StartDesktop(GetParam());
    NativeWindow* window = CreateWindow(RECT{100, 100, 300, 300});
    ShowAndPresent(window, Pixels(200, 200, 0x00202020));
    Window xid = XidOf(window);
    kX11Driver.setMinimized(window, true);
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            // Pumping inside the condition keeps the backend handling its events while the test
            // waits for the server's state to change.
            Pump(10);
            return !server.Viewable(xid);
        },
        3000));
    // WM_STATE is written by the window manager, so without one there is nothing to check.
    if (GetParam() == Manager::Openbox) {
        auto state = server.Property(xid, server.AtomOf("WM_STATE"), server.AtomOf("WM_STATE"));
        ASSERT_FALSE(state.empty());
        EXPECT_EQ(state[0], static_cast<unsigned long>(IconicState));
    }
    kX11Driver.setMinimized(window, false);
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            Pump(10);
            return server.Viewable(xid);
        },
        3000));
    // Restoring must not let the manager place the window anew or shift it by a frame.
    EXPECT_EQ(server.PositionOf(xid), (ScreenPoint{100, 100}));
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopEvents,
                         ::testing::Values(Manager::NoManager, Manager::Openbox),
                         [](const auto& info) { return ManagerName(info.param); });

} // namespace
} // namespace x11test

// x11_display.cpp: opens the X connection (atoms, SHAPE, MIT-SHM, XRandR, Xinerama screens,
// compositor tracking, error handlers), finds the window manager, and holds the backend's
// table kX11Driver. A display whose default visual is not TrueColor ends the program with one
// message naming what it has.
// Limits: one screen (the default one); non-TrueColor visuals are not supported.
#include "x11/x11_private.h"

#include <X11/XKBlib.h>
#include <X11/extensions/shape.h>
#ifdef VITRANE2_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#ifdef VITRANE2_HAVE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace plat::x11 {

State g;
TestOptions testOptions;

namespace {

bool trapping = false;
int trappedError = 0;
int reportedErrors = 0;

// Requests on windows that the desktop destroyed under us (a window manager's frame, a grab
// that failed) must not end the clock, so errors are reported, a few, and otherwise ignored.
int HandleXError(Display* display, XErrorEvent* error) {
    if (trapping) {
        if (trappedError == 0) trappedError = error->error_code;
        return 0;
    }
    if (reportedErrors < 5) {
        char text[128];
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "vitrane2: X error %s (request %d.%d)\n", text, error->request_code,
                     error->minor_code);
        ++reportedErrors;
    }
    return 0;
}

struct AbandonedConnection {
    Display* display;
    GC gcs[3];
};
AbandonedConnection abandonedConnection{};

// Xlib ends the process when this returns, so it never does: the window layer sends
// WM_ENDSESSION and exits. Every later call of the backend sees connectionLost and does
// nothing, so the clock's own handlers cannot re-enter Xlib on the dead connection.
int HandleIoError(Display*) {
    g.connectionLost = true;
    EndSessionNow();
}

void InternAtoms() {
    struct Entry {
        Atom* atom;
        const char* name;
    };
    Atoms& a = g.atoms;
    const Entry entries[] = {
        {&a.wmProtocols, "WM_PROTOCOLS"},
        {&a.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&a.wmState, "WM_STATE"},
        {&a.wmChangeState, "WM_CHANGE_STATE"},
        {&a.wmClientLeader, "WM_CLIENT_LEADER"},
        {&a.motifWmHints, "_MOTIF_WM_HINTS"},
        {&a.utf8String, "UTF8_STRING"},
        {&a.netSupported, "_NET_SUPPORTED"},
        {&a.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&a.netWorkarea, "_NET_WORKAREA"},
        {&a.netCurrentDesktop, "_NET_CURRENT_DESKTOP"},
        {&a.netActiveWindow, "_NET_ACTIVE_WINDOW"},
        {&a.netWmName, "_NET_WM_NAME"},
        {&a.netWmIconName, "_NET_WM_ICON_NAME"},
        {&a.netWmIcon, "_NET_WM_ICON"},
        {&a.netWmPid, "_NET_WM_PID"},
        {&a.netWmUserTime, "_NET_WM_USER_TIME"},
        {&a.netWmState, "_NET_WM_STATE"},
        {&a.netWmStateAbove, "_NET_WM_STATE_ABOVE"},
        {&a.netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&a.netWmStateMaximizedVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&a.netWmStateMaximizedHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {&a.netWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
        {&a.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&a.netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&a.netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&a.netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {&a.netWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {&a.netWmWindowOpacity, "_NET_WM_WINDOW_OPACITY"},
        {&a.xrootpmapId, "_XROOTPMAP_ID"},
        {&a.esetrootPmapId, "ESETROOT_PMAP_ID"},
    };
    constexpr int count = sizeof entries / sizeof entries[0];
    char* names[count];
    Atom atoms[count];
    for (int i = 0; i < count; ++i) names[i] = const_cast<char*>(entries[i].name);
    XInternAtoms(g.display, names, count, False, atoms);
    for (int i = 0; i < count; ++i) *entries[i].atom = atoms[i];
}

const char* VisualClassName(int visualClass) {
    switch (visualClass) {
    case StaticGray:
        return "StaticGray";
    case GrayScale:
        return "GrayScale";
    case StaticColor:
        return "StaticColor";
    case PseudoColor:
        return "PseudoColor";
    case DirectColor:
        return "DirectColor";
    default:
        return "an unknown visual class";
    }
}

// The Xinerama screens, whose each shows the windows on it (and exposes them) separately.
void ReadHeads() {
    g.heads.clear();
#ifdef VITRANE2_HAVE_XINERAMA
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(g.display, &eventBase, &errorBase) || !XineramaIsActive(g.display))
        return;
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(g.display, &count);
    for (int i = 0; i < count; ++i) {
        g.heads.push_back(RECT{screens[i].x_org, screens[i].y_org,
                               screens[i].x_org + screens[i].width,
                               screens[i].y_org + screens[i].height});
    }
    if (screens) XFree(screens);
#endif
}

GC MakeGc(int function, int subwindowMode) {
    XGCValues values{};
    values.function = function;
    values.subwindow_mode = subwindowMode;
    values.graphics_exposures = False;
    values.plane_mask = AllPlanes;
    values.foreground = AllPlanes;
    return XCreateGC(
        g.display, g.root,
        GCFunction | GCSubwindowMode | GCGraphicsExposures | GCPlaneMask | GCForeground, &values);
}

bool OpenX11() {
    if (g.display) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    g = State{};
    g.display = display;
    g.screen = DefaultScreen(display);
    g.root = RootWindow(display, g.screen);
    g.visual = DefaultVisual(display, g.screen);
    g.depth = DefaultDepth(display, g.screen);
    if (g.visual->c_class != TrueColor) {
        // The clock computes colours itself and puts them as pixels: a colour map between it and
        // the screen would need a palette it does not have. Nothing else could open the screen.
        std::fprintf(stderr,
                     "vitrane2: the screen of display \"%s\" is %s at depth %d; the clock needs "
                     "a TrueColor screen (depth 16, 24 or 30)\n",
                     DisplayString(display), VisualClassName(g.visual->c_class), g.depth);
        XCloseDisplay(display);
        g.display = nullptr;
        std::exit(1);
    }
    XSetErrorHandler(HandleXError);
    XSetIOErrorHandler(HandleIoError);
    InternAtoms();

    int eventBase = 0, errorBase = 0;
    g.haveShape = XShapeQueryExtension(display, &eventBase, &errorBase);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    g.useShm = !testOptions.disableShm && XShmQueryVersion(display, &major, &minor, &pixmaps);
#ifdef VITRANE2_HAVE_XRANDR
    g.haveRandr = XRRQueryExtension(display, &g.randrEventBase, &errorBase) &&
                  XRRQueryVersion(display, &major, &minor) && (major > 1 || minor >= 3);
    if (g.haveRandr) {
        XRRSelectInput(display, g.root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                           RROutputChangeNotifyMask);
    }
#endif
    // Key repeat as Windows has it: repeated presses without releases in between.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);

    ReadHeads();
    OpenCompositorTracking();

    g.windowGc = MakeGc(GXcopy, ClipByChildren);
    g.rootGc = MakeGc(GXcopy, IncludeInferiors);
    g.invertGc = MakeGc(GXinvert, IncludeInferiors);

    RefreshWindowManager();
    if (!InstallSessionHandlers()) {
        XCloseDisplay(display);
        g.display = nullptr;
        return false;
    }
    return true;
}

void CloseX11() {
    if (!g.display) return;
    while (!g.windows.empty())
        DestroyNativeWindow(reinterpret_cast<NativeWindow*>(g.windows.back()));
    DestroyPixelBuffer(&g.screenBuffer); // without a connection it only frees the memory
    if (!g.connectionLost) {
        ReleaseLayeredResources();
        XFreeGC(g.display, g.windowGc);
        XFreeGC(g.display, g.rootGc);
        XFreeGC(g.display, g.invertGc);
        XCloseDisplay(g.display);
    } else {
        // Xlib cannot free a connection whose server is gone without writing to it again: the
        // connection and its GCs stay allocated, and reachable, until the process ends.
        abandonedConnection = AbandonedConnection{g.display, {g.windowGc, g.rootGc, g.invertGc}};
    }
    RemoveSessionHandlers();
    g = State{};
}

Window ReadWindowProperty(Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window result = 0;
    if (XGetWindowProperty(g.display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        result = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    }
    if (data) XFree(data);
    return result;
}

} // namespace

bool Alive() {
    return g.display && !g.connectionLost;
}

void BeginErrorTrap() {
    XSync(g.display, False);
    trapping = true;
    trappedError = 0;
}

int EndErrorTrap() {
    XSync(g.display, False);
    trapping = false;
    return trappedError;
}

// EWMH: a manager is running when the root's check window names itself as well.
void RefreshWindowManager() {
    Window previous = g.wmCheck;
    BeginErrorTrap();
    Window check = ReadWindowProperty(g.root, g.atoms.netSupportingWmCheck);
    if (check && ReadWindowProperty(check, g.atoms.netSupportingWmCheck) != check) check = 0;
    if (EndErrorTrap() != 0) check = 0;
    g.wmCheck = check;
    if (g.wmCheck != previous || g.hideModeDecidedFor != g.wmCheck) {
        g.hideMode = HideMode::Undecided;
    }
    SelectRootInput();
    InvalidateWorkArea();
}

// Root properties keep the work area and the manager up to date; without a manager the
// root's children are watched so that topmost windows stay above the others.
void SelectRootInput() {
    long mask = PropertyChangeMask;
    if (!g.wmCheck) mask |= SubstructureNotifyMask;
    XSelectInput(g.display, g.root, mask);
}

Window TopLevelAncestor(Window window) {
    Window current = window;
    for (int depth = 0; depth < 16; ++depth) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(g.display, current, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
    return current;
}

} // namespace plat::x11

namespace plat {

const Driver kX11Driver = {
    "x11",
    x11::OpenX11,
    x11::CloseX11,
    x11::ScreenSize,
    x11::WorkArea,
    x11::ReadScreen,
    x11::WriteScreen,
    x11::InvertScreen,
    x11::CreateNativeWindow,
    x11::DestroyNativeWindow,
    x11::SetWindowRect,
    x11::SetVisible,
    x11::SetMinimized,
    x11::SetMaximized,
    x11::SetTopmost,
    x11::Restack,
    x11::Activate,
    x11::SetTitle,
    x11::Present,
    x11::SetCapture,
    x11::CursorPos,
    x11::WaitEvents,
    x11::NextEvent,
    x11::TickCount,
    x11::LocalNow,
    x11::Sleep,
    nullptr, // timerCapacity: X11 sets no limit on timers
    x11::ScreenReadable,
    x11::Composites,
    x11::SetLayered,
    x11::WindowStorage,
    x11::ReadBeneath,
    x11::PresentParts,
};

} // namespace plat

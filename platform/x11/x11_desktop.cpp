// x11_desktop.cpp: what the desktop provides around the windows: the work area (the primary
// monitor, from RandR 1.5 monitors, RandR CRTCs or Xinerama, within _NET_WORKAREA, kept up to
// date from root properties and XRandR events), always-on-top and maximized through
// _NET_WM_STATE (topmost kept raised by hand without a window manager), minimizing through
// XIconifyWindow, pointer capture and the pointer position.
// Limits: a window minimized before its first show is shown normally; a change of RandR
// monitors alone (xrandr --setmonitor) is seen at the next screen or work-area change.
#include "x11/x11_private.h"

#ifdef VITRANE2_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

#include <algorithm>
#include <vector>

namespace plat::x11 {
namespace {

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;
// How long after a Restore a manager's own rectangle is taken for its restore step.
constexpr uint32_t kRestoreSettleMs = 1500;
constexpr int kRestoreWaitSteps = 150;
constexpr uint32_t kRestoreWaitStepMs = 2;

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return RECT{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

#ifdef VITRANE2_HAVE_XRANDR
// RandR 1.5 monitors (a split screen's monitors exist only as these): the primary one, else
// the first.
bool RandrMonitor(const RECT& screen, RECT* monitor) {
    int major = 0, minor = 0;
    if (!XRRQueryVersion(g.display, &major, &minor) || (major == 1 && minor < 5)) return false;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(g.display, g.root, True, &count);
    if (!monitors) return false;
    bool found = false;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (int i = 0; i < count && !found; ++i) {
            if (pass == 0 && !monitors[i].primary) continue;
            RECT r{monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width,
                   monitors[i].y + monitors[i].height};
            r = Intersect(r, screen);
            if (!IsEmpty(r)) {
                *monitor = r;
                found = true;
            }
        }
    }
    XRRFreeMonitors(monitors);
    return found;
}

// Servers before RandR 1.5: the CRTC of the primary output, then of the first connected one
// that shows something.
bool RandrCrtc(const RECT& screen, RECT* monitor) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(g.display, g.root);
    if (!resources) return false;
    std::vector<RROutput> candidates;
    if (RROutput primary = XRRGetOutputPrimary(g.display, g.root)) candidates.push_back(primary);
    for (int i = 0; i < resources->noutput; ++i) candidates.push_back(resources->outputs[i]);
    bool found = false;
    for (RROutput output : candidates) {
        XRROutputInfo* info = XRRGetOutputInfo(g.display, resources, output);
        if (info && info->connection == RR_Connected && info->crtc) {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(g.display, resources, info->crtc)) {
                RECT r{crtc->x, crtc->y, crtc->x + static_cast<LONG>(crtc->width),
                       crtc->y + static_cast<LONG>(crtc->height)};
                r = Intersect(r, screen);
                if (!IsEmpty(r)) {
                    *monitor = r;
                    found = true;
                }
                XRRFreeCrtcInfo(crtc);
            }
        }
        if (info) XRRFreeOutputInfo(info);
        if (found) break;
    }
    XRRFreeScreenResources(resources);
    return found;
}
#endif

// The primary monitor: from RandR 1.5 monitors, the RandR CRTCs on older servers, Xinerama
// without RandR, else the whole screen.
RECT PrimaryMonitor(const RECT& screen) {
    RECT monitor = screen;
#ifdef VITRANE2_HAVE_XRANDR
    if (g.haveRandr && (RandrMonitor(screen, &monitor) || RandrCrtc(screen, &monitor)))
        return monitor;
#endif
    // Xinerama has no primary screen: the first one is taken for it.
    for (const RECT& head : g.heads) {
        RECT r = Intersect(head, screen);
        if (!IsEmpty(r)) return r;
    }
    return screen;
}

std::vector<long> ReadCardinals(Atom property) {
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g.display, g.root, property, 0, 1024, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        auto* longs = reinterpret_cast<long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

RECT ComputeWorkArea() {
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    RECT screen{0, 0, width, height};
    RECT area = PrimaryMonitor(screen);
    std::vector<long> workareas = ReadCardinals(g.atoms.netWorkarea);
    std::vector<long> desktop = ReadCardinals(g.atoms.netCurrentDesktop);
    size_t index = desktop.empty() ? 0 : static_cast<size_t>(desktop[0]);
    if (workareas.size() < 4 * (index + 1)) index = 0;
    if (workareas.size() >= 4 * (index + 1)) {
        const long* w = &workareas[4 * index];
        RECT managed{static_cast<LONG>(w[0]), static_cast<LONG>(w[1]),
                     static_cast<LONG>(w[0] + w[2]), static_cast<LONG>(w[1] + w[3])};
        RECT both = Intersect(area, managed);
        if (!IsEmpty(both)) area = both;
    }
    return area;
}

// Asks the manager to add or remove one or two states of a mapped window (EWMH).
void SendNetWmState(X11Window* w, bool add, Atom first, Atom second = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w->xid;
    event.xclient.message_type = g.atoms.netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? kNetWmStateAdd : kNetWmStateRemove;
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(g.display, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

std::vector<unsigned long> WindowAtoms(Window xid, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g.display, xid, property, 0, 64, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        actual == type && format == 32) {
        auto* longs = reinterpret_cast<unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

void QueueStateEvent(X11Window* w, EventType type) {
    Event event;
    event.type = type;
    event.cookie = w->cookie;
    event.time = TickCount();
    event.rect = w->rect;
    g.queue.push_back(event);
}

// After asking a manager that maximizes to restore a window: waits a moment until its state
// says so, so that the normal rectangle the layer asks for next meets a window in its normal
// state (fluxbox undoes each way in a step of its own and mixes a request between the steps
// into its own rectangles).
void WaitManagerRestored(X11Window* w) {
    if (!ManagerMaximizes()) return;
    for (int step = 0; step < kRestoreWaitSteps; ++step) {
        bool maximized = false;
        for (unsigned long atom : WindowAtoms(w->xid, g.atoms.netWmState, XA_ATOM)) {
            maximized |=
                atom == g.atoms.netWmStateMaximizedVert || atom == g.atoms.netWmStateMaximizedHorz;
        }
        if (!maximized) return;
        Sleep(kRestoreWaitStepMs);
    }
}

} // namespace

void InvalidateWorkArea() {
    g.workAreaValid = false;
}

void WorkArea(RECT* area) {
    if (!Alive()) {
        *area = RECT{0, 0, 0, 0};
        return;
    }
    if (!g.workAreaValid) {
        g.workArea = ComputeWorkArea();
        g.workAreaValid = true;
    }
    *area = g.workArea;
}

void SetTopmost(NativeWindow* window, bool topmost) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || w->kind == NativeKind::Popup) return;
    w->topmost = topmost;
    bool managed = w->mapRequested || w->minimized;
    if (g.wmCheck && managed) {
        // A managed window's state belongs to the manager.
        SendNetWmState(w, topmost, g.atoms.netWmStateAbove);
    } else {
        WriteNetWmState(w);
        if (topmost) KeepTopmostRaised();
    }
    XFlush(g.display);
}

// Without a window manager nothing keeps topmost windows above the others: raise them (and
// the popups above them) whenever another window is mapped or restacked.
void KeepTopmostRaised() {
    if (g.wmCheck || !Alive()) return;
    bool raised = false;
    for (X11Window* w : g.windows) {
        if (w->topmost && w->mapRequested && w->kind != NativeKind::Popup) {
            XRaiseWindow(g.display, w->xid);
            raised = true;
        }
    }
    if (!raised) return;
    for (X11Window* w : g.windows) {
        if (w->kind == NativeKind::Popup && w->mapRequested) XRaiseWindow(g.display, w->xid);
    }
    XFlush(g.display);
}

// Maximized both ways, as the managers understand it: without the state, a manager may take
// an undecorated window the size of the screen for a full-screen one and keep it so. The layer
// moves the window itself right after; a manager without the states just sees that move.
void SetMaximized(NativeWindow* window, bool maximized) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || w->kind == NativeKind::Popup || w->maximized == maximized) return;
    w->maximized = maximized;
    bool managed = w->mapRequested || w->minimized;
    if (g.wmCheck && managed) {
        SendNetWmState(w, maximized, g.atoms.netWmStateMaximizedVert,
                       g.atoms.netWmStateMaximizedHorz);
        if (!maximized) {
            // Never full-screen, whatever a manager made of the window meanwhile; asked only
            // where it did, as fluxbox puts back a rectangle of its own at every such request.
            std::vector<unsigned long> states = WindowAtoms(w->xid, g.atoms.netWmState, XA_ATOM);
            if (std::find(states.begin(), states.end(), g.atoms.netWmStateFullscreen) !=
                states.end()) {
                SendNetWmState(w, false, g.atoms.netWmStateFullscreen);
            }
            WaitManagerRestored(w);
            w->restoreDeadline = TickCount() + kRestoreSettleMs;
        }
    } else {
        WriteNetWmState(w);
    }
    XFlush(g.display);
}

// Called before a move or resize by the manager is reported; true when it is not to be.
// When the manager maximized the window itself (a key binding, or a screen-sized window taken
// for full-screen) or took it out of that state, the layer hears of it first, so that it never
// adopts the maximized rectangle as the normal one. Only changes of the manager's state count:
// the manager's answer to the layer's own request may lag behind it. Right after the layer's
// Restore, a manager may give the window rectangles of its own (kwin_x11 one it remembers for
// a window that started maximized, fluxbox one maximized one way while it undoes each way):
// the layer's normal rectangle is asked for again, until the restore settles.
bool TakeManagerConfigure(X11Window* w) {
    if (!g.wmCheck || w->kind != NativeKind::TopLevel) return false;
    bool vert = false, horz = false, full = false;
    for (unsigned long atom : WindowAtoms(w->xid, g.atoms.netWmState, XA_ATOM)) {
        vert |= atom == g.atoms.netWmStateMaximizedVert;
        horz |= atom == g.atoms.netWmStateMaximizedHorz;
        full |= atom == g.atoms.netWmStateFullscreen;
    }
    // Maximized one way counts as well: a rectangle stretched to the work area's height or
    // width is the manager's too (fluxbox maximizes one way, then the other).
    bool maximized = vert || horz || full;
    if (maximized != w->managerMaximized) {
        w->managerMaximized = maximized;
        if (maximized != w->maximized) {
            w->maximized = maximized;
            w->restoreDeadline = 0;
            QueueStateEvent(w, maximized ? EventType::Maximized : EventType::Restored);
            return false;
        }
    }
    bool restoring =
        w->restoreDeadline != 0 && static_cast<int32_t>(TickCount() - w->restoreDeadline) <= 0;
    if (!restoring) w->restoreDeadline = 0;
    if (!restoring || w->maximized || maximized) return false;
    w->configureSerial = NextRequest(g.display); // the manager's rectangle is superseded
    XMoveResizeWindow(g.display, w->xid, w->rect.left, w->rect.top,
                      std::max<long>(1, w->rect.right - w->rect.left),
                      std::max<long>(1, w->rect.bottom - w->rect.top));
    XFlush(g.display);
    return true;
}

// ICCCM's WM_STATE changed: a manager that keeps minimized windows mapped (mutter) shows the
// desktop's own minimize and restore only there.
void TakeWmStateChange(X11Window* w) {
    if (w->kind == NativeKind::Popup) return;
    std::vector<unsigned long> state = WindowAtoms(w->xid, g.atoms.wmState, g.atoms.wmState);
    if (state.empty()) return;
    constexpr unsigned long kNormalState = 1, kIconicState = 3;
    if (state[0] == kIconicState && !w->minimized) {
        w->minimized = true;
        w->mapRequested = false;
        QueueStateEvent(w, EventType::Minimized);
    } else if (state[0] == kNormalState && w->minimized) {
        w->minimized = false;
        w->mapRequested = true;
        QueueStateEvent(w, EventType::Unminimized);
    }
}

void SetMinimized(NativeWindow* window, bool minimized) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || w->kind == NativeKind::Popup || w->minimized == minimized) return;
    if (minimized) {
        if (!w->mapRequested) return;
        w->minimized = true;
        w->mapRequested = false;
        if (g.wmCheck) {
            XIconifyWindow(g.display, w->xid, g.screen);
        } else {
            XUnmapWindow(g.display, w->xid); // nothing to iconify to without a manager
        }
    } else {
        w->minimized = false;
        w->mapRequested = true;
        XMapWindow(g.display, w->xid);
        KeepTopmostRaised();
    }
    XFlush(g.display);
}

void SetCapture(NativeWindow* window) {
    if (!Alive()) return;
    X11Window* w = FromNative(window);
    if (!w) {
        if (g.capture) XUngrabPointer(g.display, CurrentTime);
        g.capture = nullptr;
        XFlush(g.display);
        return;
    }
    int result = XGrabPointer(g.display, w->xid, False,
                              ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                              GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    g.capture = result == GrabSuccess ? w : nullptr;
}

void CursorPos(POINT* point) {
    *point = POINT{0, 0};
    if (!Alive()) return;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (XQueryPointer(g.display, g.root, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        *point = POINT{rootX, rootY};
    }
}

} // namespace plat::x11

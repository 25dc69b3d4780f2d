// x11_events.cpp: the loop's wait (poll on the X connection and the signal pipe, with the
// caller's timeout) and the translation of X events into the layer's events: input, focus,
// closing, moves by the desktop, exposures minus the ones the window's own show causes and
// the ones from before a show, and a new wallpaper as an exposure of every shown window.
// Limits: keys map to the virtual keys the layer uses; characters are ASCII only (no input
// method); the mouse wheel is not reported.
#include "x11/x11_private.h"

#include <X11/keysym.h>
#ifdef VITRANE2_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace plat::x11 {
namespace {

// A map's own exposures (one or two sequences, as a manager maps its frame) follow its
// MapNotify within a few milliseconds; later ones come from other windows.
constexpr uint32_t kMapExposureMs = 50;
// Between the puts a show under a compositor owes (the first comes from x11_hide.cpp's delay).
constexpr uint32_t kRedrawGapMs = 100;

uint32_t Modifiers(unsigned int state) {
    uint32_t modifiers = 0;
    if (state & ShiftMask) modifiers |= kModShift;
    if (state & ControlMask) modifiers |= kModControl;
    if (state & Mod1Mask) modifiers |= kModAlt;
    return modifiers;
}

// Virtual-key codes of the keys the layer knows; 0 for the others.
uint32_t VirtualKey(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<uint32_t>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<uint32_t>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return static_cast<uint32_t>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12) return static_cast<uint32_t>(0x70 + (sym - XK_F1));
    struct Entry {
        KeySym sym;
        uint32_t vk;
    };
    static const Entry table[] = {
        {XK_BackSpace, 0x08}, {XK_Tab, 0x09},     {XK_Return, 0x0D},    {XK_KP_Enter, 0x0D},
        {XK_Shift_L, 0x10},   {XK_Shift_R, 0x10}, {XK_Control_L, 0x11}, {XK_Control_R, 0x11},
        {XK_Alt_L, 0x12},     {XK_Alt_R, 0x12},   {XK_Escape, 0x1B},    {XK_space, 0x20},
        {XK_Prior, 0x21},     {XK_Next, 0x22},    {XK_End, 0x23},       {XK_Home, 0x24},
        {XK_Left, 0x25},      {XK_Up, 0x26},      {XK_Right, 0x27},     {XK_Down, 0x28},
        {XK_Insert, 0x2D},    {XK_Delete, 0x2E},  {XK_Menu, 0x5D},
    };
    for (const Entry& entry : table) {
        if (entry.sym == sym) return entry.vk;
    }
    return 0;
}

Event MakeEvent(EventType type, const X11Window* w) {
    Event event;
    event.type = type;
    event.cookie = w ? w->cookie : nullptr;
    event.time = TickCount();
    return event;
}

RECT Union(const RECT& a, const RECT& b) {
    if (a.left >= a.right || a.top >= a.bottom) return b;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

void OnExpose(X11Window* w, const XExposeEvent& expose) {
    RECT area{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height};
    RepaintFromBacking(w, area);
    w->exposed = Union(w->exposed, area);
    if (expose.count > 0) return; // more of the same sequence follow
    RECT whole = w->exposed;
    w->exposed = RECT{0, 0, 0, 0};
    // Raised before the last show (a closing menu or dialog uncovered the window): the show
    // invalidated the whole window, and the repaint that followed validated it.
    if (expose.serial < w->absorbSerial) return;
    // Under a compositor a window keeps its pixels while others pass over it: an exposure
    // only says that its own pixels were lost (its map, the desktop's frame work, some of it
    // late), which the backing has just put back. Nothing beneath it changed.
    if (w->backingValid && CompositorActive()) return;
    if (w->absorbExposure) {
        bool inTime = static_cast<int32_t>(TickCount() - w->absorbDeadline) <= 0;
        if (!inTime || (!w->absorbAllUntilDeadline && --w->absorbSequences <= 0))
            w->absorbExposure = false;
        if (inTime) return; // the counterpart of the final ValidateRect on Windows
    }
    Event event = MakeEvent(kExposeEvent, w);
    event.rect = RECT{w->rect.left + whole.left, w->rect.top + whole.top,
                      w->rect.left + whole.right, w->rect.top + whole.bottom};
    g.queue.push_back(event);
}

void OnConfigure(X11Window* w, const XConfigureEvent& configure) {
    if (configure.serial < w->configureSerial) return; // superseded by a later request of ours
    RECT rect{configure.x, configure.y, configure.x + configure.width,
              configure.y + configure.height};
    if (!configure.send_event && w->parent != g.root) {
        // Inside a frame the real event's position is relative to the frame; the manager's
        // synthetic events carry the screen position.
        rect = RECT{w->rect.left, w->rect.top, w->rect.left + configure.width,
                    w->rect.top + configure.height};
    }
    if (rect.left == w->rect.left && rect.top == w->rect.top && rect.right == w->rect.right &&
        rect.bottom == w->rect.bottom) {
        return; // the answer to what the layer asked
    }
    if (TakeManagerConfigure(w)) return;
    w->rect = rect;
    Event event = MakeEvent(EventType::Configure, w);
    event.rect = rect;
    g.queue.push_back(event);
}

void OnFocus(X11Window* w, const XFocusChangeEvent& focus) {
    if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return;
    if (focus.detail == NotifyPointer || focus.detail == NotifyInferior) return;
    bool in = focus.type == FocusIn;
    if (w->focused == in) return;
    w->focused = in;
    g.queue.push_back(MakeEvent(in ? kFocusInEvent : kFocusOutEvent, w));
}

void OnButton(X11Window* w, const XButtonEvent& button) {
    if (button.button < 1 || button.button > 3) return;
    g.lastInputTime = button.time;
    Event event =
        MakeEvent(button.type == ButtonPress ? EventType::ButtonDown : EventType::ButtonUp, w);
    event.point = POINT{button.x_root, button.y_root};
    event.button = static_cast<int>(button.button);
    event.modifiers = Modifiers(button.state);
    g.queue.push_back(event);
}

void OnMotion(X11Window* w, XMotionEvent motion) {
    // Only the latest position of a burst matters.
    XEvent next;
    while (XCheckTypedWindowEvent(g.display, motion.window, MotionNotify, &next)) {
        motion = next.xmotion;
    }
    Event event = MakeEvent(EventType::MouseMove, w);
    event.point = POINT{motion.x_root, motion.y_root};
    event.modifiers = Modifiers(motion.state);
    g.queue.push_back(event);
}

void OnKey(X11Window* w, XKeyEvent key) {
    g.lastInputTime = key.time;
    uint32_t vk = VirtualKey(XLookupKeysym(&key, 0));
    bool down = key.type == KeyPress;
    if (vk) {
        Event event = MakeEvent(down ? EventType::KeyDown : EventType::KeyUp, w);
        event.vk = vk;
        event.modifiers = Modifiers(key.state);
        event.point = POINT{key.x_root, key.y_root};
        g.queue.push_back(event);
    }
    if (!down) return;
    char text[8];
    KeySym sym = NoSymbol;
    int length = XLookupString(&key, text, sizeof text, &sym, nullptr);
    if (length == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
        Event event = MakeEvent(EventType::Char, w);
        event.ch = static_cast<unsigned char>(text[0]);
        event.modifiers = Modifiers(key.state);
        g.queue.push_back(event);
    }
}

// A wallpaper setter announced a new root picture: every shown top-level window lies over it
// and repaints as if uncovered (the clock then captures afresh).
void ExposeForNewWallpaper() {
    for (X11Window* w : g.windows) {
        if (w->kind != NativeKind::TopLevel || !w->mapRequested || w->minimized) continue;
        Event event = MakeEvent(kExposeEvent, w);
        event.rect = w->rect;
        g.queue.push_back(event);
    }
}

void OnRootEvent(const XEvent& event) {
    switch (event.type) {
    case PropertyNotify:
        if (event.xproperty.atom == g.atoms.netSupportingWmCheck) {
            RefreshWindowManager();
        } else if (event.xproperty.atom == g.atoms.netWorkarea ||
                   event.xproperty.atom == g.atoms.netCurrentDesktop) {
            InvalidateWorkArea();
        } else if (event.xproperty.atom == g.atoms.xrootpmapId ||
                   event.xproperty.atom == g.atoms.esetrootPmapId) {
            ExposeForNewWallpaper();
        }
        break;
    case ConfigureNotify:
        if (!FindWindow(event.xconfigure.window) && !event.xconfigure.override_redirect) {
            KeepTopmostRaised();
        }
        break;
    case MapNotify:
        if (!FindWindow(event.xmap.window) && !event.xmap.override_redirect) KeepTopmostRaised();
        break;
    default:
        break;
    }
}

void Translate(XEvent& event) {
    if (TranslateCompositorEvent(event)) return;
#ifdef VITRANE2_HAVE_XRANDR
    if (g.haveRandr && (event.type == g.randrEventBase + RRScreenChangeNotify ||
                        event.type == g.randrEventBase + RRNotify)) {
        XRRUpdateConfiguration(&event);
        InvalidateWorkArea();
        return;
    }
#endif
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (event.xany.window == g.root) {
        OnRootEvent(event);
        return;
    }
    if (OnCompositorEvent(event)) return;
    X11Window* w = FindWindow(event.xany.window);
    if (!w) return;
    switch (event.type) {
    case Expose:
        OnExpose(w, event.xexpose);
        break;
    case ConfigureNotify:
        if (event.xconfigure.window == w->xid) OnConfigure(w, event.xconfigure);
        break;
    case ReparentNotify:
        w->parent = event.xreparent.parent;
        break;
    case MapNotify:
        if (w->absorbExposure && w->absorbAwaitingMap) {
            w->absorbAwaitingMap = false;
            w->absorbDeadline = TickCount() + kMapExposureMs;
        }
        w->mapRequested = true;
        if (w->minimized) g.queue.push_back(MakeEvent(EventType::Unminimized, w)); // the desktop's
        w->minimized = false;
        break;
    case PropertyNotify:
        if (event.xproperty.atom == g.atoms.wmState) TakeWmStateChange(w);
        break;
    case UnmapNotify:
        // Not our hide: the desktop iconified the window.
        if (w->mapRequested && w->kind != NativeKind::Popup) {
            w->mapRequested = false;
            w->minimized = true;
            g.queue.push_back(MakeEvent(EventType::Minimized, w));
        }
        break;
    case FocusIn:
    case FocusOut:
        OnFocus(w, event.xfocus);
        break;
    case ButtonPress:
    case ButtonRelease:
        OnButton(w, event.xbutton);
        break;
    case MotionNotify:
        OnMotion(w, event.xmotion);
        break;
    case KeyPress:
    case KeyRelease:
        OnKey(w, event.xkey);
        break;
    case ClientMessage:
        if (event.xclient.message_type == g.atoms.wmProtocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == g.atoms.wmDeleteWindow) {
            g.queue.push_back(MakeEvent(EventType::CloseRequest, w));
        }
        break;
    default:
        break;
    }
}

// XPending reads the connection (a system call) whenever Xlib's own queue is empty, and the
// loop asks it several times a tick. When it last found nothing, no request has been made
// since (a flush or a reply's wait is what may read events into the connection's buffer
// behind the socket) and no poll has seen the connection readable, the answer is still
// nothing: anything that came in since waits in the socket, where the next poll sees it.
struct QuietConnection {
    bool known = false;
    unsigned long nextRequest = 0;
} quiet;

bool EventsPending() {
    if (quiet.known && NextRequest(g.display) == quiet.nextRequest &&
        XEventsQueued(g.display, QueuedAlready) == 0)
        return false;
    const bool pending = XPending(g.display) > 0;
    quiet.known = !pending;
    quiet.nextRequest = NextRequest(g.display);
    return pending;
}

} // namespace

void FlushConnection() {
    XFlush(g.display); // sends, then reads whatever has come in (QueuedAfterReading)
    quiet.known = XEventsQueued(g.display, QueuedAlready) == 0;
    quiet.nextRequest = NextRequest(g.display);
}

// Puts the whole window again where a show under a compositor owes it (x11_hide.cpp); the
// milliseconds until the next such put, or -1.
int PayRedraws() {
    int next = -1;
    for (X11Window* w : g.windows) {
        if (w->redrawsOwed <= 0) continue;
        int32_t left = static_cast<int32_t>(w->redrawAt - TickCount());
        if (left <= 0 && !w->shapeHidden && w->mapRequested) {
            RepaintFromBacking(
                w, RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
            XFlush(g.display);
            w->redrawAt = TickCount() + 3 * kRedrawGapMs;
            left = static_cast<int32_t>(3 * kRedrawGapMs);
            if (--w->redrawsOwed == 0) continue;
        } else if (left <= 0) {
            w->redrawsOwed = 0; // hidden again or gone: the next show owes its own
            continue;
        }
        if (next < 0 || left < next) next = left;
    }
    return next;
}

void WaitEvents(int timeoutMs) {
    if (!Alive()) return;
    const int redraw = PayRedraws();
    if (redraw >= 0 && (timeoutMs < 0 || redraw < timeoutMs)) timeoutMs = redraw;
    if (!g.queue.empty() || EventsPending()) return;
    uint32_t start = TickCount();
    for (;;) {
        pollfd fds[2] = {{ConnectionNumber(g.display), POLLIN, 0}, {SignalFd(), POLLIN, 0}};
        int remaining = timeoutMs;
        if (timeoutMs >= 0) {
            uint32_t elapsed = TickCount() - start;
            remaining = elapsed >= static_cast<uint32_t>(timeoutMs)
                            ? 0
                            : timeoutMs - static_cast<int>(elapsed);
        }
        int ready = poll(fds, SignalFd() >= 0 ? 2 : 1, remaining);
        if (ready < 0 && errno == EINTR) continue; // the handler also wrote to the pipe
        if (ready != 0) quiet.known = false;       // readable, or an error for XPending to see
        return;
    }
}

bool NextEvent(Event* event) {
    if (!Alive()) return false;
    if (TakeSignal()) g.queue.push_back(MakeEvent(EventType::EndSession, nullptr));
    while (g.queue.empty() && EventsPending()) {
        XEvent xevent;
        XNextEvent(g.display, &xevent);
        Translate(xevent);
    }
    if (g.queue.empty()) return false;
    *event = g.queue.front();
    g.queue.pop_front();
    return true;
}

void DropQueuedEvents(void* cookie) {
    if (!cookie) return;
    g.queue.erase(std::remove_if(g.queue.begin(), g.queue.end(),
                                 [cookie](const Event& e) { return e.cookie == cookie; }),
                  g.queue.end());
}

} // namespace plat::x11

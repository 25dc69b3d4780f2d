// x11_window.cpp: the layer's windows as X windows of the default visual with background None:
// top-level windows managed and undecorated (normal, floated by tiling managers), dialogs
// transient for their owner, popups override-redirect; their properties, moves (the asked place
// kept at the first map, a maximized one left to a manager that maximizes), stacking,
// activation (after the manager's map, with the server's time) and titles.
// Limits: no input method; titles reach old window managers as UTF8_STRING when not ASCII;
// activating a window the manager keeps unmapped waits up to half a second.
#include "x11/x11_private.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace plat::x11 {
namespace {

// The fields of _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kMotifHintsDecorations = 2;
constexpr int kViewableWaitSteps = 250;
constexpr uint32_t kViewableWaitStepMs = 2;

long WindowEventMask(NativeKind kind) {
    long mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                PointerMotionMask | KeyPressMask | KeyReleaseMask;
    if (kind != NativeKind::Popup) mask |= FocusChangeMask | PropertyChangeMask; // WM_STATE
    return mask;
}

bool IsAscii(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) return false;
    }
    return true;
}

void SetAtomProperty(Window xid, Atom property, Atom value) {
    XChangeProperty(g.display, xid, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
}

void SetCardinalProperty(Window xid, Atom property, unsigned long value) {
    XChangeProperty(g.display, xid, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
}

void SetNormalHints(const X11Window* w) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    // North-west gravity: the position is that of the frame's corner, which an undecorated
    // window's frame shares with it. Static gravity would say the same more exactly, but some
    // managers (fluxbox) then ignore the position and place the window themselves.
    hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints->x = w->rect.left;
    hints->y = w->rect.top;
    hints->width = std::max<long>(1, w->rect.right - w->rect.left);
    hints->height = std::max<long>(1, w->rect.bottom - w->rect.top);
    hints->win_gravity = NorthWestGravity;
    XSetWMNormalHints(g.display, w->xid, hints);
    XFree(hints);
}

void SetIcon(Window xid, const uint32_t* icon, int size) {
    if (!icon || size <= 0 || size > 256) return;
    // Format 32 properties travel as longs in Xlib, whatever the size of long.
    std::vector<unsigned long> data(2 + static_cast<size_t>(size) * size);
    data[0] = static_cast<unsigned long>(size);
    data[1] = static_cast<unsigned long>(size);
    for (size_t i = 0; i < static_cast<size_t>(size) * size; ++i) data[2 + i] = icon[i];
    XChangeProperty(g.display, xid, g.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void SetManagedProperties(X11Window* w) {
    Display* d = g.display;
    XClassHint classHint{const_cast<char*>("vitrane2"), const_cast<char*>("Vitrane2")};
    XSetClassHint(d, w->xid, &classHint);
    XSetWMProtocols(d, w->xid, &g.atoms.wmDeleteWindow, 1);

    long motif[5] = {kMotifHintsDecorations, 0, 0, 0, 0};
    XChangeProperty(d, w->xid, g.atoms.motifWmHints, g.atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);

    XWMHints* hints = XAllocWMHints();
    if (hints) {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(d, w->xid, hints);
        XFree(hints);
    }
    SetNormalHints(w);

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* list[] = {host};
        XTextProperty text{};
        if (XStringListToTextProperty(list, 1, &text)) {
            XSetWMClientMachine(d, w->xid, &text);
            XFree(text.value);
        }
        SetCardinalProperty(w->xid, g.atoms.netWmPid, static_cast<unsigned long>(getpid()));
    }
    if (w->kind == NativeKind::Dialog) {
        SetAtomProperty(w->xid, g.atoms.netWmWindowType, g.atoms.netWmWindowTypeDialog);
    } else {
        // A list in order of preference: stacking managers take the first type they know and
        // keep the window's taskbar entry; tiling managers float a window that lists a utility
        // type anywhere, at its own place and size, instead of tiling it.
        Atom types[] = {g.atoms.netWmWindowTypeNormal, g.atoms.netWmWindowTypeUtility};
        XChangeProperty(d, w->xid, g.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(types), 2);
    }
    if (w->kind == NativeKind::Dialog && w->owner) {
        XSetTransientForHint(d, w->xid, FromNative(w->owner)->xid);
    }
    SetIcon(w->xid, w->icon.empty() ? nullptr : w->icon.data(), w->iconSize);
}

void SendWmMessage(Window about, Atom type, long a0, long a1, long a2, long a3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a0;
    event.xclient.data.l[1] = a1;
    event.xclient.data.l[2] = a2;
    event.xclient.data.l[3] = a3;
    XSendEvent(g.display, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The root's children from bottom to top (the frames of managed windows, popups, others).
std::vector<Window> RootChildrenBottomFirst() {
    std::vector<Window> result;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(g.display, g.root, &rootReturn, &parent, &children, &count)) {
        result.assign(children, children + count);
    }
    if (children) XFree(children);
    return result;
}

// Mapped managed windows, topmost first: each that the X order has above the one the layer
// wants above it goes right below that one, through the manager.
void RestackManaged(const std::vector<X11Window*>& order) {
    std::vector<X11Window*> managed;
    for (X11Window* w : order) {
        if (w->kind != NativeKind::Popup && w->mapRequested) managed.push_back(w);
    }
    if (managed.size() < 2) return;
    std::vector<Window> frames;
    for (X11Window* w : managed) frames.push_back(TopLevelAncestor(w->xid));
    std::vector<Window> xOrder = RootChildrenBottomFirst();
    auto height = [&](Window frame) {
        return std::find(xOrder.begin(), xOrder.end(), frame) - xOrder.begin();
    };
    for (size_t i = 1; i < managed.size(); ++i) {
        if (frames[i] == frames[i - 1] || height(frames[i]) < height(frames[i - 1])) continue;
        XWindowChanges changes{};
        changes.sibling = managed[i - 1]->xid;
        changes.stack_mode = Below;
        // Tries the request and, when the sibling is no sibling, hands it to the manager as a
        // synthetic ConfigureRequest; Xlib absorbs that BadMatch itself.
        XReconfigureWMWindow(g.display, managed[i]->xid, g.screen, CWSibling | CWStackMode,
                             &changes);
        // As the manager will have it: this frame right below the one above it.
        xOrder.erase(std::find(xOrder.begin(), xOrder.end(), frames[i]));
        xOrder.insert(std::find(xOrder.begin(), xOrder.end(), frames[i - 1]), frames[i]);
    }
}

// Popups are children of the root that no manager redirects: raised directly, in order.
void RaisePopups(const std::vector<X11Window*>& order) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->kind == NativeKind::Popup && (*it)->mapRequested)
            XRaiseWindow(g.display, (*it)->xid);
    }
}

// Waits a moment for a manager to map a window whose map it was asked for.
void WaitViewable(Window xid) {
    for (int step = 0; step < kViewableWaitSteps; ++step) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(g.display, xid, &attributes) ||
            attributes.map_state == IsViewable) {
            return;
        }
        Sleep(kViewableWaitStepMs);
    }
}

// Right after a manager mapped a window: where it placed it somewhere else than asked (i3
// floats a window one frame's decorations away from its place, and a screen-sized one lower),
// the place is asked for again. A manager that maximizes places a maximized window itself.
void KeepAskedPlace(X11Window* w) {
    w->placeCheckPending = false;
    if (w->kind != NativeKind::TopLevel || (w->maximized && ManagerMaximizes())) return;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(g.display, w->xid, g.root, 0, 0, &x, &y, &child)) return;
    if (x == w->rect.left && y == w->rect.top) return;
    w->configureSerial = NextRequest(g.display); // the manager's placement is superseded
    XMoveResizeWindow(g.display, w->xid, w->rect.left, w->rect.top,
                      std::max<long>(1, w->rect.right - w->rect.left),
                      std::max<long>(1, w->rect.bottom - w->rect.top));
}

// The server's time now: the stamp of the PropertyNotify that an empty append to a window of
// our own raises (ICCCM 2.1).
Time ServerTime() {
    if (!g.timeWindow) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        g.timeWindow = XCreateWindow(g.display, g.root, -1, -1, 1, 1, 0, 0, InputOnly,
                                     CopyFromParent, CWEventMask, &attributes);
    }
    XChangeProperty(g.display, g.timeWindow, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(g.display, g.timeWindow, PropertyChangeMask, &event);
    return event.xproperty.time;
}

} // namespace

// Whether the running manager maximizes windows that ask for the maximized states.
bool ManagerMaximizes() {
    if (!g.wmCheck) return false;
    if (g.maximizeCheckedFor != g.wmCheck) {
        g.maximizeCheckedFor = g.wmCheck;
        int found = 0;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(g.display, g.root, g.atoms.netSupported, 0, 4096, False, XA_ATOM,
                               &type, &format, &count, &after, &data) == Success &&
            type == XA_ATOM && format == 32) {
            auto* atoms = reinterpret_cast<unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                if (atoms[i] == g.atoms.netWmStateMaximizedVert ||
                    atoms[i] == g.atoms.netWmStateMaximizedHorz)
                    ++found;
            }
        }
        if (data) XFree(data);
        g.managerMaximizes = found == 2;
    }
    return g.managerMaximizes;
}

X11Window* FindWindow(Window xid) {
    for (X11Window* w : g.windows) {
        if (w->xid == xid) return w;
    }
    return nullptr;
}

// _NET_WM_STATE as the client sets it while the window is not mapped.
void WriteNetWmState(X11Window* w) {
    std::vector<Atom> states;
    if (w->topmost) states.push_back(g.atoms.netWmStateAbove);
    if (w->maximized) {
        states.push_back(g.atoms.netWmStateMaximizedVert);
        states.push_back(g.atoms.netWmStateMaximizedHorz);
    }
    if (states.empty()) {
        XDeleteProperty(g.display, w->xid, g.atoms.netWmState);
        return;
    }
    XChangeProperty(g.display, w->xid, g.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
}

// What a window manager reads when the window is mapped: place, state, and no activation.
void PrepareMap(X11Window* w) {
    if (w->kind != NativeKind::Popup) {
        SetNormalHints(w);
        WriteNetWmState(w);
        SetCardinalProperty(w->xid, g.atoms.netWmUserTime, 0);
    }
    w->placeCheckPending = w->kind == NativeKind::TopLevel && g.wmCheck;
    w->configureSerial = NextRequest(g.display);
    XMoveResizeWindow(g.display, w->xid, w->rect.left, w->rect.top,
                      std::max<long>(1, w->rect.right - w->rect.left),
                      std::max<long>(1, w->rect.bottom - w->rect.top));
}

void CreateXWindow(X11Window* w, Visual* visual, Colormap colormap) {
    w->parent = g.root;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // a background pixel would flash on every show
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = WindowEventMask(w->kind);
    attributes.override_redirect = w->kind == NativeKind::Popup;
    attributes.save_under = w->kind == NativeKind::Popup;
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask |
                         CWOverrideRedirect | CWSaveUnder;
    int depth = CopyFromParent;
    if (visual) {
        // Another depth than the root's needs its own colormap (and a border pixel, given).
        attributes.colormap = colormap;
        mask |= CWColormap;
        depth = 32;
    }
    w->xid = XCreateWindow(g.display, g.root, w->rect.left, w->rect.top,
                           std::max<long>(1, w->rect.right - w->rect.left),
                           std::max<long>(1, w->rect.bottom - w->rect.top), 0, depth, InputOutput,
                           visual ? visual : CopyFromParent, mask, &attributes);
    if (w->kind == NativeKind::Popup) {
        SetAtomProperty(w->xid, g.atoms.netWmWindowType, g.atoms.netWmWindowTypePopupMenu);
    } else {
        SetManagedProperties(w);
    }
    const std::string title = w->title;
    SetTitle(reinterpret_cast<NativeWindow*>(w), title.c_str());
}

NativeWindow* CreateNativeWindow(const NativeWindowDesc& desc) {
    if (!Alive()) return nullptr;
    auto* w = new X11Window;
    w->kind = desc.kind;
    w->cookie = desc.cookie;
    w->rect = desc.rect;
    w->title = desc.title ? desc.title : "";
    w->owner = desc.owner;
    if (desc.icon && desc.iconSize > 0 && desc.iconSize <= 256) {
        w->icon.assign(desc.icon, desc.icon + static_cast<size_t>(desc.iconSize) * desc.iconSize);
        w->iconSize = desc.iconSize;
    }
    CreateXWindow(w, nullptr, 0);
    g.windows.push_back(w);
    XFlush(g.display);
    return reinterpret_cast<NativeWindow*>(w);
}

void DestroyNativeWindow(NativeWindow* window) {
    X11Window* w = FromNative(window);
    if (!w) return;
    g.windows.erase(std::remove(g.windows.begin(), g.windows.end(), w), g.windows.end());
    if (Alive()) {
        if (g.capture == w) XUngrabPointer(g.display, CurrentTime);
        XDestroyWindow(g.display, w->xid);
        XFlush(g.display);
    }
    if (g.capture == w) g.capture = nullptr;
    ReleaseWindowPixels(w);
    DropQueuedEvents(w->cookie);
    delete w;
}

void SetWindowRect(NativeWindow* window, const RECT& rect) {
    X11Window* w = FromNative(window);
    if (!w || !Alive()) return;
    w->rect = rect;
    // A manager that maximizes places a maximized window itself; asked to give it the size of
    // the monitor as well, some (metacity, mutter) take it for a full-screen one.
    if (w->maximized && (w->mapRequested || w->minimized) && ManagerMaximizes()) return;
    // Answers to this request carry its serial or a later one; older ones are superseded.
    w->configureSerial = NextRequest(g.display);
    XMoveResizeWindow(g.display, w->xid, rect.left, rect.top,
                      std::max<long>(1, rect.right - rect.left),
                      std::max<long>(1, rect.bottom - rect.top));
    XFlush(g.display);
}

// Without a window manager every window of ours is a child of the root and is stacked
// directly. Under a manager a mapped managed window lives in a frame of its own, so its client
// window is no sibling of any other and a sibling restack fails with BadMatch: the manager is
// asked instead (ICCCM 4.1.5), and only where the frames' order differs from the layer's, so
// that an order already right sends nothing. Override-redirect popups stay above them all.
void Restack(NativeWindow* const* topFirst, int count) {
    if (!Alive() || count < 2) return;
    std::vector<X11Window*> order;
    for (int i = 0; i < count; ++i) {
        if (X11Window* w = FromNative(topFirst[i])) order.push_back(w);
    }
    if (order.size() < 2) return;
    if (!g.wmCheck) {
        std::vector<Window> ids;
        for (X11Window* w : order) ids.push_back(w->xid);
        BeginErrorTrap(); // a manager starting just now may have reparented one of them
        XRestackWindows(g.display, ids.data(), static_cast<int>(ids.size()));
        EndErrorTrap();
        return;
    }
    RestackManaged(order);
    RaisePopups(order);
    XFlush(g.display);
}

void Activate(NativeWindow* window) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || !w->mapRequested) return;
    if (g.wmCheck && w->kind != NativeKind::Popup) {
        // A manager ignores the request for a window it has not mapped yet, as right after the
        // first show: the request waits for the map.
        WaitViewable(w->xid);
        if (w->placeCheckPending) KeepAskedPlace(w);
        // Source 1: an application asks; the time of the user's last input to it, or now
        // before any, so that a window started by the user is not taken for an intruder.
        Time time = g.lastInputTime != CurrentTime ? g.lastInputTime : ServerTime();
        SendWmMessage(w->xid, g.atoms.netActiveWindow, 1, static_cast<long>(time), 0, 0);
        XFlush(g.display);
        return;
    }
    WaitViewable(w->xid);
    XRaiseWindow(g.display, w->xid);
    BeginErrorTrap(); // BadMatch when the window is not viewable yet
    XSetInputFocus(g.display, w->xid, RevertToParent, CurrentTime);
    EndErrorTrap();
    KeepTopmostRaised();
}

void SetTitle(NativeWindow* window, const char* utf8) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || !utf8) return;
    Display* d = g.display;
    w->title = utf8;
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(utf8));
    int length = static_cast<int>(std::strlen(utf8));
    XChangeProperty(d, w->xid, g.atoms.netWmName, g.atoms.utf8String, 8, PropModeReplace, bytes,
                    length);
    XChangeProperty(d, w->xid, g.atoms.netWmIconName, g.atoms.utf8String, 8, PropModeReplace, bytes,
                    length);
    Atom legacyType = IsAscii(utf8) ? XA_STRING : g.atoms.utf8String;
    XChangeProperty(d, w->xid, XA_WM_NAME, legacyType, 8, PropModeReplace, bytes, length);
    XChangeProperty(d, w->xid, XA_WM_ICON_NAME, legacyType, 8, PropModeReplace, bytes, length);
    XFlush(d);
}

} // namespace plat::x11

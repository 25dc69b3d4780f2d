// x11_compositor.cpp: living with a compositing manager. Where one owns _NET_WM_CM_S<screen>
// what the screen shows is the compositor's last frame, not the windows' pixels, so a window
// hidden for a capture must also be gone from that frame: it is made fully transparent
// (_NET_WM_WINDOW_OPACITY 0, which takes its shadow too) besides its empty shape, and the hide
// returns once the compositor has drawn the window's place again (DAMAGE on the root window).
// Before the capture reads the screen, whatever the compositor is still animating there (a
// closing menu or dialog fading out, a fading shadow) is waited for until the place is quiet
// or shows the same pixels from one frame to the next.
// The owner of the selection is tracked through XFixes selection events: no round trip per
// question. Without XFixes it is asked at each hide; without DAMAGE the hide trusts the wait.
// Limits: bounded waits (a compositor that never draws the hide is found out and the window is
// unmapped instead); content animated beneath the clock (a video) ends the settling only at
// its bound.
#include "x11/x11_private.h"

#ifdef VITRANE2_HAVE_XDAMAGE
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>

namespace plat::x11 {
namespace {

// The compositor draws a frame within a few milliseconds of a change (measured on Xvfb: 2–30
// ms); a loaded machine may take longer, the bound only limits how long a failing one costs.
constexpr uint32_t kFirstFrameMs = 250;
// Quiet this long after the last drawing in a place: the compositor has finished animating
// there (two frames at 60 Hz; fades step every 10–17 ms).
constexpr uint32_t kQuietMs = 34;
// The longest a capture waits for an animation to end (fades last about 350 ms).
constexpr uint32_t kSettleMaxMs = 750;
// Hides in a row whose frame never came, with the window's own pixels still on the screen,
// before the compositor is taken not to draw this hide.
constexpr int kFailuresBeforeUnmap = 2;

struct Tracking {
#ifdef VITRANE2_HAVE_XDAMAGE
    Damage damage = 0;
#endif
    bool active = false;
    RECT place{0, 0, 0, 0};     // the hidden window's screen rectangle
    bool clockKnown = false;    // serverToTick is known
    int64_t serverToTick = 0;   // tick = server time + serverToTick
    uint32_t lastDrawnAt = 0;   // tick of the last drawing seen in a watched place
    RECT watched{0, 0, 0, 0};   // where drawing counts for lastDrawnAt
    bool drawnSinceMark = false;
    unsigned long markSerial = 0; // drawing reported with an older serial came before the hide
};
Tracking tracking;
int failures = 0;
Window failedFor = 0;

bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

#ifdef VITRANE2_HAVE_XDAMAGE
bool IsDamageEvent(const XEvent& event) {
    return g.haveDamage && event.type == g.damageEventBase + XDamageNotify;
}

void NoteDamage(const XDamageNotifyEvent& damage) {
    if (!tracking.active || damage.damage != tracking.damage) return;
    RECT area{damage.area.x, damage.area.y, damage.area.x + damage.area.width,
              damage.area.y + damage.area.height};
    if (!Intersects(area, tracking.watched) || damage.serial < tracking.markSerial) return;
    uint32_t now = TickCount();
    uint32_t at = now;
    if (tracking.clockKnown) {
        // Events read late (the clock slept meanwhile) tell their time by the server's clock.
        auto stamped = static_cast<uint32_t>(static_cast<int64_t>(damage.timestamp) +
                                             tracking.serverToTick);
        if (static_cast<int32_t>(now - stamped) >= 0) at = stamped;
    } else {
        tracking.serverToTick = static_cast<int64_t>(now) - static_cast<int64_t>(damage.timestamp);
        tracking.clockKnown = true;
    }
    if (static_cast<int32_t>(at - tracking.lastDrawnAt) > 0 || !tracking.drawnSinceMark)
        tracking.lastDrawnAt = at;
    tracking.drawnSinceMark = true;
}

Bool DamagePredicate(Display*, XEvent* event, XPointer) {
    return IsDamageEvent(*event) ? True : False;
}

// Takes the damage events that have arrived, without touching the other events' order.
void TakeDamageEvents() {
    XEvent event;
    while (XCheckIfEvent(g.display, &event, DamagePredicate, nullptr)) {
        NoteDamage(*reinterpret_cast<XDamageNotifyEvent*>(&event));
    }
}

// Waits up to `ms` for more from the server (never spins); false at the timeout.
bool WaitForServer(uint32_t ms) {
    XFlush(g.display);
    if (XPending(g.display) > 0) return true;
    pollfd fd{ConnectionNumber(g.display), POLLIN, 0};
    for (;;) {
        int ready = poll(&fd, 1, static_cast<int>(ms));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        XEventsQueued(g.display, QueuedAfterReading);
        return true;
    }
}

// Waits until drawing is seen in the watched place after the mark, up to `ms`.
bool WaitForDrawing(uint32_t ms) {
    uint32_t end = TickCount() + ms;
    for (;;) {
        TakeDamageEvents();
        if (tracking.drawnSinceMark) return true;
        int32_t left = static_cast<int32_t>(end - TickCount());
        if (left <= 0 || !Alive()) return false;
        WaitForServer(static_cast<uint32_t>(left));
    }
}

// The screen's pixels in `rect` (clipped to the screen), as the server has them.
std::vector<unsigned long> ReadPlace(const RECT& rect) {
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    RECT v{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
           std::min<LONG>(rect.right, width), std::min<LONG>(rect.bottom, height)};
    std::vector<unsigned long> pixels;
    if (v.left >= v.right || v.top >= v.bottom) return pixels;
    XImage* image =
        XGetImage(g.display, g.root, v.left, v.top, static_cast<unsigned>(v.right - v.left),
                  static_cast<unsigned>(v.bottom - v.top), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(image->width) * image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
}

// Whether the screen still shows the window's own last picture where it is.
bool ScreenShowsWindow(const X11Window* w) {
    if (!w->backingValid || !w->backing.image) return false;
    const XImage* own = w->backing.image;
    RECT place = w->rect;
    std::vector<unsigned long> now = ReadPlace(place);
    const int width = std::min<int>(own->width, place.right - place.left);
    const int height = std::min<int>(own->height, place.bottom - place.top);
    if (width <= 0 || height <= 0 || place.left < 0 || place.top < 0 ||
        now.size() != static_cast<size_t>(width) * height) {
        return false;
    }
    auto* image = const_cast<XImage*>(own);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (now[static_cast<size_t>(y) * width + x] != XGetPixel(image, x, y)) return false;
        }
    }
    return true;
}
#endif

} // namespace

void OpenCompositorTracking() {
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", g.screen);
    g.cmSelection = XInternAtom(g.display, name, False);
#ifdef VITRANE2_HAVE_XDAMAGE
    int errorBase = 0, major = 0, minor = 0;
    g.haveXfixes = XFixesQueryExtension(g.display, &g.xfixesEventBase, &errorBase) &&
                   XFixesQueryVersion(g.display, &major, &minor) && major >= 1;
    g.haveDamage = XDamageQueryExtension(g.display, &g.damageEventBase, &errorBase) &&
                   XDamageQueryVersion(g.display, &major, &minor);
    if (g.haveXfixes) {
        XFixesSelectSelectionInput(g.display, g.root, g.cmSelection,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    }
#endif
    g.compositor = XGetSelectionOwner(g.display, g.cmSelection);
    tracking = Tracking{};
    failures = 0;
    failedFor = 0;
}

bool CompositorActive() {
    if (!Alive()) return false;
    if (!g.haveXfixes) g.compositor = XGetSelectionOwner(g.display, g.cmSelection);
    return g.compositor != 0;
}

bool CompositorDrawsHide() {
    return CompositorActive() && !(failedFor == g.compositor && failures >= kFailuresBeforeUnmap);
}

bool TranslateCompositorEvent(const XEvent& event) {
#ifdef VITRANE2_HAVE_XDAMAGE
    if (IsDamageEvent(event)) {
        NoteDamage(reinterpret_cast<const XDamageNotifyEvent&>(event));
        return true;
    }
    if (g.haveXfixes && event.type == g.xfixesEventBase + XFixesSelectionNotify) {
        const auto& selection = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (selection.selection == g.cmSelection) {
            g.compositor = selection.subtype == XFixesSetSelectionOwnerNotify ? selection.owner : 0;
        }
        return true;
    }
#else
    (void)event;
#endif
    return false;
}

void WatchCompositedHide(X11Window* w) {
    tracking.active = true;
    tracking.place = w->rect;
    tracking.watched = w->rect;
    tracking.drawnSinceMark = false;
    tracking.markSerial = NextRequest(g.display);
#ifdef VITRANE2_HAVE_XDAMAGE
    if (g.haveDamage && !tracking.damage) {
        tracking.damage = XDamageCreate(g.display, g.root, XDamageReportRawRectangles);
    }
#endif
}

bool CompositorDrewHide(X11Window* w) {
    XSync(g.display, False);
#ifdef VITRANE2_HAVE_XDAMAGE
    if (!g.haveDamage) return true;
    if (WaitForDrawing(kFirstFrameMs)) {
        if (failedFor == g.compositor) failures = 0;
        return true;
    }
    // No frame came: either nothing of the window is visible (covered), or the compositor
    // ignores the hide and still shows the window's own picture.
    if (!w || !ScreenShowsWindow(w)) return true;
    if (failedFor != g.compositor) failures = 0;
    failedFor = g.compositor;
    ++failures;
    return false;
#else
    (void)w;
    return true;
#endif
}

void EndCompositedHide() {
#ifdef VITRANE2_HAVE_XDAMAGE
    if (tracking.damage && Alive()) XDamageDestroy(g.display, tracking.damage);
    tracking.damage = 0;
#endif
    tracking.active = false;
}

void SettleScreen(const RECT& rect) {
#ifdef VITRANE2_HAVE_XDAMAGE
    if (!tracking.active || !Alive()) return;
    const bool capturing = std::any_of(g.windows.begin(), g.windows.end(), [](const X11Window* w) {
        return w->shapeHidden || w->unmapHidden;
    });
    if (!capturing) {
        EndCompositedHide(); // the hidden window went without being shown
        return;
    }
    tracking.watched = rect;
    TakeDamageEvents();
    const uint32_t end = TickCount() + kSettleMaxMs;
    std::vector<unsigned long> previous;
    bool havePrevious = false;
    for (;;) {
        const uint32_t now = TickCount();
        if (!tracking.drawnSinceMark || now - tracking.lastDrawnAt >= kQuietMs) break;
        if (static_cast<int32_t>(end - now) <= 0) break;
        // Still being drawn there: a frame that changed nothing ends the wait too (a fade of
        // a window that is already invisible).
        std::vector<unsigned long> current = ReadPlace(rect);
        if (havePrevious && current == previous) break;
        previous = std::move(current);
        havePrevious = true;
        const uint32_t drawnAt = tracking.lastDrawnAt;
        const uint32_t quietAt = drawnAt + kQuietMs;
        const uint32_t until = static_cast<int32_t>(quietAt - end) < 0 ? quietAt : end;
        // Wait for the next frame there, or for the quiet that ends the animation.
        while (tracking.lastDrawnAt == drawnAt) {
            int32_t left = static_cast<int32_t>(until - TickCount());
            if (left <= 0 || !Alive()) break;
            WaitForServer(static_cast<uint32_t>(left));
            TakeDamageEvents();
        }
    }
    tracking.watched = tracking.place;
#else
    (void)rect;
#endif
}

} // namespace plat::x11

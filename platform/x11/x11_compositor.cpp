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
// A frame that left the window's pixels alike is taken as the hide's when nothing more is
// drawn there this long after it (the compositor's answer to the hide may follow a frame it
// was drawing already; one later still is waited for before the capture reads the screen).
constexpr uint32_t kAlikeQuietMs = 34;
// Quiet this long after the last drawing in a place: the compositor has finished animating
// there (two frames at 60 Hz; fades step every 10–17 ms). A compositor seen drawing its frames
// further apart (a loaded machine) gets twice its longest gap, up to kLongestQuietMs.
constexpr uint32_t kQuietMs = 34;
constexpr uint32_t kLongestQuietMs = 150;
// Drawing this close to the last belongs to the same frame.
constexpr uint32_t kSameFrameMs = 3;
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
    RECT place{0, 0, 0, 0};   // the hidden window's screen rectangle
    bool clockKnown = false;  // serverToTick is known
    int64_t serverToTick = 0; // tick = server time + serverToTick
    uint32_t lastDrawnAt = 0; // tick of the last drawing seen in a watched place
    uint32_t longestGap = 0;  // between frames drawn there since the hide (up to the quiet)
    RECT watched{0, 0, 0, 0}; // where drawing counts for lastDrawnAt
    bool drawnSinceMark = false;
    bool settled = false;          // the place has settled for the capture
    unsigned long markSerial = 0;  // drawing reported with an older serial came before the hide
    std::vector<uint32_t> own;     // the window's last picture, 0x00RRGGBB
    std::vector<size_t> ownPixels; // where the screen showed it when the hide began
};
Tracking tracking;
bool reading = false; // the compositor's own reads are not settled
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
    // Events read late (the clock slept meanwhile) tell their time by the server's clock; the
    // offset between the clocks is the smallest seen, from the events read at once.
    const int64_t offset = static_cast<int64_t>(now) - static_cast<int64_t>(damage.timestamp);
    if (!tracking.clockKnown || offset < tracking.serverToTick) tracking.serverToTick = offset;
    tracking.clockKnown = true;
    auto stamped =
        static_cast<uint32_t>(static_cast<int64_t>(damage.timestamp) + tracking.serverToTick);
    if (static_cast<int32_t>(now - stamped) >= 0) at = stamped;
    const auto gap = static_cast<int32_t>(at - tracking.lastDrawnAt);
    if (tracking.drawnSinceMark && gap > static_cast<int32_t>(kSameFrameMs) &&
        gap <= static_cast<int32_t>(kLongestQuietMs / 2)) {
        tracking.longestGap = std::max(tracking.longestGap, static_cast<uint32_t>(gap));
    }
    if (gap > 0 || !tracking.drawnSinceMark) tracking.lastDrawnAt = at;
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

// The screen's pixels in `rect`, 0x00RRGGBB (0 where it leaves the screen), read without
// settling first.
std::vector<uint32_t> ReadRgb(const RECT& rect) {
    const int width = std::max<int>(0, rect.right - rect.left);
    const int height = std::max<int>(0, rect.bottom - rect.top);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (pixels.empty()) return pixels;
    Surface surface{width, height, width, pixels.data()};
    reading = true;
    ReadScreen(rect, &surface, 0, 0);
    reading = false;
    return pixels;
}

// Whether the screen shows, at one of the pixels where it showed the window's own picture
// when the hide began, something else: the compositor has drawn the window's place without it.
// A frame drawn for something else (a menu closing) leaves those pixels as they were.
bool OwnPictureLeft() {
    std::vector<uint32_t> now = ReadRgb(tracking.place);
    for (size_t i : tracking.ownPixels) {
        if (now[i] != tracking.own[i]) return true;
    }
    return false;
}

enum class HideFrame { Drawn, DrawnAlike, NotDrawn };

// Waits until the compositor draws the hidden window's place without it, up to `ms`. A frame
// that leaves the window's own pixels as they were is either drawn for something else (a menu
// closing a moment before the hide) or shows a place that looked like the window (its first
// picture is a copy of the screen): once the compositor has drawn nothing more there for a
// while, the place is taken as it is.
HideFrame WaitForHideDrawn(uint32_t ms) {
    const uint32_t end = TickCount() + ms;
    bool drawn = false;
    for (;;) {
        TakeDamageEvents();
        if (tracking.drawnSinceMark) {
            if (OwnPictureLeft()) return HideFrame::Drawn;
            tracking.drawnSinceMark = false;
            drawn = true;
        }
        const uint32_t now = TickCount();
        if (drawn && now - tracking.lastDrawnAt >= kAlikeQuietMs) return HideFrame::DrawnAlike;
        int32_t left = static_cast<int32_t>(end - now);
        if (drawn)
            left = std::min<int32_t>(
                left, static_cast<int32_t>(tracking.lastDrawnAt + kAlikeQuietMs - now));
        if (left <= 0 || !Alive()) return drawn ? HideFrame::DrawnAlike : HideFrame::NotDrawn;
        WaitForServer(static_cast<uint32_t>(left));
    }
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

Window CompositorOwner() {
    if (!Alive()) return 0;
    if (!g.haveXfixes) g.compositor = XGetSelectionOwner(g.display, g.cmSelection);
    return g.compositor;
}

bool CompositorActive() {
    return CompositorOwner() != 0;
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
    tracking.settled = false;
    tracking.longestGap = 0;
    tracking.own.clear();
    tracking.ownPixels.clear();
#ifdef VITRANE2_HAVE_XDAMAGE
    if (!g.haveDamage) return;
    if (!tracking.damage) {
        tracking.damage = XDamageCreate(g.display, g.root, XDamageReportRawRectangles);
    }
    // Where the screen shows the window's own picture now: the hide must change one of those.
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (w->backingValid && w->backing.image && w->backing.image->width >= width &&
        w->backing.image->height >= height && width > 0 && height > 0) {
        tracking.own.resize(static_cast<size_t>(width) * height);
        CopyFromImage(w->backing.image, 0, 0, tracking.own.data(), width, width, height);
        std::vector<uint32_t> before = ReadRgb(w->rect);
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] == tracking.own[i]) tracking.ownPixels.push_back(i);
        }
    }
#endif
    tracking.markSerial = NextRequest(g.display);
}

bool CompositorDrewHide(X11Window* w) {
    XSync(g.display, False);
#ifdef VITRANE2_HAVE_XDAMAGE
    (void)w;
    // Nothing of the window's own picture on the screen (covered, not drawn yet): nothing to
    // wait for.
    if (!g.haveDamage || tracking.ownPixels.empty()) return true;
    if (WaitForHideDrawn(kFirstFrameMs) != HideFrame::NotDrawn) {
        if (failedFor == g.compositor) failures = 0;
        return true;
    }
    // Nothing drawn there, the window's own picture still on the screen: this compositor does
    // not draw the hide.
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
    if (!tracking.active || reading || !Alive()) return;
    const bool capturing = std::any_of(g.windows.begin(), g.windows.end(), [](const X11Window* w) {
        return w->shapeHidden || w->unmapHidden;
    });
    if (!capturing) {
        EndCompositedHide(); // the hidden window went without being shown
        return;
    }
    // The capture reads its rectangles, maybe in pieces, inside the hidden window's place:
    // that place settles once per hide.
    (void)rect;
    if (tracking.settled) return;
    tracking.settled = true;
    const RECT place = tracking.place;
    TakeDamageEvents();
    const uint32_t end = TickCount() + kSettleMaxMs;
    std::vector<uint32_t> previous;
    bool havePrevious = false;
    uint32_t unchangedSince = 0;
    for (;;) {
        const uint32_t now = TickCount();
        const uint32_t quiet = std::clamp(2 * tracking.longestGap, kQuietMs, kLongestQuietMs);
        if (!tracking.drawnSinceMark || now - tracking.lastDrawnAt >= quiet) break;
        if (static_cast<int32_t>(end - now) <= 0) break;
        // Still being drawn there: frames that change nothing for as long as the quiet end the
        // wait too (a fade of a window that is already invisible).
        std::vector<uint32_t> current = ReadRgb(place);
        if (havePrevious && current == previous) {
            if (TickCount() - unchangedSince >= quiet) break;
        } else {
            previous = std::move(current);
            havePrevious = true;
            unchangedSince = TickCount();
        }
        const uint32_t drawnAt = tracking.lastDrawnAt;
        const uint32_t quietAt = drawnAt + quiet;
        const uint32_t until = static_cast<int32_t>(quietAt - end) < 0 ? quietAt : end;
        // Wait for the next frame there, or for the quiet that ends the animation; a frame is
        // read once its drawing is over.
        while (tracking.lastDrawnAt == drawnAt) {
            int32_t left = static_cast<int32_t>(until - TickCount());
            if (left <= 0 || !Alive()) break;
            WaitForServer(static_cast<uint32_t>(left));
            TakeDamageEvents();
        }
        while (tracking.lastDrawnAt != drawnAt && Alive() &&
               TickCount() - tracking.lastDrawnAt < kSameFrameMs) {
            WaitForServer(kSameFrameMs);
            TakeDamageEvents();
        }
    }
#else
    (void)rect;
#endif
}

} // namespace plat::x11

// x11_hide.cpp: showing and hiding windows in place. A mapped top-level window leaves the
// screen for a capture through an empty bounding shape (SHAPE): it stays mapped, so the
// window manager neither withdraws, re-places, re-stacks nor re-focuses it. Under a compositing
// manager it is also made fully transparent, and the hide returns once the compositor has
// drawn its place without it (x11_compositor.cpp). Where the manager does not copy client
// shapes to its frame (checked once per manager), or the compositor does not draw the hide, it
// is unmapped instead, and its place and state are written again before it is mapped.
// Limits: the check waits up to 100 ms at the first hide under a reparenting manager; under a
// compositor a hide waits up to 250 ms for its frame.
#include "x11/x11_private.h"

#include <X11/extensions/shape.h>

#include <algorithm>

namespace plat::x11 {
namespace {

constexpr uint32_t kShapeAbsorbMs = 500;
constexpr uint32_t kRedrawAfterShowMs = 150;
constexpr uint32_t kMapNotifyWaitMs = 1000;
constexpr int kFrameCheckSteps = 50;
constexpr uint32_t kFrameCheckStepMs = 2;

void SetEmptyShape(Window xid) {
    XShapeCombineRectangles(g.display, xid, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, YXBanded);
}

void ResetShape(Window xid) {
    XShapeCombineMask(g.display, xid, ShapeBounding, 0, 0, None, ShapeSet);
}

void SetTransparent(X11Window* w, bool transparent) {
    if (w->transparent == transparent) return;
    w->transparent = transparent;
    if (transparent) {
        unsigned long none = 0;
        XChangeProperty(g.display, w->xid, g.atoms.netWmWindowOpacity, XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&none), 1);
    } else {
        XDeleteProperty(g.display, w->xid, g.atoms.netWmWindowOpacity);
    }
}

// How many screens show part of the window: a show exposes it once on each (Xinerama).
int ScreensShowing(const RECT& rect) {
    int count = 0;
    for (const RECT& head : g.heads) {
        if (head.left < rect.right && rect.left < head.right && head.top < rect.bottom &&
            rect.top < head.bottom) {
            ++count;
        }
    }
    return std::max(count, 1);
}

// After the empty shape was set and synced: does what the desktop shows of the window vanish?
// A reparenting manager must copy the shape to its frame, which it does a moment later.
bool ScreenTakesShape(Window xid) {
    Window frame = TopLevelAncestor(xid);
    if (frame == xid) return true;
    for (int step = 0; step < kFrameCheckSteps; ++step) {
        int count = -1, ordering = 0;
        BeginErrorTrap();
        XRectangle* rectangles =
            XShapeGetRectangles(g.display, frame, ShapeBounding, &count, &ordering);
        int error = EndErrorTrap();
        if (rectangles) XFree(rectangles);
        if (error == 0 && count == 0) return true;
        Sleep(kFrameCheckStepMs);
    }
    return false;
}

void HideByShape(X11Window* w, bool composited) {
    bool deciding = g.hideMode == HideMode::Undecided;
    if (composited) {
        WatchCompositedHide(w);
        SetTransparent(w, true);
    }
    SetEmptyShape(w->xid);
    XSync(g.display, False); // off the screen before the caller's wait starts
    if (deciding) {
        g.hideMode = ScreenTakesShape(w->xid) ? HideMode::Shape : HideMode::Unmap;
        g.hideModeDecidedFor = g.wmCheck;
        if (g.hideMode == HideMode::Unmap) {
            ResetShape(w->xid);
            SetTransparent(w, false);
            return;
        }
    }
    if (composited && !CompositorDrewHide(w)) {
        // The compositor still shows the window's own picture: it goes by unmapping.
        ResetShape(w->xid);
        SetTransparent(w, false);
        return;
    }
    w->shapeHidden = true;
}

void HideByUnmapping(X11Window* w, bool composited) {
    if (composited) WatchCompositedHide(w);
    XUnmapWindow(g.display, w->xid);
    if (w->kind != NativeKind::Popup) {
        // The synthetic UnmapNotify tells the manager to withdraw the window (ICCCM 4.1.4).
        XEvent event{};
        event.xunmap.type = UnmapNotify;
        event.xunmap.event = g.root;
        event.xunmap.window = w->xid;
        event.xunmap.from_configure = False;
        XSendEvent(g.display, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }
    w->mapRequested = false;
    w->unmapHidden = w->kind == NativeKind::TopLevel;
    w->absorbExposure = false;
    if (w->kind != NativeKind::TopLevel) {
        XFlush(g.display);
    } else if (composited) {
        CompositorDrewHide(nullptr);
    } else {
        XSync(g.display, False);
    }
}

} // namespace

void ArmExposureAbsorption(X11Window* w, bool byMapping) {
    w->absorbExposure = true;
    w->absorbAllUntilDeadline = byMapping;
    w->absorbAwaitingMap = byMapping;
    w->absorbSequences = ScreensShowing(w->rect);
    w->absorbDeadline = TickCount() + (byMapping ? kMapNotifyWaitMs : kShapeAbsorbMs);
    w->absorbSerial = NextRequest(g.display);
    w->exposed = RECT{0, 0, 0, 0};
}

void SetVisible(NativeWindow* window, bool visible) {
    X11Window* w = FromNative(window);
    if (!w || !Alive()) return;
    if (!visible) {
        if (w->shapeHidden || !w->mapRequested) return;
        if (g.hideModeDecidedFor != g.wmCheck) g.hideMode = HideMode::Undecided;
        // Only a capture's hide of the clock's window waits for the compositor's frame.
        const bool composited =
            w->kind == NativeKind::TopLevel && !w->minimized && CompositorActive();
        if (w->kind == NativeKind::TopLevel && !w->minimized && g.haveShape &&
            !testOptions.forceUnmapHide && g.hideMode != HideMode::Unmap &&
            (!composited || CompositorDrawsHide())) {
            HideByShape(w, composited);
            if (w->shapeHidden) {
                w->absorbExposure = false;
                return;
            }
        }
        HideByUnmapping(w, composited);
        return;
    }
    if (w->shapeHidden) {
        // Exposures already queued were raised before this show (the map's own among them,
        // when a full paint follows the first show at once): the repaint that shows the
        // window again covers them, as its final ValidateRect does on Windows.
        XEvent stale;
        while (XCheckTypedWindowEvent(g.display, w->xid, Expose, &stale)) {
        }
        w->exposed = RECT{0, 0, 0, 0};
        ArmExposureAbsorption(w, false);
        ResetShape(w->xid);
        if (w->transparent) {
            // A compositor may take the window's pixels presented now while it still has it
            // transparent and not draw them again when it learns otherwise (mutter under
            // load): they are put again a little later, twice.
            w->redrawsOwed = 2;
            w->redrawAt = TickCount() + kRedrawAfterShowMs;
        }
        SetTransparent(w, false);
        EndCompositedHide();
        XFlush(g.display);
        w->shapeHidden = false;
        return;
    }
    if (w->mapRequested || w->minimized) return;
    PrepareMap(w);
    if (w->unmapHidden) EndCompositedHide();
    ArmExposureAbsorption(w, true);
    if (w->kind == NativeKind::Popup) {
        XMapRaised(g.display, w->xid);
    } else {
        XMapWindow(g.display, w->xid);
    }
    w->mapRequested = true;
    w->unmapHidden = false;
    XFlush(g.display);
}

} // namespace plat::x11

// x11_hide.cpp: showing and hiding windows in place. A mapped top-level window leaves the
// screen for a capture through an empty bounding shape (SHAPE): it stays mapped, so the
// window manager neither withdraws, re-places, re-stacks nor re-focuses it. Where the manager
// does not copy client shapes to its frame (checked once per manager) it is unmapped instead,
// and its place and state are written again before it is mapped.
// Limits: the check waits up to 100 ms at the first hide under a reparenting manager.
#include "x11/x11_private.h"

#include <X11/extensions/shape.h>

namespace plat::x11 {
namespace {

constexpr uint32_t kShapeAbsorbMs = 500;
constexpr uint32_t kMapNotifyWaitMs = 1000;
constexpr int kFrameCheckSteps = 50;
constexpr uint32_t kFrameCheckStepMs = 2;

void SetEmptyShape(Window xid) {
    XShapeCombineRectangles(g.display, xid, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, YXBanded);
}

void ResetShape(Window xid) {
    XShapeCombineMask(g.display, xid, ShapeBounding, 0, 0, None, ShapeSet);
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

void HideByShape(X11Window* w) {
    bool deciding = g.hideMode == HideMode::Undecided;
    SetEmptyShape(w->xid);
    XSync(g.display, False); // off the screen before the caller's wait starts
    if (deciding) {
        g.hideMode = ScreenTakesShape(w->xid) ? HideMode::Shape : HideMode::Unmap;
        g.hideModeDecidedFor = g.wmCheck;
        if (g.hideMode == HideMode::Unmap) {
            ResetShape(w->xid);
            return;
        }
    }
    w->shapeHidden = true;
}

void HideByUnmapping(X11Window* w) {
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
    if (w->kind == NativeKind::TopLevel) {
        XSync(g.display, False);
    } else {
        XFlush(g.display);
    }
}

} // namespace

void ArmExposureAbsorption(X11Window* w, bool byMapping) {
    w->absorbExposure = true;
    w->absorbAllUntilDeadline = byMapping;
    w->absorbAwaitingMap = byMapping;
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
        if (w->kind == NativeKind::TopLevel && !w->minimized && g.haveShape &&
            !testOptions.forceUnmapHide && g.hideMode != HideMode::Unmap) {
            HideByShape(w);
            if (w->shapeHidden) {
                w->absorbExposure = false;
                return;
            }
        }
        HideByUnmapping(w);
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
        XFlush(g.display);
        w->shapeHidden = false;
        return;
    }
    if (w->mapRequested || w->minimized) return;
    PrepareMap(w);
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

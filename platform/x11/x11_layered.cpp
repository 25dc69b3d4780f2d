// x11_layered.cpp: layered windows on X11 and what the display lets the layer read. A layered
// window is an X window of a 32-bit TrueColor visual with alpha and a colormap of its own; its
// pixels go to the server premultiplied, as compositors blend them. Changing the style at run
// time creates the X window again with the other visual, keeping place, size, stacking band,
// state, properties and the pointer grab. The root of a rootless Xwayland (every Wayland
// session) holds no pixels: reading it fails with BadMatch, which is how the layer knows. When
// the compositor goes, its layered windows are reported exposed, so they are drawn again.
// Limits: without a 32-bit visual (a server without the Composite extension) a window stays
// opaque; the recreated window goes to the top of its band until the layer restacks it; the
// direct pixel path only (servers whose default visual is 8-8-8 in 32 bits).
#include "x11/x11_private.h"

namespace plat::x11 {
namespace {

bool EnsureArgbVisual() {
    if (g.argbVisual) return true;
    XVisualInfo info{};
    if (!XMatchVisualInfo(g.display, g.screen, 32, TrueColor, &info)) return false;
    if (info.red_mask != 0xFF0000 || info.green_mask != 0xFF00 || info.blue_mask != 0xFF)
        return false;
    g.argbVisual = info.visual;
    g.argbColormap = XCreateColormap(g.display, g.root, info.visual, AllocNone);
    // A GC serves drawables of the depth it was made for.
    Pixmap sample = XCreatePixmap(g.display, g.root, 1, 1, 32);
    g.argbGc = XCreateGC(g.display, sample, 0, nullptr);
    XFreePixmap(g.display, sample);
    return true;
}

// Reads one pixel of the root, trapping the error a root without pixels answers with.
bool ProbeRootReadable() {
    BeginErrorTrap();
    XImage* image = XGetImage(g.display, g.root, 0, 0, 1, 1, AllPlanes, ZPixmap);
    const int error = EndErrorTrap();
    if (image) XDestroyImage(image);
    return image && error == 0;
}

// Watches the window that holds the compositor's selection: it goes away with the compositor.
void WatchCompositor() {
    const Window owner = CompositorOwner();
    if (!owner || owner == g.compositorOwner) return;
    BeginErrorTrap(); // it may be gone already
    XSelectInput(g.display, owner, StructureNotifyMask);
    if (EndErrorTrap() == 0) g.compositorOwner = owner;
}

} // namespace

bool OnCompositorEvent(const XEvent& event) {
    if (!g.compositorOwner || event.type != DestroyNotify ||
        event.xdestroywindow.window != g.compositorOwner)
        return false;
    g.compositorOwner = 0;
    for (X11Window* w : g.windows) {
        if (!w->argb || !w->mapRequested) continue;
        Event exposed;
        exposed.type = kExposeEvent;
        exposed.cookie = w->cookie;
        exposed.rect = w->rect;
        exposed.time = TickCount();
        g.queue.push_back(exposed);
    }
    return true;
}

bool ScreenReadable() {
    if (!Alive()) return true;
    if (g.rootReadable < 0) g.rootReadable = ProbeRootReadable() ? 1 : 0;
    return g.rootReadable != 0;
}

// A rootless Xwayland's windows are always blended by the Wayland compositor, which owns no
// X selection for it.
bool Composites() {
    return Alive() && (CompositorActive() || !ScreenReadable());
}

void SetLayered(NativeWindow* window, bool layered) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || w->argb == layered) return;
    if (layered && !EnsureArgbVisual()) return;
    const Window old = w->xid;
    const bool mapped = w->mapRequested || w->shapeHidden;
    const bool minimized = w->minimized;
    const bool focused = w->focused;
    ReleaseBacking(w); // another visual, another format
    w->backingValid = false;
    w->mapRequested = w->shapeHidden = w->unmapHidden = w->minimized = false;
    w->absorbExposure = false;
    w->argb = layered;
    if (layered) WatchCompositor();
    CreateXWindow(w, layered ? g.argbVisual : nullptr, g.argbColormap);
    if (minimized) {
        // Mapped iconic, as the old one was.
        XWMHints* hints = XAllocWMHints();
        if (hints) {
            hints->flags = InputHint | StateHint;
            hints->input = True;
            hints->initial_state = IconicState;
            XSetWMHints(g.display, w->xid, hints);
            XFree(hints);
        }
        PrepareMap(w);
        XMapWindow(g.display, w->xid);
        w->minimized = true;
    } else if (mapped) {
        SetVisible(window, true);
    }
    XDestroyWindow(g.display, old);
    if (g.capture == w) {
        g.capture = nullptr;
        SetCapture(window);
    }
    if (focused && mapped) Activate(window);
    KeepTopmostRaised();
    XFlush(g.display);
}

void ReleaseLayeredResources() {
    if (g.argbGc) XFreeGC(g.display, g.argbGc);
    if (g.argbColormap) XFreeColormap(g.display, g.argbColormap);
    g.argbGc = nullptr;
    g.argbColormap = 0;
    g.argbVisual = nullptr;
}

} // namespace plat::x11

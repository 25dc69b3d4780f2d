// x11_compositor.cpp: whether a compositing manager runs: by the EWMH convention it owns the
// selection _NET_WM_CM_S<screen> for as long as it composites the screen.
// Limits: asks the server at every call (one round trip); a Wayland compositor behind a
// rootless Xwayland owns no such selection (x11_layered.cpp answers for it).
#include "x11/x11_private.h"

#include <cstdio>

namespace plat::x11 {

Window CompositorOwner() {
    if (!Alive()) return 0;
    static Atom selection = None;
    static int selectionScreen = -1;
    if (selection == None || selectionScreen != g.screen) {
        char name[32];
        std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", g.screen);
        selection = XInternAtom(g.display, name, False);
        selectionScreen = g.screen;
    }
    return XGetSelectionOwner(g.display, selection);
}

bool CompositorActive() {
    return CompositorOwner() != 0;
}

} // namespace plat::x11

// x11_present.cpp: window pixels on the screen. Each window keeps its last presented pixels
// in an image of the server's format (MIT-SHM when the server attaches it, else a plain
// XImage sent with XPutImage); present copies the changed rectangle into it and puts it, and
// exposures are repainted from it without asking the layer.
// Limits: the shared segment is written only after the server has read it: its completion
// event tells, a sync when that has not arrived yet.
#include "x11/x11_private.h"

#include <algorithm>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace plat::x11 {
namespace {

bool CreateSharedBuffer(PixelBuffer* buffer, int width, int height, Visual* visual, int depth) {
    XImage* image =
        XShmCreateImage(g.display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                        &buffer->shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    buffer->shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (buffer->shm.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* address = shmat(buffer->shm.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(buffer->shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    buffer->shm.shmaddr = static_cast<char*>(address);
    buffer->shm.readOnly = False;
    image->data = buffer->shm.shmaddr;
    BeginErrorTrap(); // a remote server cannot attach our memory
    Status attached = XShmAttach(g.display, &buffer->shm);
    int error = EndErrorTrap();
    // Removed now, the segment disappears with the last process using it, crash or not.
    shmctl(buffer->shm.shmid, IPC_RMID, nullptr);
    if (!attached || error != 0) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(address);
        return false;
    }
    buffer->image = image;
    buffer->shared = true;
    buffer->lastPutSerial = 0;
    return true;
}

bool CreatePlainBuffer(PixelBuffer* buffer, int width, int height, Visual* visual, int depth) {
    XImage* image =
        XCreateImage(g.display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image) return false;
    // XDestroyImage releases the pixels with free().
    image->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(height)));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    buffer->image = image;
    buffer->shared = false;
    return true;
}

} // namespace

bool CreatePixelBuffer(PixelBuffer* buffer, int width, int height, Visual* visual, int depth) {
    DestroyPixelBuffer(buffer);
    if (width <= 0 || height <= 0) return false;
    if (!visual) {
        visual = g.visual;
        depth = g.depth;
    }
    if (g.useShm) {
        if (CreateSharedBuffer(buffer, width, height, visual, depth)) return true;
        g.useShm = false; // a remote display or no shared memory: plain images from now on
    }
    return CreatePlainBuffer(buffer, width, height, visual, depth);
}

GC WindowGc(const X11Window* w) {
    return w->argb ? g.argbGc : g.windowGc;
}

void DestroyPixelBuffer(PixelBuffer* buffer) {
    if (!buffer->image) return;
    if (buffer->shared) {
        if (Alive()) XShmDetach(g.display, &buffer->shm);
        buffer->image->data = nullptr;
        XDestroyImage(buffer->image);
        shmdt(buffer->shm.shmaddr);
    } else {
        XDestroyImage(buffer->image);
    }
    *buffer = PixelBuffer{};
}

void WaitBufferFree(PixelBuffer* buffer) {
    if (buffer->shared && buffer->lastPutSerial != 0 &&
        LastKnownRequestProcessed(g.display) < buffer->lastPutSerial) {
        // The put's completion event has usually arrived long ago (the clock presents once a
        // second): reading what is there tells without a round trip.
        XEventsQueued(g.display, QueuedAfterReading);
        if (LastKnownRequestProcessed(g.display) < buffer->lastPutSerial) XSync(g.display, False);
    }
    buffer->lastPutSerial = 0;
}

void PutPixelBuffer(PixelBuffer* buffer, Drawable target, GC gc, int sx, int sy, int w, int h,
                    int tx, int ty) {
    if (buffer->shared) {
        // With a completion event the server says when it has read the segment, so the next
        // write into it need not ask (the event itself is ignored by the event loop).
        buffer->lastPutSerial = NextRequest(g.display);
        XShmPutImage(g.display, target, gc, buffer->image, sx, sy, tx, ty, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), True);
    } else {
        XPutImage(g.display, target, gc, buffer->image, sx, sy, tx, ty, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
    }
}

void Present(NativeWindow* window, const Surface& pixels, const RECT& dirty) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || !pixels.bits || pixels.width <= 0 || pixels.height <= 0) return;
    RECT area = dirty;
    XImage* image = w->backing.image;
    if (!image || image->width != pixels.width || image->height != pixels.height ||
        image->depth != (w->argb ? 32 : g.depth)) {
        // A layered window's premultiplied pixels go to the server as they are, alpha included.
        if (!CreatePixelBuffer(&w->backing, pixels.width, pixels.height,
                               w->argb ? g.argbVisual : nullptr, 32))
            return;
        area = RECT{0, 0, pixels.width, pixels.height}; // a new buffer takes all of it
    }
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, pixels.width);
    area.bottom = std::min<LONG>(area.bottom, pixels.height);
    if (area.left >= area.right || area.top >= area.bottom) return;
    int width = area.right - area.left, height = area.bottom - area.top;

    WaitBufferFree(&w->backing);
    CopyToImage(w->backing.image, area.left, area.top,
                pixels.bits + static_cast<size_t>(area.top) * pixels.stride + area.left,
                pixels.stride, width, height);
    w->backingValid = true;
    PutPixelBuffer(&w->backing, w->xid, WindowGc(w), area.left, area.top, width, height, area.left,
                   area.top);
    XFlush(g.display);
}

void RepaintFromBacking(X11Window* w, const RECT& area) {
    if (!w->backingValid || !w->backing.image) return;
    RECT clipped{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                 std::min<LONG>(area.right, w->backing.image->width),
                 std::min<LONG>(area.bottom, w->backing.image->height)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
    PutPixelBuffer(&w->backing, w->xid, WindowGc(w), clipped.left, clipped.top,
                   clipped.right - clipped.left, clipped.bottom - clipped.top, clipped.left,
                   clipped.top);
}

} // namespace plat::x11

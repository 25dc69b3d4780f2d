// x11_present.cpp: window pixels on the screen. Each window keeps its last presented pixels
// in an image of the server's format (MIT-SHM when the server attaches it, else a plain
// XImage sent with XPutImage), and exposures are repainted from it without asking the layer.
// Where the server's format is the surfaces' own and no compositor runs, that image is the
// layer's surface itself (windowStorage) and present only puts the changed rectangles; else
// present copies them first.
// Limits: a copy is written only after the server has read the segment (its completion event
// tells, a sync when that has not arrived yet); the layer's own surface is drawn on at any
// time, so a put still being read may show a newer pixel, never an older one.
#include "x11/x11_private.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
                    int tx, int ty, bool tellWhenRead) {
    if (buffer->shared) {
        // With a completion event the server says when it has read the segment, so the next
        // write into it need not ask (the event itself is ignored by the event loop). A buffer
        // that is drawn on at any time (the layer's own surface) asks for none: the event would
        // only wake the client a second time each second.
        buffer->lastPutSerial = NextRequest(g.display);
        XShmPutImage(g.display, target, gc, buffer->image, sx, sy, tx, ty, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), tellWhenRead ? True : False);
    } else {
        XPutImage(g.display, target, gc, buffer->image, sx, sy, tx, ty, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
    }
}

namespace {

bool Holds(const PixelBuffer& buffer, const Surface& pixels) {
    return buffer.image && reinterpret_cast<const uint32_t*>(buffer.image->data) == pixels.bits;
}

// Moves a buffer into an empty one. A shared image refers to its segment record by address,
// so the record's new place is given to the image.
void MoveBuffer(PixelBuffer* to, PixelBuffer* from) {
    *to = *from;
    *from = PixelBuffer{};
    if (to->shared && to->image) to->image->obdata = reinterpret_cast<XPointer>(&to->shm);
}

} // namespace

void ReleaseBacking(X11Window* w) {
    if (w->backingIsStorage) {
        DestroyPixelBuffer(&w->parkedStorage);
        MoveBuffer(&w->parkedStorage, &w->backing);
        w->backingIsStorage = false;
    } else {
        DestroyPixelBuffer(&w->backing);
    }
}

void ReleaseWindowPixels(X11Window* w) {
    DestroyPixelBuffer(&w->backing);
    DestroyPixelBuffer(&w->parkedStorage);
    w->backingIsStorage = false;
    w->backingValid = false;
}

bool WindowStorage(NativeWindow* window, int width, int height, const Surface& keep,
                   Surface* pixels) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || width <= 0 || height <= 0) return false;
    PixelBuffer fresh;
    if (!CreatePixelBuffer(&fresh, width, height)) return false;
    XImage* image = fresh.image;
    if (!IsDirectFormat(image) || image->bytes_per_line % 4 != 0) {
        DestroyPixelBuffer(&fresh);
        return false;
    }
    Surface made{width, height, image->bytes_per_line / 4,
                 reinterpret_cast<uint32_t*>(image->data)};
    if (keep.bits) {
        const int keepWidth = std::min(width, keep.width),
                  keepHeight = std::min(height, keep.height);
        for (int y = 0; y < keepHeight; ++y) {
            std::memcpy(made.bits + static_cast<size_t>(y) * made.stride,
                        keep.bits + static_cast<size_t>(y) * keep.stride,
                        sizeof(uint32_t) * static_cast<size_t>(keepWidth));
        }
    }
    if (w->argb) {
        // A layered window presents its own picture: the surface waits beside it.
        DestroyPixelBuffer(&w->parkedStorage);
        MoveBuffer(&w->parkedStorage, &fresh);
    } else {
        // The old backing (a copy, or the former surface) has served its last exposure.
        DestroyPixelBuffer(&w->backing);
        DestroyPixelBuffer(&w->parkedStorage);
        MoveBuffer(&w->backing, &fresh);
        w->backingIsStorage = true;
    }
    *pixels = made;
    return true;
}

namespace {

// Puts the pixels of `dirty` on the window, unflushed; false when nothing more can be put
// (no buffer), or when the whole window went, so that other parts need not. `first`: the
// first put of a present, which waits until the server has read the backing's last one; the
// further parts of the same present write other pixels, or the same values again.
bool PutArea(X11Window* w, const Surface& pixels, const RECT& dirty, bool first) {
    RECT area = dirty;
    bool whole = false;
    // Under a compositor the backing must hold what was presented, not what is being drawn:
    // the hide compares it with the screen to see when the window has left it.
    const bool storageServes = !w->argb && !CompositorActive();
    if (storageServes && Holds(w->parkedStorage, pixels)) {
        // The layer's surface is presented again (no longer layered).
        DestroyPixelBuffer(&w->backing);
        MoveBuffer(&w->backing, &w->parkedStorage);
        w->backingIsStorage = true;
        area = RECT{0, 0, pixels.width, pixels.height};
        whole = true;
    }
    const bool inPlace = storageServes && w->backingIsStorage && Holds(w->backing, pixels);
    // Otherwise copied into a backing of its own, so the surface is never written by present.
    if (!inPlace && w->backingIsStorage) ReleaseBacking(w);
    XImage* image = w->backing.image;
    if (!inPlace && (!image || image->width != pixels.width || image->height != pixels.height ||
                     image->depth != (w->argb ? 32 : g.depth))) {
        // A layered window's premultiplied pixels go to the server as they are, alpha included.
        if (!CreatePixelBuffer(&w->backing, pixels.width, pixels.height,
                               w->argb ? g.argbVisual : nullptr, 32))
            return false;
        area = RECT{0, 0, pixels.width, pixels.height}; // a new buffer takes all of it
        whole = true;
    }
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, pixels.width);
    area.bottom = std::min<LONG>(area.bottom, pixels.height);
    if (area.left >= area.right || area.top >= area.bottom) return !whole;
    int width = area.right - area.left, height = area.bottom - area.top;

    if (!inPlace) {
        if (first) WaitBufferFree(&w->backing);
        CopyToImage(w->backing.image, area.left, area.top,
                    pixels.bits + static_cast<size_t>(area.top) * pixels.stride + area.left,
                    pixels.stride, width, height);
    }
    w->backingValid = true;
    PutPixelBuffer(&w->backing, w->xid, WindowGc(w), area.left, area.top, width, height, area.left,
                   area.top, !inPlace);
    return !whole;
}

X11Window* PresentTarget(NativeWindow* window, const Surface& pixels) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || !pixels.bits || pixels.width <= 0 || pixels.height <= 0) return nullptr;
    return w;
}

} // namespace

void Present(NativeWindow* window, const Surface& pixels, const RECT& dirty) {
    X11Window* w = PresentTarget(window, pixels);
    if (!w) return;
    PutArea(w, pixels, dirty, true);
    FlushConnection();
}

void PresentParts(NativeWindow* window, const Surface& pixels, const RECT* parts, int count) {
    X11Window* w = PresentTarget(window, pixels);
    if (!w) return;
    // One request a part and one flush for all: the server wakes once and copies only them.
    for (int i = 0; i < count; ++i) {
        if (!PutArea(w, pixels, parts[i], i == 0)) break;
    }
    FlushConnection();
}

void RepaintFromBacking(X11Window* w, const RECT& area) {
    if (!w->backingValid || !w->backing.image) return;
    RECT clipped{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                 std::min<LONG>(area.right, w->backing.image->width),
                 std::min<LONG>(area.bottom, w->backing.image->height)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
    PutPixelBuffer(&w->backing, w->xid, WindowGc(w), clipped.left, clipped.top,
                   clipped.right - clipped.left, clipped.bottom - clipped.top, clipped.left,
                   clipped.top, !w->backingIsStorage);
}

} // namespace plat::x11

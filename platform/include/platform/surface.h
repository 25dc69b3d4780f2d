// surface.h: what the software GDI draws on, and how the window layer hands it a target.
// A surface is 32 bits a pixel, 0x00RRGGBB in a uint32_t (bytes B, G, R, 0 in memory), rows
// top-down. GDI never knows what a surface belongs to: the window layer describes each target
// (a window's client area, its whole window, the screen) by surface, origin, clip and hooks.
#pragma once

#include <windef.h>

#include <cstdint>

namespace plat {

struct Surface {
    int width = 0;
    int height = 0;
    int stride = 0;           // in pixels, at least width
    uint32_t* bits = nullptr; // width × height pixels, row y at bits + y * stride
};

// Hooks a target may give; any of them may be null.
struct TargetHooks {
    // Called before GDI reads pixels of `rect` (surface coordinates) from the target, so a
    // screen that lives elsewhere (the X server) can be fetched into the surface first.
    void (*beforeRead)(void* context, const RECT& rect);
    // Called after GDI changed pixels inside `rect` (surface coordinates): the owner marks
    // them for presentation, or writes them back to the real screen.
    void (*afterWrite)(void* context, const RECT& rect);
    // Optional fast path: invert every pixel of `rect` (surface coordinates, already clipped)
    // on the real target. Returns true when done; false makes GDI invert the surface itself
    // (between beforeRead and afterWrite).
    bool (*invertRect)(void* context, const RECT& rect);
    // Optional fast path: copy the pixels of `rect` (surface coordinates, already clipped)
    // from the real target straight into `dst` at (dx, dy), without going through the
    // target's own surface. Returns true when done; false makes GDI read through beforeRead.
    bool (*readInto)(void* context, const RECT& rect, Surface* dst, int dx, int dy);
};

struct Target {
    Surface* surface = nullptr;
    POINT origin{0, 0};    // surface position of the DC's logical point (0, 0)
    RECT clip{0, 0, 0, 0}; // surface coordinates; drawing never leaves it
    const TargetHooks* hooks = nullptr;
    void* context = nullptr;
    // What the target shows cannot be read back (a screen without pixels): copies from it
    // fail and GetPixel answers CLR_INVALID.
    bool unreadable = false;
};

// Creates a device context drawing on `target` (the fresh state of GetDC: black text, white
// opaque background, R2_COPYPEN, stock black pen, white brush, system font, brush origin 0, 0).
// The DC keeps a copy of the Target; the surface must outlive it.
HDC CreateTargetDC(const Target& target);
// Replaces the target of a DC made by CreateTargetDC (the window moved or was resized).
bool RetargetDC(HDC dc, const Target& target);
// Ends a DC made by CreateTargetDC (what ReleaseDC does for a window DC).
void DestroyTargetDC(HDC dc);

// The 32-bit pixels a device context draws on, with the device point of its logical (0, 0) in
// `origin`; null for a monochrome or unknown DC. Layered windows take their picture from it,
// alpha included.
const Surface* SurfaceOfDC(HDC dc, POINT* origin);

// Tells GDI that the pixels of a target's surface changed other than by drawing through a DC
// (a screen read into a window, a new or resized surface): what it knows of the last copy onto
// a window no longer holds.
void SurfaceChangedOutsideGdi();

// Number of live GDI objects (bitmaps, brushes, pens, fonts, regions, device contexts),
// stock objects excluded: leak tests compare it before and after.
int LiveGdiObjectCount();

} // namespace plat

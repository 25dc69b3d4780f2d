// x11_screen.cpp: the screen DC's services on the root window: reading what is visible now
// (XShmGetImage, else XGetImage), writing over every window (IncludeInferiors) and inverting
// rectangles with GXinvert, all clipped to the screen; reads beneath a hidden window straight
// into the shared image that holds its pixels; and the pixel conversion between the layer's
// 0x00RRGGBB surfaces and the server's images.
// Limits: a direct copy for 32-bit 8-8-8 visuals, a slower per-pixel path for the others; a
// read beneath a window needs shared memory, that format, and the window's sides on the screen.
#include "x11/x11_private.h"

#include <platform/row_workers.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>

namespace plat::x11 {
namespace {

bool HostIsLsbFirst() {
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1;
}

struct Channel {
    unsigned long mask;
    int shift;
    int bits;
};

Channel ChannelOf(unsigned long mask) {
    Channel channel{mask, 0, 0};
    if (!mask) return channel;
    while (!((mask >> channel.shift) & 1)) ++channel.shift;
    while ((mask >> (channel.shift + channel.bits)) & 1) ++channel.bits;
    return channel;
}

unsigned long Encode(uint32_t value8, const Channel& c) {
    unsigned long v = c.bits >= 8 ? value8 << (c.bits - 8) : value8 >> (8 - c.bits);
    return (v << c.shift) & c.mask;
}

uint32_t Decode(unsigned long pixel, const Channel& c) {
    if (!c.bits) return 0;
    unsigned long v = (pixel & c.mask) >> c.shift;
    if (c.bits >= 8) return static_cast<uint32_t>(v >> (c.bits - 8));
    unsigned long max = (1UL << c.bits) - 1;
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
}

// The part of `rect` on the screen whose pixels also lie inside a surface of `width` ×
// `height` placed at (ox, oy) for rect's top-left corner.
RECT ClipToScreenAndSurface(const RECT& rect, int width, int height, int ox, int oy) {
    int screenWidth = 0, screenHeight = 0;
    ScreenSize(&screenWidth, &screenHeight);
    RECT v{std::max<LONG>({rect.left, 0, rect.left - ox}),
           std::max<LONG>({rect.top, 0, rect.top - oy}),
           std::min<LONG>({rect.right, screenWidth, rect.left - ox + width}),
           std::min<LONG>({rect.bottom, screenHeight, rect.top - oy + height})};
    if (v.left >= v.right || v.top >= v.bottom) return RECT{0, 0, 0, 0};
    return v;
}

void ReleaseHeader(XImage* header) {
    header->data = nullptr; // the pixels belong to the shared segment
    XDestroyImage(header);
}

// Rows a shared screen transfer of `width` pixels takes at a time: the segment stays within
// kScreenSegmentBytes, so a read of the whole screen (a maximized capture) costs a few more
// requests instead of a screen-sized copy of its pixels in memory.
constexpr size_t kScreenSegmentBytes = size_t{2} << 20;

int BandRows(int width, int height) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    return static_cast<int>(std::clamp<size_t>(kScreenSegmentBytes / rowBytes, 1, height));
}

// A header over the screen's shared segment for a w × h image, or null without one. The
// segment grows to the largest band asked for, within kScreenSegmentBytes but a row.
XImage* SharedScreenImage(int width, int height) {
    if (!g.useShm) return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (g.screenBuffer.image) {
            XImage* header =
                XShmCreateImage(g.display, g.visual, static_cast<unsigned>(g.depth), ZPixmap,
                                g.screenBuffer.shm.shmaddr, &g.screenBuffer.shm,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
            const XImage* segment = g.screenBuffer.image;
            if (header && static_cast<size_t>(header->bytes_per_line) * height <=
                              static_cast<size_t>(segment->bytes_per_line) * segment->height)
                return header;
            if (header) ReleaseHeader(header);
        }
        if (!CreatePixelBuffer(&g.screenBuffer, width, height) || !g.screenBuffer.shared) {
            DestroyPixelBuffer(&g.screenBuffer);
            return nullptr;
        }
        g.screenBufferWidth = width;
        g.screenBufferHeight = height;
    }
    return nullptr;
}

// Copies a row of the server's 32-bit pixels without the byte above blue, green and red, which
// is whatever the server left there (a compositor may leave 0xFF). Four pixels a step: the
// screen reads of a full repaint run while the window is off the screen. True when some pixel
// had that byte set.
bool CopyRowWithoutTopByte(const uint32_t* in, uint32_t* out, int count) {
    using Lanes = uint32_t __attribute__((vector_size(16)));
    Lanes seen{};
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        Lanes lanes;
        std::memcpy(&lanes, in + x, sizeof lanes);
        seen |= lanes;
        lanes &= 0x00FFFFFF;
        std::memcpy(out + x, &lanes, sizeof lanes);
    }
    uint32_t top = (seen[0] | seen[1] | seen[2] | seen[3]) & 0xFF000000;
    for (; x < count; ++x) {
        top |= in[x] & 0xFF000000;
        out[x] = in[x] & 0x00FFFFFF;
    }
    return top != 0;
}

void ClearTopBytes(uint32_t* row, int count) {
    for (int x = 0; x < count; ++x) row[x] &= 0x00FFFFFF;
}

// A read beneath a window goes in bands of about this size, up to kMaxBeneathBands of them: a
// band's copy out of the window's pixels overlaps the server's filling of the next one.
constexpr size_t kBeneathBandBytes = size_t{6} << 20;
constexpr size_t kMaxBeneathBands = 4;

// The window's shared buffer that holds the layer's pixels `stored`, or null.
PixelBuffer* StorageHolding(X11Window* w, const Surface& stored) {
    for (PixelBuffer* buffer : {&w->backing, &w->parkedStorage}) {
        if (buffer->image && buffer->shared &&
            reinterpret_cast<uint32_t*>(buffer->image->data) == stored.bits)
            return buffer;
    }
    return nullptr;
}

} // namespace

bool IsDirectFormat(const XImage* image) {
    return image->bits_per_pixel == 32 && g.visual->red_mask == 0xFF0000 &&
           g.visual->green_mask == 0xFF00 && g.visual->blue_mask == 0xFF &&
           (image->byte_order == LSBFirst) == HostIsLsbFirst();
}

void CopyToImage(XImage* image, int ix, int iy, const uint32_t* src, int srcStride, int w, int h) {
    if (IsDirectFormat(image)) {
        for (int y = 0; y < h; ++y) {
            char* row = image->data + static_cast<size_t>(iy + y) * image->bytes_per_line;
            std::memcpy(row + static_cast<size_t>(ix) * 4, src + static_cast<size_t>(y) * srcStride,
                        static_cast<size_t>(w) * 4);
        }
        return;
    }
    Channel r = ChannelOf(g.visual->red_mask), gr = ChannelOf(g.visual->green_mask),
            b = ChannelOf(g.visual->blue_mask);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = src + static_cast<size_t>(y) * srcStride;
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            XPutPixel(image, ix + x, iy + y,
                      Encode((p >> 16) & 0xFF, r) | Encode((p >> 8) & 0xFF, gr) |
                          Encode(p & 0xFF, b));
        }
    }
}

void CopyFromImage(const XImage* image, int ix, int iy, uint32_t* dst, int dstStride, int w,
                   int h) {
    if (IsDirectFormat(image)) {
        for (int y = 0; y < h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(iy + y) *
                                                                    image->bytes_per_line) +
                ix;
            CopyRowWithoutTopByte(row, dst + static_cast<size_t>(y) * dstStride, w);
        }
        return;
    }
    Channel r = ChannelOf(g.visual->red_mask), gr = ChannelOf(g.visual->green_mask),
            b = ChannelOf(g.visual->blue_mask);
    auto* source = const_cast<XImage*>(image);
    for (int y = 0; y < h; ++y) {
        uint32_t* out = dst + static_cast<size_t>(y) * dstStride;
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(source, ix + x, iy + y);
            out[x] = Decode(p, r) << 16 | Decode(p, gr) << 8 | Decode(p, b);
        }
    }
}

void ScreenSize(int* width, int* height) {
    *width = Alive() ? DisplayWidth(g.display, g.screen) : 0;
    *height = Alive() ? DisplayHeight(g.display, g.screen) : 0;
}

namespace {

// CopyFromImage of a screen read, split between the layer's workers when large.
void CopyRowsFromImage(const XImage* image, uint32_t* out, int outStride, int width, int rows) {
    const size_t bytes = static_cast<size_t>(width) * rows * 8;
    SplitRows(rows, bytes, [&](int begin, int end) {
        CopyFromImage(image, 0, begin, out + static_cast<size_t>(begin) * outStride, outStride,
                      width, end - begin);
    });
}

} // namespace

void ReadScreen(const RECT& rect, Surface* dst, int dx, int dy) {
    // A root without pixels (rootless Xwayland) answers every read with BadMatch.
    if (!Alive() || !dst || !dst->bits || !ScreenReadable()) return;
    SettleScreen(rect); // a compositor may still be drawing there
    // XGetImage of the root fails with BadMatch for any part off the screen.
    RECT v = ClipToScreenAndSurface(rect, dst->width, dst->height, dx, dy);
    int width = v.right - v.left, height = v.bottom - v.top;
    if (width <= 0 || height <= 0) return;
    uint32_t* out = dst->bits + static_cast<size_t>(dy + v.top - rect.top) * dst->stride +
                    (dx + v.left - rect.left);
    const int band = BandRows(width, height);
    if (XImage* header = SharedScreenImage(width, band)) {
        WaitBufferFree(&g.screenBuffer);
        bool done = true;
        for (int y = 0; y < height && done; y += band) {
            const int rows = std::min(band, height - y);
            header->height = rows; // the last band may be shorter
            done = XShmGetImage(g.display, g.root, header, v.left, v.top + y, AllPlanes);
            if (done)
                CopyRowsFromImage(header, out + static_cast<size_t>(y) * dst->stride, dst->stride,
                                  width, rows);
        }
        ReleaseHeader(header);
        if (done) return;
    }
    XImage* image = XGetImage(g.display, g.root, v.left, v.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return;
    CopyRowsFromImage(image, out, dst->stride, width, height);
    XDestroyImage(image);
}

bool ReadBeneath(NativeWindow* window, const Surface& stored, const RECT& rect, Surface* dst,
                 int dx, int dy) {
    X11Window* w = FromNative(window);
    if (!w || !Alive() || !dst || !dst->bits || !stored.bits || !ScreenReadable()) return false;
    if (!w->shapeHidden && !w->unmapHidden) return false; // what lies beneath is not on show
    PixelBuffer* buffer = StorageHolding(w, stored);
    const RECT& place = w->rect;
    const int width = place.right - place.left;
    if (!buffer || !IsDirectFormat(buffer->image) || buffer->image->width != width ||
        stored.width != width || stored.height != place.bottom - place.top ||
        buffer->image->bytes_per_line != stored.stride * 4)
        return false;
    // One request fills whole rows of the image, so the place must not leave the screen at
    // the sides; above and below, only the rows on the screen are read.
    int screenWidth = 0, screenHeight = 0;
    ScreenSize(&screenWidth, &screenHeight);
    const RECT onScreen{place.left, std::max<LONG>(place.top, 0), place.right,
                        std::min<LONG>(place.bottom, screenHeight)};
    const RECT v = ClipToScreenAndSurface(rect, dst->width, dst->height, dx, dy);
    if (place.left < 0 || place.right > screenWidth || onScreen.top >= onScreen.bottom ||
        v.left >= v.right || v.left < onScreen.left || v.right > onScreen.right ||
        v.top < onScreen.top || v.bottom > onScreen.bottom)
        return false;
    SettleScreen(onScreen); // a compositor may still be drawing there
    const int rows = onScreen.bottom - onScreen.top;
    const size_t firstRow = static_cast<size_t>(onScreen.top - place.top);
    // After each request, one pass over its rows: `rect`'s part into dst, and the byte above
    // the colours cleared in the window's pixels, written only where the server had set it.
    // A large place is read in a few bands, each copied by the workers while the server fills
    // the next.
    const int left = v.left - place.left, right = v.right - place.left;
    auto copyRows = [&](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const LONG screenY = onScreen.top + r;
            uint32_t* row = stored.bits + (firstRow + r) * static_cast<size_t>(stored.stride);
            if (screenY < v.top || screenY >= v.bottom) {
                ClearTopBytes(row, width);
                continue;
            }
            ClearTopBytes(row, left);
            ClearTopBytes(row + right, width - right);
            uint32_t* out = dst->bits + static_cast<size_t>(dy + screenY - rect.top) * dst->stride +
                            (dx + v.left - rect.left);
            if (CopyRowWithoutTopByte(row + left, out, right - left))
                ClearTopBytes(row + left, right - left);
        }
    };
    struct BandCopy {
        decltype(copyRows)* copy;
        int first;
        static void Run(void* context, int begin, int end) {
            auto* band = static_cast<BandCopy*>(context);
            (*band->copy)(band->first + begin, band->first + end);
        }
    };
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t bandBytes =
        testOptions.beneathBandBytes ? testOptions.beneathBandBytes : kBeneathBandBytes;
    const int bands = static_cast<int>(std::clamp<size_t>(
        rowBytes * rows / bandBytes, 1, std::min<size_t>(kMaxBeneathBands, rows)));
    BandCopy copies[kMaxBeneathBands];
    std::optional<RowsInBackground> copying; // the band before the one being read
    for (int band = 0; band < bands; ++band) {
        const int begin = static_cast<int>(static_cast<long long>(rows) * band / bands);
        const int end = static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands);
        XImage* header = XShmCreateImage(
            g.display, g.visual, static_cast<unsigned>(g.depth), ZPixmap,
            buffer->image->data +
                (firstRow + begin) * static_cast<size_t>(buffer->image->bytes_per_line),
            &buffer->shm, static_cast<unsigned>(width), static_cast<unsigned>(end - begin));
        const bool done = header && XShmGetImage(g.display, g.root, header, onScreen.left,
                                                 onScreen.top + begin, AllPlanes);
        if (header) ReleaseHeader(header);
        copying.reset();
        if (!done) return false;
        copies[band] = BandCopy{&copyRows, begin};
        copying.emplace(end - begin, rowBytes * 2 * (end - begin), BandCopy::Run, &copies[band]);
    }
    copying.reset();
    return true;
}

void WriteScreen(const RECT& rect, const Surface* src, int sx, int sy) {
    if (!Alive() || !src || !src->bits) return;
    RECT v = ClipToScreenAndSurface(rect, src->width, src->height, sx, sy);
    int width = v.right - v.left, height = v.bottom - v.top;
    if (width <= 0 || height <= 0) return;
    const uint32_t* in = src->bits + static_cast<size_t>(sy + v.top - rect.top) * src->stride +
                         (sx + v.left - rect.left);
    const int band = BandRows(width, height);
    if (XImage* header = SharedScreenImage(width, band)) {
        for (int y = 0; y < height; y += band) {
            const int rows = std::min(band, height - y);
            header->height = rows;
            WaitBufferFree(&g.screenBuffer);
            CopyToImage(header, 0, 0, in + static_cast<size_t>(y) * src->stride, src->stride,
                        width, rows);
            g.screenBuffer.lastPutSerial = NextRequest(g.display);
            XShmPutImage(g.display, g.root, g.rootGc, header, 0, 0, v.left, v.top + y,
                         static_cast<unsigned>(width), static_cast<unsigned>(rows), False);
        }
        ReleaseHeader(header);
        XFlush(g.display);
        return;
    }
    PixelBuffer plain;
    bool savedShm = g.useShm;
    g.useShm = false;
    bool made = CreatePixelBuffer(&plain, width, height);
    g.useShm = savedShm;
    if (!made) return;
    CopyToImage(plain.image, 0, 0, in, src->stride, width, height);
    XPutImage(g.display, g.root, g.rootGc, plain.image, 0, 0, v.left, v.top,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
    DestroyPixelBuffer(&plain);
    XFlush(g.display);
}

void InvertScreen(const RECT& rect) {
    if (!Alive()) return;
    int screenWidth = 0, screenHeight = 0;
    ScreenSize(&screenWidth, &screenHeight);
    RECT v{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
           std::min<LONG>(rect.right, screenWidth), std::min<LONG>(rect.bottom, screenHeight)};
    if (v.left >= v.right || v.top >= v.bottom) return;
    XFillRectangle(g.display, g.root, g.invertGc, v.left, v.top,
                   static_cast<unsigned>(v.right - v.left),
                   static_cast<unsigned>(v.bottom - v.top));
    XFlush(g.display);
}

} // namespace plat::x11

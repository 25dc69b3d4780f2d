// layered.cpp: layered windows (WS_EX_LAYERED): UpdateLayeredWindow and
// UpdateLayeredWindowIndirect give the window a picture of its own, premultiplied 32-bit pixels
// the desktop blends over what lies beneath; what the window's DCs draw is not shown meanwhile.
// A window made layered shows nothing until its first picture arrives.
// Limits: no SetLayeredWindowAttributes; ULW_COLORKEY compares the colour exactly; hdcDst
// (palette matching) is ignored; the picture is taken from 32-bit DCs only.
#include "user/user_private.h"

#include <algorithm>
#include <cstring>

namespace plat::user {
namespace {

// One source pixel as the desktop gets it: premultiplied 0xAARRGGBB.
uint32_t LayeredPixel(uint32_t source, const BLENDFUNCTION* blend, DWORD flags, COLORREF key) {
    // COLORREF keeps red in the low byte while the pixels keep it in bits 16 to 23, so the key's
    // red and blue trade places before the comparison. RGB(255, 128, 0) is 0x0080FF as a key and
    // matches the pixel 0xFF8000. The source's alpha byte takes no part, and a match becomes fully
    // transparent before any blending is considered.
    if ((flags & ULW_COLORKEY) &&
        (source & 0xFFFFFF) == ((key & 0xFF) << 16 | (key & 0xFF00) | ((key >> 16) & 0xFF)))
        return 0;
    // Without ULW_ALPHA the alpha byte of the source is ignored and the pixel becomes opaque.
    if (!(flags & ULW_ALPHA) || !blend) return source | 0xFF000000u;
    const uint32_t constant = blend->SourceConstantAlpha;
    // Without AC_SRC_ALPHA every pixel is opaque before the constant alpha applies.
    const uint32_t pixel = (blend->AlphaFormat & AC_SRC_ALPHA) ? source : source | 0xFF000000u;
    if (constant == 255 && (blend->AlphaFormat & AC_SRC_ALPHA)) return pixel;
    uint32_t out = 0;
    // Alpha is scaled together with the three colours, which keeps the result premultiplied. The
    // 127 rounds to nearest: at constant 128 a channel of 200 gives (25600 + 127) / 255 = 100, and
    // an alpha of 255 gives 128.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        out |= ((channel * constant + 127) / 255) << shift;
    }
    return out;
}

// A hidden or minimized window skips the driver call, but the picture already written stays in
// layeredSurface.
void Present(Window* window, const RECT& dirty) {
    if (!window->native || !window->visible || window->minimized || !window->layeredSurface.bits)
        return;
    ActiveDriver().present(window->native, window->layeredSurface, dirty);
}

} // namespace

// Fits the layered picture to the size of the window's own surface. The overlapping top left part
// is kept and any added area starts as zero, which is transparent. When the size already matches,
// the buffer is left alone.
void ResizeLayeredSurface(Window* window) {
    if (!window->layered) return;
    const int width = window->surface.width, height = window->surface.height;
    Surface& layered = window->layeredSurface;
    if (layered.width == width && layered.height == height && layered.bits) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < std::min(height, layered.height); ++y) {
        // Old rows are found with the old stride, so the old buffer and surface must stay
        // untouched until this loop ends.
        std::memcpy(&pixels[static_cast<size_t>(y) * width],
                    &window->layeredPixels[static_cast<size_t>(y) * layered.stride],
                    sizeof(uint32_t) * std::min(width, layered.width));
    }
    window->layeredPixels.swap(pixels);
    // The swap changed which buffer holds the pixels, so the surface has to be pointed at the new
    // one.
    layered = Surface{width, height, width,
                      window->layeredPixels.empty() ? nullptr : window->layeredPixels.data()};
}

// Brings window->layered in line with the WS_EX_LAYERED bit of exStyle. Repeated calls without a
// change do nothing, so an existing picture survives them.
void ApplyLayeredStyle(Window* window) {
    const bool layered = (window->exStyle & WS_EX_LAYERED) != 0;
    if (layered == window->layered) return;
    window->layered = layered;
    const Driver& driver = ActiveDriver();
    if (window->native && driver.setLayered) driver.setLayered(window->native, layered);
    if (layered) {
        // Emptying both first leaves the resize nothing to copy, so the window starts with a
        // wholly transparent picture.
        window->layeredSurface = Surface{};
        window->layeredPixels.clear();
        ResizeLayeredSurface(window);
        return;
    }
    window->layeredPixels.clear();
    window->layeredSurface = Surface{};
    // Opaque again: the desktop shows the window's own pixels.
    if (window->native && window->visible && !window->minimized && window->surface.bits) {
        RECT all{0, 0, window->surface.width, window->surface.height};
        driver.present(window->native, window->surface, all);
    }
}

const Surface& PresentedSurface(const Window& window) {
    return window.layered ? window.layeredSurface : window.surface;
}

} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

BOOL WINAPI UpdateLayeredWindowIndirect(HWND hwnd, const UPDATELAYEREDWINDOWINFO* info) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !window->layered || !info || info->cbSize != sizeof(UPDATELAYEREDWINDOWINFO))
        return FALSE;
    // Without a source DC a call can only move the window; passing a size or hdcDst then fails.
    if (!info->hdcSrc && (info->psize || info->hdcDst)) return FALSE;
    // The blend function is dereferenced further down whenever ULW_ALPHA is the mode, so it must
    // be present.
    if ((info->dwFlags & ULW_ALPHA) && !info->pblend) return FALSE;
    if (info->pblend && info->pblend->BlendOp != AC_SRC_OVER) return FALSE;

    const LONG oldWidth = window->rect.right - window->rect.left;
    const LONG oldHeight = window->rect.bottom - window->rect.top;
    const LONG width = info->psize ? info->psize->cx : oldWidth;
    const LONG height = info->psize ? info->psize->cy : oldHeight;
    if (width < 0 || height < 0) return FALSE;
    const bool resized = width != oldWidth || height != oldHeight;
    if (resized && (info->dwFlags & ULW_EX_NORESIZE)) return FALSE;

    // A source must cover the whole window at its place in the DC.
    const Surface* source = nullptr;
    POINT origin{0, 0};
    POINT from = info->pptSrc ? *info->pptSrc : POINT{0, 0};
    if (info->hdcSrc) {
        source = SurfaceOfDC(info->hdcSrc, &origin);
        if (!source) return FALSE;
        // The sums are made in 64 bits so that large coordinates cannot wrap past the bounds
        // check. With from.x 10, origin.x 5 and a width of 100, the source must be at least 115
        // pixels wide.
        const long long left = static_cast<long long>(from.x) + origin.x;
        const long long top = static_cast<long long>(from.y) + origin.y;
        if (left < 0 || top < 0 || left + width > source->width || top + height > source->height)
            return FALSE;
        // From here on the point is in the source surface's own coordinates, no longer the DC's.
        from = POINT{static_cast<LONG>(left), static_cast<LONG>(top)};
    }

    if (info->pptDst || resized) {
        const POINT place =
            info->pptDst ? *info->pptDst : POINT{window->rect.left, window->rect.top};
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (!info->pptDst) flags |= SWP_NOMOVE;
        if (!resized) flags |= SWP_NOSIZE;
        Pin pin(window);
        SetWindowPosRecord(window, nullptr, place.x, place.y, width, height, flags);
        // Moving or resizing can end with the window destroyed, so this is checked before its
        // surfaces are touched.
        if (window->destroyed) return FALSE;
    }
    if (!source) return TRUE;

    ResizeLayeredSurface(window);
    Surface& layered = window->layeredSurface;
    RECT dirty{0, 0, layered.width, layered.height};
    // After a resize the dirty rectangle is ignored and the whole picture is copied. Otherwise it
    // is clipped to the picture, which keeps the writes inside the buffer; an empty overlap
    // succeeds without presenting.
    if (info->prcDirty && !resized) {
        if (!IntersectRect(&dirty, info->prcDirty, &dirty)) return TRUE;
    }
    // Premultiplied pixels at full constant alpha go to the desktop as they are.
    const bool asTheyAre = (info->dwFlags & (ULW_ALPHA | ULW_COLORKEY | ULW_OPAQUE)) == ULW_ALPHA &&
                           (info->pblend->AlphaFormat & AC_SRC_ALPHA) &&
                           info->pblend->SourceConstantAlpha == 255;
    // asTheyAre does not change, so just one of the two loops runs. Dirty coordinates are relative
    // to the window: with from at (10, 20), the picture's pixel (5, 3) comes from source pixel
    // (15, 23).
    for (LONG y = dirty.top; y < dirty.bottom && asTheyAre; ++y) {
        std::memcpy(layered.bits + static_cast<size_t>(y) * layered.stride + dirty.left,
                    source->bits + static_cast<ptrdiff_t>(from.y + y) * source->stride + from.x +
                        dirty.left,
                    sizeof(uint32_t) * static_cast<size_t>(dirty.right - dirty.left));
    }
    for (LONG y = dirty.top; y < dirty.bottom && !asTheyAre; ++y) {
        const uint32_t* in =
            source->bits + static_cast<ptrdiff_t>(from.y + y) * source->stride + from.x;
        uint32_t* out = layered.bits + static_cast<size_t>(y) * layered.stride;
        for (LONG x = dirty.left; x < dirty.right; ++x)
            out[x] = LayeredPixel(in[x], info->pblend, info->dwFlags, info->crKey);
    }
    Present(window, dirty);
    return TRUE;
}

BOOL WINAPI UpdateLayeredWindow(HWND hwnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc,
                                POINT* pptSrc, COLORREF crKey, BLENDFUNCTION* pblend,
                                DWORD dwFlags) {
    // The last member, prcDirty, is null, so this form replaces the whole picture whenever a
    // source is given.
    UPDATELAYEREDWINDOWINFO info{sizeof(info), hdcDst, pptDst, psize,   hdcSrc,
                                 pptSrc,       crKey,  pblend, dwFlags, nullptr};
    return UpdateLayeredWindowIndirect(hwnd, &info);
}

} // extern "C"

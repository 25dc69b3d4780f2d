// gdi_stand_in.cpp: a minimal stand-in for the GDI core (object registry, target DCs, the two
// painting functions the text code calls), so the text tests run before the core exists.
// Limits: only what the text tests call; replaced by the real core once it is merged.
#include "../../platform/gdi/gdi_private.h"

#include <algorithm>
#include <set>

namespace plat::gdi {
namespace {
// Keeps a set of the addresses of live objects, and a handle is simply such an address. Creation
// registers an object, every call taking a handle looks it up in the set first, and deletion
// removes it before freeing it. Painting goes another way: a logical rectangle is clipped to
// device pixels once, and the loops then write straight into the surface. The set is shared by the
// whole process and has no lock.
std::set<Object*>& Live() {
    static std::set<Object*> live;
    return live;
}

// Device rectangle of a logical one, cut by the target's clip and an optional logical clip.
RECT DeviceRect(DC* dc, RECT r, const RECT* extraClip) {
    // The extra clip is in logical coordinates, so it must be applied before the origin is added.
    if (extraClip) {
        r.left = std::max(r.left, extraClip->left);
        r.top = std::max(r.top, extraClip->top);
        r.right = std::min(r.right, extraClip->right);
        r.bottom = std::min(r.bottom, extraClip->bottom);
    }
    const Target& t = dc->target;
    // With an origin of (10, 20), a logical left of 5 becomes device column 15.
    RECT d{r.left + t.origin.x, r.top + t.origin.y, r.right + t.origin.x, r.bottom + t.origin.y};
    // Cutting by the surface as well as the clip keeps every later write inside the pixel buffer.
    // If nothing is left, left is not below right or top not below bottom, and the painting loops
    // do not run.
    d.left = std::max({d.left, t.clip.left, LONG{0}});
    d.top = std::max({d.top, t.clip.top, LONG{0}});
    d.right = std::min({d.right, t.clip.right, static_cast<LONG>(t.surface->width)});
    d.bottom = std::min({d.bottom, t.clip.bottom, static_cast<LONG>(t.surface->height)});
    return d;
}
} // namespace

void Register(Object* object) {
    Live().insert(object);
}
void Unregister(Object* object) {
    Live().erase(object);
}
// Compares the address without reading through it, so null, stale or foreign handles give nullptr.
Object* Lookup(const void* handle) {
    auto* object = static_cast<Object*>(const_cast<void*>(handle));
    return Live().count(object) ? object : nullptr;
}

void PaintMask(DC* dc, int x, int y, int width, int height, const uint8_t* mask, int maskStride,
               COLORREF color, const RECT* extraClip) {
    RECT d = DeviceRect(dc, RECT{x, y, x + width, y + height}, extraClip);
    const Target& t = dc->target;
    for (LONG dy = d.top; dy < d.bottom; ++dy) {
        for (LONG dx = d.left; dx < d.right; ++dx) {
            // Mask coordinates are worked back from the device pixel, so clipping the left or top
            // edge skips mask columns or rows and does not shift the glyph.
            int mx = dx - t.origin.x - x, my = dy - t.origin.y - y;
            // One bit per pixel, leftmost in the high bit: column 10 is byte 1, bit 0x80 >> 2 =
            // 0x20. Clear bits leave the surface as it was.
            if (mask[my * maskStride + mx / 8] & (0x80 >> (mx % 8))) {
                t.surface->bits[dy * t.surface->stride + dx] = ToPixel(color);
            }
        }
    }
}

void FillSolid(DC* dc, const RECT& logical, COLORREF color, const RECT* extraClip) {
    RECT d = DeviceRect(dc, logical, extraClip);
    for (LONG dy = d.top; dy < d.bottom; ++dy) {
        for (LONG dx = d.left; dx < d.right; ++dx) {
            dc->target.surface->bits[dy * dc->target.surface->stride + dx] = ToPixel(color);
        }
    }
}
} // namespace plat::gdi

using namespace plat::gdi;

namespace plat {
HDC CreateTargetDC(const Target& target) {
    // Made once, on the first call, and shared by every DC. Being stock, it is refused by
    // DeleteObject and left out of the live count.
    static Font* systemFont = [] {
        auto* font = new Font;
        font->stock = true;
        font->logfont.lfHeight = 16;
        font->logfont.lfCharSet = SHIFTJIS_CHARSET;
        Register(font);
        return font;
    }();
    auto* dc = new DC;
    dc->target = target;
    dc->font = systemFont;
    Register(dc);
    // The cast goes through Object* so that the handle equals the address in the set, which Lookup
    // casts straight back to Object*.
    return reinterpret_cast<HDC>(static_cast<Object*>(dc));
}
void DestroyTargetDC(HDC handle) {
    if (DC* dc = LookupDC(handle)) {
        // Unregistered before it is freed, so the set never holds a dead address. The selected
        // font is not deleted with the DC.
        Unregister(dc);
        delete dc;
    }
}
int LiveGdiObjectCount() {
    return static_cast<int>(
        std::count_if(Live().begin(), Live().end(), [](Object* o) { return !o->stock; }));
}
} // namespace plat

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
    Object* object = Lookup(handle);
    // DCs are refused here because DestroyTargetDC ends them.
    if (!object || object->type == ObjectType::DC || object->stock) return FALSE;
    if (object->type == ObjectType::Font) {
        auto* font = static_cast<Font*>(object);
        // The face is released while the font still exists, since the font holds both the callback
        // and its argument. A font without a callback has nothing to release.
        if (font->releaseFace) font->releaseFace(font->face);
    }
    Unregister(object);
    delete object;
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object) {
    DC* dc = LookupDC(handle);
    Font* font = LookupAs<Font>(object, ObjectType::Font);
    // Only fonts can be selected. If either handle is bad, the DC keeps its current font.
    if (!dc || !font) return nullptr;
    Font* previous = dc->font;
    dc->font = font;
    return reinterpret_cast<HGDIOBJ>(static_cast<Object*>(previous));
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) {
    DC* dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    // The swap stores the new colour and leaves the old one in the parameter, ready to return; the
    // setters below work the same way.
    std::swap(dc->textColor, color);
    return color;
}
COLORREF WINAPI SetBkColor(HDC handle, COLORREF color) {
    DC* dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    std::swap(dc->bkColor, color);
    return color;
}
int WINAPI SetBkMode(HDC handle, int mode) {
    DC* dc = LookupDC(handle);
    if (!dc) return 0;
    std::swap(dc->bkMode, mode);
    return mode;
}
UINT WINAPI SetTextAlign(HDC handle, UINT align) {
    DC* dc = LookupDC(handle);
    if (!dc) return GDI_ERROR;
    std::swap(dc->textAlign, align);
    return align;
}

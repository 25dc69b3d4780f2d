// dc.cpp: device contexts: memory DCs over a selected bitmap, target DCs over a surface the
// window layer supplies, object selection and the drawing state the clock sets.
// Limits: no SaveDC/RestoreDC, no mapping modes, no clip regions beyond the target's rectangle.
#include "gdi/gdi_private.h"

#include <platform/driver.h>

#include <algorithm>
#include <new>

namespace plat::gdi {
namespace {

// Turns HDC handles into DC objects and keeps the drawing state and selected objects of each. A
// memory DC draws on its selected bitmap, a target DC on the surface named in its target. Drawing
// code gets surface, origin and clip from TargetOf, cuts its rectangle with ClipToDevice, and
// brackets the pixel change with BeginWrite and EndWrite. Brush, pen and font are held by
// reference count, so InitState comes before Register and ReleaseState before DestroyObject. A
// bitmap is not counted but tied to its DC through selectedInto.
void InitState(DC* dc) {
    dc->brush = static_cast<Brush*>(StockObject(WHITE_BRUSH));
    dc->pen = static_cast<Pen*>(StockObject(BLACK_PEN));
    dc->font = static_cast<Font*>(StockObject(SYSTEM_FONT));
    Retain(dc->brush);
    Retain(dc->pen);
    Retain(dc->font);
}

void ReleaseState(DC* dc) {
    Release(dc->brush);
    Release(dc->pen);
    Release(dc->font);
    dc->brush = nullptr;
    dc->pen = nullptr;
    dc->font = nullptr;
    // Selecting a bitmap takes no reference, so there is none to drop; clearing selectedInto is
    // what lets another DC take it.
    if (dc->bitmap) dc->bitmap->selectedInto = nullptr;
    dc->bitmap = nullptr;
}

// Rectangles that do not overlap give all zeros, not an inverted rectangle: {0,0,10,10} with
// {20,0,30,10} yields left 20 and right 10, which becomes {0,0,0,0}.
RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
    return r;
}

} // namespace

// More than a getter: with a bitmap selected in a memory DC, each call runs EnsureCleared and adds
// one to drawingUses. With no bitmap or no surface the result has nothing to draw on, so callers
// must test for that.
DrawTarget TargetOf(DC* dc) {
    DrawTarget target;
    if (dc->isMemory) {
        Bitmap* bitmap = dc->bitmap;
        if (!bitmap) return target;
        EnsureCleared(bitmap);
        ++bitmap->drawingUses;
        // A 1-bit bitmap is handed over as mono alone; deeper ones set both surface and bitmap,
        // and bitmap is what EndWrite later reports the change to.
        if (bitmap->bitsPerPixel == 1) {
            target.mono = bitmap;
        } else {
            target.surface = &bitmap->surface;
            target.bitmap = bitmap;
        }
        target.clip = RECT{0, 0, bitmap->width, bitmap->height};
        return target;
    }
    target.surface = dc->target.surface;
    target.origin = dc->target.origin;
    target.hooks = dc->target.hooks;
    target.context = dc->target.context;
    // The supplied clip may reach past the surface, so it is cut to the pixels that exist:
    // {-5,0,300,200} on a 200 by 100 surface becomes {0,0,200,100}.
    if (target.surface)
        target.clip = Intersection(dc->target.clip,
                                   RECT{0, 0, target.surface->width, target.surface->height});
    return target;
}

// Call before touching the pixels of rect, which is in device coordinates with right and bottom
// exclusive. Both the hook table and its beforeRead entry are optional, and an empty rect calls
// nothing.
void BeginWrite(const DrawTarget& target, const RECT& rect) {
    if (target.hooks && target.hooks->beforeRead && rect.left < rect.right &&
        rect.top < rect.bottom)
        target.hooks->beforeRead(target.context, rect);
}

// Call once the pixels of rect have changed, since the hook may look at them. A target with hooks
// is noted through NoteTargetWrite even when it has no afterWrite, and the note comes before the
// hook runs.
void EndWrite(const DrawTarget& target, const RECT& rect) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    if (target.bitmap) NoteBitmapWrite(target.bitmap, rect);
    if (target.hooks) NoteTargetWrite();
    if (target.hooks && target.hooks->afterWrite) target.hooks->afterWrite(target.context, rect);
}

// Moves a logical rectangle by the target's origin and cuts it to the clip. The sums are 64-bit so
// they cannot wrap: right 2147483647 with origin 10 gives 2147483657, which a clip ending at 200
// cuts to 200, so the narrowing to LONG loses nothing. Reversed edges count as empty and are not
// swapped; on false, device is left unwritten.
bool ClipToDevice(const DrawTarget& target, long long left, long long top, long long right,
                  long long bottom, RECT* device) {
    left = std::max<long long>(left + target.origin.x, target.clip.left);
    top = std::max<long long>(top + target.origin.y, target.clip.top);
    right = std::min<long long>(right + target.origin.x, target.clip.right);
    bottom = std::min<long long>(bottom + target.origin.y, target.clip.bottom);
    if (left >= right || top >= bottom) return false;
    *device = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                   static_cast<LONG>(bottom)};
    return true;
}

} // namespace plat::gdi

using namespace plat::gdi;

namespace plat {

// The Target is copied, but the surface and hooks it points to are not, so they must outlive the
// DC or be replaced through RetargetDC.
HDC CreateTargetDC(const Target& target) {
    auto* dc = new (std::nothrow) DC;
    if (!dc) return nullptr;
    dc->target = target;
    InitState(dc);
    Register(dc);
    return reinterpret_cast<HDC>(dc);
}

// Replaces surface, origin, clip and hooks together while the handle, the selected objects and the
// colours stay as they were. Memory DCs are refused because their surface comes from the bitmap.
bool RetargetDC(HDC handle, const Target& target) {
    DC* dc = LookupDC(handle);
    if (!dc || dc->isMemory) return false;
    dc->target = target;
    return true;
}

void DestroyTargetDC(HDC handle) {
    DC* dc = LookupDC(handle);
    if (!dc || dc->isMemory) return;
    ReleaseState(dc);
    DestroyObject(dc);
}

} // namespace plat

extern "C" {

// The reference is only checked for validity, and null is accepted; nothing is copied from it. The
// new DC starts on the shared default bitmap, whose selectedInto is left alone because many DCs
// can hold it at once.
HDC WINAPI CreateCompatibleDC(HDC reference) {
    if (reference && !LookupDC(reference)) return nullptr;
    auto* dc = new (std::nothrow) DC;
    if (!dc) return nullptr;
    dc->isMemory = true;
    dc->defaultBitmap = DefaultBitmap();
    dc->bitmap = dc->defaultBitmap;
    InitState(dc);
    Register(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL WINAPI DeleteDC(HDC handle) {
    DC* dc = LookupDC(handle);
    if (!dc || !dc->isMemory) return FALSE; // window and screen DCs end with ReleaseDC
    // The selected bitmap stays alive and becomes free to select elsewhere.
    if (dc->bitmap == dc->defaultBitmap) dc->bitmap = nullptr;
    // Runs after the default bitmap has been detached, so the shared object's selectedInto is not
    // written here.
    ReleaseState(dc);
    DestroyObject(dc);
    return TRUE;
}

// The object's type picks the slot, and the return value is what the caller selects back later.
// Null means failure and leaves the DC unchanged.
HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ objectHandle) {
    DC* dc = LookupDC(handle);
    Object* object = Lookup(objectHandle);
    if (!dc || !object) return nullptr;
    auto swap = [](auto*& slot, Object* next) -> HGDIOBJ {
        auto* previous = slot;
        // Reselecting the current object must not touch its count, as the slot still holds just
        // one reference.
        if (previous == next) return previous;
        Retain(next);
        // The cast is sound because the switch below has matched object->type to the slot.
        slot = static_cast<std::remove_reference_t<decltype(slot)>>(next);
        // The previous object may be a deleted one whose last DC this was; it is then freed
        // and its (already dead) handle is what the caller gets back, as on Windows.
        Release(previous);
        return previous;
    };
    switch (object->type) {
    case ObjectType::Brush:
        return swap(dc->brush, object);
    case ObjectType::Pen:
        return swap(dc->pen, object);
    case ObjectType::Font:
        return swap(dc->font, object);
    case ObjectType::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        if (!dc->isMemory) return nullptr;
        Bitmap* previous = dc->bitmap;
        // Has to precede the selectedInto test, which would otherwise refuse a bitmap for being in
        // this very DC.
        if (bitmap == previous) return previous;
        // A bitmap lives in at most one DC at a time; the shared default one is exempt.
        if (!bitmap->stock && bitmap->selectedInto) return nullptr;
        // Links change only after every refusal has passed. The old bitmap is freed for other DCs,
        // then the new one is bound to this DC.
        if (previous && !previous->stock) previous->selectedInto = nullptr;
        if (!bitmap->stock) bitmap->selectedInto = dc;
        dc->bitmap = bitmap;
        return previous;
    }
    default:
        return nullptr;
    }
}

// Hands out the handle without adding a reference, so the DC's hold is what keeps a deleted object
// alive.
HGDIOBJ WINAPI GetCurrentObject(HDC handle, UINT type) {
    DC* dc = LookupDC(handle);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_PEN:
        return dc->pen;
    case OBJ_FONT:
        return dc->font;
    case OBJ_BITMAP:
        return dc->isMemory ? dc->bitmap : nullptr;
    default:
        return nullptr;
    }
}

int WINAPI GetDeviceCaps(HDC handle, int index) {
    DC* dc = LookupDC(handle);
    if (!dc) return 0;
    switch (index) {
    case HORZRES:
    case VERTRES: {
        int width = 0, height = 0;
        // A target DC reports its own surface's size. Memory DCs, and target DCs without a
        // surface, report the driver's screen, or 0 when the driver has no screenSize.
        if (!dc->isMemory && dc->target.surface) {
            width = dc->target.surface->width;
            height = dc->target.surface->height;
        } else if (plat::ActiveDriver().screenSize) {
            plat::ActiveDriver().screenSize(&width, &height);
        }
        return index == HORZRES ? width : height;
    }
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SHADEBLENDCAPS: {
        // Per-pixel alpha reaches the screen only where the desktop blends windows.
        const plat::Driver& driver = plat::ActiveDriver();
        return driver.composites && driver.composites()
                   ? SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA
                   : SB_NONE;
    }
    default:
        return 0;
    }
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) {
    DC* dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->textColor;
    // Dropping the top byte keeps a stored colour distinct from CLR_INVALID, which is all ones:
    // 0x02123456 is kept as 0x00123456.
    dc->textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC handle) {
    DC* dc = LookupDC(handle);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC handle, COLORREF color) {
    DC* dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC handle) {
    DC* dc = LookupDC(handle);
    return dc ? dc->bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC handle, int mode) {
    DC* dc = LookupDC(handle);
    // Zero can signal failure because neither accepted mode is 0; a rejected mode leaves the old
    // one in force.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC handle) {
    DC* dc = LookupDC(handle);
    return dc ? dc->bkMode : 0;
}

int WINAPI SetROP2(HDC handle, int mode) {
    DC* dc = LookupDC(handle);
    // The mix modes run without gaps from R2_BLACK (1) to R2_WHITE (16), so a range test suffices
    // and 0 is free to mean failure.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int previous = dc->rop2;
    dc->rop2 = mode;
    return previous;
}

int WINAPI GetROP2(HDC handle) {
    DC* dc = LookupDC(handle);
    return dc ? dc->rop2 : 0;
}

int WINAPI SetPolyFillMode(HDC handle, int mode) {
    DC* dc = LookupDC(handle);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    int previous = dc->polyFillMode;
    dc->polyFillMode = mode;
    return previous;
}

int WINAPI GetPolyFillMode(HDC handle) {
    DC* dc = LookupDC(handle);
    return dc ? dc->polyFillMode : 0;
}

UINT WINAPI SetTextAlign(HDC handle, UINT align) {
    DC* dc = LookupDC(handle);
    if (!dc) return GDI_ERROR;
    UINT previous = dc->textAlign;
    // Stored without checking the flags; only a bad handle gives GDI_ERROR.
    dc->textAlign = align;
    return previous;
}

UINT WINAPI GetTextAlign(HDC handle) {
    DC* dc = LookupDC(handle);
    return dc ? dc->textAlign : GDI_ERROR;
}

BOOL WINAPI SetBrushOrgEx(HDC handle, int x, int y, LPPOINT previous) {
    DC* dc = LookupDC(handle);
    if (!dc) return FALSE;
    // Read out before the overwrite, so previous receives the old origin; it may be null.
    if (previous) *previous = dc->brushOrigin;
    dc->brushOrigin = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetBrushOrgEx(HDC handle, LPPOINT origin) {
    DC* dc = LookupDC(handle);
    if (!dc || !origin) return FALSE;
    *origin = dc->brushOrigin;
    return TRUE;
}

} // extern "C"

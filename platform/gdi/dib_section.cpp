// dib_section.cpp: CreateDIBSection, a 32-bit colour bitmap whose pixels the program reaches
// directly (bytes blue, green, red, alpha; rows top-down for a negative height, bottom-up for a
// positive one). GDI drawing on it writes alpha 0, as on Windows; the program's own writes keep
// theirs, which is what UpdateLayeredWindow reads.
// Limits: 32 bits a pixel with BI_RGB only; no file-mapping sections (`section` must be null).
#include "gdi/gdi_private.h"

#include <new>

using namespace plat::gdi;

namespace plat {

const Surface* SurfaceOfDC(HDC handle, POINT* origin) {
    DC* dc = LookupDC(handle);
    if (!dc) return nullptr;
    DrawTarget target = TargetOf(dc);
    if (origin) *origin = target.origin;
    return target.surface && target.surface->bits ? target.surface : nullptr;
}

} // namespace plat

extern "C" {

// Drawing is never batched here: the bits are current when a call returns.
BOOL WINAPI GdiFlush(void) {
    return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD) {
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
        header.biBitCount != 32 || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == LONG(0x80000000))
        return nullptr;
    const bool bottomUp = header.biHeight > 0;
    const int height = bottomUp ? int(header.biHeight) : -int(header.biHeight);

    auto* bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return nullptr;
    if (!AllocateBitmap(bitmap, int(header.biWidth), height, 32)) {
        delete bitmap;
        return nullptr;
    }
    if (bottomUp) {
        // Memory holds the bottom row first: the surface starts at the last row and steps back.
        bitmap->surface.bits =
            bitmap->pixels.get() + static_cast<size_t>(height - 1) * bitmap->width;
        bitmap->surface.stride = -bitmap->width;
    }
    bitmap->bitsExposed = true;
    Register(bitmap);
    if (bits) *bits = bitmap->pixels.get();
    return reinterpret_cast<HBITMAP>(bitmap);
}

} // extern "C"

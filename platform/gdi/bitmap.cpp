// bitmap.cpp: device-dependent bitmaps (1 bit a pixel with word-aligned rows, or 32 bits a
// pixel) and their exchange with device-independent pixels through GetDIBits and SetDIBits.
// Limits: DIBs of 24 and 32 bits a pixel, BI_RGB only (no colour tables, no compression).
#include "gdi/gdi_private.h"

#include <cstring>
#include <new>

namespace plat::gdi {

bool AllocateBitmap(Bitmap* bitmap, int width, int height, int bitsPerPixel) {
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 32) return false;
    try {
        bitmap->width = width;
        bitmap->height = height;
        bitmap->bitsPerPixel = bitsPerPixel;
        if (bitsPerPixel == 1) {
            bitmap->monoStride = (width + 15) / 16 * 2;
            bitmap->mono.assign(static_cast<size_t>(bitmap->monoStride) * height, 0);
        } else {
            bitmap->pixels.assign(static_cast<size_t>(width) * height, 0);
            bitmap->surface = Surface{width, height, width, bitmap->pixels.data()};
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace plat::gdi

using namespace plat::gdi;

namespace {

HBITMAP NewBitmap(int width, int height, int bitsPerPixel) {
    if (width == 0 || height == 0) {
        // Windows answers an empty size with the shared 1 × 1 monochrome bitmap.
        if (width < 0 || height < 0) return nullptr;
        return reinterpret_cast<HBITMAP>(DefaultBitmap());
    }
    auto* bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return nullptr;
    if (!AllocateBitmap(bitmap, width, height, bitsPerPixel)) {
        delete bitmap;
        return nullptr;
    }
    Register(bitmap);
    return reinterpret_cast<HBITMAP>(bitmap);
}

// Where a DIB's pixels are for a GetDIBits / SetDIBits call: rows of `rowBytes`, the scan lines
// [first, first + count) of a DIB `height` high, scan line k at bitmap row rowOf(k).
struct DibLayout {
    int width = 0, height = 0, bitsPerPixel = 0;
    bool bottomUp = true;
    size_t rowBytes = 0;
    int first = 0, count = 0;
    int RowOf(int scanLine) const { return bottomUp ? height - 1 - scanLine : scanLine; }
};

bool DescribeDib(const BITMAPINFO* info, UINT start, UINT lines, DibLayout* layout) {
    if (!info) return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER)) return false;
    if (header.biBitCount != 24 && header.biBitCount != 32) return false;
    if (header.biCompression != BI_RGB) return false;
    if (header.biWidth <= 0 || header.biWidth > kMaxBitmapSide) return false;
    if (header.biHeight == 0 || header.biHeight < -kMaxBitmapSide ||
        header.biHeight > kMaxBitmapSide)
        return false;
    layout->width = header.biWidth;
    layout->height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    layout->bottomUp = header.biHeight > 0;
    layout->bitsPerPixel = header.biBitCount;
    layout->rowBytes = (static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    if (start >= static_cast<UINT>(layout->height)) return false;
    layout->first = static_cast<int>(start);
    layout->count = static_cast<int>(
        lines < static_cast<UINT>(layout->height) - start ? lines : layout->height - start);
    return layout->count > 0;
}

uint32_t ReadBitmapWord(const Bitmap* bitmap, int x, int y) {
    if (bitmap->bitsPerPixel == 32)
        return bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x];
    uint8_t byte = bitmap->mono[static_cast<size_t>(y) * bitmap->monoStride + x / 8];
    return (byte >> (7 - x % 8)) & 1 ? 0x00FFFFFF : 0;
}

void WriteBitmapWord(Bitmap* bitmap, int x, int y, uint32_t rgb) {
    if (bitmap->bitsPerPixel == 32) {
        bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x] = rgb & 0x00FFFFFF;
        return;
    }
    uint8_t& byte = bitmap->mono[static_cast<size_t>(y) * bitmap->monoStride + x / 8];
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    if (kFormat1.fromColor(ToColorRef(rgb)))
        byte |= bit;
    else
        byte &= static_cast<uint8_t>(~bit);
}

} // namespace

extern "C" {

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits) {
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
    HBITMAP handle = NewBitmap(width, height, static_cast<int>(bitsPerPixel));
    auto* bitmap = LookupAs<Bitmap>(handle, ObjectType::Bitmap);
    if (!bitmap || bitmap->stock || !bits) return handle;
    if (bitmap->bitsPerPixel == 1) {
        std::memcpy(bitmap->mono.data(), bits, bitmap->mono.size());
    } else {
        std::memcpy(bitmap->pixels.data(), bits, bitmap->pixels.size() * 4);
        for (uint32_t& pixel : bitmap->pixels) pixel &= 0x00FFFFFF;
    }
    return handle;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC handle, int width, int height) {
    DC* dc = LookupDC(handle);
    if (!dc) return nullptr;
    // A memory DC makes bitmaps of the kind it holds: monochrome while it still has its
    // default bitmap (or another monochrome one), colour otherwise.
    int bitsPerPixel = dc->isMemory && dc->bitmap && dc->bitmap->bitsPerPixel == 1 ? 1 : 32;
    return NewBitmap(width, height, bitsPerPixel);
}

int WINAPI GetDIBits(HDC dcHandle, HBITMAP handle, UINT start, UINT lines, LPVOID bits,
                     LPBITMAPINFO info, UINT usage) {
    auto* bitmap = LookupAs<Bitmap>(handle, ObjectType::Bitmap);
    if (!LookupDC(dcHandle) || !bitmap || !info || usage != DIB_RGB_COLORS) return 0;
    if (!bits) {
        // Asked for the format only: describe the bitmap.
        BITMAPINFOHEADER& header = info->bmiHeader;
        if (header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
        header.biWidth = bitmap->width;
        header.biHeight = bitmap->height;
        header.biPlanes = 1;
        if (header.biBitCount == 0) header.biBitCount = static_cast<WORD>(bitmap->bitsPerPixel);
        header.biCompression = BI_RGB;
        header.biSizeImage =
            static_cast<DWORD>((static_cast<size_t>(bitmap->width) * header.biBitCount + 31) / 32 *
                               4 * bitmap->height);
        return bitmap->height;
    }
    DibLayout dib;
    if (!DescribeDib(info, start, lines, &dib)) return 0;
    auto* out = static_cast<uint8_t*>(bits);
    int bytesPerPixel = dib.bitsPerPixel / 8;
    for (int i = 0; i < dib.count; ++i) {
        uint8_t* row = out + static_cast<size_t>(i) * dib.rowBytes;
        std::memset(row, 0, dib.rowBytes);
        int y = dib.RowOf(dib.first + i);
        if (y < 0 || y >= bitmap->height) continue;
        int width = dib.width < bitmap->width ? dib.width : bitmap->width;
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = ReadBitmapWord(bitmap, x, y);
            uint8_t* pixel = row + static_cast<size_t>(x) * bytesPerPixel;
            pixel[0] = static_cast<uint8_t>(rgb);
            pixel[1] = static_cast<uint8_t>(rgb >> 8);
            pixel[2] = static_cast<uint8_t>(rgb >> 16);
        }
    }
    return dib.count;
}

int WINAPI SetDIBits(HDC dcHandle, HBITMAP handle, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage) {
    auto* bitmap = LookupAs<Bitmap>(handle, ObjectType::Bitmap);
    if (!LookupDC(dcHandle) || !bitmap || bitmap->stock || !bits || usage != DIB_RGB_COLORS)
        return 0;
    DibLayout dib;
    if (!DescribeDib(info, start, lines, &dib)) return 0;
    auto* in = static_cast<const uint8_t*>(bits);
    int bytesPerPixel = dib.bitsPerPixel / 8;
    for (int i = 0; i < dib.count; ++i) {
        const uint8_t* row = in + static_cast<size_t>(i) * dib.rowBytes;
        int y = dib.RowOf(dib.first + i);
        if (y < 0 || y >= bitmap->height) continue;
        int width = dib.width < bitmap->width ? dib.width : bitmap->width;
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = row + static_cast<size_t>(x) * bytesPerPixel;
            WriteBitmapWord(bitmap, x, y,
                            pixel[0] | (pixel[1] << 8) | (static_cast<uint32_t>(pixel[2]) << 16));
        }
    }
    return dib.count;
}

} // extern "C"

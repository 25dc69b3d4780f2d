// bitmap.cpp: device-dependent bitmaps (1 bit a pixel with word-aligned rows, or 32 bits a
// pixel) and their exchange with device-independent pixels through GetDIBits and SetDIBits.
// Limits: DIBs of 24 and 32 bits a pixel, BI_RGB only (no colour tables, no compression).
// Colour bitmaps convert whole rows at a time (four pixels to three words for 24 bits). Pixel
// buffers of 1 MiB and more are mappings of their own, in huge pages where the system has them.
#include "gdi/gdi_private.h"

#include <platform/row_workers.h>

#include <chrono>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace plat::gdi {
namespace {

// The pool: a few buffers, each kept a few seconds at most, so that the clock's pattern of
// making and deleting the same bitmaps every second (and at every full repaint) reuses memory
// while a bitmap of a size no longer asked for is soon given back to the system.
struct PooledPixels {
    uint32_t* pixels = nullptr;
    size_t count = 0;
    uint32_t freedAt = 0;
};
constexpr int kPoolSlots = 8;
constexpr uint32_t kPoolLifeMs = 4000;
// Bytes the pool keeps, counting a fresh buffer being made: about one screen-sized buffer of a
// 3840 × 2160 screen. A maximized clock's full repaint leaves a buffer no tick asks for; it
// goes as soon as a bitmap of another size is made, instead of adding to the peak.
constexpr size_t kPoolBytes = size_t{40} << 20;
PooledPixels pool[kPoolSlots];

// Buffers of this size and more are mapped on their own: unmapping gives them back to the
// system at once, whatever the C library's heap would keep, and fresh pages read as zero. They
// are mapped in whole huge pages where the system offers them, since taking a full-screen
// buffer's fresh memory 4 KiB at a time costs more than the screen read that fills it.
constexpr size_t kMappedBytes = size_t{1} << 20;
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Whole small pages: only the aligned huge pages inside take huge pages, the tail stays small.
size_t MappedBytes(size_t count) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (count * sizeof(uint32_t) + page - 1) / page * page;
}

uint32_t* FreshPixels(size_t count) {
    if (count * sizeof(uint32_t) < kMappedBytes)
        return static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    // One huge page more than needed, then the ends trimmed so that the start is aligned.
    const size_t bytes = MappedBytes(count);
    void* mapped = mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<uintptr_t>(start) + kHugePageBytes - 1) & ~(kHugePageBytes - 1));
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    char* end = start + bytes + kHugePageBytes;
    if (end > aligned + bytes)
        munmap(aligned + bytes, static_cast<size_t>(end - (aligned + bytes)));
    madvise(aligned, bytes, MADV_HUGEPAGE); // a hint: without huge pages the mapping still works
    // Every page taken now, while the bitmap is made: a capture makes its bitmap before the
    // window hides, so the cost of fresh memory stays out of the time the window is away. Such
    // a bitmap is drawn on whole; the pages read as zero either way.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    volatile char* touch = aligned;
    for (size_t offset = 0; offset < bytes; offset += page) touch[offset] = 0;
    return reinterpret_cast<uint32_t*>(aligned);
}

void FreePixels(uint32_t* pixels, size_t count) {
    if (!pixels) return;
    if (count * sizeof(uint32_t) < kMappedBytes)
        std::free(pixels);
    else
        munmap(pixels, MappedBytes(count));
}

// Real time, not the desktop's (which may be virtual): the pool's age is about memory only.
uint32_t PoolClock() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ReleaseExpired(uint32_t now) {
    for (PooledPixels& slot : pool) {
        if (slot.pixels && now - slot.freedAt > kPoolLifeMs) {
            FreePixels(slot.pixels, slot.count);
            slot = PooledPixels{};
        }
    }
}

// Frees the oldest pooled buffers until those left and `extra` more pixels fit kPoolBytes.
void ReleaseForRoom(size_t extra) {
    const uint32_t now = PoolClock();
    for (;;) {
        size_t kept = extra;
        PooledPixels* oldest = nullptr;
        for (PooledPixels& slot : pool) {
            if (!slot.pixels) continue;
            kept += slot.count;
            if (!oldest || now - slot.freedAt > now - oldest->freedAt) oldest = &slot;
        }
        if (!oldest || kept * sizeof(uint32_t) <= kPoolBytes) return;
        FreePixels(oldest->pixels, oldest->count);
        *oldest = PooledPixels{};
    }
}

} // namespace

uint32_t* TakePixels(size_t count, bool cleared, bool* dirty) {
    ReleaseExpired(PoolClock());
    if (dirty) *dirty = false;
    for (PooledPixels& slot : pool) {
        if (slot.pixels && slot.count == count) {
            uint32_t* pixels = slot.pixels;
            slot = PooledPixels{};
            if (cleared)
                std::memset(pixels, 0, count * sizeof(uint32_t)); // a new bitmap is black
            else if (dirty)
                *dirty = true;
            return pixels;
        }
    }
    ReleaseForRoom(count);
    return FreshPixels(count);
}

void GivePixels(uint32_t* pixels, size_t count) {
    if (!pixels) return;
    const uint32_t now = PoolClock();
    ReleaseExpired(now);
    if (count * sizeof(uint32_t) > kPoolBytes) {
        FreePixels(pixels, count); // larger than all the pool may keep
        return;
    }
    ReleaseForRoom(count);
    PooledPixels* oldest = &pool[0];
    for (PooledPixels& slot : pool) {
        if (!slot.pixels) {
            oldest = &slot;
            break;
        }
        if (now - slot.freedAt > now - oldest->freedAt) oldest = &slot;
    }
    FreePixels(oldest->pixels, oldest->count);
    *oldest = PooledPixels{pixels, count, now};
}

void EnsureCleared(Bitmap* bitmap) {
    ++bitmap->uses;
    bitmap->untouched = false;
    if (!bitmap->clearPending) return;
    bitmap->clearPending = false;
    std::memset(bitmap->pixels.get(), 0, bitmap->PixelCount() * sizeof(uint32_t));
}

bool AllocateBitmap(Bitmap* bitmap, int width, int height, int bitsPerPixel, bool clearLater) {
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
            const size_t count = static_cast<size_t>(width) * height;
            uint32_t* pixels = TakePixels(count, !clearLater, &bitmap->clearPending);
            if (!pixels) return false;
            bitmap->pixels = PixelStore(pixels, PixelsDeleter{count});
            bitmap->surface = Surface{width, height, width, pixels};
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace plat::gdi

using namespace plat::gdi;

namespace {

HBITMAP NewBitmap(int width, int height, int bitsPerPixel, bool clearLater = false) {
    if (width == 0 || height == 0) {
        // Windows answers an empty size with the shared 1 × 1 monochrome bitmap.
        if (width < 0 || height < 0) return nullptr;
        return reinterpret_cast<HBITMAP>(DefaultBitmap());
    }
    auto* bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return nullptr;
    if (!AllocateBitmap(bitmap, width, height, bitsPerPixel, clearLater)) {
        delete bitmap;
        return nullptr;
    }
    bitmap->untouched = bitsPerPixel == 32;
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

// Through the surface: a bottom-up DIB section keeps its rows in reverse order.
uint32_t* ColourRow(const Bitmap* bitmap, int y) {
    return bitmap->surface.bits + static_cast<ptrdiff_t>(y) * bitmap->surface.stride;
}

uint32_t ReadBitmapWord(const Bitmap* bitmap, int x, int y) {
    if (bitmap->bitsPerPixel == 32) return ColourRow(bitmap, y)[x];
    uint8_t byte = bitmap->mono[static_cast<size_t>(y) * bitmap->monoStride + x / 8];
    return (byte >> (7 - x % 8)) & 1 ? 0x00FFFFFF : 0;
}

void WriteBitmapWord(Bitmap* bitmap, int x, int y, uint32_t rgb) {
    if (bitmap->bitsPerPixel == 32) {
        ColourRow(bitmap, y)[x] = rgb & 0x00FFFFFF;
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
        bitmap->untouched = false;
        uint32_t* pixels = bitmap->pixels.get();
        std::memcpy(pixels, bits, bitmap->PixelCount() * 4);
        for (size_t i = 0; i < bitmap->PixelCount(); ++i) pixels[i] &= 0x00FFFFFF;
    }
    return handle;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC handle, int width, int height) {
    DC* dc = LookupDC(handle);
    if (!dc) return nullptr;
    // A memory DC makes bitmaps of the kind it holds: monochrome while it still has its
    // default bitmap (or another monochrome one), colour otherwise.
    int bitsPerPixel = dc->isMemory && dc->bitmap && dc->bitmap->bitsPerPixel == 1 ? 1 : 32;
    // The clock's per-second bitmaps are copied over whole at once: no clearing pass first.
    return NewBitmap(width, height, bitsPerPixel, true);
}

int WINAPI GetDIBits(HDC dcHandle, HBITMAP handle, UINT start, UINT lines, LPVOID bits,
                     LPBITMAPINFO info, UINT usage) {
    auto* bitmap = LookupAs<Bitmap>(handle, ObjectType::Bitmap);
    if (!LookupDC(dcHandle) || !bitmap || !info || usage != DIB_RGB_COLORS) return 0;
    EnsureCleared(bitmap);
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
    const int bytesPerPixel = dib.bitsPerPixel / 8;
    const int width = dib.width < bitmap->width ? dib.width : bitmap->width;
    const size_t filled = static_cast<size_t>(width) * bytesPerPixel;
    // Rows are independent: a large exchange is split between the layer's workers.
    const size_t touched = static_cast<size_t>(dib.count) * (dib.rowBytes + 4 * width);
    plat::SplitRows(dib.count, touched, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            uint8_t* row = out + static_cast<size_t>(i) * dib.rowBytes;
            int y = dib.RowOf(dib.first + i);
            if (y < 0 || y >= bitmap->height) {
                std::memset(row, 0, dib.rowBytes);
                continue;
            }
            // Padding, and any part wider than the bitmap, reads as zero.
            std::memset(row + filled, 0, dib.rowBytes - filled);
            if (bitmap->bitsPerPixel == 32) {
                if (dib.bitsPerPixel == 24)
                    PixelsTo24(ColourRow(bitmap, y), row, width);
                else
                    PixelsTo32(ColourRow(bitmap, y), row, width);
                continue;
            }
            std::memset(row, 0, filled);
            for (int x = 0; x < width; ++x) {
                uint32_t rgb = ReadBitmapWord(bitmap, x, y);
                uint8_t* pixel = row + static_cast<size_t>(x) * bytesPerPixel;
                pixel[0] = static_cast<uint8_t>(rgb);
                pixel[1] = static_cast<uint8_t>(rgb >> 8);
                pixel[2] = static_cast<uint8_t>(rgb >> 16);
            }
        }
    });
    return dib.count;
}

int WINAPI SetDIBits(HDC dcHandle, HBITMAP handle, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage) {
    auto* bitmap = LookupAs<Bitmap>(handle, ObjectType::Bitmap);
    if (!LookupDC(dcHandle) || !bitmap || bitmap->stock || !bits || usage != DIB_RGB_COLORS)
        return 0;
    EnsureCleared(bitmap);
    DibLayout dib;
    if (!DescribeDib(info, start, lines, &dib)) return 0;
    auto* in = static_cast<const uint8_t*>(bits);
    const int bytesPerPixel = dib.bitsPerPixel / 8;
    const int width = dib.width < bitmap->width ? dib.width : bitmap->width;
    const size_t touched = static_cast<size_t>(dib.count) * (dib.rowBytes + 4 * width);
    plat::SplitRows(dib.count, touched, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const uint8_t* row = in + static_cast<size_t>(i) * dib.rowBytes;
            int y = dib.RowOf(dib.first + i);
            if (y < 0 || y >= bitmap->height) continue;
            if (bitmap->bitsPerPixel == 32) {
                if (dib.bitsPerPixel == 24)
                    PixelsFrom24(row, ColourRow(bitmap, y), width);
                else
                    PixelsFrom32(row, ColourRow(bitmap, y), width);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const uint8_t* pixel = row + static_cast<size_t>(x) * bytesPerPixel;
                WriteBitmapWord(bitmap, x, y,
                                pixel[0] | (pixel[1] << 8) |
                                    (static_cast<uint32_t>(pixel[2]) << 16));
            }
        }
    });
    return dib.count;
}

} // extern "C"

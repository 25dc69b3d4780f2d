// gdi_private.h: the software GDI's object model, shared by the files of gdi/ (objects, device
// contexts, bitmaps, raster operations, shapes, text). Handles are pointers to these records;
// Lookup checks a handle against the table of live objects, so stale or foreign handles fail
// cleanly instead of being dereferenced.
#pragma once

#include <windows.h>
#include <platform/surface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace plat::gdi {

enum class ObjectType : uint8_t { Bitmap, Brush, Pen, Font, Region, DC };

struct Object {
    ObjectType type;
    bool stock = false;         // stock objects are never deleted
    int selectCount = 0;        // DCs that hold this object selected
    bool deletePending = false; // DeleteObject ran while selected: freed when the last DC lets go
    explicit Object(ObjectType t) : type(t) {}
    virtual ~Object() = default;
};

// Colour pixels come from a small pool of the buffers of recently deleted bitmaps (cleared to
// black again), else fresh from the system (1 MiB and more mapped on its own, so that it goes
// back to the system when freed): a large fresh bitmap then costs no clearing pass of its own
// (the system hands over zeroed pages). Deleting a bitmap hands its buffer back to the pool.
// TakePixels with `cleared` false leaves a reused buffer as it was and says so through
// `*dirty`: the bitmap then clears it at its first use (EnsureCleared).
uint32_t* TakePixels(size_t count, bool cleared = true, bool* dirty = nullptr);
void GivePixels(uint32_t* pixels, size_t count);
struct PixelsDeleter {
    size_t count = 0;
    void operator()(uint32_t* pixels) const { GivePixels(pixels, count); }
};
using PixelStore = std::unique_ptr<uint32_t[], PixelsDeleter>;

// What a colour bitmap's pixels are since a whole copy from another bitmap made them (see
// BitBlt): that bitmap's pixels as they were then, except in the columns [writtenLeft[y],
// writtenRight[y]) of each row y, which cover every write reported since (no row written: the
// lists are empty, or left >= right).
struct CopyRecord {
    uint64_t sourceId = 0;        // the bitmap copied (Bitmap::copyId)
    uint64_t sourceStamp = 0;     // its writeStamp then
    uint64_t sourceOtherUses = 0; // its uses - drawingUses then
    uint64_t ownOtherUses = 0;    // the same count of the copy, just after it was made
    int width = 0, height = 0;
    std::vector<int> writtenLeft, writtenRight;
    // Widens row y's written columns to take in [left, right) (rows kept by RowRecordOf).
    void NoteRow(int y, int left, int right) {
        int& low = writtenLeft[static_cast<size_t>(y)];
        int& high = writtenRight[static_cast<size_t>(y)];
        low = std::min(low, left);
        high = std::max(high, right);
    }
};

// A bitmap is 1 bit a pixel (monochrome, rows word-aligned, MSB first, 1 = white) or 32 bits a
// pixel (a Surface of its own, 0x00RRGGBB).
struct Bitmap : Object {
    Bitmap() : Object(ObjectType::Bitmap) {}
    ~Bitmap() override; // leaves its copy record with its buffer (raster.cpp)
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;     // 1 or 32
    int monoStride = 0;        // bytes per monochrome row (even)
    std::vector<uint8_t> mono; // monochrome rows, top-down
    PixelStore pixels;         // width × height colour pixels, rows top-down
    size_t PixelCount() const { return pixels ? static_cast<size_t>(width) * height : 0; }
    Surface surface; // over `pixels` for 32-bit bitmaps
    struct DC* selectedInto = nullptr;
    // A reused buffer not cleared yet: it reads as black, so it is cleared before any use,
    // unless the first use covers it whole with a copy (see BitBlt).
    bool clearPending = false;
    // Made without pixels of its own and not used since: it reads black all over, so painting
    // it black changes nothing (the capture's first PatBlt of a fresh bitmap).
    bool untouched = false;
    // Which writes GDI knows of, so that a buffer the pool hands back holding much of the
    // picture about to be copied onto it need only have the rest copied (BitBlt): every use of
    // the pixels counts in `uses` (EnsureCleared), those through a DC's drawing target also in
    // `drawingUses`, and each write those report (EndWrite) advances `writeStamp`. A use of any
    // other kind (DIB transfers, a pattern brush) makes the counts part, and a DIB section's
    // pixels can change at any time, so neither is then vouched for.
    uint64_t uses = 0;
    uint64_t drawingUses = 0;
    uint64_t writeStamp = 0;
    uint64_t copyId = 0;      // given when first copied from; never reused
    bool bitsExposed = false; // a DIB section
    std::unique_ptr<CopyRecord> copyRecord;
};
// Clears a bitmap's reused buffer before its pixels are read or written (it is then no longer
// untouched).
void EnsureCleared(Bitmap* bitmap);

struct Brush : Object {
    Brush() : Object(ObjectType::Brush) {}
    UINT style = BS_SOLID; // BS_SOLID, BS_NULL, BS_PATTERN
    COLORREF color = 0;    // BS_SOLID
    // BS_PATTERN: a copy of the whole pattern bitmap taken at creation (as Windows NT does; 9x
    // used only its top-left 8 × 8), tiled from the brush origin.
    int patternWidth = 0;
    int patternHeight = 0;
    int patternBpp = 1;
    std::vector<uint8_t> patternMono;   // one byte a pixel, 0 or 1; 1 = background colour
    std::vector<uint32_t> patternColor; // for colour pattern bitmaps, 0x00RRGGBB
};

struct Pen : Object {
    Pen() : Object(ObjectType::Pen) {}
    UINT style = PS_SOLID; // PS_SOLID or PS_NULL
    int width = 0;         // 0 and 1 draw one pixel
    COLORREF color = 0;
};

struct Font : Object {
    Font() : Object(ObjectType::Font) {}
    LOGFONTA logfont{};
    // The text files' resolved face, created on first use; DeleteObject calls releaseFace.
    void* face = nullptr;
    void (*releaseFace)(void* face) = nullptr;
};

struct DC : Object {
    DC() : Object(ObjectType::DC) {}
    // Memory DCs draw on their selected bitmap; target DCs on the surface the window layer gave.
    bool isMemory = false;
    Target target;
    Bitmap* bitmap = nullptr; // memory DCs: the selected bitmap (the default 1 × 1 mono at start)
    Bitmap* defaultBitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT brushOrigin{0, 0};
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    POINT currentPosition{0, 0};
};

// Registry of live objects.
void Register(Object* object);
void Unregister(Object* object);
Object* Lookup(const void* handle);
template <class T> T* LookupAs(const void* handle, ObjectType type) {
    Object* object = Lookup(handle);
    return object && object->type == type ? static_cast<T*>(object) : nullptr;
}
inline DC* LookupDC(HDC dc) {
    return LookupAs<DC>(dc, ObjectType::DC);
}

// The pixels a DC draws on, in device coordinates: for a memory DC its bitmap, for a target DC
// the target's surface. `clip` is in device coordinates; `origin` maps logical to device.
struct DrawTarget {
    Surface* surface = nullptr; // 32-bit pixels, or null for a monochrome bitmap
    Bitmap* mono = nullptr;     // the monochrome bitmap a memory DC holds
    POINT origin{0, 0};
    RECT clip{0, 0, 0, 0};
    const TargetHooks* hooks = nullptr;
    void* context = nullptr;
    Bitmap* bitmap = nullptr; // the colour bitmap a memory DC holds (its writes are noted)
};
DrawTarget TargetOf(DC* dc);

// Brackets a write of device rectangle `rect` on a target with hooks (read first, so a screen
// kept elsewhere is current in the surface, then report the change). `rect` must be clipped.
// A memory DC's colour bitmap is reported to as well (NoteBitmapWrite): every write on any
// target ends with EndWrite over a rectangle that covers it.
void BeginWrite(const DrawTarget& target, const RECT& rect);
void EndWrite(const DrawTarget& target, const RECT& rect);
void NoteBitmapWrite(Bitmap* bitmap, const RECT& rect);
// What NoteBitmapWrite keeps of `bitmap`'s written columns by row, made ready for writes
// noted one row at a time (the caller still advances writeStamp), or null when nothing is kept.
CopyRecord* RowRecordOf(Bitmap* bitmap);
// Any write on a target with hooks (a window, the screen).
void NoteTargetWrite();
// A buffer from the pool used for anything but a bitmap's pixels: what a deleted bitmap left
// in it is no longer there.
void ForgetKeptCopy(const uint32_t* buffer);

// COLORREF (0x00BBGGRR) to a surface pixel (0x00RRGGBB) and back.
inline uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColorRef(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// For the text files: paints `color` where the bits of a 1-bit mask are set (rows of
// maskStride bytes, most significant bit first), the mask's top-left at logical (x, y);
// `extraClip` (logical, may be null) limits it further. Honours the DC's clip and hooks.
void PaintMask(DC* dc, int x, int y, int width, int height, const uint8_t* mask, int maskStride,
               COLORREF color, const RECT* extraClip);
// Fills a logical rectangle with one colour (the opaque box behind text), clipped likewise.
void FillSolid(DC* dc, const RECT& logical, COLORREF color, const RECT* extraClip);

} // namespace plat::gdi

// ---- Shared by the drawing files of gdi/ (objects.cpp, dc.cpp, raster.cpp, shapes.cpp) ----
namespace plat::gdi {

// Stock objects by GetStockObject index; the shared 1 × 1 monochrome default bitmap.
Object* StockObject(int index);
Bitmap* DefaultBitmap();
// Frees an object now (unregistered first); fonts release their face.
void DestroyObject(Object* object);
// Selection bookkeeping: Release frees an object whose deletion waited for its last DC.
void Retain(Object* object);
void Release(Object* object);
// A bitmap's storage for width × height at 1 or 32 bits a pixel; false when the size is
// negative, beyond kMaxBitmapSide, or the memory cannot be had.
constexpr int kMaxBitmapSide = 16384;
bool AllocateBitmap(Bitmap* bitmap, int width, int height, int bitsPerPixel,
                    bool clearLater = false);

// Pixels of one format, addressed by device coordinates. A pixel word is 0x00RRGGBB for the
// 32-bit format and 0 or 0x00FFFFFF (black or white) for the 1-bit one, so the raster
// operations work on words alike whatever the format.
struct FormatOps;
struct Canvas {
    const FormatOps* ops = nullptr;
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0; // bytes per row
};
struct FormatOps {
    int bitsPerPixel;
    uint32_t (*fromColor)(COLORREF color); // the nearest word of this format
    COLORREF (*toColor)(uint32_t word);
    void (*readRow)(const Canvas& canvas, int x, int y, int count, uint32_t* words);
    void (*writeRow)(const Canvas& canvas, int x, int y, int count, const uint32_t* words);
    // Every pixel d of `rect` becomes (d & andMask) ^ xorMask.
    void (*solidRect)(const Canvas& canvas, const RECT& rect, uint32_t andMask, uint32_t xorMask);
    // Copies from a canvas of the same format; source and destination may overlap.
    void (*copyRect)(const Canvas& dst, const RECT& rect, const Canvas& src, int sx, int sy);
};
// Rows of `count` colour pixels to and from DIB rows of 24 or 32 bits a pixel (dib_rows.cpp).
void PixelsTo24(const uint32_t* in, uint8_t* out, int count);
void PixelsFrom24(const uint8_t* in, uint32_t* out, int count);
void PixelsTo32(const uint32_t* in, uint8_t* out, int count);
void PixelsFrom32(const uint8_t* in, uint32_t* out, int count);
// The 24-bit conversions, fastest first; each is used only where the processor has it.
enum class DibRowPath { Wide, Shuffle, Plain };
// Keeps the 24-bit conversions to `path` or slower ones (tests take every path in turn).
void LimitDibRowPath(DibRowPath path);

extern const FormatOps kFormat32;
extern const FormatOps kFormat1;
Canvas CanvasOf(const DrawTarget& target);

// A brush turned into words of one destination format for one drawing call.
struct RealizedBrush {
    bool null = true;
    bool solid = true;
    uint32_t word = 0; // solid
    int width = 0, height = 0;
    std::vector<uint32_t> words; // pattern, rows top-down
    POINT anchor{0, 0};          // device point where pattern pixel (0, 0) lies
};
RealizedBrush RealizeBrush(DC* dc, const Brush* brush, const DrawTarget& target);

// The ternary raster operation of a ROP2 mix mode (pattern = pen or brush, no source).
uint8_t Rop3FromRop2(int rop2);
// Applies ternary raster operation `rop3` (the operation's index byte) to device rectangle
// `rect` of `target` (already clipped). Source words, when the operation uses them, come from
// `source` at (sx, sy) and are converted to the destination format by the DCs' colours.
struct BlitSource {
    const DrawTarget* target = nullptr;
    int sx = 0, sy = 0;
    COLORREF bkColor = RGB(255, 255, 255); // the source DC's: colour-to-mono key
};
void RopRect(DC* dc, const DrawTarget& target, const RECT& rect, uint8_t rop3,
             const RealizedBrush& brush, const BlitSource* source);
// Fills clipped device rectangle `rect` with one solid word under a ROP2 mix mode, using the
// target's invertRect hook where the result is a plain inversion. Brackets with Begin/EndWrite.
void SolidMix(const DrawTarget& target, const RECT& rect, uint32_t word, int rop2);
// A solid word under a ROP2 mix mode as the and/xor pair every pixel takes, d' = (d & and) ^
// xor: worked out once per drawing call, then applied span by span with the format's solidRect.
struct MixMasks {
    uint32_t andMask = 0, xorMask = 0;
};
MixMasks MixMasksOf(uint32_t word, int rop2);
bool UsesSource(uint8_t rop3);
bool UsesPattern(uint8_t rop3);

// Logical rectangle to device, clipped to the target's clip; false when nothing is left.
bool ClipToDevice(const DrawTarget& target, long long left, long long top, long long right,
                  long long bottom, RECT* device);
// The system colour brush for a FillRect brush argument that is COLOR_* + 1, else null.
HBRUSH SysColorBrushFromHandle(HBRUSH brush);

} // namespace plat::gdi

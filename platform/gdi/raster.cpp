// raster.cpp: the pixel formats (32-bit and 1-bit primitives behind one table each), the
// ternary raster operations reduced to and/xor masks, BitBlt, PatBlt, SetPixel and GetPixel.
// Every ternary operation d' = f(P, S, D) is written as d' = (d & A(P, S)) ^ X(P, S), with A
// and X two-operand functions of pattern and source: when neither varies the whole rectangle
// is one solidRect call. Colour destinations take whole rows at a time: copies as one block
// where rows are contiguous, source-only operations in one pass over both rows, and pattern
// operations from pattern rows laid out once per call. Copies onto a window compare before they
// write; a bitmap copied whole from another keeps a record of the writes since, so that the next
// such copy (into the same pooled buffer, or onto the same place of a window) need only visit
// those columns. Limits: no stretching; the records hold for one window place at a time.
#include "gdi/gdi_private.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::gdi {
namespace {

// ---- 32 bits a pixel ----

uint32_t* Row32(const Canvas& canvas, int y) {
    return reinterpret_cast<uint32_t*>(canvas.bits + y * canvas.stride);
}

uint32_t FromColor32(COLORREF color) {
    return ToPixel(color);
}
COLORREF ToColor32(uint32_t word) {
    return ToColorRef(word & 0x00FFFFFF);
}

void ReadRow32(const Canvas& canvas, int x, int y, int count, uint32_t* words) {
    std::memcpy(words, Row32(canvas, y) + x, static_cast<size_t>(count) * 4);
}

void WriteRow32(const Canvas& canvas, int x, int y, int count, const uint32_t* words) {
    uint32_t* row = Row32(canvas, y) + x;
    for (int i = 0; i < count; ++i) row[i] = words[i] & 0x00FFFFFF;
}

// Whether the rows of `rect` are one run of memory (the rectangle spans whole rows).
bool Contiguous(const Canvas& canvas, const RECT& rect) {
    return rect.left == 0 && rect.right == canvas.width &&
           canvas.stride == static_cast<ptrdiff_t>(canvas.width) * 4;
}

void SolidRect32(const Canvas& canvas, const RECT& rect, uint32_t andMask, uint32_t xorMask) {
    andMask &= 0x00FFFFFF;
    xorMask &= 0x00FFFFFF;
    if (andMask == 0 && Contiguous(canvas, rect)) {
        uint32_t* first = Row32(canvas, rect.top);
        size_t count = static_cast<size_t>(rect.bottom - rect.top) * canvas.width;
        if (xorMask == 0)
            std::memset(first, 0, count * 4);
        else
            std::fill(first, first + count, xorMask);
        return;
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = Row32(canvas, y);
        if (andMask == 0)
            std::fill(row + rect.left, row + rect.right, xorMask);
        else
            for (int x = rect.left; x < rect.right; ++x) row[x] = (row[x] & andMask) ^ xorMask;
    }
}

void CopyRect32(const Canvas& dst, const RECT& rect, const Canvas& src, int sx, int sy) {
    size_t bytes = static_cast<size_t>(rect.right - rect.left) * 4;
    int rows = rect.bottom - rect.top;
    if (Contiguous(dst, rect) && sx == 0 && src.width == dst.width && src.stride == dst.stride) {
        // Whole rows on both sides: one block, which memmove also orders for any overlap.
        std::memmove(Row32(dst, rect.top), Row32(src, sy), bytes * rows);
        return;
    }
    // Bottom-up when the destination lies below an overlapping source.
    bool upward = dst.bits == src.bits && rect.top > sy;
    for (int i = 0; i < rows; ++i) {
        int k = upward ? rows - 1 - i : i;
        std::memmove(Row32(dst, rect.top + k) + rect.left, Row32(src, sy + k) + sx, bytes);
    }
}

// Rows of one reported change at most: a thin slanted line (a clock hand) then costs a narrow
// band of rows each, not its whole bounding rectangle.
constexpr int kChangeBandRows = 32;
// Unchanged rows that end a band.
constexpr int kChangeBandGap = 4;

// Columns of each row of a copy that may differ, in the copy's own coordinates: all of them,
// or only those two copy records' written columns cover.
struct RowsToCompare {
    const CopyRecord* before = nullptr; // null: every column of every row
    const CopyRecord* now = nullptr;
    void Columns(int k, int width, int* lo, int* hi) const {
        if (!before) {
            *lo = 0;
            *hi = width;
            return;
        }
        *lo = width;
        *hi = 0;
        for (const CopyRecord* r : {before, now}) {
            if (r->writtenLeft.empty()) continue;
            *lo = std::min(*lo, std::max(r->writtenLeft[k], 0));
            *hi = std::max(*hi, std::min(r->writtenRight[k], width));
        }
    }
};

// A copy between two distinct colour canvases that writes only the pixels that differ and
// reports them to the target in bands of rows, each with the columns that changed in it
// (nothing when no pixel did): what a window then presents. Each row is compared before it is
// copied, which costs little more than the copy's own reads; `compare` may say that only some
// columns can differ.
void CopyChanged32(const DrawTarget& target, const Canvas& dst, const RECT& rect, const Canvas& src,
                   int sx, int sy, const RowsToCompare& compare = {}) {
    RECT band{0, 0, 0, 0};
    for (int k = 0; k < rect.bottom - rect.top; ++k) {
        int lo = 0, hi = 0;
        compare.Columns(k, rect.right - rect.left, &lo, &hi);
        if (lo >= hi) continue;
        const int width = hi - lo;
        uint32_t* out = Row32(dst, rect.top + k) + rect.left + lo;
        const uint32_t* in = Row32(src, sy + k) + sx + lo;
        if (std::memcmp(out, in, static_cast<size_t>(width) * 4) == 0) continue;
        int first = 0, last = width - 1;
        while (out[first] == in[first]) ++first;
        while (out[last] == in[last]) --last;
        std::memcpy(out + first, in + first, static_cast<size_t>(last - first + 1) * 4);
        const LONG row = rect.top + k;
        const RECT changed{rect.left + lo + first, row, rect.left + lo + last + 1, row + 1};
        if (band.top == band.bottom) {
            band = changed;
        } else if (row - band.bottom >= kChangeBandGap || row - band.top >= kChangeBandRows) {
            EndWrite(target, band);
            band = changed;
        } else {
            band.left = std::min(band.left, changed.left);
            band.right = std::max(band.right, changed.right);
            band.bottom = row + 1;
        }
    }
    if (band.top != band.bottom) EndWrite(target, band);
}

// The last whole copy of a recorded bitmap onto a window, and what stood there: the copied
// bitmap's source except in that bitmap's written columns. While nothing else has written on
// any window since (targetWrites unchanged), a copy of another bitmap made from the same source
// to the same place can differ from the window only in the columns either record covers.
struct LastCopyOntoWindow {
    bool valid = false;
    const uint32_t* bits = nullptr;
    ptrdiff_t stride = 0;
    int width = 0, height = 0;
    RECT rect{0, 0, 0, 0};
    CopyRecord record;
    uint64_t targetWrites = 0;
};
// Never destroyed: windows may still be drawn on by other static destructors at exit.
LastCopyOntoWindow& lastCopyOntoWindow = *new LastCopyOntoWindow;
uint64_t targetWrites = 0;

bool SameSource(const CopyRecord& a, const CopyRecord& b) {
    return a.sourceId == b.sourceId && a.sourceStamp == b.sourceStamp &&
           a.sourceOtherUses == b.sourceOtherUses && a.width == b.width && a.height == b.height;
}

// ---- 1 bit a pixel (rows most significant bit first, 1 = white) ----

// Windows maps a colour to the nearer of black and white.
uint32_t FromColor1(COLORREF color) {
    int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    return sum > 382 ? 0x00FFFFFF : 0;
}
COLORREF ToColor1(uint32_t word) {
    return word & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void ReadRow1(const Canvas& canvas, int x, int y, int count, uint32_t* words) {
    const uint8_t* row = canvas.bits + y * canvas.stride;
    for (int i = 0; i < count; ++i) {
        int px = x + i;
        words[i] = (row[px >> 3] >> (7 - (px & 7))) & 1 ? 0x00FFFFFF : 0;
    }
}

void WriteRow1(const Canvas& canvas, int x, int y, int count, const uint32_t* words) {
    uint8_t* row = canvas.bits + y * canvas.stride;
    for (int i = 0; i < count; ++i) {
        int px = x + i;
        uint8_t bit = static_cast<uint8_t>(0x80 >> (px & 7));
        if (words[i] & 1)
            row[px >> 3] |= bit;
        else
            row[px >> 3] &= static_cast<uint8_t>(~bit);
    }
}

void SolidRect1(const Canvas& canvas, const RECT& rect, uint32_t andMask, uint32_t xorMask) {
    std::vector<uint32_t> words(rect.right - rect.left);
    for (int y = rect.top; y < rect.bottom; ++y) {
        ReadRow1(canvas, rect.left, y, rect.right - rect.left, words.data());
        for (uint32_t& w : words) w = (w & andMask) ^ xorMask;
        WriteRow1(canvas, rect.left, y, rect.right - rect.left, words.data());
    }
}

void CopyRect1(const Canvas& dst, const RECT& rect, const Canvas& src, int sx, int sy) {
    int width = rect.right - rect.left, rows = rect.bottom - rect.top;
    std::vector<uint32_t> words(width);
    bool upward = dst.bits == src.bits && rect.top > sy;
    for (int i = 0; i < rows; ++i) {
        int k = upward ? rows - 1 - i : i;
        ReadRow1(src, sx, sy + k, width, words.data());
        WriteRow1(dst, rect.left, rect.top + k, width, words.data());
    }
}

// ---- Raster operation tables ----

// A two-operand boolean function of pattern p and source s, its truth table indexed by
// p * 2 + s, evaluated bitwise on words.
inline uint32_t Eval2(unsigned table, uint32_t p, uint32_t s) {
    uint32_t r = 0;
    if (table & 1) r |= ~p & ~s;
    if (table & 2) r |= ~p & s;
    if (table & 4) r |= p & ~s;
    if (table & 8) r |= p & s;
    return r;
}

// The and/xor tables of a ternary operation: its index byte has bit p * 4 + s * 2 + d set where
// f(p, s, d) = 1 (so PATCOPY is 0xF0, SRCCOPY 0xCC, DSTINVERT 0x55). All 256 are worked out
// once, at compile time.
struct RopMasks {
    unsigned andTable = 0, xorTable = 0;
};
constexpr RopMasks ComputeMasks(unsigned rop3) {
    RopMasks masks;
    for (unsigned ps = 0; ps < 4; ++ps) {
        unsigned f0 = (rop3 >> (ps * 2)) & 1, f1 = (rop3 >> (ps * 2 + 1)) & 1;
        if (f0) masks.xorTable |= 1u << ps;
        if (f0 ^ f1) masks.andTable |= 1u << ps;
    }
    return masks;
}
struct RopMaskTable {
    RopMasks entries[256];
    constexpr RopMaskTable() : entries() {
        for (unsigned rop3 = 0; rop3 < 256; ++rop3) entries[rop3] = ComputeMasks(rop3);
    }
};
constexpr RopMaskTable kRopMasks;
inline const RopMasks& MasksOf(uint8_t rop3) {
    return kRopMasks.entries[rop3];
}

// Converts source words to the destination format: monochrome to colour through the
// destination's text (0 bits) and background (1 bits) colours, colour to monochrome by
// whether a pixel equals the source's background colour (which becomes 1).
void ConvertSource(uint32_t* words, int count, const FormatOps* from, const FormatOps* to,
                   COLORREF sourceBk, COLORREF textColor, COLORREF bkColor) {
    if (from == to) return;
    if (from == &kFormat1) {
        uint32_t text = to->fromColor(textColor), back = to->fromColor(bkColor);
        for (int i = 0; i < count; ++i) words[i] = words[i] & 1 ? back : text;
    } else {
        uint32_t key = from->fromColor(sourceBk);
        for (int i = 0; i < count; ++i) words[i] = (words[i] & 0x00FFFFFF) == key ? 0x00FFFFFF : 0;
    }
}

int Modulo(long long value, int divisor) {
    long long r = value % divisor;
    return static_cast<int>(r < 0 ? r + divisor : r);
}

void PatternRow(const RealizedBrush& brush, int x, int y, int count, uint32_t* words) {
    if (brush.solid) {
        std::fill(words, words + count, brush.word);
        return;
    }
    const uint32_t* row =
        brush.words.data() +
        static_cast<size_t>(Modulo(static_cast<long long>(y) - brush.anchor.y, brush.height)) *
            brush.width;
    int px = Modulo(static_cast<long long>(x) - brush.anchor.x, brush.width);
    for (int i = 0; i < count; ++i) {
        words[i] = row[px];
        if (++px == brush.width) px = 0;
    }
}

// The linear form of a two-operand mask function in its one varying operand v (the other
// fixed): m(v) = (v & k) ^ m(0).
struct LinearMasks {
    uint32_t a0, ak, x0, xk;
};
LinearMasks InSource(const RopMasks& masks, uint32_t p) {
    uint32_t a0 = Eval2(masks.andTable, p, 0), x0 = Eval2(masks.xorTable, p, 0);
    return {a0, a0 ^ Eval2(masks.andTable, p, ~0u), x0, x0 ^ Eval2(masks.xorTable, p, ~0u)};
}
LinearMasks InPattern(const RopMasks& masks) {
    uint32_t a0 = Eval2(masks.andTable, 0, 0), x0 = Eval2(masks.xorTable, 0, 0);
    return {a0, a0 ^ Eval2(masks.andTable, ~0u, 0), x0, x0 ^ Eval2(masks.xorTable, ~0u, 0)};
}

// d = (d & ((v & ak) ^ a0)) ^ ((v & xk) ^ x0) over one colour row. Blocks of a fixed count
// let the compiler vectorise the loop without a runtime check; `operand` never overlaps `dst`.
inline uint32_t ApplyWord(uint32_t d, uint32_t v, const LinearMasks& m) {
    return ((d & ((v & m.ak) ^ m.a0)) ^ ((v & m.xk) ^ m.x0)) & 0x00FFFFFF;
}
void ApplyRow32(uint32_t* __restrict dst, const uint32_t* __restrict operand, int count,
                LinearMasks m) {
    constexpr int kBlock = 16;
    int x = 0;
    for (; x + kBlock <= count; x += kBlock)
        for (int i = 0; i < kBlock; ++i) dst[x + i] = ApplyWord(dst[x + i], operand[x + i], m);
    for (; x < count; ++x) dst[x] = ApplyWord(dst[x], operand[x], m);
}

// A source-only operation (pattern absent or solid) between two distinct colour canvases,
// straight from row to row.
void SourceRows32(const Canvas& dst, const RECT& rect, const Canvas& src, int sx, int sy,
                  const LinearMasks& m) {
    int width = rect.right - rect.left;
    for (int k = 0; k < rect.bottom - rect.top; ++k)
        ApplyRow32(Row32(dst, rect.top + k) + rect.left, Row32(src, sy + k) + sx, width, m);
}

// A pattern-only operation with a pattern brush on a colour canvas. The brush's rows are laid
// out across the rectangle once (a pattern a few rows high repeats them down the rectangle);
// a plain pattern copy then copies them row by row.
void PatternRows32(const Canvas& dst, const RECT& rect, const RealizedBrush& brush,
                   const LinearMasks& m) {
    constexpr size_t kMaxLaidWords = size_t(1) << 20;
    const int width = rect.right - rect.left, rows = rect.bottom - rect.top;
    const int distinct = std::min(brush.height, rows);
    const bool layOnce = static_cast<size_t>(distinct) * width <= kMaxLaidWords;
    std::vector<uint32_t> laid(static_cast<size_t>(layOnce ? distinct : 1) * width);
    if (layOnce)
        for (int j = 0; j < distinct; ++j)
            PatternRow(brush, rect.left, rect.top + j, width,
                       laid.data() + static_cast<size_t>(j) * width);
    const bool copy = (m.a0 & 0x00FFFFFF) == 0 && (m.ak & 0x00FFFFFF) == 0 &&
                      (m.x0 & 0x00FFFFFF) == 0 && (m.xk & 0x00FFFFFF) == 0x00FFFFFF;
    for (int k = 0; k < rows; ++k) {
        const uint32_t* pattern = laid.data();
        if (layOnce)
            pattern += static_cast<size_t>(k % distinct) * width;
        else
            PatternRow(brush, rect.left, rect.top + k, width, laid.data());
        uint32_t* row = Row32(dst, rect.top + k) + rect.left;
        if (copy) // pattern words are already pixels of this format
            std::memcpy(row, pattern, static_cast<size_t>(width) * 4);
        else
            ApplyRow32(row, pattern, width, m);
    }
}

bool IsInversion(uint32_t andMask, uint32_t xorMask) {
    return (andMask & 0x00FFFFFF) == 0x00FFFFFF && (xorMask & 0x00FFFFFF) == 0x00FFFFFF;
}

// Applies one constant and/xor pair, through the target's inversion hook where that is what
// it amounts to.
void SolidAndXor(const DrawTarget& target, const Canvas& canvas, const RECT& rect, uint32_t andMask,
                 uint32_t xorMask) {
    if (IsInversion(andMask, xorMask) && target.hooks && target.hooks->invertRect &&
        target.hooks->invertRect(target.context, rect))
        return;
    BeginWrite(target, rect);
    canvas.ops->solidRect(canvas, rect, andMask, xorMask);
    EndWrite(target, rect);
}

} // namespace

const FormatOps kFormat32 = {32,         FromColor32, ToColor32, ReadRow32,
                             WriteRow32, SolidRect32, CopyRect32};
const FormatOps kFormat1 = {1, FromColor1, ToColor1, ReadRow1, WriteRow1, SolidRect1, CopyRect1};

Canvas CanvasOf(const DrawTarget& target) {
    Canvas canvas;
    if (target.surface && target.surface->bits) {
        canvas.ops = &kFormat32;
        canvas.bits = reinterpret_cast<uint8_t*>(target.surface->bits);
        canvas.width = target.surface->width;
        canvas.height = target.surface->height;
        canvas.stride = static_cast<ptrdiff_t>(target.surface->stride) * 4;
    } else if (target.mono && !target.mono->mono.empty()) {
        canvas.ops = &kFormat1;
        canvas.bits = target.mono->mono.data();
        canvas.width = target.mono->width;
        canvas.height = target.mono->height;
        canvas.stride = target.mono->monoStride;
    }
    return canvas;
}

RealizedBrush RealizeBrush(DC* dc, const Brush* brush, const DrawTarget& target) {
    RealizedBrush realized;
    const FormatOps* ops = CanvasOf(target).ops;
    if (!brush || brush->style == BS_NULL || !ops) return realized;
    realized.null = false;
    if (brush->style == BS_SOLID || brush->patternWidth <= 0 || brush->patternHeight <= 0) {
        realized.word = ops->fromColor(brush->color);
        return realized;
    }
    realized.solid = false;
    realized.width = brush->patternWidth;
    realized.height = brush->patternHeight;
    realized.anchor =
        POINT{target.origin.x + dc->brushOrigin.x, target.origin.y + dc->brushOrigin.y};
    size_t count = static_cast<size_t>(realized.width) * realized.height;
    realized.words.resize(count);
    if (brush->patternBpp == 1) {
        uint32_t text = ops->fromColor(dc->textColor), back = ops->fromColor(dc->bkColor);
        for (size_t i = 0; i < count; ++i) realized.words[i] = brush->patternMono[i] ? back : text;
    } else {
        for (size_t i = 0; i < count; ++i)
            realized.words[i] = ops->fromColor(ToColorRef(brush->patternColor[i]));
    }
    return realized;
}

bool UsesSource(uint8_t rop3) {
    return ((rop3 >> 2) ^ rop3) & 0x33;
}
bool UsesPattern(uint8_t rop3) {
    return ((rop3 >> 4) ^ rop3) & 0x0F;
}

uint8_t Rop3FromRop2(int rop2) {
    unsigned table = static_cast<unsigned>(rop2 - 1) & 15; // indexed by p * 2 + d
    uint8_t rop3 = 0;
    for (unsigned index = 0; index < 8; ++index) {
        unsigned p = index >> 2, d = index & 1;
        if ((table >> (p * 2 + d)) & 1) rop3 |= static_cast<uint8_t>(1u << index);
    }
    return rop3;
}

namespace {

// Pixels of one band of rows read for an operation other than a plain copy: about 1 MiB.
constexpr int kReadBandPixels = 1 << 18;

// A source kept elsewhere (the screen) read once, into the destination bitmap itself for a
// plain copy, else band by band into a buffer of a few rows, each band combined before the next
// is read: never into the whole of the source's own surface, nor into a buffer of the whole
// rectangle. False when the source could not be read so (GDI then reads it the usual way);
// that is known at the first band, before anything is drawn.
bool ReadStraight(DC* dc, const DrawTarget& target, const Canvas& canvas, const RECT& rect,
                  uint8_t rop3, const RealizedBrush& brush, const BlitSource& source) {
    const DrawTarget& from = *source.target;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const RECT read{source.sx, source.sy, source.sx + width, source.sy + height};
    if (rop3 == 0xCC && canvas.ops == &kFormat32 && !target.hooks && target.surface) {
        const bool done =
            from.hooks->readInto(from.context, read, target.surface, rect.left, rect.top);
        if (done) EndWrite(target, rect);
        return done;
    }
    const int bandRows = std::clamp(kReadBandPixels / width, 1, height);
    const size_t count = static_cast<size_t>(width) * bandRows;
    uint32_t* pixels = TakePixels(count);
    if (!pixels) return false;
    ForgetKeptCopy(pixels); // it goes back to the pool holding other pixels
    bool done = true;
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        const RECT bandRead{read.left, read.top + top, read.right, read.top + top + rows};
        Surface copy{width, rows, width, pixels};
        if (!from.hooks->readInto(from.context, bandRead, &copy, 0, 0)) {
            // A read that fails after the first band leaves the rest of the rectangle as it was.
            done = top > 0;
            break;
        }
        DrawTarget copyTarget;
        copyTarget.surface = &copy;
        copyTarget.clip = RECT{0, 0, width, rows};
        const BlitSource fromCopy{&copyTarget, 0, 0, source.bkColor};
        const RECT band{rect.left, rect.top + top, rect.right, rect.top + top + rows};
        RopRect(dc, target, band, rop3, brush, &fromCopy);
    }
    GivePixels(pixels, count);
    return done;
}

} // namespace

void CopyOntoWindow(const DrawTarget& target, const Canvas& canvas, const RECT& rect,
                    const Canvas& from, const BlitSource& source);

void RopRect(DC* dc, const DrawTarget& target, const RECT& rect, uint8_t rop3,
             const RealizedBrush& brush, const BlitSource* source) {
    Canvas canvas = CanvasOf(target);
    if (!canvas.ops || rect.left >= rect.right || rect.top >= rect.bottom) return;
    RopMasks masks = MasksOf(rop3);
    bool usesSource = UsesSource(rop3) && source;
    bool usesPattern = UsesPattern(rop3) && !brush.null;
    if (UsesPattern(rop3) && brush.null) return; // a null brush paints nothing

    if (!usesSource && (!usesPattern || brush.solid)) {
        uint32_t p = usesPattern ? brush.word : 0;
        SolidAndXor(target, canvas, rect, Eval2(masks.andTable, p, 0), Eval2(masks.xorTable, p, 0));
        return;
    }
    if (usesSource && source->target->hooks && source->target->hooks->readInto &&
        ReadStraight(dc, target, canvas, rect, rop3, brush, *source))
        return;
    Canvas from;
    if (usesSource) {
        from = CanvasOf(*source->target);
        if (!from.ops) return;
        RECT read{source->sx, source->sy, source->sx + (rect.right - rect.left),
                  source->sy + (rect.bottom - rect.top)};
        BeginWrite(*source->target, read); // fetches a screen kept elsewhere
    }
    BeginWrite(target, rect);
    if (usesSource && !usesPattern && rop3 == 0xCC && from.ops == canvas.ops) {
        if (canvas.ops == &kFormat32 && target.hooks && target.hooks->afterWrite &&
            from.bits != canvas.bits) {
            // Onto a window or the screen: only what changed is reported, so only that is
            // presented or written back.
            CopyOntoWindow(target, canvas, rect, from, *source);
            return;
        }
        canvas.ops->copyRect(canvas, rect, from, source->sx, source->sy);
        EndWrite(target, rect);
        return;
    }
    if (canvas.ops == &kFormat32) {
        if (usesSource && from.ops == &kFormat32 && from.bits != canvas.bits &&
            (!usesPattern || brush.solid)) {
            SourceRows32(canvas, rect, from, source->sx, source->sy,
                         InSource(masks, usesPattern ? brush.word : 0));
            EndWrite(target, rect);
            return;
        }
        if (!usesSource && usesPattern && !brush.solid) {
            PatternRows32(canvas, rect, brush, InPattern(masks));
            EndWrite(target, rect);
            return;
        }
    }
    int width = rect.right - rect.left, rows = rect.bottom - rect.top;
    std::vector<uint32_t> dst(width), src(width, 0), pat(width, usesPattern ? brush.word : 0);
    bool upward = usesSource && from.bits == canvas.bits && rect.top > source->sy;
    for (int i = 0; i < rows; ++i) {
        int k = upward ? rows - 1 - i : i;
        int y = rect.top + k;
        if (usesSource) {
            from.ops->readRow(from, source->sx, source->sy + k, width, src.data());
            ConvertSource(src.data(), width, from.ops, canvas.ops, source->bkColor, dc->textColor,
                          dc->bkColor);
        }
        if (usesPattern && !brush.solid) PatternRow(brush, rect.left, y, width, pat.data());
        canvas.ops->readRow(canvas, rect.left, y, width, dst.data());
        if (!usesPattern || brush.solid) {
            // One operand varies: the masks are linear in it, m(s) = (s & k) ^ m(0).
            uint32_t a0 = Eval2(masks.andTable, pat[0], 0), x0 = Eval2(masks.xorTable, pat[0], 0);
            uint32_t ak = a0 ^ Eval2(masks.andTable, pat[0], ~0u);
            uint32_t xk = x0 ^ Eval2(masks.xorTable, pat[0], ~0u);
            for (int x = 0; x < width; ++x)
                dst[x] = (dst[x] & ((src[x] & ak) ^ a0)) ^ ((src[x] & xk) ^ x0);
        } else if (!usesSource) {
            uint32_t a0 = Eval2(masks.andTable, 0, 0), x0 = Eval2(masks.xorTable, 0, 0);
            uint32_t ak = a0 ^ Eval2(masks.andTable, ~0u, 0);
            uint32_t xk = x0 ^ Eval2(masks.xorTable, ~0u, 0);
            for (int x = 0; x < width; ++x)
                dst[x] = (dst[x] & ((pat[x] & ak) ^ a0)) ^ ((pat[x] & xk) ^ x0);
        } else {
            for (int x = 0; x < width; ++x)
                dst[x] = (dst[x] & Eval2(masks.andTable, pat[x], src[x])) ^
                         Eval2(masks.xorTable, pat[x], src[x]);
        }
        canvas.ops->writeRow(canvas, rect.left, y, width, dst.data());
    }
    EndWrite(target, rect);
}

MixMasks MixMasksOf(uint32_t word, int rop2) {
    const RopMasks& masks = MasksOf(Rop3FromRop2(rop2));
    return {Eval2(masks.andTable, word, 0), Eval2(masks.xorTable, word, 0)};
}

// ---- Copies kept in reused buffers ----
//
// The clock makes the same bitmap every second, copies its saved background over all of it,
// draws the face and deletes it; the pool hands the next one the same buffer. When that buffer
// still holds the background as it was (nothing but reported drawing touched either since),
// only the drawn parts need copying again.

namespace {

struct KeptCopy {
    const uint32_t* buffer = nullptr;
    CopyRecord record;
};
// A few buffers in the pool at a time; the oldest record goes first. Never destroyed: bitmaps
// may still be deleted by other static destructors at exit.
constexpr size_t kMaxKeptCopies = 8;
std::vector<KeptCopy>& keptCopies = *new std::vector<KeptCopy>;
uint64_t lastCopyId = 0;

uint64_t OtherUses(const Bitmap& bitmap) {
    return bitmap.uses - bitmap.drawingUses;
}

} // namespace

void NoteTargetWrite() {
    ++targetWrites;
}

void CopyOntoWindow(const DrawTarget& target, const Canvas& canvas, const RECT& rect,
                    const Canvas& from, const BlitSource& source) {
    // A bitmap known as a copy of another, copied whole onto a window (no screen: its reads
    // write the surface too).
    const Bitmap* bitmap = source.target->bitmap;
    const CopyRecord* record = bitmap ? bitmap->copyRecord.get() : nullptr;
    const bool recorded = record && OtherUses(*bitmap) == record->ownOtherUses &&
                          !target.hooks->beforeRead && source.sx == 0 && source.sy == 0 &&
                          rect.right - rect.left == bitmap->width &&
                          rect.bottom - rect.top == bitmap->height;
    LastCopyOntoWindow& last = lastCopyOntoWindow;
    RowsToCompare compare;
    if (recorded && last.valid && last.targetWrites == targetWrites &&
        last.bits == target.surface->bits && last.stride == target.surface->stride &&
        last.width == target.surface->width && last.height == target.surface->height &&
        EqualRect(&last.rect, &rect) && SameSource(last.record, *record)) {
        compare.before = &last.record;
        compare.now = record;
    }
    CopyChanged32(target, canvas, rect, from, source.sx, source.sy, compare);
    last.valid = recorded;
    if (!recorded) return;
    last.bits = target.surface->bits;
    last.stride = target.surface->stride;
    last.width = target.surface->width;
    last.height = target.surface->height;
    last.rect = rect;
    last.record = *record;
    last.targetWrites = targetWrites;
}

void ForgetKeptCopy(const uint32_t* buffer) {
    std::erase_if(keptCopies, [buffer](const KeptCopy& k) { return k.buffer == buffer; });
}

CopyRecord* RowRecordOf(Bitmap* bitmap) {
    CopyRecord* record = bitmap->copyRecord.get();
    if (record && record->writtenLeft.empty()) {
        record->writtenLeft.assign(static_cast<size_t>(record->height), record->width);
        record->writtenRight.assign(static_cast<size_t>(record->height), 0);
    }
    return record;
}

void NoteBitmapWrite(Bitmap* bitmap, const RECT& rect) {
    ++bitmap->writeStamp;
    // Kept by row, so that a thin slanted shape (a clock hand, drawn run by run or span by
    // span) costs only its own columns of each row, not its bounding rectangle.
    CopyRecord* record = RowRecordOf(bitmap);
    if (!record) return;
    const int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, record->height);
    for (int y = top; y < bottom; ++y) record->NoteRow(y, rect.left, rect.right);
}

// Copies the whole of `source` onto `fresh` (a new bitmap of the same size whose buffer may
// come from the pool, not cleared yet) and starts the record of what `fresh` holds.
void CopyWholeBitmap(Bitmap* fresh, Bitmap* source) {
    const uint32_t* buffer = fresh->pixels.get();
    auto kept = std::find_if(keptCopies.begin(), keptCopies.end(),
                             [buffer](const KeptCopy& k) { return k.buffer == buffer; });
    if (!source->copyId) source->copyId = ++lastCopyId;
    const Canvas to = CanvasOf(DrawTarget{&fresh->surface});
    const Canvas from = CanvasOf(DrawTarget{&source->surface});
    const RECT whole{0, 0, fresh->width, fresh->height};
    if (kept != keptCopies.end() && kept->record.sourceId == source->copyId &&
        kept->record.sourceStamp == source->writeStamp &&
        kept->record.sourceOtherUses == OtherUses(*source) && kept->record.width == fresh->width &&
        kept->record.height == fresh->height) {
        const CopyRecord& record = kept->record;
        for (size_t y = 0; y < record.writtenLeft.size(); ++y) {
            const int left = std::max(record.writtenLeft[y], 0);
            const int right = std::min(record.writtenRight[y], fresh->width);
            if (left >= right) continue;
            const LONG row = static_cast<LONG>(y);
            CopyRect32(to, RECT{left, row, right, row + 1}, from, left, row);
        }
    } else {
        CopyRect32(to, whole, from, 0, 0);
    }
    if (kept != keptCopies.end()) keptCopies.erase(kept);
    auto record = std::make_unique<CopyRecord>();
    record->sourceId = source->copyId;
    record->sourceStamp = source->writeStamp;
    record->sourceOtherUses = OtherUses(*source);
    record->ownOtherUses = OtherUses(*fresh);
    record->width = fresh->width;
    record->height = fresh->height;
    fresh->copyRecord = std::move(record);
    ++fresh->writeStamp;
}

} // namespace plat::gdi

void plat::SurfaceChangedOutsideGdi() {
    plat::gdi::NoteTargetWrite();
}

plat::gdi::Bitmap::~Bitmap() {
    // The buffer goes back to the pool as it is: what it holds stays known if every use since
    // the copy was reported drawing.
    if (!pixels) return;
    ForgetKeptCopy(pixels.get());
    if (!copyRecord || bitsExposed || OtherUses(*this) != copyRecord->ownOtherUses) return;
    if (keptCopies.size() == kMaxKeptCopies) keptCopies.erase(keptCopies.begin());
    keptCopies.push_back(KeptCopy{pixels.get(), std::move(*copyRecord)});
}

namespace plat::gdi {

void SolidMix(const DrawTarget& target, const RECT& rect, uint32_t word, int rop2) {
    Canvas canvas = CanvasOf(target);
    if (!canvas.ops || rect.left >= rect.right || rect.top >= rect.bottom) return;
    MixMasks masks = MixMasksOf(word, rop2);
    SolidAndXor(target, canvas, rect, masks.andMask, masks.xorMask);
}

} // namespace plat::gdi

using namespace plat::gdi;

namespace {

// Normalises a negative extent the way Windows does: the rectangle is mirrored about the given
// point, which stays inside it ((6, -3) covers 4 to 6), and a source moves with it.
void Normalize(int& x, int& width, int* sx) {
    if (width < 0) {
        const long long shift = static_cast<long long>(width) + 1;
        long long moved = static_cast<long long>(x) + shift;
        if (moved < INT32_MIN) moved = INT32_MIN;
        width = static_cast<int>(static_cast<long long>(x) + 1 - moved);
        x = static_cast<int>(moved);
        if (sx) *sx = static_cast<int>(std::max<long long>(INT32_MIN, *sx + shift));
    }
}

} // namespace

extern "C" {

BOOL WINAPI PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
    DC* dc = LookupDC(handle);
    if (!dc) return FALSE;
    uint8_t rop3 = static_cast<uint8_t>(rop >> 16);
    if (UsesSource(rop3)) return FALSE;
    Normalize(x, width, nullptr);
    Normalize(y, height, nullptr);
    // Black over a bitmap that is black all over: nothing to write, and a fresh bitmap's pages
    // are first touched by whatever really fills it.
    if (rop3 == 0x00 && dc->isMemory && dc->bitmap && dc->bitmap->untouched) return TRUE;
    DrawTarget target = TargetOf(dc);
    RECT rect;
    if (!ClipToDevice(target, x, y, static_cast<long long>(x) + width,
                      static_cast<long long>(y) + height, &rect))
        return TRUE;
    RopRect(dc, target, rect, rop3, RealizeBrush(dc, dc->brush, target), nullptr);
    return TRUE;
}

BOOL WINAPI BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sx,
                   int sy, DWORD rop) {
    DC* dc = LookupDC(destHandle);
    if (!dc) return FALSE;
    uint8_t rop3 = static_cast<uint8_t>(rop >> 16);
    if (!UsesSource(rop3)) return PatBlt(destHandle, x, y, width, height, rop);
    DC* sourceDC = LookupDC(sourceHandle);
    if (!sourceDC || (!sourceDC->isMemory && sourceDC->target.unreadable)) return FALSE;
    Normalize(x, width, &sx);
    Normalize(y, height, &sy);
    DrawTarget source = TargetOf(sourceDC);
    Bitmap* fresh = dc->isMemory ? dc->bitmap : nullptr;
    bool wholeOverFresh = false;
    if (fresh && fresh->clearPending && rop3 == 0xCC && sourceDC != dc && x == 0 && y == 0 &&
        width >= fresh->width && height >= fresh->height) {
        // A plain copy from elsewhere over the whole of a fresh bitmap: its old contents are
        // never seen, so it need not be cleared first.
        long long left = static_cast<long long>(sx) + source.origin.x;
        long long top = static_cast<long long>(sy) + source.origin.y;
        if (left >= source.clip.left && top >= source.clip.top &&
            left + fresh->width <= source.clip.right && top + fresh->height <= source.clip.bottom) {
            fresh->clearPending = false;
            wholeOverFresh = left == 0 && top == 0;
        }
    }
    DrawTarget target = TargetOf(dc);
    Bitmap* from = source.bitmap;
    if (wholeOverFresh && from && target.bitmap == fresh && !fresh->bitsExposed &&
        !from->bitsExposed && from->width == fresh->width && from->height == fresh->height) {
        // One colour bitmap over the whole of another of its size (the clock's face made over
        // its saved background): only what is not there already is copied.
        CopyWholeBitmap(fresh, from);
        return TRUE;
    }

    // The source rectangle in the source's device coordinates, clipped to what it holds; the
    // destination shrinks with it, then is clipped itself, which moves the source again.
    long long srcLeft = static_cast<long long>(sx) + source.origin.x;
    long long srcTop = static_cast<long long>(sy) + source.origin.y;
    long long dstLeft = static_cast<long long>(x) + target.origin.x;
    long long dstTop = static_cast<long long>(y) + target.origin.y;
    long long w = width, h = height;
    auto trim = [&](long long& a, long long& b, long long& extent, long long low, long long high) {
        if (a < low) {
            long long cut = low - a;
            a += cut;
            b += cut;
            extent -= cut;
        }
        if (a + extent > high) extent = high - a;
    };
    trim(srcLeft, dstLeft, w, source.clip.left, source.clip.right);
    trim(srcTop, dstTop, h, source.clip.top, source.clip.bottom);
    trim(dstLeft, srcLeft, w, target.clip.left, target.clip.right);
    trim(dstTop, srcTop, h, target.clip.top, target.clip.bottom);
    if (w <= 0 || h <= 0) return TRUE;

    RECT rect{static_cast<LONG>(dstLeft), static_cast<LONG>(dstTop), static_cast<LONG>(dstLeft + w),
              static_cast<LONG>(dstTop + h)};
    BlitSource blit{&source, static_cast<int>(srcLeft), static_cast<int>(srcTop),
                    sourceDC->bkColor};
    RopRect(dc, target, rect, rop3, RealizeBrush(dc, dc->brush, target), &blit);
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF color) {
    DC* dc = LookupDC(handle);
    if (!dc || (!dc->isMemory && dc->target.unreadable)) return CLR_INVALID;
    DrawTarget target = TargetOf(dc);
    Canvas canvas = CanvasOf(target);
    RECT rect;
    if (!canvas.ops || !ClipToDevice(target, x, y, static_cast<long long>(x) + 1,
                                     static_cast<long long>(y) + 1, &rect))
        return CLR_INVALID;
    uint32_t word = canvas.ops->fromColor(color & 0x00FFFFFF);
    BeginWrite(target, rect);
    canvas.ops->writeRow(canvas, rect.left, rect.top, 1, &word);
    EndWrite(target, rect);
    return canvas.ops->toColor(word);
}

COLORREF WINAPI GetPixel(HDC handle, int x, int y) {
    DC* dc = LookupDC(handle);
    if (!dc || (!dc->isMemory && dc->target.unreadable)) return CLR_INVALID;
    DrawTarget target = TargetOf(dc);
    Canvas canvas = CanvasOf(target);
    RECT rect;
    if (!canvas.ops || !ClipToDevice(target, x, y, static_cast<long long>(x) + 1,
                                     static_cast<long long>(y) + 1, &rect))
        return CLR_INVALID;
    BeginWrite(target, rect); // reads only: fetches the pixel, reports no change
    uint32_t word = 0;
    canvas.ops->readRow(canvas, rect.left, rect.top, 1, &word);
    return canvas.ops->toColor(word);
}

} // extern "C"

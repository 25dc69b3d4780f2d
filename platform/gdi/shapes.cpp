// shapes.cpp: Rectangle, Polygon, MoveToEx and LineTo with the current pen, brush and mix mode,
// and the mask painting the text files use. Lines are one pixel wide whatever the pen width
// (cosmetic); fills sample pixel centres with the top-left rule, so shared edges of adjacent
// shapes are painted once. Limits: no wide, dashed or geometric pens, no curves.
#include "gdi/gdi_private.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace plat::gdi {
namespace {

bool PenVisible(const DC* dc) {
    return dc->pen && dc->pen->style != PS_NULL;
}

// Solid spans of one and/xor pair straight into a memory bitmap's 32-bit pixels, each row's
// written columns noted as it goes. A hand's edges and fill are hundreds of spans a few pixels
// long, too short to pay an indirect call and a general rectangle note each. Rows and columns
// must already be clipped to the bitmap.
class DirectSpans {
  public:
    DirectSpans(const Canvas& canvas, Bitmap* bitmap, MixMasks masks)
        : bits_(canvas.bits), stride_(canvas.stride), andMask_(masks.andMask & 0x00FFFFFF),
          xorMask_(masks.xorMask & 0x00FFFFFF), bitmap_(bitmap),
          record_(bitmap ? RowRecordOf(bitmap) : nullptr) {}
    DirectSpans(const DirectSpans&) = delete;
    DirectSpans& operator=(const DirectSpans&) = delete;
    ~DirectSpans() {
        if (written_ && bitmap_) ++bitmap_->writeStamp;
    }

    // Columns [left, right) of row y.
    void Row(int y, int left, int right) {
        auto* row = reinterpret_cast<uint32_t*>(bits_ + y * stride_);
        if (andMask_ == 0)
            for (int x = left; x < right; ++x) row[x] = xorMask_;
        else
            for (int x = left; x < right; ++x) row[x] = (row[x] & andMask_) ^ xorMask_;
        written_ = true;
        if (record_ && y < record_->height) record_->NoteRow(y, left, right);
    }
    void Rect(const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) Row(y, r.left, r.right);
    }

  private:
    uint8_t* bits_;
    ptrdiff_t stride_;
    uint32_t andMask_, xorMask_;
    Bitmap* bitmap_;
    CopyRecord* record_;
    bool written_ = false;
};

// Calls `run(rect)` for each straight run of a cosmetic line from (x0, y0) towards (x1, y1),
// the last point excluded, in device rectangles inside `clip` (ox, oy: the start in device
// coordinates). The pixel at step i of the major axis sits at the minor offset nearest the
// true line; where the line passes exactly between two pixels the one with the smaller minor
// coordinate (above, or to the left) is lit, as GDI does. Only steps inside the clip are
// visited, so a line of any length costs no more than the clip is wide. The offset is kept
// as a quotient and remainder that each step advances, so no step divides.
template <class Run>
void ForEachLineRun(long long ox, long long oy, long long dx, long long dy, const RECT& clip,
                    Run run) {
    long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    long long steps = std::max(adx, ady);
    if (steps == 0) return;
    bool xMajor = adx >= ady;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    long long minorDelta = xMajor ? ady : adx;
    bool minorUp = (xMajor ? sy : sx) < 0; // the minor coordinate falls along the line
    long long first = 0, last = steps - 1;
    auto limit = [&](long long start, int dir, long long low, long long high) {
        // Steps i with low <= start + dir * i < high.
        if (dir > 0) {
            first = std::max(first, low - start);
            last = std::min(last, high - 1 - start);
        } else {
            first = std::max(first, start - (high - 1));
            last = std::min(last, start - low);
        }
    };
    if (xMajor)
        limit(ox, sx, clip.left, clip.right);
    else
        limit(oy, sy, clip.top, clip.bottom);
    if (first > last) return;

    // Offset(i) = floor((2 i m + steps - bias) / (2 steps)), bias 1 unless the minor
    // coordinate falls: the rounding above. Only a start beyond 2^62 needs wider arithmetic.
    const long long twiceSteps = 2 * steps, twiceDelta = 2 * minorDelta;
    const long long bias = minorUp ? 0 : 1;
    long long offset = 0, remainder = 0, product = 0;
    if (!__builtin_mul_overflow(first, twiceDelta, &product)) {
        product += steps - bias;
        offset = product / twiceSteps;
        remainder = product % twiceSteps;
    } else {
        unsigned __int128 wide =
            static_cast<unsigned __int128>(first) * static_cast<unsigned long long>(twiceDelta) +
            static_cast<unsigned long long>(steps - bias);
        offset = static_cast<long long>(wide / static_cast<unsigned long long>(twiceSteps));
        remainder = static_cast<long long>(wide % static_cast<unsigned long long>(twiceSteps));
    }
    const long long minorLow = xMajor ? clip.top : clip.left;
    const long long minorHigh = xMajor ? clip.bottom : clip.right;
    const long long minorStart = xMajor ? oy : ox, majorStart = xMajor ? ox : oy;
    const int minorDir = xMajor ? sy : sx, majorDir = xMajor ? sx : sy;
    long long runStart = first;
    for (long long i = first; i <= last; ++i) {
        bool ends = i == last;
        long long nextOffset = offset, nextRemainder = remainder + twiceDelta;
        if (nextRemainder >= twiceSteps) {
            nextRemainder -= twiceSteps;
            ++nextOffset;
        }
        if (!ends && nextOffset == offset) {
            remainder = nextRemainder;
            continue;
        }
        long long minor = minorStart + minorDir * offset;
        if (minor >= minorLow && minor < minorHigh) {
            long long a = majorStart + majorDir * runStart, b = majorStart + majorDir * i;
            LONG low = static_cast<LONG>(std::min(a, b)),
                 high = static_cast<LONG>(std::max(a, b) + 1);
            LONG at = static_cast<LONG>(minor);
            run(xMajor ? RECT{low, at, high, at + 1} : RECT{at, low, at + 1, high});
        }
        offset = nextOffset;
        remainder = nextRemainder;
        runStart = i + 1;
    }
}

// Paints a cosmetic line with the DC's pen and mix mode, run by run, under one bracket of the
// target's hooks around the pixels it changes.
void DrawLine(DC* dc, const DrawTarget& target, long long x0, long long y0, long long x1,
              long long y1) {
    Canvas canvas = CanvasOf(target);
    if (!canvas.ops || !PenVisible(dc)) return;
    const long long ox = x0 + target.origin.x, oy = y0 + target.origin.y;
    const long long dx = x1 - x0, dy = y1 - y0;
    RECT bounds{0, 0, 0, 0};
    if (target.hooks) {
        bool any = false;
        ForEachLineRun(ox, oy, dx, dy, target.clip, [&](const RECT& r) {
            if (!any) {
                bounds = r;
                any = true;
                return;
            }
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        });
        if (!any) return;
        BeginWrite(target, bounds);
    }
    MixMasks masks = MixMasksOf(canvas.ops->fromColor(dc->pen->color), dc->rop2);
    if (!target.hooks && canvas.ops == &kFormat32) {
        DirectSpans spans(canvas, target.bitmap, masks);
        ForEachLineRun(ox, oy, dx, dy, target.clip, [&](const RECT& r) { spans.Rect(r); });
        return;
    }
    ForEachLineRun(ox, oy, dx, dy, target.clip, [&](const RECT& r) {
        canvas.ops->solidRect(canvas, r, masks.andMask, masks.xorMask);
        if (!target.hooks) EndWrite(target, r); // a memory bitmap notes each run
    });
    if (target.hooks) EndWrite(target, bounds);
}

// The closed outline of a polygon with the DC's pen. On a memory bitmap all its edges share
// one set of masks and one span writer; elsewhere each edge is a line of its own.
void DrawOutline(DC* dc, const DrawTarget& target, const POINT* points, int count) {
    Canvas canvas = CanvasOf(target);
    if (!canvas.ops || !PenVisible(dc)) return;
    if (target.hooks || canvas.ops != &kFormat32) {
        for (int i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            DrawLine(dc, target, a.x, a.y, b.x, b.y);
        }
        return;
    }
    DirectSpans spans(canvas, target.bitmap,
                      MixMasksOf(canvas.ops->fromColor(dc->pen->color), dc->rop2));
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        ForEachLineRun(static_cast<long long>(a.x) + target.origin.x,
                       static_cast<long long>(a.y) + target.origin.y,
                       static_cast<long long>(b.x) - a.x, static_cast<long long>(b.y) - a.y,
                       target.clip, [&](const RECT& r) { spans.Rect(r); });
    }
}

// An edge of a polygon as it crosses the rows from its top vertex to just above its bottom one
// (the top-left rule). On row y its crossing is the first pixel column at or right of it,
// ceil(num / den) with num = x0 (y1 - y0) + (y - y0) (x1 - x0) and den = y1 - y0: pixel
// centres sit on integer coordinates, so a pixel exactly on a left edge is inside and one
// exactly on a right edge outside. The quotient and remainder are worked out once, exactly
// (in 128 bits only where the coordinates are beyond 2^29), then advanced row by row.
struct EdgeWalk {
    long long top = 0, bottom = 0; // rows [top, bottom)
    int winding = 0;
    long long column = 0;        // ceil(num / den) on the current row
    long long remainder = 0;     // column * den - num, in [0, den)
    long long den = 0;           // y1 - y0 > 0
    long long stepColumns = 0;   // floor((x1 - x0) / den)
    long long stepRemainder = 0; // (x1 - x0) - stepColumns * den, in [0, den)

    void Start(const POINT& a, const POINT& b, long long row, bool narrow) {
        bool down = a.y < b.y;
        const POINT& from = down ? a : b;
        const POINT& to = down ? b : a;
        top = from.y;
        bottom = to.y;
        winding = down ? 1 : -1;
        den = bottom - top;
        long long dx = static_cast<long long>(to.x) - from.x;
        stepColumns = dx / den;
        stepRemainder = dx % den;
        if (stepRemainder < 0) {
            stepRemainder += den;
            --stepColumns;
        }
        row = std::max(row, top);
        if (narrow)
            Place<long long>(from.x, row - top, dx);
        else
            Place<__int128>(from.x, row - top, dx);
    }
    template <class Wide> void Place(long long x0, long long rows, long long dx) {
        Wide num = static_cast<Wide>(x0) * den + static_cast<Wide>(rows) * dx;
        Wide q = num / den, r = num % den; // truncated: q is the ceiling unless r > 0
        if (r > 0) {
            ++q;
            r -= den;
        }
        column = static_cast<long long>(q);
        remainder = static_cast<long long>(-r);
    }
    void Step() {
        column += stepColumns;
        remainder -= stepRemainder;
        if (remainder < 0) {
            remainder += den;
            ++column;
        }
    }
};

// Coordinates up to 2^29 keep the products of an edge's first crossing in 64 bits.
constexpr long long kNarrowCoordinate = 1LL << 29;

void FillPolygon(DC* dc, const DrawTarget& target, const POINT* points, int count) {
    RealizedBrush brush = RealizeBrush(dc, dc->brush, target);
    if (brush.null) return;
    long long minY = points[0].y, maxY = points[0].y, minX = points[0].x, maxX = points[0].x;
    for (int i = 1; i < count; ++i) {
        minY = std::min<long long>(minY, points[i].y);
        maxY = std::max<long long>(maxY, points[i].y);
        minX = std::min<long long>(minX, points[i].x);
        maxX = std::max<long long>(maxX, points[i].x);
    }
    RECT bounds;
    if (!ClipToDevice(target, minX, minY, maxX, maxY, &bounds)) return;
    const bool narrow = std::max({-minX, maxX, -minY, maxY}) <= kNarrowCoordinate;
    uint8_t rop3 = Rop3FromRop2(dc->rop2);
    // A solid brush on a target without hooks (a memory bitmap) takes one and/xor pair for
    // every span; others go through the raster operation, span by span.
    Canvas canvas = CanvasOf(target);
    const bool direct = brush.solid && !target.hooks && canvas.ops;
    const MixMasks masks = direct ? MixMasksOf(brush.word, dc->rop2) : MixMasks{};
    std::optional<DirectSpans> spans;
    if (direct && canvas.ops == &kFormat32) spans.emplace(canvas, target.bitmap, masks);
    struct Crossing {
        long long x;
        int winding;
    };
    constexpr int kLocal = 16;
    EdgeWalk localEdges[kLocal];
    Crossing localCrossings[kLocal];
    std::vector<EdgeWalk> spillEdges;
    std::vector<Crossing> spillCrossings;
    EdgeWalk* edges = localEdges;
    Crossing* crossings = localCrossings;
    if (count > kLocal) {
        spillEdges.resize(count);
        spillCrossings.resize(count);
        edges = spillEdges.data();
        crossings = spillCrossings.data();
    }
    const long long firstRow = static_cast<long long>(bounds.top) - target.origin.y; // logical
    const long long endRow = static_cast<long long>(bounds.bottom) - target.origin.y;
    int edgeCount = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        if (a.y == b.y || std::max(a.y, b.y) <= firstRow || std::min(a.y, b.y) >= endRow) continue;
        edges[edgeCount++].Start(a, b, firstRow, narrow);
    }
    for (long long y = firstRow; y < endRow; ++y) {
        int found = 0;
        for (int i = 0; i < edgeCount; ++i) {
            EdgeWalk& edge = edges[i];
            if (y < edge.top || y >= edge.bottom) continue;
            crossings[found++] = {edge.column, edge.winding};
            edge.Step();
        }
        // A handful a row (two for a convex shape): insertion beats a general sort. Crossings
        // at the same column bound nothing between them, so their order does not matter.
        for (int i = 1; i < found; ++i) {
            const Crossing c = crossings[i];
            int k = i;
            for (; k > 0 && crossings[k - 1].x > c.x; --k) crossings[k] = crossings[k - 1];
            crossings[k] = c;
        }
        int winding = 0;
        for (int k = 0; k + 1 < found; ++k) {
            winding += dc->polyFillMode == WINDING ? crossings[k].winding : 1;
            bool inside = dc->polyFillMode == WINDING ? winding != 0 : (winding & 1);
            if (!inside) continue;
            if (spans) {
                // The row is inside the clip already; only the columns need clipping.
                const long long left =
                    std::max<long long>(crossings[k].x + target.origin.x, target.clip.left);
                const long long right =
                    std::min<long long>(crossings[k + 1].x + target.origin.x, target.clip.right);
                if (left < right)
                    spans->Row(static_cast<int>(y + target.origin.y), static_cast<int>(left),
                               static_cast<int>(right));
                continue;
            }
            RECT span;
            if (!ClipToDevice(target, crossings[k].x, y, crossings[k + 1].x, y + 1, &span))
                continue;
            if (direct) {
                canvas.ops->solidRect(canvas, span, masks.andMask, masks.xorMask);
                EndWrite(target, span);
            } else {
                RopRect(dc, target, span, rop3, brush, nullptr);
            }
        }
    }
}

// Narrows a device rectangle by an optional further clip in logical coordinates; false when
// nothing is left.
bool ClipToExtra(const DrawTarget& target, const RECT* extraClip, RECT* area) {
    if (!extraClip) return true;
    RECT extra;
    if (!ClipToDevice(target, extraClip->left, extraClip->top, extraClip->right, extraClip->bottom,
                      &extra))
        return false;
    area->left = std::max(area->left, extra.left);
    area->top = std::max(area->top, extra.top);
    area->right = std::min(area->right, extra.right);
    area->bottom = std::min(area->bottom, extra.bottom);
    return area->left < area->right && area->top < area->bottom;
}

} // namespace

void PaintMask(DC* dc, int x, int y, int width, int height, const uint8_t* mask, int maskStride,
               COLORREF color, const RECT* extraClip) {
    if (!dc || !mask || width <= 0 || height <= 0 || maskStride * 8 < width) return;
    DrawTarget target = TargetOf(dc);
    Canvas canvas = CanvasOf(target);
    RECT area;
    if (!canvas.ops || !ClipToDevice(target, x, y, static_cast<long long>(x) + width,
                                     static_cast<long long>(y) + height, &area))
        return;
    if (!ClipToExtra(target, extraClip, &area)) return;
    uint32_t word = canvas.ops->fromColor(color & 0x00FFFFFF);
    long long maskLeft = static_cast<long long>(x) + target.origin.x;
    long long maskTop = static_cast<long long>(y) + target.origin.y;
    BeginWrite(target, area);
    if (canvas.ops == &kFormat32) {
        // Straight into the pixels: the set bits take the colour, the others are left alone.
        for (int dy = area.top; dy < area.bottom; ++dy) {
            const uint8_t* bits = mask + (dy - maskTop) * maskStride;
            auto* row = reinterpret_cast<uint32_t*>(canvas.bits + dy * canvas.stride);
            for (long long dx = area.left, mx = area.left - maskLeft; dx < area.right; ++dx, ++mx) {
                if ((bits[mx >> 3] >> (7 - (mx & 7))) & 1) row[dx] = word;
            }
        }
        EndWrite(target, area);
        return;
    }
    // Pieces of a row at a time through a buffer on the stack: glyphs are small.
    constexpr int kPiece = 256;
    uint32_t row[kPiece];
    for (int dy = area.top; dy < area.bottom; ++dy) {
        const uint8_t* bits = mask + (dy - maskTop) * maskStride;
        for (int left = area.left; left < area.right; left += kPiece) {
            int span = std::min(kPiece, static_cast<int>(area.right - left));
            canvas.ops->readRow(canvas, left, dy, span, row);
            for (int i = 0; i < span; ++i) {
                long long mx = left + i - maskLeft;
                if ((bits[mx >> 3] >> (7 - (mx & 7))) & 1) row[i] = word;
            }
            canvas.ops->writeRow(canvas, left, dy, span, row);
        }
    }
    EndWrite(target, area);
}

void FillSolid(DC* dc, const RECT& logical, COLORREF color, const RECT* extraClip) {
    if (!dc) return;
    DrawTarget target = TargetOf(dc);
    RECT area;
    if (!ClipToDevice(target, logical.left, logical.top, logical.right, logical.bottom, &area))
        return;
    if (!ClipToExtra(target, extraClip, &area)) return;
    Canvas canvas = CanvasOf(target);
    if (!canvas.ops) return;
    SolidMix(target, area, canvas.ops->fromColor(color & 0x00FFFFFF), R2_COPYPEN);
}

} // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(handle);
    if (!dc) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom) return TRUE;
    DrawTarget target = TargetOf(dc);
    Canvas canvas = CanvasOf(target);
    if (!canvas.ops) return TRUE;
    long long l = left, t = top, r = right, b = bottom;
    bool pen = PenVisible(dc);
    // Interior: inside the outline; without a pen Windows fills one pixel short on the right
    // and bottom.
    RealizedBrush brush = RealizeBrush(dc, dc->brush, target);
    if (!brush.null) {
        RECT inner;
        bool some = pen ? ClipToDevice(target, l + 1, t + 1, r - 1, b - 1, &inner)
                        : ClipToDevice(target, l, t, r - 1, b - 1, &inner);
        if (some) RopRect(dc, target, inner, Rop3FromRop2(dc->rop2), brush, nullptr);
    }
    if (!pen) return TRUE;
    // Outline: every pixel exactly once, so an inverting mix drawn twice restores the pixels.
    uint32_t word = canvas.ops->fromColor(dc->pen->color);
    long long edges[4][4] = {
        {l, t, r, t + 1},         // top row
        {l, b - 1, r, b},         // bottom row
        {l, t + 1, l + 1, b - 1}, // left column between them
        {r - 1, t + 1, r, b - 1}, // right column between them
    };
    int edgeCount = 4;
    if (b - t == 1) edgeCount = 1; // one row: the top row is all of it
    for (int i = 0; i < edgeCount; ++i) {
        if (i == 3 && r - l == 1) break; // one column: left and right coincide
        RECT device;
        if (ClipToDevice(target, edges[i][0], edges[i][1], edges[i][2], edges[i][3], &device))
            SolidMix(target, device, word, dc->rop2);
    }
    return TRUE;
}

BOOL WINAPI Polygon(HDC handle, const POINT* points, int count) {
    DC* dc = LookupDC(handle);
    if (!dc || !points || count < 2) return FALSE;
    DrawTarget target = TargetOf(dc);
    FillPolygon(dc, target, points, count);
    DrawOutline(dc, target, points, count);
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
    DC* dc = LookupDC(handle);
    if (!dc) return FALSE;
    if (previous) *previous = dc->currentPosition;
    dc->currentPosition = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC handle, int x, int y) {
    DC* dc = LookupDC(handle);
    if (!dc) return FALSE;
    DrawLine(dc, TargetOf(dc), dc->currentPosition.x, dc->currentPosition.y, x, y);
    dc->currentPosition = POINT{x, y};
    return TRUE;
}

} // extern "C"

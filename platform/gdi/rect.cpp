// rect.cpp: the rectangle helpers of USER32. Rectangles are right and bottom exclusive; one
// with right <= left or bottom <= top is empty. Arithmetic wraps as 32-bit values do on Windows.
#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace {
// The sum is done in uint32_t because signed overflow is undefined in C++: 0x7FFFFFFF plus 1
// becomes -2147483648.
LONG Add(LONG a, int b) {
    return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Edges are compared, not subtracted, so far-apart coordinates cannot overflow.
bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}
} // namespace

extern "C" {

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) {
    if (!rect) return FALSE;
    *rect = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL WINAPI CopyRect(LPRECT dest, const RECT* source) {
    if (!dest || !source) return FALSE;
    *dest = *source;
    return TRUE;
}

// Negative amounts shrink the rectangle, and shrinking too far leaves it inverted: {0,0,10,10}
// with dx -6 gets left 6 and right 4, which Empty reports as empty.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left = Add(rect->left, -dx);
    rect->top = Add(rect->top, -dy);
    rect->right = Add(rect->right, dx);
    rect->bottom = Add(rect->bottom, dy);
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left = Add(rect->left, dx);
    rect->top = Add(rect->top, dy);
    rect->right = Add(rect->right, dx);
    rect->bottom = Add(rect->bottom, dy);
    return TRUE;
}

BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // The overlap is built in a local before dest is written, so dest may be a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch do not intersect: {0,0,10,10} and {10,0,20,10} give left 10 and
    // right 10.
    if (Empty(*a) || Empty(*b) || Empty(r)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    if (Empty(*a) && Empty(*b)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty input must not stretch the result: {0,0,0,0} joined with {50,50,60,60} stays
    // {50,50,60,60}, where plain min and max would give {0,0,60,60}.
    if (Empty(*a)) {
        *dest = *b;
    } else if (Empty(*b)) {
        *dest = *a;
    } else {
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                     std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

// Null counts as empty and yields TRUE, unlike the FALSE other functions here return for it.
BOOL WINAPI IsRectEmpty(const RECT* rect) {
    return !rect || Empty(*rect);
}

BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

// Edges are compared as they stand, so two empty rectangles with different coordinates are
// unequal.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

} // extern "C"

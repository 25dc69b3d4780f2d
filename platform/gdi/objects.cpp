// objects.cpp: the registry of live GDI objects, stock objects, brushes, pens, DeleteObject,
// GetObjectA and GetObjectType. Limits: no hatched brushes, no geometric or dashed pens (every
// visible pen draws one pixel wide), no DC_BRUSH / DC_PEN, no palettes.
#include "gdi/gdi_private.h"

#include <cstring>
#include <new>
#include <unordered_set>

namespace plat::gdi {
namespace {

// Keeps the set of addresses that currently count as GDI handles, and makes and destroys the
// objects behind them. Creation functions fill an object in completely and then call Register, and
// the handle they return is the object's own address. Handle-taking entry points go through Lookup
// first, so a deleted or foreign handle is turned away before it is dereferenced. Select counts
// kept by Retain and Release decide whether DeleteObject frees a brush, pen or font at once or
// leaves that to the last Release. Stock objects are registered too, but are neither counted nor
// deleted.
std::unordered_set<const void*>& Registry() {
    // Built on first use, so an object registered during another file's static initialisation
    // still finds a constructed set.
    static std::unordered_set<const void*> registry;
    return registry;
}
int liveCount = 0; // registered non-stock objects plus those waiting for their last DC

Brush* MakeStockBrush(UINT style, COLORREF color) {
    auto* brush = new Brush;
    // Must be set before Register, which reads it to decide whether the object counts as live.
    brush->stock = true;
    brush->style = style;
    brush->color = color;
    Register(brush);
    return brush;
}

Pen* MakeStockPen(UINT style, COLORREF color) {
    auto* pen = new Pen;
    pen->stock = true;
    pen->style = style;
    pen->color = color;
    Register(pen);
    return pen;
}

Font* MakeStockFont(const char* face, LONG height, LONG weight, BYTE pitchAndFamily) {
    auto* font = new Font;
    font->stock = true;
    font->logfont.lfHeight = height;
    font->logfont.lfWeight = weight;
    font->logfont.lfCharSet = DEFAULT_CHARSET;
    font->logfont.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(font->logfont.lfFaceName, face, LF_FACESIZE - 1);
    Register(font);
    return font;
}

} // namespace

void Register(Object* object) {
    Registry().insert(object);
    if (!object->stock) ++liveCount;
}

void Unregister(Object* object) {
    Registry().erase(object);
}

// Compares only the pointer value, so a dead handle yields null without its memory being read.
// Handles are made from derived pointers while the set holds Object pointers, so the two match
// only while Object sits at the start of each derived type.
Object* Lookup(const void* handle) {
    if (!handle) return nullptr;
    auto& registry = Registry();
    return registry.count(handle) ? static_cast<Object*>(const_cast<void*>(handle)) : nullptr;
}

void DestroyObject(Object* object) {
    // An object deleted while selected has already left the registry, so erase finds nothing and
    // deletePending stands in for it. For example, a pen deleted while selected keeps liveCount at
    // 1 until Release comes here and lowers it to 0; either way it is counted down once.
    if (Registry().erase(object) || object->deletePending) --liveCount;
    if (object->type == ObjectType::Font) {
        auto* font = static_cast<Font*>(object);
        // The face goes back through the callback stored with it, and this has to happen before
        // the font itself is deleted.
        if (font->releaseFace && font->face) font->releaseFace(font->face);
        font->face = nullptr;
    }
    delete object;
}

void Retain(Object* object) {
    if (object) ++object->selectCount;
}

// Pairs with Retain. This call may free the object, so the caller must not use the pointer
// afterwards unless it holds another count.
void Release(Object* object) {
    if (!object) return;
    if (object->selectCount > 0) --object->selectCount;
    if (object->selectCount == 0 && object->deletePending) DestroyObject(object);
}

Bitmap* DefaultBitmap() {
    // The lambda runs once, on the first call; later calls return the same 1 by 1 monochrome
    // bitmap.
    static Bitmap* bitmap = [] {
        auto* b = new Bitmap;
        b->stock = true;
        AllocateBitmap(b, 1, 1, 1);
        Register(b);
        return b;
    }();
    return bitmap;
}

// The position in the table is the stock index, so the null entries at 9 and 15 must stay to keep
// the later fonts in place: SYSTEM_FIXED_FONT is 16 and DEFAULT_GUI_FONT is 17. The whole table is
// built on the first call, whichever index is asked for, and an index outside 0 to 17 gives null.
Object* StockObject(int index) {
    static Object* const table[] = {
        MakeStockBrush(BS_SOLID, RGB(255, 255, 255)),                             // WHITE_BRUSH
        MakeStockBrush(BS_SOLID, RGB(192, 192, 192)),                             // LTGRAY_BRUSH
        MakeStockBrush(BS_SOLID, RGB(128, 128, 128)),                             // GRAY_BRUSH
        MakeStockBrush(BS_SOLID, RGB(64, 64, 64)),                                // DKGRAY_BRUSH
        MakeStockBrush(BS_SOLID, RGB(0, 0, 0)),                                   // BLACK_BRUSH
        MakeStockBrush(BS_NULL, 0),                                               // NULL_BRUSH
        MakeStockPen(PS_SOLID, RGB(255, 255, 255)),                               // WHITE_PEN
        MakeStockPen(PS_SOLID, RGB(0, 0, 0)),                                     // BLACK_PEN
        MakeStockPen(PS_NULL, 0),                                                 // NULL_PEN
        nullptr,                                                                  // 9: none
        MakeStockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN),        // OEM_FIXED_FONT
        MakeStockFont("Courier", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN),         // ANSI_FIXED_FONT
        MakeStockFont("MS Sans Serif", 12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS), // ANSI_VAR
        MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS),          // SYSTEM_FONT
        MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS),   // DEVICE_DEFAULT_FONT
        nullptr,                                                           // DEFAULT_PALETTE
        MakeStockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN), // SYSTEM_FIXED_FONT
        MakeStockFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS), // DEFAULT_GUI
    };
    if (index < 0 || index >= static_cast<int>(sizeof table / sizeof table[0])) return nullptr;
    return table[index];
}

} // namespace plat::gdi

using namespace plat::gdi;

namespace plat {
int LiveGdiObjectCount() {
    return liveCount;
}
} // namespace plat

extern "C" {

HGDIOBJ WINAPI GetStockObject(int index) {
    return StockObject(index);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto* brush = new (std::nothrow) Brush;
    if (!brush) return nullptr;
    // Keeps the three colour bytes and drops the top one: 0x02FF8040 is stored as 0x00FF8040.
    brush->color = color & 0x00FFFFFF;
    Register(brush);
    return reinterpret_cast<HBRUSH>(brush);
}

// Copies the bitmap's pixels into the brush, so later drawing on the bitmap, or deleting it, does
// not change the pattern.
HBRUSH WINAPI CreatePatternBrush(HBITMAP handle) {
    auto* bitmap = LookupAs<Bitmap>(handle, ObjectType::Bitmap);
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    auto* brush = new (std::nothrow) Brush;
    if (!brush) return nullptr;
    brush->style = BS_PATTERN;
    brush->patternWidth = bitmap->width;
    brush->patternHeight = bitmap->height;
    brush->patternBpp = bitmap->bitsPerPixel;
    try {
        if (bitmap->bitsPerPixel == 1) {
            // Unpacks to one byte of 0 or 1 per pixel, without row padding. The leftmost pixel is
            // the highest bit: x = 10 reads byte 1 of the row, shifted right by 7 - 2 = 5.
            brush->patternMono.resize(static_cast<size_t>(bitmap->width) * bitmap->height);
            for (int y = 0; y < bitmap->height; ++y)
                for (int x = 0; x < bitmap->width; ++x)
                    brush->patternMono[static_cast<size_t>(y) * bitmap->width + x] =
                        (bitmap->mono[static_cast<size_t>(y) * bitmap->monoStride + x / 8] >>
                         (7 - x % 8)) &
                        1;
        } else {
            // Row by row through the surface: a bottom-up DIB section's rows are reversed.
            EnsureCleared(bitmap);
            brush->patternColor.clear();
            for (int y = 0; y < bitmap->height; ++y) {
                // The stride counts 32-bit pixels, not bytes, and is widened as a signed value so
                // that a negative one steps backwards through memory.
                const uint32_t* row =
                    bitmap->surface.bits + static_cast<ptrdiff_t>(y) * bitmap->surface.stride;
                brush->patternColor.insert(brush->patternColor.end(), row, row + bitmap->width);
            }
        }
    } catch (const std::bad_alloc&) {
        // The brush is not registered yet, so a plain delete is enough and liveCount is untouched.
        delete brush;
        return nullptr;
    }
    Register(brush);
    return reinterpret_cast<HBRUSH>(brush);
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* logbrush) {
    if (!logbrush) return nullptr;
    switch (logbrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(logbrush->lbColor);
    case BS_NULL: {
        auto* brush = new (std::nothrow) Brush;
        if (!brush) return nullptr;
        brush->style = BS_NULL;
        Register(brush);
        return reinterpret_cast<HBRUSH>(brush);
    }
    case BS_PATTERN:
        // For a pattern brush lbHatch carries the bitmap handle; CreatePatternBrush checks it.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(logbrush->lbHatch));
    default:
        return nullptr; // hatched and DIB pattern brushes are not provided
    }
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    // Dashed and inside-frame pens draw solid: the clock uses none of them.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    auto* pen = new (std::nothrow) Pen;
    if (!pen) return nullptr;
    // The requested style is not kept: a PS_DASH pen is stored, and later reported by GetObjectA,
    // as PS_SOLID. A negative width becomes 0.
    pen->style = style == PS_NULL ? PS_NULL : PS_SOLID;
    pen->width = width < 0 ? 0 : width;
    pen->color = color & 0x00FFFFFF;
    Register(pen);
    return reinterpret_cast<HPEN>(pen);
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
    Object* object = Lookup(handle);
    // Device contexts share the registry but are refused here, as are null and unknown handles.
    if (!object || object->type == ObjectType::DC) return FALSE;
    if (object->stock) return TRUE; // deleting a stock object is harmless and does nothing
    if (object->type == ObjectType::Bitmap) {
        // A bitmap selected into a DC cannot be deleted.
        if (static_cast<Bitmap*>(object)->selectedInto) return FALSE;
        DestroyObject(object);
        return TRUE;
    }
    if (object->selectCount > 0) {
        // Pens, brushes and fonts still selected somewhere stay usable there and go away when
        // the last DC lets go; the handle is dead from now on.
        Unregister(object);
        // Tells Release to destroy the object when its count reaches zero, and DestroyObject to
        // count it down although it is no longer registered.
        object->deletePending = true;
        return TRUE;
    }
    DestroyObject(object);
    return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
    Object* object = Lookup(handle);
    if (!object) return 0;
    switch (object->type) {
    case ObjectType::Bitmap:
        return OBJ_BITMAP;
    case ObjectType::Brush:
        return OBJ_BRUSH;
    case ObjectType::Pen:
        return OBJ_PEN;
    case ObjectType::Font:
        return OBJ_FONT;
    case ObjectType::Region:
        return OBJ_REGION;
    case ObjectType::DC:
        // Memory and other device contexts share one ObjectType, so the flag tells them apart.
        return static_cast<DC*>(object)->isMemory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

// Returns the size of the record, or 0 on failure. Regions and device contexts have no record here
// and give 0.
int WINAPI GetObjectA(HANDLE handle, int size, LPVOID buffer) {
    Object* object = Lookup(handle);
    if (!object || size < 0) return 0;
    // A null buffer asks for the size needed. A buffer that is too small gets nothing written, not
    // a truncated record, and a larger one is filled only up to recordSize.
    auto give = [&](const void* record, int recordSize) {
        if (!buffer) return recordSize;
        if (size < recordSize) return 0;
        std::memcpy(buffer, record, recordSize);
        return recordSize;
    };
    switch (object->type) {
    case ObjectType::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        BITMAP info{};
        info.bmWidth = bitmap->width;
        info.bmHeight = bitmap->height;
        // Colour rows are reported as four bytes a pixel, so a bitmap 10 wide gives 40; monochrome
        // rows use their stored stride. bmBits stays null from the initialiser.
        info.bmWidthBytes = bitmap->bitsPerPixel == 1 ? bitmap->monoStride : bitmap->width * 4;
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
        return give(&info, sizeof info);
    }
    case ObjectType::Brush: {
        auto* brush = static_cast<Brush*>(object);
        // Only a solid brush reports its colour; null and pattern brushes report 0, and the
        // pattern's bitmap is not handed back.
        LOGBRUSH info{brush->style, brush->style == BS_SOLID ? brush->color : 0, 0};
        return give(&info, sizeof info);
    }
    case ObjectType::Pen: {
        auto* pen = static_cast<Pen*>(object);
        LOGPEN info{pen->style, {pen->width, 0}, pen->color};
        return give(&info, sizeof info);
    }
    case ObjectType::Font:
        return give(&static_cast<Font*>(object)->logfont, sizeof(LOGFONTA));
    default:
        return 0;
    }
}

} // extern "C"

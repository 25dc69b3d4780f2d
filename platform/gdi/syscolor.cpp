// syscolor.cpp: GetSysColor and GetSysColorBrush with the classic Windows Standard scheme
// (grey 3-D elements; 3-D light is C0C0C0, as in the Windows 95 Standard scheme, so it equals
// the button face). The brushes are stock objects: DeleteObject leaves them alive.
#include "gdi/gdi_private.h"

namespace {

constexpr int kColorCount = 31;

constexpr COLORREF kStandardScheme[kColorCount] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND (desktop teal)
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(192, 192, 192), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0),       // 25: unused
    RGB(0, 0, 255),     // COLOR_HOTLIGHT
    RGB(16, 132, 208),  // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),     // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

bool Valid(int index) {
    return index >= 0 && index < kColorCount && index != 25;
}

} // namespace

namespace plat::gdi {

HBRUSH SysColorBrushFromHandle(HBRUSH brush) {
    auto value = reinterpret_cast<uintptr_t>(brush);
    if (value == 0 || value > kColorCount) return nullptr;
    return GetSysColorBrush(static_cast<int>(value) - 1);
}

} // namespace plat::gdi

extern "C" {

DWORD WINAPI GetSysColor(int index) {
    return Valid(index) ? kStandardScheme[index] : 0;
}

HBRUSH WINAPI GetSysColorBrush(int index) {
    using namespace plat::gdi;
    static Brush* brushes[kColorCount] = {};
    if (!Valid(index)) return nullptr;
    if (!brushes[index]) {
        auto* brush = new Brush;
        brush->stock = true;
        brush->color = kStandardScheme[index];
        Register(brush);
        brushes[index] = brush;
    }
    return reinterpret_cast<HBRUSH>(brushes[index]);
}

} // extern "C"

// icon.cpp: LoadIconA from the resource tables and the system icons (application, warning,
// error, information, question) drawn here, LoadCursorA for the system cursors, DrawIcon.
// Limits: icons are shared (LoadIconA gives the same handle each time and DestroyIcon keeps
// it); cursors are tokens, the desktop keeps its own pointer.
#include "user/icon_private.h"

#include <platform/resources.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace plat::user {
namespace {

struct Icon {
    const IconTemplate* resource = nullptr; // from the tables, or
    std::vector<uint32_t> pixels;           // a system icon of kSystemSize pixels
};

constexpr int kSystemSize = 32;
constexpr uintptr_t kFirstHandle = 0x30000;
constexpr WORD kSystemIcons[] = {32512, 32513, 32514, 32515, 32516};
constexpr WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                   32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};

std::vector<std::unique_ptr<Icon>> icons; // handle = kFirstHandle + 4 × index
std::vector<std::pair<const IconTemplate*, HICON>> loaded;
HICON systemIcons[std::size(kSystemIcons)];

HICON Register(std::unique_ptr<Icon> icon) {
    icons.push_back(std::move(icon));
    return reinterpret_cast<HICON>(kFirstHandle + 4 * (icons.size() - 1));
}

Icon* Find(HICON handle) {
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (value < kFirstHandle || (value - kFirstHandle) % 4) return nullptr;
    size_t index = (value - kFirstHandle) / 4;
    return index < icons.size() ? icons[index].get() : nullptr;
}

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t Opaque(uint32_t rgb) {
    return 0xFF000000 | rgb;
}

// The system icons, drawn on a 32 × 32 grid.
std::vector<uint32_t> DrawSystemIcon(WORD id) {
    std::vector<uint32_t> px(kSystemSize * kSystemSize, kClear);
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < kSystemSize && y < kSystemSize) px[y * kSystemSize + x] = c;
    };
    auto disc = [&](uint32_t fill) {
        for (int y = 0; y < kSystemSize; ++y)
            for (int x = 0; x < kSystemSize; ++x) {
                double dx = x - 15.5, dy = y - 15.5;
                double d = std::sqrt(dx * dx + dy * dy);
                if (d <= 14.5) put(x, y, Opaque(d > 13.5 ? 0x000000 : fill));
            }
    };
    switch (id) {
    case 32515: { // warning: a yellow triangle with an exclamation mark
        for (int y = 2; y < 30; ++y) {
            int half = (y - 2) / 2 + 1;
            for (int x = 16 - half; x < 16 + half; ++x) {
                bool edge = x == 16 - half || x == 15 + half || y == 29;
                put(x, y, Opaque(edge ? 0x000000 : 0xFFFF00));
            }
        }
        for (int y = 11; y < 22; ++y) put(15, y, Opaque(0)), put(16, y, Opaque(0));
        for (int y = 24; y < 27; ++y) put(15, y, Opaque(0)), put(16, y, Opaque(0));
        break;
    }
    case 32513: // error: a red disc with a white cross
        disc(0xFF0000);
        for (int i = 9; i < 23; ++i) {
            for (int w = 0; w < 2; ++w) {
                put(i + w, i, Opaque(0xFFFFFF));
                put(31 - i - w, i, Opaque(0xFFFFFF));
            }
        }
        break;
    case 32514: // question and information: a white disc with a blue mark
    case 32516:
        disc(0xFFFFFF);
        for (int y = 13; y < 25; ++y)
            for (int x = 14; x < 18; ++x) put(x, y, Opaque(0x0000FF));
        for (int y = 7; y < 11; ++y)
            for (int x = 14; x < 18; ++x) put(x, y, Opaque(id == 32516 ? 0x0000FF : 0xFFFFFF));
        break;
    default: // application: a white window with a blue title bar
        for (int y = 4; y < 28; ++y)
            for (int x = 2; x < 30; ++x) {
                bool edge = x == 2 || x == 29 || y == 4 || y == 27;
                uint32_t c = edge ? 0x000000 : y < 9 ? 0x000080 : 0xFFFFFF;
                put(x, y, Opaque(c));
            }
        break;
    }
    return px;
}

HICON SystemIcon(WORD id) {
    for (size_t i = 0; i < std::size(kSystemIcons); ++i) {
        if (kSystemIcons[i] != id) continue;
        if (!systemIcons[i]) {
            auto icon = std::make_unique<Icon>();
            icon->pixels = DrawSystemIcon(id);
            systemIcons[i] = Register(std::move(icon));
        }
        return systemIcons[i];
    }
    return nullptr;
}

} // namespace

const uint32_t* IconPixels(HICON handle, int size, int* actualSize) {
    Icon* icon = Find(handle);
    if (!icon) return nullptr;
    if (!icon->resource) {
        if (actualSize) *actualSize = kSystemSize;
        return icon->pixels.data();
    }
    const IconImage* image = ChooseIconImage(*icon->resource, size);
    if (!image || image->width != image->height) return nullptr;
    if (actualSize) *actualSize = image->width;
    return image->argb;
}

} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    // A null instance with a number names a system icon. Names are looked up in the
    // program's tables whatever the instance: there is one module.
    if (!instance && IS_INTRESOURCE(name))
        return SystemIcon(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    const IconTemplate* resource = FindIconTemplate(name);
    if (!resource) return nullptr;
    for (const auto& [tpl, handle] : loaded) {
        if (tpl == resource) return handle;
    }
    auto icon = std::make_unique<Icon>();
    icon->resource = resource;
    HICON handle = Register(std::move(icon));
    loaded.emplace_back(resource, handle);
    return handle;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name)) return nullptr; // the program has no cursors
    WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    for (WORD known : kSystemCursors) {
        if (known == id) return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x38000 + id));
    }
    return nullptr;
}

BOOL WINAPI DestroyIcon(HICON icon) {
    return Find(icon) ? TRUE : FALSE;
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    int size = 0;
    const uint32_t* pixels = IconPixels(icon, GetSystemMetrics(SM_CXICON), &size);
    if (!pixels || !dc) return FALSE;
    // Opaque pixels only, in runs of one colour: the mask leaves the rest as it was.
    for (int row = 0; row < size; ++row) {
        const uint32_t* line = pixels + static_cast<size_t>(row) * size;
        for (int col = 0; col < size;) {
            uint32_t p = line[col];
            if ((p >> 24) == 0) {
                ++col;
                continue;
            }
            int end = col + 1;
            while (end < size && line[end] == p) ++end;
            HBRUSH brush = CreateSolidBrush(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
            RECT run{x + col, y + row, x + end, y + row + 1};
            FillRect(dc, &run, brush);
            DeleteObject(brush);
            col = end;
        }
    }
    return TRUE;
}

} // extern "C"

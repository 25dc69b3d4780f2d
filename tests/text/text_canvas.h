// text_canvas.h: a small surface with a DC on it for the text tests, pixel queries over it, and
// a font selected for the length of a test.
#pragma once

#include <windows.h>
#include <platform/surface.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace text_test {

constexpr uint32_t kGreenPixel = 0x0000FF00; // the untouched canvas
constexpr uint32_t kRedPixel = 0x00FF0000;
constexpr uint32_t kBlackPixel = 0x00000000;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// "Times New Roman" and "ＭＳ Ｐゴシック" as the clock passes them (the latter in CP932).
constexpr const char* kTimes = "Times New Roman";
constexpr const char* kPGothic = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    plat::Surface surface;
    HDC dc = nullptr;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kGreenPixel) {
        surface.width = w;
        surface.height = h;
        surface.stride = w;
        surface.bits = pixels.data();
        plat::Target target;
        target.surface = &surface;
        target.clip = RECT{0, 0, w, h};
        dc = plat::CreateTargetDC(target);
    }
    ~Canvas() { plat::DestroyTargetDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Clear() { std::fill(pixels.begin(), pixels.end(), kGreenPixel); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Bounding box of every pixel that is not the canvas colour, or of one colour only;
    // empty (0, 0, 0, 0) when there is none.
    RECT Bounds(bool onlyColor = false, uint32_t color = 0) const {
        RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t p = At(x, y);
                if (onlyColor ? p != color : p == kGreenPixel) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
        if (box.right == 0) box = RECT{0, 0, 0, 0};
        return box;
    }
    int Count(uint32_t color, RECT area) const {
        int count = 0;
        for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(height, area.bottom); ++y) {
            for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(width, area.right); ++x) {
                count += At(x, y) == color;
            }
        }
        return count;
    }
    int Count(uint32_t color) const { return Count(color, RECT{0, 0, width, height}); }
    bool Untouched() const { return Count(kGreenPixel) == width * height; }
};

// A font created and selected into a DC for the life of the object.
struct SelectedFont {
    HDC dc;
    HFONT font;
    HGDIOBJ previous;
    SelectedFont(HDC d, int height, const char* face, DWORD charSet = ANSI_CHARSET,
                 int weight = FW_DONTCARE)
        : dc(d),
          font(CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, charSet,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face)),
          previous(SelectObject(d, font)) {}
    ~SelectedFont() {
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
};

inline TEXTMETRICA MetricsOf(HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return tm;
}
inline int WidthOf(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}
inline std::string FaceOf(HDC dc) {
    char name[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof name, name);
    return name;
}

} // namespace text_test

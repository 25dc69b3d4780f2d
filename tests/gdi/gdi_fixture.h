// gdi_fixture.h: helpers of the GDI tests: a memory DC over a colour bitmap, and pixel pictures
// written as strings (one character a pixel) to compare small areas exactly.
#pragma once

#include <windows.h>
#include <platform/surface.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// A memory DC holding a width × height colour bitmap filled with `fill`.
struct Canvas32 {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    int width, height;
    Canvas32(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h) {
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Canvas32() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void Fill(COLORREF color) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) SetPixel(dc, x, y, color);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // The area as rows of characters, each pixel named through `names` ('?' when unnamed).
    std::string Picture(const std::map<COLORREF, char>& names, int x0 = 0, int y0 = 0, int w = -1,
                        int h = -1) const {
        if (w < 0) w = width - x0;
        if (h < 0) h = height - y0;
        std::string out;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                auto it = names.find(At(x, y));
                out += it == names.end() ? '?' : it->second;
            }
            out += '\n';
        }
        return out;
    }
};

// Joins picture rows given one per string, for readable expected pictures.
// The header of a device-independent bitmap: width × height (negative: top-down), bits a pixel.
inline BITMAPINFO DibHeader(int width, int height, int bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) {
        out += row;
        out += '\n';
    }
    return out;
}

inline const std::map<COLORREF, char> kBlackWhite = {{RGB(0, 0, 0), '#'},
                                                     {RGB(255, 255, 255), '.'}};

// icon_art.h: the clock's icons, drawn in the 16 standard VGA colours and encoded as .ico
// files (4 bits a pixel with a transparency mask), and the desktop icons of the same face in
// full colour with smooth edges. Integer geometry only, so the output is the
// same byte for byte on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icongen {

// How much of the face an image shows: the full face for 32 × 32, fewer and bolder strokes
// for an image that is shown small.
enum class FaceStyle { Detailed, Simple, Bold };

constexpr int kTransparent = -1;

// One image as palette indices 0..15 (or kTransparent), size × size, rows top-down.
struct IndexedImage {
    int size = 0;
    std::vector<int> pixels;
};

struct GeneratedIcon {
    std::string fileName;       // e.g. "myicon.ico"
    std::vector<uint8_t> bytes; // the whole .ico file
};

// The palette entry of each of the 16 colours, as 0x00RRGGBB.
extern const uint32_t kVgaPalette[16];

IndexedImage DrawClockFace(int size, FaceStyle style);

// One image in full colour with smooth edges, pixels 0xAARRGGBB (straight alpha), rows
// top-down: the desktop's icon (application grids and menus), any size from 16 to 1024.
struct RgbaImage {
    int size = 0;
    std::vector<uint32_t> pixels;
};
RgbaImage DrawDesktopIcon(int size);
std::vector<uint8_t> EncodeIco(const std::vector<IndexedImage>& images);

// Every icon of the program: MYICON (32 × 32 and 16 × 16) and MYSMICON (32 × 32).
std::vector<GeneratedIcon> GenerateIcons();

} // namespace icongen

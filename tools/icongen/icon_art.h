// icon_art.h: the clock's icons, drawn in the 16 standard VGA colours and encoded as .ico
// files (4 bits a pixel with a transparency mask). Integer geometry only, so the output is the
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
std::vector<uint8_t> EncodeIco(const std::vector<IndexedImage>& images);

// Every icon of the program: MYICON (32 × 32 and 16 × 16) and MYSMICON (32 × 32).
std::vector<GeneratedIcon> GenerateIcons();

} // namespace icongen

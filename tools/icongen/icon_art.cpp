// icon_art.cpp: draws the clock face of the icons and encodes .ico files.
// The face lives in a square of 1024 units; each pixel is sampled 4 × 4 times and takes the
// colour of the topmost shape covering enough of its samples, so thin hands survive at 16 × 16.
#include "icon_art.h"

#include <array>
#include <cstddef>

namespace icongen {

const uint32_t kVgaPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

enum Colour { kBlack = 0, kNavy = 4, kGray = 8, kRed = 9, kBlue = 12, kWhite = 15 };

constexpr int kSpan = 1024;
constexpr int kCentre = kSpan / 2;
constexpr int kSamplesPerSide = 4;
constexpr int kCoverageNeeded = 7; // of 16 samples

struct Point {
    int64_t x, y;
};

// Unit vectors (in thousandths) toward each of the twelve hour positions, 12 o'clock first,
// clockwise on the screen (y grows downward).
constexpr std::array<Point, 12> kHourDirections = {{
    {0, -1000},
    {500, -866},
    {866, -500},
    {1000, 0},
    {866, 500},
    {500, 866},
    {0, 1000},
    {-500, 866},
    {-866, 500},
    {-1000, 0},
    {-866, -500},
    {-500, -866},
}};

Point Along(int hourPosition, int length) {
    const Point& d = kHourDirections[static_cast<size_t>(hourPosition % 12)];
    return {kCentre + d.x * length / 1000, kCentre + d.y * length / 1000};
}

struct Shape {
    enum Kind { Disc, Segment } kind;
    Point a, b;     // disc: centre a; segment: from a to b
    int64_t radius; // disc radius or half the stroke width
    int colour;     // palette index; the rim uses kRimColour
};

constexpr int kRimColour = -2; // blue on the upper-left half, navy on the lower right

bool Covers(const Shape& shape, Point p) {
    const int64_t r2 = shape.radius * shape.radius;
    const int64_t ax = p.x - shape.a.x, ay = p.y - shape.a.y;
    if (shape.kind == Shape::Disc) return ax * ax + ay * ay <= r2;
    const int64_t dx = shape.b.x - shape.a.x, dy = shape.b.y - shape.a.y;
    const int64_t length2 = dx * dx + dy * dy;
    const int64_t along = ax * dx + ay * dy;
    if (along <= 0 || length2 == 0) return ax * ax + ay * ay <= r2;
    if (along >= length2) {
        const int64_t bx = p.x - shape.b.x, by = p.y - shape.b.y;
        return bx * bx + by * by <= r2;
    }
    const int64_t cross = ax * dy - ay * dx;
    return cross * cross <= r2 * length2;
}

std::vector<Shape> FaceShapes(FaceStyle style) {
    const bool detailed = style == FaceStyle::Detailed;
    const bool bold = style == FaceStyle::Bold;
    const Point centre{kCentre, kCentre};
    std::vector<Shape> shapes;
    shapes.push_back({Shape::Disc, centre, centre, 500, kRimColour});
    shapes.push_back({Shape::Disc, centre, centre, bold ? 420 : 436, kBlack});
    shapes.push_back({Shape::Disc, centre, centre, bold ? 388 : 404, kWhite});
    for (int hour = 0; hour < 12; ++hour) {
        const bool quarter = hour % 3 == 0;
        if (!quarter && !detailed) continue;
        const int inner = detailed ? 300 : 290;
        const int outer = detailed ? 372 : 360;
        const int halfWidth = quarter ? (detailed ? 32 : 40) : 18;
        shapes.push_back({Shape::Segment, Along(hour, inner), Along(hour, outer), halfWidth,
                          quarter ? kNavy : kGray});
    }
    // Ten past ten, the pose that leaves the face open; 35 seconds on the full face.
    shapes.push_back({Shape::Segment, centre, Along(10, detailed ? 210 : 220),
                      detailed ? 40 : (bold ? 64 : 48), kNavy});
    shapes.push_back({Shape::Segment, centre, Along(2, detailed ? 330 : 320),
                      detailed ? 28 : (bold ? 48 : 36), kNavy});
    if (detailed) shapes.push_back({Shape::Segment, Along(1, -90), Along(7, 350), 14, kRed});
    shapes.push_back({Shape::Disc, centre, centre, detailed ? 56 : (bold ? 64 : 44), kRed});
    return shapes;
}

int ShapeColourAt(const Shape& shape, Point pixelCentre) {
    if (shape.colour != kRimColour) return shape.colour;
    return (pixelCentre.x + pixelCentre.y < 2 * kCentre) ? kBlue : kNavy;
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

size_t RowBytes(int width, int bitsPerPixel) {
    return static_cast<size_t>((width * bitsPerPixel + 31) / 32 * 4);
}

} // namespace

IndexedImage DrawClockFace(int size, FaceStyle style) {
    const std::vector<Shape> shapes = FaceShapes(style);
    const int unit = kSpan / (size * kSamplesPerSide); // units per sample
    IndexedImage image;
    image.size = size;
    image.pixels.assign(static_cast<size_t>(size * size), kTransparent);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Point pixelCentre{(x * kSamplesPerSide + kSamplesPerSide / 2) * unit,
                                    (y * kSamplesPerSide + kSamplesPerSide / 2) * unit};
            for (size_t s = shapes.size(); s-- > 0;) {
                int covered = 0;
                for (int sy = 0; sy < kSamplesPerSide; ++sy) {
                    for (int sx = 0; sx < kSamplesPerSide; ++sx) {
                        const Point sample{(x * kSamplesPerSide + sx) * unit + unit / 2,
                                           (y * kSamplesPerSide + sy) * unit + unit / 2};
                        covered += Covers(shapes[s], sample) ? 1 : 0;
                    }
                }
                if (covered >= kCoverageNeeded) {
                    image.pixels[static_cast<size_t>(y * size + x)] =
                        ShapeColourAt(shapes[s], pixelCentre);
                    break;
                }
            }
        }
    }
    return image;
}

std::vector<uint8_t> EncodeIco(const std::vector<IndexedImage>& images) {
    constexpr uint32_t kHeaderSize = 40, kPaletteSize = 16 * 4;
    std::vector<uint8_t> out;
    PutLe16(out, 0); // reserved
    PutLe16(out, 1); // an icon
    PutLe16(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const IndexedImage& image : images) {
        const uint32_t maskBytes = static_cast<uint32_t>(
            (RowBytes(image.size, 4) + RowBytes(image.size, 1)) * static_cast<size_t>(image.size));
        const uint32_t imageBytes = kHeaderSize + kPaletteSize + maskBytes;
        out.push_back(static_cast<uint8_t>(image.size)); // 256 would be written as 0
        out.push_back(static_cast<uint8_t>(image.size));
        out.push_back(16); // colours
        out.push_back(0);
        PutLe16(out, 1); // planes
        PutLe16(out, 4); // bits a pixel
        PutLe32(out, imageBytes);
        PutLe32(out, offset);
        offset += imageBytes;
    }
    for (const IndexedImage& image : images) {
        const size_t colourRow = RowBytes(image.size, 4), maskRow = RowBytes(image.size, 1);
        PutLe32(out, kHeaderSize);
        PutLe32(out, static_cast<uint32_t>(image.size));
        PutLe32(out, static_cast<uint32_t>(image.size * 2)); // colour and mask, stacked
        PutLe16(out, 1);
        PutLe16(out, 4);
        PutLe32(out, 0); // uncompressed
        PutLe32(out,
                static_cast<uint32_t>((colourRow + maskRow) * static_cast<size_t>(image.size)));
        PutLe32(out, 0);
        PutLe32(out, 0);
        PutLe32(out, 0);
        PutLe32(out, 0);
        for (uint32_t rgb : kVgaPalette) {
            out.push_back(static_cast<uint8_t>(rgb));       // blue
            out.push_back(static_cast<uint8_t>(rgb >> 8));  // green
            out.push_back(static_cast<uint8_t>(rgb >> 16)); // red
            out.push_back(0);
        }
        // Both masks are stored bottom row first.
        for (int y = image.size - 1; y >= 0; --y) {
            std::vector<uint8_t> row(colourRow, 0);
            for (int x = 0; x < image.size; ++x) {
                const int index = image.pixels[static_cast<size_t>(y * image.size + x)];
                const uint8_t nibble = static_cast<uint8_t>(index == kTransparent ? 0 : index);
                row[static_cast<size_t>(x / 2)] |= (x % 2 == 0) ? nibble << 4 : nibble;
            }
            out.insert(out.end(), row.begin(), row.end());
        }
        for (int y = image.size - 1; y >= 0; --y) {
            std::vector<uint8_t> row(maskRow, 0);
            for (int x = 0; x < image.size; ++x) {
                if (image.pixels[static_cast<size_t>(y * image.size + x)] == kTransparent)
                    row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

RgbaImage DrawDesktopIcon(int size) {
    // The small image keeps the bold face of the small .ico; larger ones the full face.
    std::vector<Shape> shapes = FaceShapes(size <= 16 ? FaceStyle::Bold : FaceStyle::Detailed);
    // Samples lie on a grid 16 times finer than the face's units, centred in their cells, so
    // opposite sides of the face are sampled alike and no sample sits on a shape's edge.
    constexpr int64_t kFine = 16;
    for (Shape& shape : shapes) {
        shape.a = {shape.a.x * kFine, shape.a.y * kFine};
        shape.b = {shape.b.x * kFine, shape.b.y * kFine};
        shape.radius *= kFine;
    }
    const int samples = size <= 64 ? 8 : 4; // per side of a pixel
    const int64_t perSide = int64_t(size) * samples;
    RgbaImage image;
    image.size = size;
    image.pixels.assign(static_cast<size_t>(size * size), 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t red = 0, green = 0, blue = 0, covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Point sample{((x * samples + sx) * 2 + 1) * kSpan * kFine / (2 * perSide),
                                       ((y * samples + sy) * 2 + 1) * kSpan * kFine /
                                           (2 * perSide)};
                    for (size_t s = shapes.size(); s-- > 0;) {
                        if (!Covers(shapes[s], sample)) continue;
                        const int colour = shapes[s].colour != kRimColour ? shapes[s].colour
                                           : sample.x + sample.y < 2 * kCentre * kFine ? kBlue
                                                                                       : kNavy;
                        const uint32_t rgb = kVgaPalette[colour];
                        red += rgb >> 16 & 0xFF;
                        green += rgb >> 8 & 0xFF;
                        blue += rgb & 0xFF;
                        ++covered;
                        break;
                    }
                }
            }
            if (covered == 0) continue;
            const uint32_t all = uint32_t(samples * samples);
            // Colour from the covered samples, opacity from how many there were.
            image.pixels[static_cast<size_t>(y * size + x)] =
                (covered * 255 + all / 2) / all << 24 | (red + covered / 2) / covered << 16 |
                (green + covered / 2) / covered << 8 | (blue + covered / 2) / covered;
        }
    }
    return image;
}

std::vector<GeneratedIcon> GenerateIcons() {
    return {
        {"myicon.ico",
         EncodeIco({DrawClockFace(32, FaceStyle::Detailed), DrawClockFace(16, FaceStyle::Simple)})},
        {"mysmicon.ico", EncodeIco({DrawClockFace(32, FaceStyle::Bold)})},
    };
}

} // namespace icongen

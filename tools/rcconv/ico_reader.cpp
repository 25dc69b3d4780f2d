// ico_reader.cpp: .ico decoding for the resource converter. Every offset and size read from
// the file is checked against the file before it is used.
#include "ico_reader.h"

namespace rcconv {

namespace {

// Reads bytes d[at] and d[at + 1], low byte first, without a bounds check; callers make sure that
// both exist.
uint32_t Le16(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return Le16(d, at) | Le16(d, at + 2) << 16;
}

// Bitmap rows are padded to whole 32-bit words: 32 pixels of 1 bit take 4 bytes, 33 take 8.
size_t RowBytes(uint64_t width, uint64_t bits) {
    return static_cast<size_t>((width * bits + 31) / 32 * 4);
}

// Decodes one image into top-down ARGB. The caller must already have checked that offset + size
// lies within the file; here everything is checked against size alone. The index counts from 0,
// while messages count from 1. The image is filled in only after all checks have passed.
bool DecodeImage(const std::vector<uint8_t>& file, size_t offset, size_t size, int index,
                 DecodedImage& image, std::string& error) {
    const std::string which = "image " + std::to_string(index + 1) + ": ";
    // Tested before the header, since the PNG signature read as a header size would pass the test
    // for at least 40 and lead to a misleading message.
    if (size >= 8 && file[offset] == 0x89 && file[offset + 1] == 'P' && file[offset + 2] == 'N' &&
        file[offset + 3] == 'G') {
        error = which + "PNG-compressed images are not supported; save it as a bitmap icon";
        return false;
    }
    // The size is compared first so that Le32 has four bytes to read. The fields read below all
    // lie within these 40 bytes.
    if (size < 40 || Le32(file, offset) < 40) {
        error = which + "no bitmap header";
        return false;
    }
    const uint32_t headerSize = Le32(file, offset);
    const int32_t width = static_cast<int32_t>(Le32(file, offset + 4));
    // The stored height counts the colour rows and the mask rows together, so an icon 32 pixels
    // high says 64.
    const int32_t doubledHeight = static_cast<int32_t>(Le32(file, offset + 8));
    const uint32_t bits = Le16(file, offset + 14);
    const uint32_t compression = Le32(file, offset + 16);
    uint32_t paletteCount = Le32(file, offset + 32);
    if (width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > 256) {
        error = which + "unusable size " + std::to_string(width) + " x " +
                std::to_string(doubledHeight / 2);
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        error = which + std::to_string(bits) + " bits a pixel is not supported";
        return false;
    }
    if (compression != 0) {
        error = which + "compressed bitmaps are not supported";
        return false;
    }
    const int height = doubledHeight / 2;
    // Up to 8 bits a pixel, a count of 0 means a full palette, for example 16 entries at 4 bits;
    // deeper images are read without one.
    if (bits > 8)
        paletteCount = 0;
    else if (paletteCount == 0 || paletteCount > (1u << bits))
        paletteCount = 1u << bits;
    const size_t colourRow = RowBytes(static_cast<uint64_t>(width), bits);
    const size_t maskRow = RowBytes(static_cast<uint64_t>(width), 1);
    // Summed in 64 bits so that a huge header size cannot wrap round and pass. A 16 x 16 image at
    // 4 bits needs 40 + 64 + (8 + 4) * 16 = 296 bytes. The pixel loops index the file without
    // further checks and rely on this one.
    const uint64_t needed = static_cast<uint64_t>(headerSize) + paletteCount * 4ull +
                            (colourRow + maskRow) * static_cast<uint64_t>(height);
    if (needed > size) {
        error = which + "the image data is shorter than its header says";
        return false;
    }
    const size_t palette = offset + headerSize;
    const size_t colours = palette + paletteCount * 4;
    const size_t mask = colours + colourRow * static_cast<size_t>(height);
    image.width = width;
    image.height = height;
    image.bitCount = static_cast<int>(bits);
    image.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom first.
        const size_t row = colours + colourRow * static_cast<size_t>(height - 1 - y);
        const size_t maskLine = mask + maskRow * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = 0, alpha = 0xFF;
            if (bits <= 8) {
                const size_t bitOffset = static_cast<size_t>(x) * bits;
                const uint32_t byte = file[row + bitOffset / 8];
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0.
                const uint32_t entry = (byte >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
                // A short palette may lack this entry; the pixel then stays black instead of
                // taking its colour from the pixel data that follows.
                if (entry < paletteCount) {
                    const size_t p = palette + entry * 4;
                    rgb = static_cast<uint32_t>(file[p + 2]) << 16 |
                          static_cast<uint32_t>(file[p + 1]) << 8 | file[p];
                }
            } else {
                const size_t p = row + static_cast<size_t>(x) * (bits / 8);
                rgb = static_cast<uint32_t>(file[p + 2]) << 16 |
                      static_cast<uint32_t>(file[p + 1]) << 8 | file[p];
                if (bits == 32) {
                    alpha = file[p + 3];
                    anyAlpha = anyAlpha || alpha != 0;
                }
            }
            const bool masked = (file[maskLine + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
            // With 32 bits the mask is left aside for now, because only after the last pixel is it
            // known whether the image has alpha of its own.
            if (bits != 32 && masked) alpha = 0;
            image.argb[static_cast<size_t>(y * width + x)] = alpha << 24 | rgb;
        }
    }
    // A 32-bit image without any alpha is one written for the mask alone.
    if (bits == 32 && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const size_t maskLine = mask + maskRow * static_cast<size_t>(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const bool masked =
                    (file[maskLine + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
                uint32_t& pixel = image.argb[static_cast<size_t>(y * width + x)];
                // Keeps the colour and replaces only the top byte: clear where the mask bit is
                // set, opaque elsewhere.
                pixel = (masked ? 0u : 0xFF000000u) | (pixel & 0xFFFFFF);
            }
        }
    }
    return true;
}

} // namespace

// Returns false with a message in error at the first bad image. Images decoded before it remain in
// the list, so the result counts only when true is returned.
bool DecodeIco(const std::vector<uint8_t>& file, std::vector<DecodedImage>& images,
               std::string& error) {
    images.clear();
    if (file.size() < 6 || Le16(file, 0) != 0 || Le16(file, 2) != 1) {
        error = "not an icon file";
        return false;
    }
    const size_t count = Le16(file, 4);
    if (count == 0) {
        error = "the icon file holds no images";
        return false;
    }
    if (file.size() < 6 + 16 * count) {
        error = "the icon directory is cut short";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * i;
        // Only the length and position are taken from the directory entry; dimensions and depth
        // come from the image's own header.
        const uint64_t size = Le32(file, entry + 8);
        const uint64_t offset = Le32(file, entry + 12);
        // Both values are 32-bit fields held in 64 bits, so their sum cannot overflow. DecodeImage
        // depends on this check having been made.
        if (offset + size > file.size() || size == 0) {
            error = "image " + std::to_string(i + 1) + " lies outside the file";
            return false;
        }
        DecodedImage image;
        if (!DecodeImage(file, static_cast<size_t>(offset), static_cast<size_t>(size),
                         static_cast<int>(i), image, error))
            return false;
        images.push_back(std::move(image));
    }
    return true;
}

} // namespace rcconv

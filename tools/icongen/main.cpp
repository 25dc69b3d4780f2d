// icongen: writes the clock's icons. Usage:
//   icongen OUTPUT_DIR            the .ico files of the resource script (res/ of the source tree)
//   icongen --hicolor THEME_DIR   the desktop icons, THEME_DIR/NxN/apps/vitrane2.png for N = 16,
//                                 32, 48, 64, 128 and 256 (the hicolor theme's layout)
#include "icon_art.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Replaces `path` whole, so an interrupted run never leaves half an icon.
bool Replace(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary lies beside the target, because a rename works only within one filesystem.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A failed open also puts the stream in a failed state, so this one test covers it as well
        // as a failed write.
        if (!out) {
            std::fprintf(stderr, "icongen: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The stream must be closed by now, which the inner block ensures, so that buffered bytes
    // reach the file before it takes the final name.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "icongen: cannot replace %s\n", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Asks libpng twice: the first call has no buffer and only reports the size needed, the second
// fills bytes, which was resized to match. A row stride of 0 tells libpng that the rows are
// tightly packed, as they are in RgbaImage.
bool EncodePng(const icongen::RgbaImage& image, std::vector<uint8_t>& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png.height = static_cast<png_uint_32>(image.size);
    png.format = PNG_FORMAT_BGRA; // 0xAARRGGBB in little-endian memory
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
        return false;
    bytes.resize(size);
    return png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0,
                                     nullptr) != 0;
}

// Stops at the first size that fails and returns 1; sizes already written stay in place.
int WriteHicolor(const std::string& theme) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string folder =
            theme + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::vector<uint8_t> bytes;
        // The order matters: nothing is drawn if the folder could not be made, and the existing
        // icon is touched only once the new one is encoded. A folder that already exists is no
        // error, so the tool can be rerun.
        if (error || !EncodePng(icongen::DrawDesktopIcon(size), bytes) ||
            !Replace(folder + "/vitrane2.png", bytes)) {
            std::fprintf(stderr, "icongen: cannot write the %dx%d icon in %s\n", size, size,
                         folder.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

// Exit status is 0 on success, 1 when an icon could not be written and 2 for wrong usage.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--hicolor") return WriteHicolor(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: icongen OUTPUT_DIR | icongen --hicolor THEME_DIR\n");
        return 2;
    }
    // Unlike the hicolor mode, this one creates no folders, so OUTPUT_DIR must exist.
    for (const icongen::GeneratedIcon& icon : icongen::GenerateIcons()) {
        const std::string path = std::string(argv[1]) + "/" + icon.fileName;
        if (!Replace(path, icon.bytes)) return 1;
        std::printf("icongen: wrote %s (%zu bytes)\n", path.c_str(), icon.bytes.size());
    }
    return 0;
}

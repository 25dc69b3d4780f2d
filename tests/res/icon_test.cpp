// The icons: the committed .ico files are what the generator draws, and the tables hold their
// images decoded at the sizes the window class asks for.
#include "icon_art.h"

#include <platform/resources.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Icons, CommittedFilesAreTheGeneratorsOutput) {
    const std::vector<icongen::GeneratedIcon> icons = icongen::GenerateIcons();
    ASSERT_EQ(icons.size(), 2u);
    for (const icongen::GeneratedIcon& icon : icons) {
        const std::vector<uint8_t> committed = ReadFile(VITRANE2_RES_DIR "/" + icon.fileName);
        EXPECT_EQ(committed, icon.bytes)
            << "res/" << icon.fileName
            << " differs from what tools/icongen draws: run the regenerate_icons target";
    }
}

TEST(Icons, SizesAndColourDepth) {
    struct Case {
        const char* name;
        std::vector<int> sizes;
    };
    const Case cases[] = {{"MyIcon", {32, 16}}, {"MySmIcon", {32}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::IconTemplate* icon = plat::FindIconTemplate(c.name);
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->imageCount, c.sizes.size());
        for (size_t i = 0; i < icon->imageCount; ++i) {
            EXPECT_EQ(icon->images[i].width, c.sizes[i]);
            EXPECT_EQ(icon->images[i].height, c.sizes[i]);
            EXPECT_EQ(icon->images[i].bitCount, 4);
        }
        ASSERT_GE(icon->icoFileSize, 6u);
        EXPECT_EQ(icon->icoFile[2], 1); // an icon, not a cursor
        EXPECT_EQ(icon->icoFile[4], c.sizes.size());
    }
}

// Decoding in the converter and encoding in the generator must agree pixel for pixel: every
// pixel is its palette colour, opaque, or transparent where the face is not.
TEST(Icons, DecodedPixelsAreTheDrawnFace) {
    struct Case {
        const char* name;
        size_t image;
        int size;
        icongen::FaceStyle style;
    };
    const Case cases[] = {
        {"MYICON", 0, 32, icongen::FaceStyle::Detailed},
        {"MYICON", 1, 16, icongen::FaceStyle::Simple},
        {"MYSMICON", 0, 32, icongen::FaceStyle::Bold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        const plat::IconTemplate* icon = plat::FindIconTemplate(c.name);
        ASSERT_NE(icon, nullptr);
        ASSERT_GT(icon->imageCount, c.image);
        const icongen::IndexedImage drawn = icongen::DrawClockFace(c.size, c.style);
        const plat::IconImage& image = icon->images[c.image];
        int transparent = 0;
        for (int p = 0; p < c.size * c.size; ++p) {
            const int index = drawn.pixels[static_cast<size_t>(p)];
            const uint32_t want =
                index == icongen::kTransparent ? 0u : 0xFF000000u | icongen::kVgaPalette[index];
            ASSERT_EQ(image.argb[p], want) << "pixel " << p % c.size << ", " << p / c.size;
            transparent += index == icongen::kTransparent;
        }
        // A round face: the corners are clear, the middle is not.
        EXPECT_EQ(image.argb[0] >> 24, 0u);
        EXPECT_EQ(image.argb[c.size * c.size / 2 + c.size / 2] >> 24, 0xFFu);
        EXPECT_GT(transparent, 0);
    }
}

TEST(Icons, ChooseImageBySize) {
    const plat::IconTemplate* icon = plat::FindIconTemplate("MYICON");
    ASSERT_NE(icon, nullptr);
    struct Case {
        int asked, got;
    };
    const Case cases[] = {{16, 16}, {32, 32}, {20, 32}, {8, 16}, {48, 32}};
    for (const Case& c : cases) {
        const plat::IconImage* image = plat::ChooseIconImage(*icon, c.asked);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.got) << "asked for " << c.asked;
    }
}

// The desktop icons: the whole face at every size, centred (the rim reaches each edge's middle
// and leaves the corners clear), opaque inside, with soft edges at the rim only.
TEST(Icons, DesktopIconsShowTheWholeFaceAtEverySize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const icongen::RgbaImage image = icongen::DrawDesktopIcon(size);
        ASSERT_EQ(image.size, size);
        ASSERT_EQ(image.pixels.size(), size_t(size * size));
        auto alpha = [&](int x, int y) { return image.pixels[size_t(y * size + x)] >> 24; };
        const int middle = size / 2, last = size - 1;
        EXPECT_EQ(alpha(middle, middle), 0xFFu);
        // The face's margin is the same on all four sides and small: nothing is cut off.
        int margins[4] = {0, 0, 0, 0};
        while (margins[0] < middle && alpha(margins[0], middle) == 0) ++margins[0];
        while (margins[1] < middle && alpha(last - margins[1], middle) == 0) ++margins[1];
        while (margins[2] < middle && alpha(middle, margins[2]) == 0) ++margins[2];
        while (margins[3] < middle && alpha(middle, last - margins[3]) == 0) ++margins[3];
        for (int margin : margins) {
            EXPECT_LE(margin, size / 32 + 1);
            EXPECT_LE(std::abs(margin - margins[0]), 1);
        }
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(alpha(x, y), 0u) << "corner " << x << ", " << y;
        // The disc's coverage is the same on opposite sides of the centre.
        int lopsided = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                lopsided += std::abs(int(alpha(x, y)) - int(alpha(last - x, last - y))) > 64;
        EXPECT_EQ(lopsided, 0);
        int partial = 0;
        for (uint32_t pixel : image.pixels) partial += (pixel >> 24) != 0 && (pixel >> 24) != 0xFF;
        EXPECT_GT(partial, 0) << "no smooth edge";
    }
}

} // namespace

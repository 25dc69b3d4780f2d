// The icons: the committed .ico files are what the generator draws, and the tables hold their
// images decoded at the sizes the window class asks for.
#include "icon_art.h"

#include <platform/resources.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

} // namespace

// japanese_test.cpp: code page 932 decoding, and the menu and dialog texts drawn with a real
// Japanese face whatever font they are drawn with.
#include "text_canvas.h"

#include "../../platform/gdi/text_decode.h"

#include <gtest/gtest.h>

#include <set>

using namespace text_test;
using plat::gdi::text::DecodeCp932;

namespace {

// "元のｻｲｽﾞに戻す(&R)", the menu's Restore item, in CP932.
const char kRestore[] = "\x8C\xB3\x82\xCC\xBB\xB2\xBD\xDE\x82\xC9\x96\xDF\x82\xB7(&R)";
// "Windows使用時間(&U)".
const char kUptime[] = "Windows\x8E\x67\x97\x70\x8E\x9E\x8A\xD4(&U)";

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string chars;
};

class Cp932 : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932, Decodes) {
    const DecodeCase& c = GetParam();
    std::vector<char32_t> decoded = DecodeCp932(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(std::u32string(decoded.begin(), decoded.end()), c.chars);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp932,
    ::testing::Values(DecodeCase{"MenuRestore", kRestore, U"元のｻｲｽﾞに戻す(&R)"},
                      DecodeCase{"MenuUptime", kUptime, U"Windows使用時間(&U)"},
                      DecodeCase{"FaceName", kPGothic, U"ＭＳ Ｐゴシック"},
                      DecodeCase{"HalfWidthKatakana", "\xA1\xB1\xDF", U"｡ｱﾟ"},
                      DecodeCase{"AsciiAndBackslash", "a\\~\n", U"a\\~\n"},
                      DecodeCase{"LeadByteAtTheEnd", "ab\x82", U"ab\uFFFD"},
                      DecodeCase{"LeadByteBeforeLineFeed", std::string("\x82\n&x"), U"\uFFFD\n&x"},
                      DecodeCase{"UnassignedPair", "\x85\x40!", U"\uFFFD!"},
                      DecodeCase{"TrailByteAlone", "\x40\xFC", U"@\uFFFD"},
                      DecodeCase{"SecondByteOfPairIsNotAsciiAgain", "\x83\x5C",
                                 U"ソ"}), // 0x5C is a trail
    [](const auto& info) { return std::string(info.param.name); });

// Draws each character of `text` alone and returns their images (cut to each advance).
std::vector<std::vector<uint32_t>> GlyphImages(Canvas& canvas,
                                               const std::vector<std::string>& chars) {
    std::vector<std::vector<uint32_t>> images;
    for (const std::string& ch : chars) {
        canvas.Clear();
        TextOutA(canvas.dc, 0, 0, ch.data(), static_cast<int>(ch.size()));
        images.push_back(canvas.pixels);
    }
    return images;
}

// The characters of the Restore item, as CP932 byte strings.
const std::vector<std::string> kRestoreChars = {
    "\x8C\xB3", "\x82\xCC", "\xBB", "\xB2", "\xBD", "\xDE", "\x82\xC9", "\x96\xDF", "\x82\xB7"};

TEST(Japanese, MenuTextDrawsRealGlyphsWithTheJapaneseFace) {
    Canvas canvas(40, 30);
    SelectedFont font(canvas.dc, -12, kPGothic, SHIFTJIS_CHARSET);
    EXPECT_EQ(FaceOf(canvas.dc), "IPAPGothic");
    EXPECT_EQ(MetricsOf(canvas.dc).tmCharSet, SHIFTJIS_CHARSET);
    SetBkMode(canvas.dc, TRANSPARENT);

    // Every character has ink, and no two look alike: none is a missing-glyph box.
    std::vector<std::vector<uint32_t>> images = GlyphImages(canvas, kRestoreChars);
    std::set<std::vector<uint32_t>> distinct(images.begin(), images.end());
    EXPECT_EQ(distinct.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_NE(std::count(images[i].begin(), images[i].end(), kBlackPixel), 0) << i;
    }
    // Full-width kanji are an em wide; half-width katakana about half of it.
    EXPECT_EQ(WidthOf(canvas.dc, "\x8C\xB3"), 12);
    EXPECT_LT(WidthOf(canvas.dc, "\xBB"), 10);
}

TEST(Japanese, FaceNamesAndCharsetsLeadToAJapaneseFace) {
    Canvas canvas(8, 8);
    struct Case {
        const char* face;
        DWORD charSet;
    } cases[] = {
        {kPGothic, SHIFTJIS_CHARSET},
        {kPGothic, DEFAULT_CHARSET},
        {"MS PGothic", ANSI_CHARSET},
        {"", SHIFTJIS_CHARSET},
        {"NoSuchFace", SHIFTJIS_CHARSET},
        {kTimes, SHIFTJIS_CHARSET}, // a Western name with the Japanese charset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.charSet));
        SelectedFont font(canvas.dc, -12, c.face, c.charSet);
        EXPECT_EQ(MetricsOf(canvas.dc).tmCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(WidthOf(canvas.dc, "\x8C\xB3"), 12); // 元, full width
    }
}

TEST(Japanese, WesternFontsBorrowJapaneseGlyphs) {
    // A Japanese text drawn in "Times New Roman" still shows its kanji, as font linking does.
    Canvas canvas(200, 30);
    SelectedFont font(canvas.dc, -12, kTimes);
    EXPECT_EQ(FaceOf(canvas.dc), "Liberation Serif");
    SetBkMode(canvas.dc, TRANSPARENT);
    std::vector<std::vector<uint32_t>> images = GlyphImages(canvas, kRestoreChars);
    std::set<std::vector<uint32_t>> distinct(images.begin(), images.end());
    EXPECT_EQ(distinct.size(), images.size());

    RECT rect{0, 0, 200, 30};
    EXPECT_EQ(DrawTextA(canvas.dc, kUptime, -1, &rect, DT_CALCRECT), MetricsOf(canvas.dc).tmHeight);
    EXPECT_EQ(rect.right, WidthOf(canvas.dc, "Windows\x8E\x67\x97\x70\x8E\x9E\x8A\xD4(U)"));
}

TEST(Japanese, InvalidBytesDrawTheReplacementAndKeepTheLine) {
    Canvas canvas(200, 40);
    SelectedFont font(canvas.dc, -12, kPGothic, SHIFTJIS_CHARSET);
    int lineHeight = MetricsOf(canvas.dc).tmHeight;
    RECT rect{0, 0, 200, 40};
    // The lead byte before the line feed must not swallow it: still two lines.
    EXPECT_EQ(DrawTextA(canvas.dc, "ab\x82\ncd\xFF", -1, &rect, DT_CALCRECT), 2 * lineHeight);
    EXPECT_GT(WidthOf(canvas.dc, "\x82"), 0);
    SetBkMode(canvas.dc, TRANSPARENT);
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "\x85\x40", 2));
    EXPECT_FALSE(canvas.Untouched());
}

} // namespace

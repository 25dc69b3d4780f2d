// The converted ABOUTBOX: its frame and its controls as the about box shows them.
#include "cp932.h"

#include <platform/resources.h>

#include <gtest/gtest.h>

namespace {

// The documented style values, spelled out here rather than taken from the layer's headers.
constexpr DWORD kWsPopup = 0x80000000, kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000;
constexpr DWORD kDsModalFrame = 0x80, kDsSetFont = 0x40;
constexpr DWORD kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsGroup = 0x00020000;
constexpr DWORD kWsTabStop = 0x00010000;
// kSsLeft adds no bits; it only lets a style be written out in full.
constexpr DWORD kSsLeft = 0, kSsIcon = 3, kBsDefPushButton = 1;

TEST(AboutBox, Frame) {
    // The tests ask for AboutBox, ABOUTBOX and aboutbox, which works only as long as the lookup
    // ignores case.
    const plat::DialogTemplate* box = plat::FindDialogTemplate("AboutBox");
    ASSERT_NE(box, nullptr);
    // 0x80000000 + 0x00C00000 + 0x00080000 + 0x80 + 0x40 = 0x80C800C0. DS_SETFONT belongs there
    // because the template carries a font.
    EXPECT_EQ(box->style, kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsSetFont);
    EXPECT_EQ(box->exStyle, 0u);
    EXPECT_EQ(box->x, 0);
    EXPECT_EQ(box->y, 0);
    EXPECT_EQ(box->cx, 170);
    EXPECT_EQ(box->cy, 100);
    EXPECT_EQ(std::string(box->caption), Cp932("Vitrane2について"));
    EXPECT_EQ(box->fontPointSize, 9);
    // ＭＳ Ｐゴシック in full-width letters, with an ASCII space.
    EXPECT_EQ(std::string(box->fontFace), "\x82l\x82r \x82o\x83S\x83V\x83"
                                          "b\x83N");
    EXPECT_FALSE(box->extended);
}

TEST(AboutBox, TabledControls) {
    const plat::DialogTemplate* box = plat::FindDialogTemplate("ABOUTBOX");
    ASSERT_NE(box, nullptr);
    struct Expected {
        const char* className;
        DWORD style;
        int id;
        const char* text; // UTF-8
        short x, y, cx, cy;
    };
    // 0x50020000 in all. The icon, first in the table, goes without WS_GROUP.
    const DWORD text = kWsChild | kWsVisible | kWsGroup | kSsLeft;
    const Expected expected[] = {
        {"STATIC", kWsChild | kWsVisible | kSsIcon, -1, "MYICON", 11, 6, 20, 20},
        {"STATIC", text, -1, "半透明時計 － Vitrane Ver.2.1", 43, 10, 126, 8},
        {"STATIC", text, -1, "(1999/7/17 Sat)", 65, 21, 66, 8},
        {"STATIC", text, -1, "動作OS  :   Windows 95/98/NT", 32, 38, 115, 8},
    };
    // The four tabled controls and at least one more. This has to be an ASSERT, since the loop
    // reads controls[0] to controls[3].
    ASSERT_GE(box->controlCount, 5u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        const plat::DialogControlTemplate& c = box->controls[i];
        EXPECT_STREQ(c.className, expected[i].className);
        EXPECT_EQ(c.style, expected[i].style);
        EXPECT_EQ(c.exStyle, 0u);
        EXPECT_EQ(c.id, expected[i].id);
        // The table holds UTF-8 and the template code page 932 bytes, so the expected text is
        // converted before the comparison.
        EXPECT_EQ(std::string(c.text), Cp932(expected[i].text));
        // 0 means that the text is a string: the icon is named MYICON and not referred to by
        // number.
        EXPECT_EQ(c.textOrdinal, 0);
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, expected[i].y);
        EXPECT_EQ(c.cx, expected[i].cx);
        EXPECT_EQ(c.cy, expected[i].cy);
    }
    // The full-width dash of the title line is one double-byte character, 0x81 0x7C.
    EXPECT_NE(std::string(box->controls[1].text).find("\x81\x7C"), std::string::npos);
}

TEST(AboutBox, OkIsTheOneDefaultButtonAndTheFirstTabStop) {
    const plat::DialogTemplate* box = plat::FindDialogTemplate("aboutbox");
    ASSERT_NE(box, nullptr);
    int buttons = 0;
    const plat::DialogControlTemplate* firstTabStop = nullptr;
    for (size_t i = 0; i < box->controlCount; ++i) {
        const plat::DialogControlTemplate& c = box->controls[i];
        // Tab order follows the order of the controls in the template, so the first one with
        // WS_TABSTOP is kept and later ones do not replace it.
        if (!firstTabStop && (c.style & kWsTabStop)) firstTabStop = &c;
        if (std::string(c.className) == "BUTTON") ++buttons;
        // Every further line stays inside the box.
        EXPECT_GE(c.x, 0);
        // For the OK button the sums are 123 + 36 = 159 of 170 across and 80 + 13 = 93 of 100
        // down.
        EXPECT_LE(c.x + c.cx, box->cx) << "control " << i;
        EXPECT_LE(c.y + c.cy, box->cy) << "control " << i;
    }
    EXPECT_EQ(buttons, 1);
    ASSERT_NE(firstTabStop, nullptr);
    EXPECT_STREQ(firstTabStop->className, "BUTTON");
    // 0x50010001 in all. The match is exact, so an added WS_GROUP would fail here as well.
    EXPECT_EQ(firstTabStop->style, kWsChild | kWsVisible | kWsTabStop | kBsDefPushButton);
    EXPECT_EQ(firstTabStop->id, 1); // IDOK
    EXPECT_STREQ(firstTabStop->text, "OK");
    EXPECT_EQ(firstTabStop->x, 123);
    EXPECT_EQ(firstTabStop->y, 80);
    EXPECT_EQ(firstTabStop->cx, 36);
    EXPECT_EQ(firstTabStop->cy, 13);
}

} // namespace

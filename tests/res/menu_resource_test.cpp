// The converted MYMENU, position by position: ids, separators, submenus and their texts.
#include "cp932.h"

#include "res/resource.h"

#include <platform/resources.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::MenuItemTemplate;

// The kind decides which other fields count: a separator row ignores id and text, and a submenu
// row ignores id, because ExpectItems never reads them for those kinds.
struct ExpectedItem {
    enum Kind { Command, Separator, Submenu } kind;
    unsigned id;      // commands only
    const char* text; // UTF-8; converted for comparison
};

constexpr ExpectedItem kSep{ExpectedItem::Separator, 0, ""};

// Compares one menu level, without descending into submenus, so each submenu needs its own call. A
// wrong count ends this function before the loop can index past either list, but the calling test
// carries on, since a gtest ASSERT only returns from the function it stands in.
void ExpectItems(const MenuItemTemplate* items, size_t count,
                 const std::vector<ExpectedItem>& expected, const std::string& where) {
    ASSERT_EQ(count, expected.size()) << where;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(where + " position " + std::to_string(i));
        const MenuItemTemplate& item = items[i];
        const ExpectedItem& want = expected[i];
        switch (want.kind) {
        case ExpectedItem::Separator:
            // The flags are compared whole, not masked, so one extra bit on any kind of item fails
            // the test.
            EXPECT_EQ(item.flags, plat::kMenuSeparator);
            EXPECT_EQ(item.id, 0u);
            EXPECT_STREQ(item.text, "");
            break;
        case ExpectedItem::Command:
            // No item starts checked, grayed or disabled.
            EXPECT_EQ(item.flags, plat::kMenuString);
            EXPECT_EQ(item.id, want.id);
            EXPECT_EQ(std::string(item.text), Cp932(want.text));
            EXPECT_EQ(item.items, nullptr);
            break;
        case ExpectedItem::Submenu:
            EXPECT_EQ(item.flags, plat::kMenuPopup);
            EXPECT_EQ(std::string(item.text), Cp932(want.text));
            // Only the presence of children is checked here; SubmenuContents compares what they
            // are.
            EXPECT_NE(item.items, nullptr);
            break;
        }
    }
}

// Throws because ASSERT macros need a function that returns void, and this one returns a
// reference. gtest reports the exception as a failure of the calling test, and items[0] is not
// touched unless the menu has exactly one item.
const MenuItemTemplate& Popup() {
    const plat::MenuTemplate* menu = plat::FindMenuTemplate("Mymenu");
    if (!menu || menu->itemCount != 1) throw std::runtime_error("MYMENU missing or not one popup");
    return menu->items[0];
}

TEST(MenuResource, IsOnePopupWithAnEmptyTitleInJapanese) {
    // The language is a field of the resource entry, not of the menu template, so this test looks
    // up the entry instead of calling Popup().
    const plat::ResourceEntry* entry = plat::FindResourceEntry(plat::ResourceType::Menu, "MYMENU");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->language, 0x0411);
    // Fatal, because the next two checks read items[0].
    ASSERT_EQ(entry->menu->itemCount, 1u);
    EXPECT_EQ(entry->menu->items[0].flags, plat::kMenuPopup);
    EXPECT_STREQ(entry->menu->items[0].text, "");
}

// Separators take up positions too: the submenus sit at 4, 5 and 8 only because the separators at
// 3 and 7 are counted. Adding or removing a row moves every later position, including those that
// the tests below use as indexes.
TEST(MenuResource, TopLevelPositionsZeroToThirteen) {
    const MenuItemTemplate& popup = Popup();
    ExpectItems(popup.items, popup.itemCount,
                {
                    {ExpectedItem::Command, IDM_RESTORE, "元のｻｲｽﾞに戻す(&R)"},
                    {ExpectedItem::Command, IDM_MINIMIZE, "最小化(&N)"},
                    {ExpectedItem::Command, IDM_MAXIMIZE, "最大化(&X)"},
                    kSep,
                    {ExpectedItem::Submenu, 0, "透過ﾓｰﾄﾞ(&T)"},
                    {ExpectedItem::Submenu, 0, "高速ﾓｰﾄﾞ背景色(&B)"},
                    {ExpectedItem::Command, IDM_REAL_COLOR, "ﾘｱﾙﾓｰﾄﾞ背景色(&B)..."},
                    kSep,
                    {ExpectedItem::Submenu, 0, "表示(&V)"},
                    {ExpectedItem::Command, IDM_REDRAW, "再描画(&D)"},
                    {ExpectedItem::Command, IDM_TOPMOST, "常に手前に表示(&F)"},
                    kSep,
                    {ExpectedItem::Command, IDM_ABOUT, "このﾌﾟﾛｸﾞﾗﾑは(&A)..."},
                    {ExpectedItem::Command, IDM_CLOSE, "閉じる(&C)"},
                },
                "popup");
}

TEST(MenuResource, SubmenuContents) {
    const MenuItemTemplate& popup = Popup();
    // Stops the test before positions 4, 5 and 8 are indexed in a menu of another length.
    ASSERT_EQ(popup.itemCount, 14u);
    struct Case {
        size_t position;
        std::vector<ExpectedItem> items;
    };
    const std::vector<Case> cases = {
        {4,
         {{ExpectedItem::Command, IDM_MODE_FAST, "高速(&F)"},
          {ExpectedItem::Command, IDM_MODE_REAL_A, "ﾘｱﾙ &A"},
          {ExpectedItem::Command, IDM_MODE_REAL_B, "ﾘｱﾙ &B"}}},
        {5,
         {{ExpectedItem::Command, IDM_FAST_RED, "赤(&R)"},
          {ExpectedItem::Command, IDM_FAST_GREEN, "緑(&G)"},
          {ExpectedItem::Command, IDM_FAST_BLUE, "青(&B)"},
          kSep,
          {ExpectedItem::Command, IDM_FAST_LIGHT, "薄く(&L)"},
          {ExpectedItem::Command, IDM_FAST_DARK, "濃く(&D)"},
          {ExpectedItem::Command, IDM_FAST_NORMAL, "普通(&N)"}}},
        {8,
         {{ExpectedItem::Command, IDM_OUTER_EDGE, "ﾌﾚｰﾑ外側辺(&O)"},
          {ExpectedItem::Command, IDM_INNER_EDGE, "ﾌﾚｰﾑ内側辺(&I)"},
          {ExpectedItem::Command, IDM_TITLE_BAR, "ﾀｲﾄﾙﾊﾞｰ(&T)"},
          {ExpectedItem::Command, IDM_TRANSLUCENT_TITLE, "半透明ﾀｲﾄﾙ(&R)"},
          {ExpectedItem::Command, IDM_TITLE_TEXT, "ﾀｲﾄﾙ文字列(&S)"},
          kSep,
          {ExpectedItem::Command, IDM_ANALOG, "ｱﾅﾛｸﾞ時計(&A)"},
          {ExpectedItem::Command, IDM_DIGITAL, "ﾃﾞｼﾞﾀﾙ時計(&D)"},
          {ExpectedItem::Command, IDM_UPTIME, "Windows使用時間(&U)"},
          {ExpectedItem::Command, IDM_TEXT_COLOR, "文字色(&F)..."}}},
    };
    for (const Case& c : cases) {
        const MenuItemTemplate& submenu = popup.items[c.position];
        ExpectItems(submenu.items, submenu.itemCount, c.items,
                    "submenu at " + std::to_string(c.position));
    }
}

// The bytes themselves, written out, so a wrong conversion (full-width instead of half-width
// katakana, a lost 0x5C trail byte) cannot hide behind the same converter on both sides.
TEST(MenuResource, TextsAreCodePage932Bytes) {
    const MenuItemTemplate& popup = Popup();
    struct Case {
        const MenuItemTemplate* item;
        const char* bytes;
    };
    // A hex escape ends at the first character that is not a hex digit, so in "\x8Eg\x97p" the g
    // and p are separate characters, the trail bytes 0x67 and 0x70. The last row is the ninth
    // entry of the submenu at position 8, counting its separator at 5.
    const Case cases[] = {
        // 元 の ｻ ｲ ｽ ﾞ に 戻 す: the half-width katakana are single bytes 0xBB 0xB2 0xBD 0xDE.
        {&popup.items[0], "\x8C\xB3\x82\xCC\xBB\xB2\xBD\xDE\x82\xC9\x96\xDF\x82\xB7(&R)"},
        // 表 has the trail byte 0x5C, the backslash.
        {&popup.items[8], "\x95\x5C\x8E\xA6(&V)"},
        // ﾘ ｱ ﾙ, then ASCII.
        {&popup.items[4].items[1], "\xD8\xB1\xD9 &A"},
        {&popup.items[8].items[8], "Windows\x8Eg\x97p\x8E\x9E\x8A\xD4(&U)"},
    };
    // Both sides become std::string so that the contents are compared, not the pointers.
    for (const Case& c : cases) EXPECT_EQ(std::string(c.item->text), std::string(c.bytes));
}

TEST(MenuResource, EveryCommandIdOnceAndOnlyTheTabledOnes) {
    // Indexed by command id, 0 to 39. The at() calls below throw on a larger id, which fails the
    // test instead of writing past the end.
    std::vector<int> seen(40, 0);
    const MenuItemTemplate& popup = Popup();
    for (size_t i = 0; i < popup.itemCount; ++i) {
        const MenuItemTemplate& item = popup.items[i];
        // Two levels are enough, since SubmenuContents accepts only commands and separators inside
        // a submenu. The popup items themselves are not counted.
        if (item.flags & plat::kMenuPopup) {
            for (size_t j = 0; j < item.itemCount; ++j) {
                if (!(item.items[j].flags & plat::kMenuSeparator)) ++seen.at(item.items[j].id);
            }
        } else if (!(item.flags & plat::kMenuSeparator)) {
            ++seen.at(item.id);
        }
    }
    for (unsigned id = 0; id < seen.size(); ++id) {
        // 1 to 32 without 9, 16 to 19 and 29 leaves 26 ids, matching the 8 commands at the top
        // level plus 3, 6 and 9 in the submenus. A duplicate shows up as 2, a missing id as 0, and
        // a stray one as 1 where 0 is expected.
        const bool tabled = id >= 1 && id <= 32 && id != 9 && !(id >= 16 && id <= 19) && id != 29;
        EXPECT_EQ(seen[id], tabled ? 1 : 0) << "id " << id;
    }
}

} // namespace

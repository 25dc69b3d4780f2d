// The menu calls on MYMENU and on menus built by hand: lookups, marks, gray states and the
// failure values of bad ids, positions and handles.
#include <gtest/gtest.h>
#include <platform/headless.h>
#include <windows.h>

#include "res/resource.h"

namespace {

class MenuItems : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::headless::Reset();
        // The tests own just this handle. The popup below belongs to the bar and goes with it, so
        // TearDown destroys the bar alone.
        bar = LoadMenuA(nullptr, "Mymenu");
        ASSERT_TRUE(bar);
        popup = GetSubMenu(bar, 0);
        ASSERT_TRUE(popup);
    }
    void TearDown() override { DestroyMenu(bar); }
    HMENU bar = nullptr;
    HMENU popup = nullptr;
};

TEST(MenuLoad, NamesAreFoundWithoutRegardToCase) {
    // Plain TEST cases do not go through the fixture's SetUp, so they reset the desktop
    // themselves.
    plat::headless::Reset();
    for (const char* name : {"Mymenu", "MYMENU", "mymenu"}) {
        HMENU menu = LoadMenuA(nullptr, name);
        EXPECT_TRUE(menu) << name;
        // The bar holds a single item, the popup on which the other tests work.
        EXPECT_EQ(1, GetMenuItemCount(menu)) << name;
        DestroyMenu(menu);
    }
    EXPECT_EQ(nullptr, LoadMenuA(nullptr, "NoSuchMenu"));
    EXPECT_EQ(nullptr, LoadMenuA(nullptr, nullptr));
    EXPECT_EQ(nullptr, LoadMenuA(nullptr, "AboutBox")); // a dialog, not a menu
}

TEST_F(MenuItems, PositionsIdsAndSubmenus) {
    // GetMenuItemID has no id to give for these two kinds: separators read as 0 and items that
    // open a submenu as -1.
    const UINT kSeparator = 0, kPopup = static_cast<UINT>(-1);
    const UINT expected[] = {IDM_RESTORE, IDM_MINIMIZE,   IDM_MAXIMIZE, kSeparator, kPopup,
                             kPopup,      IDM_REAL_COLOR, kSeparator,   kPopup,     IDM_REDRAW,
                             IDM_TOPMOST, kSeparator,     IDM_ABOUT,    IDM_CLOSE};
    // Stops the test on a wrong count, since the positions used below would then mean other items.
    ASSERT_EQ(14, GetMenuItemCount(popup));
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(expected[i], GetMenuItemID(popup, i)) << "position " << i;
        // A submenu must be there exactly where the id reads as -1, which is at positions 4, 5 and
        // 8, and be null at the others.
        EXPECT_EQ(expected[i] == kPopup, GetSubMenu(popup, i) != nullptr) << "position " << i;
    }
    EXPECT_EQ(3, GetMenuItemCount(GetSubMenu(popup, 4)));
    EXPECT_EQ(7, GetMenuItemCount(GetSubMenu(popup, 5)));
    EXPECT_EQ(10, GetMenuItemCount(GetSubMenu(popup, 8)));
    // A popup item reports its submenu's size in the high byte.
    EXPECT_EQ((7u << 8) | MF_POPUP, GetMenuState(popup, 5, MF_BYPOSITION));
    EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(popup, 3, MF_BYPOSITION));
    char text[64];
    // The result counts bytes without the terminator: three characters of two bytes each and the
    // four of "(&C)" make 10.
    EXPECT_EQ(10, GetMenuStringA(popup, IDM_CLOSE, text, sizeof text, MF_BYCOMMAND));
    EXPECT_STREQ("\x95\xc2\x82\xb6\x82\xe9(&C)", text); // "閉じる(&C)" in code page 932
}

TEST_F(MenuItems, ByCommandReachesIntoSubmenus) {
    HMENU view = GetSubMenu(popup, 8);
    // CheckMenuItem returns the state from before the call, so the three calls in a row read
    // unchecked, checked, unchecked and the item ends up checked.
    EXPECT_EQ(static_cast<DWORD>(MF_UNCHECKED), CheckMenuItem(popup, IDM_ANALOG, MF_CHECKED));
    EXPECT_EQ(static_cast<DWORD>(MF_CHECKED), CheckMenuItem(popup, IDM_ANALOG, MF_UNCHECKED));
    EXPECT_EQ(static_cast<DWORD>(MF_UNCHECKED), CheckMenuItem(popup, IDM_ANALOG, MF_CHECKED));
    // The item is found at position 6 of the submenu, although the calls above named its parent:
    // an id is searched for through the submenus, a position is not.
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(view, 6, MF_BYPOSITION));
    EXPECT_EQ(MF_ENABLED, EnableMenuItem(popup, IDM_TITLE_TEXT, MF_GRAYED));
    // EnableMenuItem also returns the earlier state, here the gray set by the line before.
    EXPECT_EQ(MF_GRAYED, EnableMenuItem(popup, IDM_TITLE_TEXT, MF_ENABLED));
}

TEST_F(MenuItems, AGrayedItemKeepsItsCheckMark) {
    CheckMenuItem(popup, IDM_TRANSLUCENT_TITLE, MF_CHECKED);
    EnableMenuItem(popup, IDM_TRANSLUCENT_TITLE, MF_GRAYED);
    // Check and gray are separate bits, 8 and 1, so the state reads 9.
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED | MF_GRAYED),
              GetMenuState(popup, IDM_TRANSLUCENT_TITLE, MF_BYCOMMAND));
    // Clears the gray bit and leaves the check as it was.
    EnableMenuItem(popup, IDM_TRANSLUCENT_TITLE, MF_ENABLED);
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED),
              GetMenuState(popup, IDM_TRANSLUCENT_TITLE, MF_BYCOMMAND));
}

TEST_F(MenuItems, ByPositionGraysAWholeSubmenu) {
    // MF_BYPOSITION makes 5 the sixth entry, the submenu with seven items.
    EXPECT_EQ(MF_ENABLED, EnableMenuItem(popup, 5, MF_BYPOSITION | MF_GRAYED));
    // The state also carries the submenu's size and MF_POPUP: 0x711 & 0xFF gives 0x11, and without
    // the popup bit 0x10 it is 1, MF_GRAYED.
    EXPECT_EQ(static_cast<UINT>(MF_GRAYED),
              GetMenuState(popup, 5, MF_BYPOSITION) & 0xFF & ~MF_POPUP);
    // By command, 5 is the about item, which stays as it was.
    EXPECT_EQ(static_cast<UINT>(MF_ENABLED), GetMenuState(popup, IDM_ABOUT, MF_BYCOMMAND));
}

TEST_F(MenuItems, RadioMarksMoveWithinTheirGroup) {
    // Plain checks first, as a state word may leave them, then the radio call decides.
    CheckMenuItem(popup, IDM_FAST_LIGHT, MF_CHECKED);
    // Two checks at once within one group, which the radio call has to clear while it marks the
    // third item.
    CheckMenuItem(popup, IDM_FAST_DARK, MF_CHECKED);
    ASSERT_TRUE(
        CheckMenuRadioItem(popup, IDM_FAST_LIGHT, IDM_FAST_NORMAL, IDM_FAST_NORMAL, MF_BYCOMMAND));
    EXPECT_EQ(0u, GetMenuState(popup, IDM_FAST_LIGHT, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(0u, GetMenuState(popup, IDM_FAST_DARK, MF_BYCOMMAND) & MF_CHECKED);
    // The chosen item carries the radio bit besides the check, so it is drawn with a bullet
    // instead of a tick.
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED | MFT_RADIOCHECK),
              GetMenuState(popup, IDM_FAST_NORMAL, MF_BYCOMMAND));
    // The other groups are untouched; a check outside the range is refused.
    CheckMenuItem(popup, IDM_FAST_RED, MF_CHECKED);
    EXPECT_FALSE(
        CheckMenuRadioItem(popup, IDM_FAST_LIGHT, IDM_FAST_NORMAL, IDM_FAST_RED, MF_BYCOMMAND));
    // An exact match: the refused call has neither cleared the check nor added the radio bit.
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(popup, IDM_FAST_RED, MF_BYCOMMAND));
    // Refused even though the item to check is itself named as one end of the range.
    EXPECT_FALSE(
        CheckMenuRadioItem(popup, IDM_MODE_FAST, IDM_FAST_NORMAL, IDM_MODE_FAST, MF_BYCOMMAND));
}

struct BadItem {
    const char* what;
    // Read as an id or as a position, depending on flags.
    UINT item;
    UINT flags;
};

TEST_F(MenuItems, MissingIdsAndPositionsGiveTheFailureValues) {
    // With 14 items the last position is 13, so 14 is the first one past the end.
    const BadItem cases[] = {
        {"id without an item", 9, MF_BYCOMMAND},      {"id above the table", 99, MF_BYCOMMAND},
        {"id 0 (separators)", 0, MF_BYCOMMAND},       {"position past the end", 14, MF_BYPOSITION},
        {"huge position", 0xFFFFFFFF, MF_BYPOSITION},
    };
    for (const BadItem& c : cases) {
        // Failure has to be -1, because 0 is a valid earlier state, unchecked and enabled. The
        // casts follow the return types: DWORD here, a signed value for EnableMenuItem, UINT for
        // GetMenuState.
        EXPECT_EQ(static_cast<DWORD>(-1), CheckMenuItem(popup, c.item, c.flags | MF_CHECKED))
            << c.what;
        EXPECT_EQ(-1, EnableMenuItem(popup, c.item, c.flags | MF_GRAYED)) << c.what;
        EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(popup, c.item, c.flags)) << c.what;
    }
    // The same -1 also stands for an item with a submenu, so on its own it does not show that the
    // position is bad; GetSubMenu tells the two apart.
    EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(popup, 14));
    EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(popup, -1));
    EXPECT_EQ(nullptr, GetSubMenu(popup, 14));
    EXPECT_EQ(nullptr, GetSubMenu(popup, 0)); // an item, not a popup
}

TEST(MenuLife, AHandleUsedAfterDestroyMenuFailsCleanly) {
    plat::headless::Reset();
    HMENU bar = LoadMenuA(nullptr, "MYMENU");
    HMENU popup = GetSubMenu(bar, 0);
    // The handles of both lower levels are taken while the tree is alive, as they cannot be asked
    // for afterwards.
    HMENU view = GetSubMenu(popup, 8);
    // Destroying the bar takes the whole tree with it, so all three handles are dead from here on.
    ASSERT_TRUE(DestroyMenu(bar));
    for (HMENU dead : {bar, popup, view}) {
        EXPECT_FALSE(IsMenu(dead));
        EXPECT_EQ(-1, GetMenuItemCount(dead));
        EXPECT_EQ(static_cast<DWORD>(-1), CheckMenuItem(dead, IDM_ANALOG, MF_CHECKED));
        EXPECT_EQ(-1, EnableMenuItem(dead, IDM_ANALOG, MF_GRAYED));
        EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(dead, 0, MF_BYPOSITION));
        EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(dead, 0));
        EXPECT_EQ(nullptr, GetSubMenu(dead, 0));
        EXPECT_FALSE(CheckMenuRadioItem(dead, 10, 12, 11, MF_BYCOMMAND));
        EXPECT_FALSE(AppendMenuA(dead, MF_STRING, 1, "x"));
        // A second destroy reports failure, and so does one on a submenu that went with its
        // parent.
        EXPECT_FALSE(DestroyMenu(dead));
    }
    // A new menu never takes a dead handle over.
    HMENU fresh = CreatePopupMenu();
    // If a number were used again, code still holding the old handle would act on the new menu
    // instead of getting a failure.
    EXPECT_NE(fresh, bar);
    EXPECT_NE(fresh, popup);
    EXPECT_NE(fresh, view);
    DestroyMenu(fresh);
}

TEST(MenuBuild, AppendedItemsBehaveLikeLoadedOnes) {
    plat::headless::Reset();
    HMENU sub = CreatePopupMenu();
    // The submenu comes first, because appending it needs its handle.
    ASSERT_TRUE(AppendMenuA(sub, MF_STRING, 42, "&Deep"));
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING | MF_GRAYED, 7, "&Item"));
    ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
    // With MF_POPUP the id argument carries the submenu's handle. From then on the submenu belongs
    // to this menu and must not be destroyed on its own.
    ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub"));
    // A menu inside itself would be a loop, and a search by id down through the submenus would not
    // end. The refusal must add nothing, so the count below stays at 3.
    EXPECT_FALSE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "Self"));
    EXPECT_EQ(3, GetMenuItemCount(menu));
    EXPECT_EQ(static_cast<UINT>(MF_GRAYED), GetMenuState(menu, 7, MF_BYCOMMAND));
    // 42 is an item of the submenu, found through its parent as in a loaded menu.
    EXPECT_EQ(static_cast<DWORD>(MF_UNCHECKED), CheckMenuItem(menu, 42, MF_CHECKED));
    // The very handle that was appended comes back, not one to a copy.
    EXPECT_EQ(sub, GetSubMenu(menu, 2));
    DestroyMenu(menu);
    EXPECT_FALSE(IsMenu(sub)); // submenus go with their menu
}

} // namespace

// The popup menu as a user meets it on the headless desktop: where it opens, what it shows,
// choosing by mouse and by keys, submenus, closing, and the clock's messages meanwhile.
#include "menu/menu_fixture.h"

#include "res/resource.h"

namespace {

using namespace plat::headless;

// Loads a menu from the resources, opens it over a test window, and checks its pixels, its window
// rectangles and the commands it yields. TrackPopupMenu does not return while the menu is open, so
// a test first schedules its mouse and key actions and then calls Track, during which they run.
// The actions store what they see in locals captured by reference, and the expectations on those
// follow once Track has returned. Something scheduled must also close the menu, or Track would not
// come back. The layout numbers here and in ItemCenter have to match the menu resource.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kItemHeight = 19; // the menu font's height and 6 pixels
constexpr int kSeparatorHeight = 9;
constexpr int kBorder = 3;

class MenuTrack : public OwnerTest {
  protected:
    void SetUp() override {
        OwnerTest::SetUp();
        // Loaded afresh for each test, so items checked or grayed by one test do not carry over to
        // the next.
        bar = LoadMenuA(nullptr, "Mymenu");
        // The popup belongs to the bar and is destroyed with it, so TearDown destroys only the
        // bar.
        popup = GetSubMenu(bar, 0);
        ASSERT_TRUE(popup);
    }
    void TearDown() override {
        DestroyMenu(bar);
        OwnerTest::TearDown();
    }
    // Opens the menu at `at` and returns what reached the owner as WM_COMMAND ids once the
    // menu closed and the posted messages were dispatched.
    std::vector<UINT> Track(POINT at = POINT{200, 130}) {
        result = TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, owner, nullptr);
        // Counted before Pump so that a test can tell a posted WM_COMMAND, still in the queue
        // here, from a sent one, which would already be logged.
        commandsBeforePump = log.commands.size();
        Pump();
        std::vector<UINT> ids;
        for (WPARAM w : log.commands) ids.push_back(LOWORD(w));
        return ids;
    }
    // The screen centre of an item of the top level opened at (200, 130), by position.
    static POINT ItemCenter(int position) {
        // 1 marks a separator: positions 3, 7 and 11 of 14. The table must follow the menu
        // resource, and a position above 13 would read past its end.
        const bool separator[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
        auto height = [&](int i) { return separator[i] ? kSeparatorHeight : kItemHeight; };
        int y = 130 + kBorder;
        // For position 9 the rows before it take 7 * 19 + 2 * 9 = 151 pixels, so its own row
        // starts at 133 + 151 = 284 and the centre is 284 + 19 / 2 = 293.
        for (int i = 0; i < position; ++i) y += height(i);
        return POINT{240, y + height(position) / 2};
    }
    // Counts the pixels of `color` in a screen rectangle.
    static int CountColor(RECT r, COLORREF color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += ScreenPixel(x, y) == color;
        return n;
    }
    // `top` is measured from the window's upper edge, border included: the first item is at
    // kBorder, the second at kBorder + kItemHeight = 22. The side borders are left out so that
    // their colours are not counted with the item's.
    static RECT ItemRow(HWND menuWindow, int top, int height = kItemHeight) {
        RECT w = WindowRectOf(menuWindow);
        return RECT{w.left + kBorder, w.top + top, w.right - kBorder, w.top + top + height};
    }

    HMENU bar = nullptr;
    HMENU popup = nullptr;
    BOOL result = FALSE;
    size_t commandsBeforePump = 0;
};

TEST_F(MenuTrack, OpensAtThePointInTheClassicLook) {
    CheckMenuItem(popup, IDM_TOPMOST, MF_CHECKED);
    EnableMenuItem(popup, IDM_RESTORE, MF_GRAYED);
    RECT menuRect{};
    // A count is never -1, so a value the scheduled action did not fill in fails its expectation.
    int checkInk = -1, uncheckedInk = -1, grayedBlack = -1, grayedShadow = -1, normalBlack = -1;
    COLORREF raisedInner = 0, raisedOuterDark = 0;
    Schedule(At(1), [&] {
        std::vector<HWND> open = OpenMenuWindows();
        ASSERT_EQ(1u, open.size());
        menuRect = WindowRectOf(open[0]);
        // The highlight is sampled one pixel in from the upper left corner, the dark shadow on the
        // outermost pixel at the lower right. Right and bottom are exclusive, hence the - 1.
        raisedInner = ScreenPixel(menuRect.left + 1, menuRect.top + 1);
        raisedOuterDark = ScreenPixel(menuRect.right - 1, menuRect.bottom - 1);
        // The check column of the topmost item (position 10) and of the redraw item (9).
        int y10 = ItemCenter(10).y, y9 = ItemCenter(9).y;
        // Only columns 3 to 20 of the window and 12 rows about the item's centre are searched, so
        // black letters further right do not pass for a check mark.
        checkInk =
            CountColor(RECT{menuRect.left + kBorder, y10 - 6, menuRect.left + 21, y10 + 6}, kBlack);
        uncheckedInk =
            CountColor(RECT{menuRect.left + kBorder, y9 - 6, menuRect.left + 21, y9 + 6}, kBlack);
        RECT grayRow = ItemRow(open[0], kBorder);
        grayedBlack = CountColor(grayRow, kBlack);
        grayedShadow = CountColor(grayRow, GetSysColor(COLOR_BTNSHADOW));
        normalBlack = CountColor(ItemRow(open[0], kBorder + kItemHeight), kBlack);
        Key(VK_ESCAPE, true);
    });
    EXPECT_TRUE(Track().empty());
    EXPECT_TRUE(result);
    EXPECT_EQ(200, menuRect.left);
    EXPECT_EQ(130, menuRect.top);
    // 11 items and 3 separators: 130 + 6 + 209 + 27 = 372.
    EXPECT_EQ(130 + 2 * kBorder + 11 * kItemHeight + 3 * kSeparatorHeight, menuRect.bottom);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), raisedInner);
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), raisedOuterDark);
    EXPECT_GT(checkInk, 10);    // a check mark
    EXPECT_EQ(0, uncheckedInk); // none
    EXPECT_EQ(0, grayedBlack);  // grayed text is embossed: shadow and highlight, no black
    EXPECT_GT(grayedShadow, 20);
    EXPECT_GT(normalBlack, 20);
    EXPECT_TRUE(OpenMenuWindows().empty()); // gone once the call returned
}

TEST_F(MenuTrack, MnemonicsAreUnderlined) {
    // The item text's underline: a run of black pixels on one row below the letters.
    int longestRun = 0;
    Schedule(At(1), [&] {
        HWND menu = OpenMenuWindows().at(0);
        RECT row = ItemRow(menu, kBorder + 2 * kItemHeight); // "最大化(&X)"
        for (int y = row.top; y < row.bottom; ++y) {
            int run = 0;
            for (int x = row.left; x < row.right; ++x) {
                // Any other colour ends the run, and each row starts again at 0, so only
                // neighbouring pixels of one row add up.
                run = ScreenPixel(x, y) == kBlack ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
        }
        Key(VK_ESCAPE, true);
    });
    Track();
    EXPECT_GE(longestRun, 5);
}

struct Placement {
    const char* what;
    POINT at;
};

TEST_F(MenuTrack, StaysOnTheScreen) {
    // Each point is too close to an edge for the menu to open down and to the right of it, or lies
    // outside the 1024 x 768 screen: (1020, 100) has 4 columns left, (100, 760) has 8 rows.
    const Placement cases[] = {
        {"right edge", {1020, 100}},
        {"bottom edge", {100, 760}},
        {"corner", {1023, 767}},
        {"off the screen", {-50, -50}},
    };
    for (const Placement& c : cases) {
        RECT r{};
        Schedule(At(1), [&] {
            r = WindowRectOf(OpenMenuWindows().at(0));
            Key(VK_ESCAPE, true);
        });
        Track(c.at);
        EXPECT_GE(r.left, 0) << c.what;
        EXPECT_GE(r.top, 0) << c.what;
        EXPECT_LE(r.right, 1024) << c.what;
        EXPECT_LE(r.bottom, 768) << c.what;
        // A zero rectangle would pass the four checks above. The width shows that a menu was
        // measured and that it was not squeezed against the edge.
        EXPECT_GT(r.right - r.left, 50) << c.what;
    }
}

TEST_F(MenuTrack, AClickChoosesAndTheCommandArrivesAfterTheMenuClosed) {
    Schedule(At(1), [] { MouseMove(ItemCenter(9)); });
    Schedule(At(2), [] { Click(ItemCenter(9)); });
    std::vector<UINT> ids = Track();
    EXPECT_EQ(0u, commandsBeforePump); // posted, not sent
    EXPECT_EQ(std::vector<UINT>{IDM_REDRAW}, ids);
}

TEST_F(MenuTrack, TheRightButtonDoesNotChoose) {
    Schedule(At(1), [] { MouseButton(ItemCenter(9), 3, true); });
    Schedule(At(2), [] { MouseButton(ItemCenter(9), 3, false); });
    bool stillOpen = false;
    Schedule(At(3), [&] {
        // An empty command list alone would prove little, since a menu closed by the right button
        // would yield none either.
        stillOpen = !OpenMenuWindows().empty();
        Key(VK_ESCAPE, true);
    });
    EXPECT_TRUE(Track().empty());
    EXPECT_TRUE(stillOpen);
}

struct KeyCase {
    const char* what;
    std::vector<UINT> keys;
    UINT expected; // 0: nothing chosen
};

TEST_F(MenuTrack, KeysChoose) {
    // Position 5 grayed, as the clock has it in real mode.
    EnableMenuItem(popup, 5, MF_BYPOSITION | MF_GRAYED);
    // Found by its id although it sits in a submenu: without MF_BYPOSITION the search goes down
    // into submenus.
    EnableMenuItem(popup, IDM_TITLE_TEXT, MF_GRAYED);
    // The first Down selects position 0, so four of them go 0, 1, 2, 4, stepping over the
    // separator at 3; Enter there opens the submenu with its first item selected. Grayed items can
    // still be selected: 'B' goes to position 5 and a second 'B' to 6, and from 'T' at 4 two Downs
    // also reach 6, which is IDM_REAL_COLOR.
    const KeyCase cases[] = {
        {"down and enter", {VK_DOWN, VK_DOWN, VK_RETURN}, IDM_MINIMIZE},
        {"up wraps to the last item", {VK_UP, VK_RETURN}, IDM_CLOSE},
        {"separators are skipped",
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN},
         IDM_MODE_FAST},
        {"a unique mnemonic chooses", {'D'}, IDM_REDRAW},
        {"mnemonics ignore case and open submenus", {'V', 'U'}, IDM_UPTIME},
        {"a shared letter cycles and does not choose", {'B', 'B', VK_RETURN}, IDM_REAL_COLOR},
        {"the arrow opens a submenu",
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN},
         IDM_MODE_REAL_A},
        {"left closes a submenu", {'T', VK_LEFT, VK_DOWN, VK_DOWN, VK_RETURN}, IDM_REAL_COLOR},
        {"escape closes one level", {'T', VK_ESCAPE, VK_RETURN}, 0},
        {"enter on a grayed item does nothing", {'B', VK_RETURN, VK_ESCAPE}, 0},
        {"a grayed item's mnemonic does not choose", {'V', 'S', VK_ESCAPE, VK_ESCAPE}, 0},
        {"alt closes the menu", {VK_MENU}, 0},
    };
    for (const KeyCase& c : cases) {
        // Track does not clear the log, so the ids of the previous case would otherwise count for
        // this one.
        log.commands.clear();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            UINT vk = c.keys[i];
            // vk is captured by value because the loop variable is gone by the time the action
            // runs.
            Schedule(At(static_cast<int>(i) + 1), [vk] {
                Key(vk, true);
                Key(vk, false);
            });
        }
        // A way out should the case leave the menu open.
        Schedule(At(static_cast<int>(c.keys.size()) + 2), [] {
            // One Escape for each of the two levels. The case that presses Enter after Escape
            // needs both, as Enter opens the submenu again.
            Key(VK_ESCAPE, true);
            Key(VK_ESCAPE, true);
        });
        std::vector<UINT> ids = Track();
        std::vector<UINT> expected;
        if (c.expected) expected.push_back(c.expected);
        EXPECT_EQ(expected, ids) << c.what;
        // Keys meant for the menu never reach the owner.
        RunFor(400);
    }
}

TEST_F(MenuTrack, GrayedItemsIgnoreClicks) {
    EnableMenuItem(popup, IDM_REDRAW, MF_GRAYED);
    bool stillOpen = false;
    Schedule(At(1), [] { MouseMove(ItemCenter(9)); });
    Schedule(At(2), [] { Click(ItemCenter(9)); });
    Schedule(At(3), [&] {
        stillOpen = OpenMenuWindows().size() == 1;
        Key(VK_ESCAPE, true);
    });
    EXPECT_TRUE(Track().empty());
    EXPECT_TRUE(stillOpen);
}

TEST_F(MenuTrack, ASubmenuOpensOnHoverAndItsItemsCanBeClicked) {
    RECT parent{}, sub{};
    int openCount = 0;
    Schedule(At(1), [] { MouseMove(ItemCenter(8)); }); // "表示(&V)"
    Schedule(At(2), [&] {
        std::vector<HWND> open = OpenMenuWindows();
        openCount = static_cast<int>(open.size());
        // The windows come topmost first: the submenu at 0, its parent at 1. With another count
        // the rectangles stay empty and the expectation on openCount reports it.
        if (openCount == 2) {
            sub = WindowRectOf(open[0]);
            parent = WindowRectOf(open[1]);
            // Five items and one separator come before position 6, so its centre is 3 + 95 + 9 + 9
            // = 116 pixels below the submenu's upper edge.
            POINT analog{sub.left + 40, sub.top + kBorder + 5 * kItemHeight + kSeparatorHeight +
                                            kItemHeight / 2}; // position 6
            MouseMove(analog);
            Click(analog);
        }
    });
    Schedule(At(3), [] {
        Key(VK_ESCAPE, true);
        Key(VK_ESCAPE, true);
    });
    EXPECT_EQ(std::vector<UINT>{IDM_ANALOG}, Track());
    EXPECT_EQ(2, openCount);
    // Beside the parent, its first item level with the hovered item.
    EXPECT_EQ(parent.right - kBorder, sub.left);
    // Item 8 is centred on 274, so the submenu starts at 274 - 9 - 3 = 262 and its first row, past
    // the border, at 265 like the hovered one.
    EXPECT_EQ(ItemCenter(8).y - kItemHeight / 2 - kBorder, sub.top);
}

TEST_F(MenuTrack, MovingToAnotherItemClosesTheSubmenu) {
    size_t withSub = 0, after = 0;
    Schedule(At(1), [] { MouseMove(ItemCenter(4)); });
    Schedule(At(2), [&] {
        withSub = OpenMenuWindows().size();
        MouseMove(ItemCenter(9));
    });
    Schedule(At(3), [&] {
        after = OpenMenuWindows().size();
        Key(VK_ESCAPE, true);
    });
    Track();
    EXPECT_EQ(2u, withSub);
    EXPECT_EQ(1u, after);
}

TEST_F(MenuTrack, AClickOutsideClosesEveryLevel) {
    size_t levels = 0;
    Schedule(At(1), [] { MouseMove(ItemCenter(8)); });
    Schedule(At(2), [&] {
        levels = OpenMenuWindows().size();
        Click(POINT{120, 280}); // on the owner, beside the menu
    });
    // Only reached if the click left the menu open.
    Schedule(At(4), [] {
        Key(VK_ESCAPE, true);
        Key(VK_ESCAPE, true);
    });
    uint64_t started = Now();
    EXPECT_TRUE(Track().empty());
    EXPECT_EQ(2u, levels);
    EXPECT_LT(Now() - started, 150u); // closed by the click, not by the keys after it
}

TEST_F(MenuTrack, TimersAndPaintsGoOnWhileTheMenuIsOpen) {
    SetTimer(owner, 1, 100, nullptr);
    int paintsBefore = log.paints;
    Schedule(At(4), [this] { InvalidateRect(owner, nullptr, FALSE); });
    Schedule(Now() + 1000, [] { Key(VK_ESCAPE, true); });
    Track();
    // A 100 ms timer can fire ten times in 1000 ms; nine leaves room for the tick at the very end.
    // WM_TIMER does not pile up in the queue, so the ticks must be dispatched while the menu is
    // open and not by the Pump after it.
    EXPECT_GE(log.timerTicks, 9);
    EXPECT_GT(log.paints, paintsBefore);
}

TEST_F(MenuTrack, BadCallsFailWithoutAMenu) {
    EXPECT_FALSE(TrackPopupMenu(nullptr, TPM_LEFTBUTTON, 10, 10, 0, owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 10, 10, 0, nullptr, nullptr));
    // A handle that was valid once: the call has to notice that its menu is gone, not just test
    // for null.
    HMENU dead = CreatePopupMenu();
    DestroyMenu(dead);
    EXPECT_FALSE(TrackPopupMenu(dead, TPM_LEFTBUTTON, 10, 10, 0, owner, nullptr));
    EXPECT_TRUE(OpenMenuWindows().empty());
}

TEST_F(MenuTrack, DestroyingTheMenuWhileOpenEndsTheLoop) {
    Schedule(At(2), [this] {
        DestroyMenu(bar);
        // TearDown destroys `bar` again, so it must not keep the dead handle. The open popup went
        // with the bar, being its submenu.
        bar = nullptr;
    });
    Schedule(At(5), [] { Key(VK_ESCAPE, true); });
    EXPECT_TRUE(Track().empty());
    EXPECT_TRUE(OpenMenuWindows().empty());
}

TEST_F(MenuTrack, ReturnCmdGivesTheIdInsteadOfPosting) {
    Schedule(At(1), [] { Key('D', true); });
    EXPECT_EQ(IDM_REDRAW,
              static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD, 200, 130, 0, owner, nullptr)));
    // Gives a command posted by mistake the chance to arrive before the log is checked.
    Pump();
    EXPECT_TRUE(log.commands.empty());
}

} // namespace

// The popup menu's marks as the clock leaves them: check marks, radio marks (by command and by
// position inside their submenus) and grayed items for loaded state words and after commands,
// and the size items for a normal, maximized and minimized window. Read back with GetMenuState.
#include "usage_scene.h"

#include <algorithm>
#include <set>

namespace {

namespace desk = plat::headless;

// Every id that has an item, the size items 1 to 3 apart (their own table below).
const UINT kOptionIds[] = {4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 20,
                           21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32};
// The view items that the default word checks besides the two radio choices.
#define DEFAULT_VIEW 22, 23, 24, 25, 26, 27, 28, 30, 31

struct MarksCase {
    const char* name;
    DWORD loaded;               // state word in the file
    std::vector<UINT> commands; // then chosen from the menu
    DWORD state;                // the word afterwards
    std::set<UINT> checked;     // every item showing a check or radio mark
    UINT mode, shade;           // the items with the radio mark
    std::set<UINT> grayed;      // among kOptionIds
    bool fastColoursGrayed;     // the fast-mode colour submenu, position 5
};

void PrintTo(const MarksCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuMarks : public UsageScene, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(MenuMarks, FollowTheStateWord) {
    const MarksCase& c = GetParam();
    StartCounted(c.loaded);
    for (UINT id : c.commands) Command(id);
    EXPECT_EQ(settings.state & ~DWORD(ST_ACTIVE), c.state); // the window is active

    for (UINT id : kOptionIds) {
        EXPECT_EQ(Checked(id), c.checked.count(id) == 1) << "check mark of item " << id;
        EXPECT_EQ(Grayed(id), c.grayed.count(id) == 1) << "gray state of item " << id;
    }
    for (UINT id = IDM_MODE_FAST; id <= IDM_FAST_NORMAL; ++id)
        EXPECT_EQ(Radio(id), id == c.mode || id == c.shade) << "radio mark of item " << id;

    // The same marks reached by position inside the two radio submenus.
    const int modeMenu = 4, fastColourMenu = 5;
    for (int position = 0; position < 3; ++position) {
        const UINT marks = MarksAt(modeMenu, position);
        const bool chosen = UINT(IDM_MODE_FAST + position) == c.mode;
        EXPECT_EQ((marks & MFT_RADIOCHECK) != 0, chosen) << "mode position " << position;
        EXPECT_EQ((marks & MF_CHECKED) != 0, chosen) << "mode position " << position;
    }
    for (int position = 4; position < 7; ++position) {
        const UINT marks = MarksAt(fastColourMenu, position);
        const bool chosen = UINT(IDM_FAST_LIGHT + position - 4) == c.shade;
        EXPECT_EQ((marks & MFT_RADIOCHECK) != 0, chosen) << "shade position " << position;
        EXPECT_EQ((marks & MF_CHECKED) != 0, chosen) << "shade position " << position;
    }
    const UINT submenu = GetMenuState(popupMenu, fastColourMenu, MF_BYPOSITION);
    EXPECT_TRUE(submenu & MF_POPUP);
    EXPECT_EQ((submenu & MF_GRAYED) != 0, c.fastColoursGrayed);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, MenuMarks,
    ::testing::Values(
        MarksCase{
            "DefaultWord", ST_DEFAULT, {}, ST_DEFAULT, {11, 13, DEFAULT_VIEW}, 11, 13, {}, true},
        // Fast mode: the real colour grayed, the fast colours enabled, the translucent title
        // grayed and still checked.
        MarksCase{"FastMode",
                  ST_DEFAULT,
                  {IDM_MODE_FAST},
                  ST_DEFAULT & ~ST_REAL_MASK,
                  {10, 13, DEFAULT_VIEW},
                  10,
                  13,
                  {7, 27},
                  false},
        MarksCase{"TitleBarOff",
                  ST_DEFAULT,
                  {IDM_TITLE_BAR},
                  ST_DEFAULT & ~ST_TITLE_BAR,
                  {11, 13, 22, 23, 24, 25, 27, 28, 30, 31},
                  11,
                  13,
                  {27, 28},
                  true},
        MarksCase{"TitleBarOffInFastMode",
                  ST_DEFAULT & ~(ST_TITLE_BAR | ST_REAL_MASK),
                  {},
                  ST_DEFAULT & ~(ST_TITLE_BAR | ST_REAL_MASK),
                  {10, 13, 22, 23, 24, 25, 27, 28, 30, 31},
                  10,
                  13,
                  {7, 27, 28},
                  false},
        // Both real bits, as only an edited file can have them: Real A is marked.
        MarksCase{"BothRealBits",
                  ST_DEFAULT | ST_REAL_B,
                  {},
                  ST_DEFAULT | ST_REAL_B,
                  {11, 13, DEFAULT_VIEW},
                  11,
                  13,
                  {},
                  true},
        MarksCase{"BothRealBitsThenRealB",
                  ST_DEFAULT | ST_REAL_B,
                  {IDM_MODE_REAL_B},
                  (ST_DEFAULT & ~ST_REAL_A) | ST_REAL_B,
                  {12, 13, DEFAULT_VIEW},
                  12,
                  13,
                  {},
                  true},
        // Both shade bits: Light is marked, and Dark loses the check the table gave it.
        MarksCase{"BothShadeBits",
                  ST_DEFAULT | ST_FAST_DARK,
                  {},
                  ST_DEFAULT | ST_FAST_DARK,
                  {11, 13, DEFAULT_VIEW},
                  11,
                  13,
                  {},
                  true},
        MarksCase{"BothShadeBitsThenDark",
                  ST_DEFAULT | ST_FAST_DARK,
                  {IDM_FAST_DARK},
                  (ST_DEFAULT & ~ST_FAST_LIGHT) | ST_FAST_DARK,
                  {11, 14, DEFAULT_VIEW},
                  11,
                  14,
                  {},
                  true},
        MarksCase{"NormalAfterLight",
                  ST_DEFAULT,
                  {IDM_FAST_LIGHT, IDM_FAST_NORMAL},
                  ST_DEFAULT & ~ST_FAST_LIGHT,
                  {11, 15, DEFAULT_VIEW},
                  11,
                  15,
                  {},
                  true},
        MarksCase{"EmptyWord", 0, {}, 0, {10, 15}, 10, 15, {7, 27, 28}, false},
        MarksCase{"TopmostRedAndUptime",
                  ST_DEFAULT | ST_TOPMOST,
                  {IDM_FAST_RED, IDM_UPTIME, IDM_ANALOG},
                  (ST_DEFAULT | ST_TOPMOST | ST_FAST_RED | ST_UPTIME) & ~ST_ANALOG,
                  {11, 13, 20, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32},
                  11,
                  13,
                  {},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Restore, Minimize and Maximize follow the window's present state.
struct SizeItemsCase {
    const char* name;
    DWORD loaded;
    std::vector<UINT> commands;
    bool zoomed, iconic;
    bool restoreGrayed, minimizeGrayed, maximizeGrayed;
};

void PrintTo(const SizeItemsCase& c, std::ostream* os) {
    *os << c.name;
}

class SizeItems : public UsageScene, public ::testing::WithParamInterface<SizeItemsCase> {};

TEST_P(SizeItems, GrayWhatDoesNotApply) {
    const SizeItemsCase& c = GetParam();
    // Started as the entry sequence does: the loaded word chooses the first show command.
    WriteIni("[Vitrane2]\nstate=" + std::to_string(c.loaded) + "\n");
    Create();
    ShowWindow(hwnd, FirstShowCommand(settings.state, SW_SHOWNORMAL));
    UpdateWindow(hwnd);
    desk::RunFor(400);
    for (UINT id : c.commands) Command(id);
    ASSERT_EQ(IsZoomed(hwnd) != FALSE, c.zoomed);
    ASSERT_EQ(IsIconic(hwnd) != FALSE, c.iconic);
    EXPECT_EQ(Grayed(IDM_RESTORE), c.restoreGrayed);
    EXPECT_EQ(Grayed(IDM_MINIMIZE), c.minimizeGrayed);
    EXPECT_EQ(Grayed(IDM_MAXIMIZE), c.maximizeGrayed);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, SizeItems,
    ::testing::Values(
        SizeItemsCase{"Normal", ST_DEFAULT, {}, false, false, true, false, false},
        SizeItemsCase{"Maximized", ST_DEFAULT, {IDM_MAXIMIZE}, true, false, false, false, true},
        SizeItemsCase{"Minimized", ST_DEFAULT, {IDM_MINIMIZE}, false, true, false, true, false},
        SizeItemsCase{"RestoredAfterMaximize",
                      ST_DEFAULT,
                      {IDM_MAXIMIZE, IDM_RESTORE},
                      false,
                      false,
                      true,
                      false,
                      false},
        SizeItemsCase{
            "StartedMaximized", ST_DEFAULT | ST_MAXIMIZED, {}, true, false, false, false, true},
        // Minimized wins when the file has both bits.
        SizeItemsCase{"StartedWithBothBits",
                      ST_DEFAULT | ST_MAXIMIZED | ST_MINIMIZED,
                      {},
                      false,
                      true,
                      false,
                      true,
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

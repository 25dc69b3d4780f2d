// The colour dialog as a user meets it: picking a basic colour, typing values, Cancel, the
// custom colours, and the calls that fail without a dialog.
#include "menu/menu_fixture.h"

#include <commdlg.h>
#include <platform/driver.h>

#include <functional>

namespace {

using namespace plat::headless;
using plat::kModAlt;

// Client positions of the dialog's parts.
POINT BasicSwatch(int row, int col) {
    // Swatches sit 26 pixels apart across and 22 down, and the 13 and 11 move the point to the
    // middle of one. BasicSwatch(1, 0) gives (6 + 0 + 13, 22 + 22 + 11) = (19, 55).
    return POINT{6 + col * 26 + 13, 22 + row * 22 + 11};
}
POINT CustomSwatch(int index) {
    // Custom slots run eight to a row, so the index splits into a column by % and a row by /. Slot
    // 9 is column 1 of row 1: (6 + 26 + 13, 176 + 22 + 11) = (45, 209).
    return POINT{6 + (index % 8) * 26 + 13, 176 + (index / 8) * 22 + 11};
}
const POINT kOk{40, 268};
const POINT kCancel{120, 268};
const POINT kAdd{330, 268};
const POINT kSpectrumOrigin{228, 8}; // hue 0, saturation 240

class ColorDialog : public OwnerTest {
  protected:
    void SetUp() override {
        OwnerTest::SetUp();
        // White in each slot makes a slot that the dialog has written stand out.
        for (int i = 0; i < 16; ++i) custom[i] = RGB(255, 255, 255);
        choose.lStructSize = sizeof choose;
        choose.hwndOwner = owner;
        // With CC_RGBINIT this is both the starting colour and the value that must still be there
        // after a cancelled or failed call.
        choose.rgbResult = RGB(10, 20, 30);
        choose.lpCustColors = custom;
        choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    }
    // Clicks at client points of the dialog, one step apart, from step `first`.
    static void ClickAt(int step, POINT client) {
        // The dialog is looked up when the event fires, because it does not exist yet when the
        // click is scheduled. The time counts from the Now() of this call, so clicks must be
        // scheduled just before the ChooseColorA that is to receive them.
        Schedule(At(step), [client] { Click(OnScreen(OpenDialogs().at(0), client)); });
    }
    static void KeyAt(int step, UINT vk, uint32_t modifiers = 0) {
        Schedule(At(step), [vk, modifiers] { Press(vk, modifiers); });
    }
    CHOOSECOLORA choose{};
    // The record holds a pointer to this array, and the API expects room for 16 colours behind it.
    COLORREF custom[16];
};

TEST_F(ColorDialog, ABasicColourThenOkGivesThatColour) {
    ClickAt(1, BasicSwatch(1, 0)); // red
    ClickAt(2, kOk);
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(255, 0, 0), choose.rgbResult);
    // The call is modal: by the time it returns the dialog must be gone and the owner enabled
    // again.
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ColorDialog, OkAtOnceGivesTheStartingColour) {
    KeyAt(1, VK_RETURN);
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(10, 20, 30), choose.rgbResult);
}

TEST_F(ColorDialog, StartsOnTheGivenColourInThePreview) {
    COLORREF preview = 0;
    // The pixel has to be read from inside the modal call, before Escape takes the dialog off the
    // screen. Capturing by reference works because the event runs while ChooseColorA is still on
    // the stack.
    Schedule(At(1), [&] {
        preview = ScreenPixel(OnScreen(OpenDialogs().at(0), POINT{258, 196}).x,
                              OnScreen(OpenDialogs().at(0), POINT{258, 196}).y);
        Press(VK_ESCAPE);
    });
    ChooseColorA(&choose);
    EXPECT_EQ(RGB(10, 20, 30), preview);
}

struct TypedCase {
    const char* what;
    // Sent one step apart in this order. Each list ends with VK_RETURN, without which the modal
    // call would not return.
    std::vector<std::pair<UINT, uint32_t>> keys; // virtual key, modifiers
    COLORREF expected;
};

TEST_F(ColorDialog, TypedValuesGiveTheirColour) {
    // Alt with a letter moves to a field, and typing then replaces its old value: in the backspace
    // case blue starts at 30, "12" less its last digit leaves "1", and the result is 1. Fields
    // that are not typed in keep the starting colour, so 999 in green gives RGB(10, 255, 30).
    const TypedCase cases[] = {
        {"red, green and blue",
         {{'R', kModAlt},
          {'1', 0},
          {'2', 0},
          {'8', 0},
          {VK_TAB, 0},
          {'6', 0},
          {'4', 0},
          {VK_TAB, 0},
          {'3', 0},
          {'2', 0},
          {VK_RETURN, 0}},
         RGB(128, 64, 32)},
        {"values above the range are taken as its top",
         {{'G', kModAlt}, {'9', 0}, {'9', 0}, {'9', 0}, {VK_RETURN, 0}},
         RGB(10, 255, 30)},
        {"backspace edits",
         {{'U', kModAlt}, {'1', 0}, {'2', 0}, {VK_BACK, 0}, {VK_RETURN, 0}},
         RGB(10, 20, 1)},
        {"hue, saturation and luminance",
         {{'E', kModAlt},
          {'0', 0},
          {VK_TAB, 0},
          {'2', 0},
          {'4', 0},
          {'0', 0},
          {VK_TAB, 0},
          {'1', 0},
          {'2', 0},
          {'0', 0},
          {VK_RETURN, 0}},
         RGB(255, 0, 0)},
        {"letters are refused in a number field",
         {{'R', kModAlt}, {'X', 0}, {'7', 0}, {VK_RETURN, 0}},
         RGB(7, 20, 30)},
    };
    for (const TypedCase& c : cases) {
        choose.rgbResult = RGB(10, 20, 30);
        // Key i arrives 50 * (i + 1) ms after the present virtual time, so the eleven keys of the
        // first case end at 550 ms.
        for (size_t i = 0; i < c.keys.size(); ++i)
            KeyAt(static_cast<int>(i) + 1, c.keys[i].first, c.keys[i].second);
        EXPECT_TRUE(ChooseColorA(&choose)) << c.what;
        EXPECT_EQ(c.expected, choose.rgbResult) << c.what;
        RunFor(100);
    }
}

TEST_F(ColorDialog, TheSpectrumAndTheLuminanceBarPickByMouse) {
    // Hue 0 at full saturation, then the luminance bar's top: white.
    ClickAt(1, kSpectrumOrigin);
    // The four presses go in one event, so the luminance is already 120 when the click of step 3
    // lands.
    Schedule(At(2), [&] {
        // The spectrum keeps the luminance of the starting colour; give it the middle first.
        Press('L', kModAlt);
        Press('1');
        Press('2');
        Press('0');
    });
    // The same point as in step 1, now with luminance 120 of 240: hue 0 at saturation 240 becomes
    // pure red instead of a dark shade.
    ClickAt(3, kSpectrumOrigin);
    ClickAt(4, kOk);
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(255, 0, 0), choose.rgbResult);

    // The record is not reset, so this dialog starts on the red just chosen. At the top of the bar
    // the luminance is at its highest, which is white for any hue.
    ClickAt(1, POINT{424, 8}); // the luminance bar's top
    ClickAt(2, kOk);
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(255, 255, 255), choose.rgbResult);
}

TEST_F(ColorDialog, CancelLeavesTheColour) {
    const struct {
        const char* what;
        std::function<void()> close;
    } cases[] = {
        {"cancel button", [] { Click(OnScreen(OpenDialogs().at(0), kCancel)); }},
        {"escape", [] { Press(VK_ESCAPE); }},
        {"desktop close request", [] { RequestClose(OpenDialogs().at(0)); }},
    };
    for (const auto& c : cases) {
        // A different colour is picked first, so that each way of closing has a change to drop.
        ClickAt(1, BasicSwatch(3, 4)); // blue
        Schedule(At(2), c.close);
        EXPECT_FALSE(ChooseColorA(&choose)) << c.what;
        EXPECT_EQ(RGB(10, 20, 30), choose.rgbResult) << c.what;
        // FALSE alone does not tell a cancel from a failure; an extended error of 0 marks the
        // cancel.
        EXPECT_EQ(0u, CommDlgExtendedError()) << c.what;
        RunFor(100);
    }
}

TEST_F(ColorDialog, AddToCustomColorsWritesTheSelectedSlotInPlace) {
    ClickAt(1, BasicSwatch(1, 1)); // yellow into slot 0
    ClickAt(2, kAdd);
    // Adding moves the target on to the next slot, so this colour goes to slot 1 without a click
    // on it.
    ClickAt(3, BasicSwatch(1, 4)); // cyan into slot 1, the next one
    ClickAt(4, kAdd);
    ClickAt(5, CustomSwatch(9));   // choose slot 9 and fill it by keys
    // A click on a basic colour changes the colour but leaves slot 9 as the target.
    ClickAt(6, BasicSwatch(3, 1)); // orange
    KeyAt(7, 'A', kModAlt);
    ClickAt(8, kCancel); // cancelled: the custom colours stay as changed
    EXPECT_FALSE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(255, 255, 0), custom[0]);
    EXPECT_EQ(RGB(0, 255, 255), custom[1]);
    EXPECT_EQ(RGB(255, 128, 0), custom[9]);
    // Slot 2 would be next in turn after slot 1, and slots 8 and 10 are the neighbours of slot 9.
    for (int i : {2, 3, 8, 10, 15}) EXPECT_EQ(RGB(255, 255, 255), custom[i]) << i;
    EXPECT_EQ(RGB(10, 20, 30), choose.rgbResult);

    // A custom colour is picked like a basic one.
    ClickAt(1, CustomSwatch(1));
    ClickAt(2, kOk);
    // Cyan is still in slot 1 because the array outlives the cancelled call before this one.
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(0, 255, 255), choose.rgbResult);
}

TEST_F(ColorDialog, ArrowKeysWalkTheBasicColours) {
    ClickAt(1, BasicSwatch(0, 0));
    // From row 0, column 0, Down leads to row 1, column 0 and Right to row 1, column 1. The arrows
    // choose the colour as they move, so Enter can follow directly.
    KeyAt(2, VK_DOWN);
    KeyAt(3, VK_RIGHT);
    KeyAt(4, VK_RETURN);
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(255, 255, 0), choose.rgbResult); // row 1, column 1
}

TEST_F(ColorDialog, TheOwnersTimerKeepsTicking) {
    SetTimer(owner, 1, 100, nullptr);
    Schedule(Now() + 1000, [] { Press(VK_ESCAPE); });
    ChooseColorA(&choose);
    // Ten ticks fit into 1000 ms, but the tenth falls due at the same moment as Escape, so nine
    // are enough.
    EXPECT_GE(log.timerTicks, 9);
}

TEST_F(ColorDialog, BadRecordsFailWithoutADialog) {
    EXPECT_FALSE(ChooseColorA(nullptr));
    EXPECT_EQ(static_cast<DWORD>(CDERR_INITIALIZATION), CommDlgExtendedError());
    // 36 is the size of the record with 4-byte pointers, nine fields of four bytes each, so this
    // case needs a build with wider pointers. No input is scheduled here: a dialog that opened by
    // mistake would stay up until the fixture's time limit.
    for (DWORD size : {0u, 36u, static_cast<DWORD>(sizeof(CHOOSECOLORA) + 4)}) {
        choose.lStructSize = size;
        EXPECT_FALSE(ChooseColorA(&choose)) << size;
        EXPECT_EQ(static_cast<DWORD>(CDERR_STRUCTSIZE), CommDlgExtendedError()) << size;
    }
    EXPECT_EQ(RGB(10, 20, 30), choose.rgbResult);
    EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(ColorDialog, WithoutRgbInitStartsOnBlackAndWithoutCustomArrayWritesNothing) {
    // Without CC_RGBINIT the RGB(10, 20, 30) left in rgbResult by SetUp is ignored, which is why
    // black is expected below.
    choose.Flags = CC_FULLOPEN;
    choose.lpCustColors = nullptr;
    KeyAt(1, 'A', kModAlt); // adds to the dialog's own slots; the focus moves to the button
    // A click names OK directly, whichever button has the focus after the Alt+A.
    ClickAt(2, kOk);
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(0, 0, 0), choose.rgbResult);
}

} // namespace

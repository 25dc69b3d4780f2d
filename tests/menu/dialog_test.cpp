// The about box and the message box as a user meets them: how they close, what reaches the
// dialog procedure, the owner while they are up, and the clock's timer meanwhile.
#include "menu/menu_fixture.h"

#include <cstring>

namespace {

using namespace plat::headless;

// The test fills in owner before the box opens; AboutProc writes the other fields, and the test
// reads them once the box has closed.
struct AboutLog {
    std::vector<int> commands;
    int initDialogs = 0;
    // Starts as true, the value the test expects, so it proves something only together with
    // initDialogs being 1.
    bool ownerEnabledInside = true;
    HWND owner = nullptr;
};
// AboutProc reaches the log of the running test through this pointer, so it must be set whenever a
// box using that procedure is open.
AboutLog* aboutLog = nullptr;

// Like the clock's own: only IDOK ends the box.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ++aboutLog->initDialogs;
        aboutLog->ownerEnabledInside = IsWindowEnabled(aboutLog->owner) != FALSE;
        // TRUE leaves it to the dialog manager to set the first focus.
        return TRUE;
    case WM_COMMAND:
        // Recorded before the test for IDOK, so commands that do not close the box show up in the
        // log too.
        aboutLog->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK) {
            // The 0 given here is what DialogBoxParamA returns, and so what Run() returns.
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

class AboutBox : public OwnerTest {
  protected:
    void SetUp() override {
        // The base class creates the owner window, so it has to run before the handle is copied
        // into the log.
        OwnerTest::SetUp();
        about.owner = owner;
        aboutLog = &about;
    }
    void TearDown() override {
        aboutLog = nullptr;
        OwnerTest::TearDown();
    }
    // Does not return until the box has closed, so the input that closes it must be scheduled
    // beforehand.
    INT_PTR Run() { return DialogBoxParamA(nullptr, "AboutBox", owner, AboutProc, 0); }
    // The OK button's centre on the screen: 123, 80, 36 × 13 dialog units.
    static POINT OkButton(HWND dialog) {
        // RECT takes edges, not a size: 123 + 36 = 159 and 80 + 13 = 93. MapDialogRect turns the
        // units into pixels by the dialog's font, which is why it needs the open dialog.
        RECT ok{123, 80, 159, 93};
        MapDialogRect(dialog, &ok);
        return OnScreen(dialog, POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    }
    AboutLog about;
};

TEST_F(AboutBox, ClosesByOk) {
    Schedule(At(1), [] { Click(AboutBox::OkButton(OpenDialogs().at(0))); });
    EXPECT_EQ(0, Run());
    EXPECT_EQ(std::vector<int>{IDOK}, about.commands);
    EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(AboutBox, ClosesByEnterOnTheDefaultButton) {
    Schedule(At(1), [] { Press(VK_RETURN); });
    EXPECT_EQ(0, Run());
    EXPECT_EQ(std::vector<int>{IDOK}, about.commands);
}

TEST_F(AboutBox, EscapeAndTheCloseButtonReachTheProcedureAsCancel) {
    bool openAfterEscape = false, openAfterClose = false;
    Schedule(At(1), [] { Press(VK_ESCAPE); });
    Schedule(At(2), [&] {
        // at(0) throws if Escape has closed the box, so getting past this line is itself the proof
        // that it is still open.
        HWND dialog = OpenDialogs().at(0);
        openAfterEscape = true;
        RECT frame;
        GetWindowRect(dialog, &frame);
        // The close button sits at the right end of the caption.
        POINT close{frame.right - 3 - 2 - 7, frame.top + 3 + 2 + 7};
        // The point lies 3 + 2 + 7 = 12 pixels in from the right edge of the window and 12 down
        // from its top.
        Click(close);
    });
    Schedule(At(3), [&] {
        openAfterClose = !OpenDialogs().empty();
        // The procedure ignores IDCANCEL, so the box needs an IDOK in the end or Run() would not
        // return.
        Press(VK_RETURN);
    });
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ((std::vector<int>{IDCANCEL, IDCANCEL, IDOK}), about.commands);
}

TEST_F(AboutBox, APressMovedOffTheButtonDoesNotClick) {
    Schedule(At(1), [] {
        POINT ok = AboutBox::OkButton(OpenDialogs().at(0));
        MouseButton(ok, 1, true);
        // The pointer leaves the button while it is held down, and the release 200 pixels to the
        // left must then not count as a click.
        MouseMove(POINT{ok.x - 200, ok.y});
        MouseButton(POINT{ok.x - 200, ok.y}, 1, false);
    });
    // If the release had clicked OK, the box would have closed at step 1 and this key would find
    // no dialog.
    Schedule(At(2), [] { Press(VK_RETURN); });
    Run();
    EXPECT_EQ(std::vector<int>{IDOK}, about.commands); // from Enter only
}

TEST_F(AboutBox, SitsAtTheOwnersClientOriginAndDisablesTheOwner) {
    RECT frame{};
    // Starts as the opposite of what is expected, so the test fails if the event never runs.
    bool ownerEnabled = true;
    Schedule(At(1), [&] {
        // The frame and the owner's state are read while the box is up, since neither can be seen
        // after Run() has returned.
        GetWindowRect(OpenDialogs().at(0), &frame);
        ownerEnabled = IsWindowEnabled(owner) != FALSE;
        Press(VK_RETURN);
    });
    Run();
    // The owner is a plain popup at (100, 100) without a border, so its client origin is that same
    // point.
    POINT origin = OnScreen(owner, POINT{0, 0});
    EXPECT_EQ(origin.x, frame.left);
    EXPECT_EQ(origin.y, frame.top);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(1, about.initDialogs);
    EXPECT_TRUE(about.ownerEnabledInside); // disabled only after WM_INITDIALOG
}

TEST_F(AboutBox, TheOwnersTimerKeepsTicking) {
    SetTimer(owner, 1, 100, nullptr);
    Schedule(Now() + 1000, [] { Press(VK_RETURN); });
    Run();
    // Ten ticks fall due by the time Enter is pressed, the last at the same moment, so nine are
    // enough. They arrive because the box's own loop also dispatches messages for the disabled
    // owner.
    EXPECT_GE(log.timerTicks, 9);
}

TEST_F(AboutBox, ShowsTheIconAndTheTexts) {
    int iconPixels = 0, textPixels = 0;
    Schedule(At(1), [&] {
        HWND dialog = OpenDialogs().at(0);
        RECT icon{11, 6, 31, 26}, text{43, 10, 169, 18};
        MapDialogRect(dialog, &icon);
        MapDialogRect(dialog, &text);
        POINT iconAt = OnScreen(dialog, POINT{icon.left, icon.top});
        POINT textAt = OnScreen(dialog, POINT{text.left, text.top});
        // The icon is counted over a fixed 32 × 32 pixels from its corner, while the text below
        // uses the size of its mapped rectangle. Each comparison adds 0 or 1.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                iconPixels += ScreenPixel(iconAt.x + x, iconAt.y + y) != GetSysColor(COLOR_BTNFACE);
        for (int y = 0; y < text.bottom - text.top; ++y)
            for (int x = 0; x < text.right - text.left; ++x)
                textPixels += ScreenPixel(textAt.x + x, textAt.y + y) == RGB(0, 0, 0);
        Press(VK_RETURN);
    });
    Run();
    // Out of 1024 pixels more than 200 must differ from the dialog face. The limits show that
    // something was drawn, not what it looks like.
    EXPECT_GT(iconPixels, 200);
    EXPECT_GT(textPixels, 50);
}

TEST_F(AboutBox, MissingTemplatesAndOwnersFail) {
    // A template that cannot be found gives -1, while a dead owner gives 0, as checked below.
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, "NoSuchBox", owner, AboutProc, 0));
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, nullptr, owner, AboutProc, 0));
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, "Mymenu", owner, AboutProc, 0)); // not a dialog
    HWND gone = CreateWindowExA(0, "MenuTestOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    // Creating and destroying a window yields a handle that was once valid but no longer names a
    // window.
    DestroyWindow(gone);
    EXPECT_EQ(0, DialogBoxParamA(nullptr, "AboutBox", gone, AboutProc, 0));
    EXPECT_FALSE(EndDialog(owner, 1)); // not a dialog
    EXPECT_TRUE(OpenDialogs().empty());
    // Failed calls must not leave the owner disabled, or it would take no more input.
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// ---- The message box ------------------------------------------------------------------

class MessageBoxTest : public OwnerTest {};

// "既に多くの" line break "タイマー" in code page 932.
const char kTwoLines[] =
    "\x8a\xf9\x82\xc9\x91\xbd\x82\xad\x82\xcc\n\x83\x5e\x83\x43\x83\x7d\x81\x5b";

struct BoxCase {
    const char* what;
    UINT type;
    // Pressed in order, one step apart; the last one has to close the box.
    std::vector<UINT> keys;
    int expected;
};

TEST_F(MessageBoxTest, KeysGiveTheDocumentedAnswers) {
    // Tab goes round the buttons, so with two of them a second Tab is back on OK. Escape answers
    // OK when that is the sole button and does nothing for Yes and No, which is why that case
    // needs the 'N' after it.
    const BoxCase cases[] = {
        {"enter on OK", MB_ICONWARNING, {VK_RETURN}, IDOK},
        {"escape on a lone OK", MB_OK, {VK_ESCAPE}, IDOK},
        {"escape with Cancel", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {"tab moves to Cancel", MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
        {"tab back", MB_OKCANCEL, {VK_TAB, VK_TAB, VK_RETURN}, IDOK},
        {"space presses the focused button", MB_OKCANCEL, {VK_TAB, VK_SPACE}, IDCANCEL},
        {"escape is ignored without Cancel", MB_YESNO, {VK_ESCAPE, 'N'}, IDNO},
        {"second default button", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
    };
    for (const BoxCase& c : cases) {
        for (size_t i = 0; i < c.keys.size(); ++i) {
            UINT vk = c.keys[i];
            // The key is captured by value, because the loop variable is gone by the time
            // MessageBoxA runs the event.
            Schedule(At(static_cast<int>(i) + 1), [vk] { Press(vk); });
        }
        EXPECT_EQ(c.expected, MessageBoxA(owner, kTwoLines, "Vitrane2", c.type)) << c.what;
        RunFor(100);
    }
}

TEST_F(MessageBoxTest, ShowsCaptionIconAndTwoLinesWhileTheOwnerWaits) {
    RECT frame{};
    int warningYellow = 0;
    bool ownerEnabled = true;
    char caption[32] = {};
    Schedule(At(1), [&] {
        HWND box = OpenDialogs().at(0);
        GetWindowRect(box, &frame);
        GetWindowTextA(box, caption, sizeof caption);
        ownerEnabled = IsWindowEnabled(owner) != FALSE;
        // The whole window is scanned, so the count does not depend on where the icon is placed;
        // just pure yellow pixels are counted.
        for (int y = frame.top; y < frame.bottom; ++y)
            for (int x = frame.left; x < frame.right; ++x)
                warningYellow += ScreenPixel(x, y) == RGB(255, 255, 0);
        Press(VK_RETURN);
    });
    EXPECT_EQ(IDOK, MessageBoxA(owner, kTwoLines, "Vitrane2", MB_ICONWARNING));
    EXPECT_STREQ("Vitrane2", caption);
    EXPECT_GT(warningYellow, 100);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // The second line makes the box taller than a box of the first line alone.
    RECT oneLine{};
    Schedule(At(1), [&] {
        GetWindowRect(OpenDialogs().at(0), &oneLine);
        Press(VK_RETURN);
    });
    // The same bytes as kTwoLines up to its line break.
    MessageBoxA(owner, "\x8a\xf9\x82\xc9\x91\xbd\x82\xad\x82\xcc", "Vitrane2", MB_OK);
    EXPECT_GT(frame.bottom - frame.top, oneLine.bottom - oneLine.top);
}

TEST_F(MessageBoxTest, WorksWithoutAnOwnerAndTextButNotWithADeadOwner) {
    Schedule(At(1), [] { Press(VK_RETURN); });
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, nullptr, nullptr, MB_OK));
    HWND gone = CreateWindowExA(0, "MenuTestOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    DestroyWindow(gone);
    // 0 is no button's id, so it can be told from an answer. No key is scheduled, since no box may
    // open.
    EXPECT_EQ(0, MessageBoxA(gone, "x", "y", MB_OK));
}

} // namespace

// The clock face on the headless desktop at 1999-07-17 10:08:30: the window's size, what a
// tick redraws, the dial's marks, a tiny window, GDI objects over many ticks, and the message
// rows that keep the window's life in order.
#include "clock_window.h"

#include <platform/headless.h>
#include <platform/surface.h>

#include <vector>

#include "clock/clock.h"
#include "res/resource.h"

namespace {

// The client area's pixels as 0x00RRGGBB, top row first.
struct Pixels {
    // Both stay 0 until ReadClient fills them, and rgb then holds exactly width * height entries.
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    // Does no range check, so x and y must lie inside the client area. In a 192 pixel wide
    // picture, At(3, 2) reads entry 2 * 192 + 3 = 387.
    uint32_t At(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// Copies the window's client area into a bitmap of its own, then has GDI convert that to 24-bit
// rows, so the result doesn't depend on the display's pixel format. It reads what is already drawn
// and forces no paint, so callers update the window first.
Pixels ReadClient(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    Pixels pixels;
    pixels.width = client.right;
    pixels.height = client.bottom;
    HDC windowDc = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, pixels.width, pixels.height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.width, pixels.height, windowDc, 0, 0, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, previous);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = pixels.height; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of four bytes: 192 pixels take 576 bytes and need no
    // padding, while 5 pixels take 15 and are stored in 16.
    int stride = (pixels.width * 3 + 3) & ~3;
    std::vector<BYTE> bits(size_t(stride) * pixels.height);
    GetDIBits(memory, bitmap, 0, pixels.height, bits.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, windowDc);

    pixels.rgb.resize(size_t(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        // The DIB's last row is the top of the picture, so y = 0 reads row height - 1. Each pixel
        // is stored blue, green, red, which the shifts below turn into 0x00RRGGBB.
        const BYTE* row = bits.data() + size_t(pixels.height - 1 - y) * stride;
        for (int x = 0; x < pixels.width; ++x)
            pixels.rgb[size_t(y) * pixels.width + x] =
                row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
    return pixels;
}

// A COLORREF keeps red in its low byte, so red and blue change places to match Pixels: RGB(1, 2,
// 3) is 0x00030201 and becomes 0x00010203.
uint32_t AsRgb(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Right and bottom are exclusive, as in GDI: for a face from 17 to 175, x = 174 is inside and x =
// 175 is not.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class ClockFace : public ClockWindowTest {
  protected:
    // The base SetUp resets the headless desktop, so the time and the tick count are set after it.
    void SetUp() override {
        ClockWindowTest::SetUp();
        plat::headless::SetLocalTime(1999, 7, 17, 10, 8, 30);
        plat::headless::SetTickCount(100000000);
    }
    // Starts the clock as the entry sequence does, with `state` as the loaded word.
    void Start(DWORD state = ST_DEFAULT) {
        // The file must exist before Create, because WM_CREATE loads it.
        WriteIni("[Vitrane2]\nstate=" + std::to_string(state) + "\n");
        Create();
        ShowWindow(hwnd, SW_SHOWNORMAL);
        // Paints at once instead of waiting for the message loop, so the layout and the saved
        // background are there when Start returns.
        UpdateWindow(hwnd);
    }
    // Moves virtual time first, so the handler sees the new time. SendMessageA returns only when
    // the timer message has been handled, and the pixels can be read straight away.
    void Tick(uint32_t ms = 1000) {
        plat::headless::Advance(ms);
        SendMessageA(hwnd, WM_TIMER, CLOCK_TIMER_ID, 0);
    }
};

TEST_F(ClockFace, WindowIs200By200WithA192ClientAreaAndTheDefaultFace) {
    Start();
    RECT window = WindowRect(hwnd), client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(window.right - window.left, 200);
    EXPECT_EQ(window.bottom - window.top, 200);
    EXPECT_TRUE(RectIs(client, 0, 0, 192, 192));
    EXPECT_TRUE(RectIs(clockLayout.faceRect, 17, 23, 175, 181));
    ClockLayout expected;
    // The clock area is 188 wide and 175 high, and the face of 158 x 158 checked above is centred
    // in it near (96, 102).
    ComputeClockLayoutFor({2, 15, 190, 190}, ST_DEFAULT, expected);
    EXPECT_EQ(clockLayout.radius, expected.radius);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE)) << "a second WM_PAINT would follow";
}

TEST_F(ClockFace, DialMarksSitWhereTheLayoutPutsThem) {
    Start();
    // A 200 x 200 client area: the worked layout with radius 83.125 about (100, 106).
    SetWindowPos(hwnd, NULL, 0, 0, 208, 208, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(hwnd);
    ASSERT_TRUE(RectIs(clockLayout.faceRect, 17, 23, 183, 189));
    Pixels p = ReadClient(hwnd);
    const uint32_t highlight = AsRgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    const uint32_t shadow = AsRgb(GetSysColor(COLOR_BTNSHADOW));
    // Minute dot at 6 degrees: light at the point, black below right.
    EXPECT_EQ(p.At(182, 114), highlight);
    EXPECT_EQ(p.At(183, 115), 0u);
    // Hour mark at 30 degrees: light square up-left, shadow over the black square.
    EXPECT_EQ(p.At(169, 145), highlight);
    // The mark's point is 100 + 83.125 * cos 30 = 171.99 and 106 + 83.125 * sin 30 = 147.56, cut
    // down to (171, 147). The light pixel lies two up and left of it, the black one two down and
    // right.
    EXPECT_EQ(p.At(171, 147), shadow);
    EXPECT_EQ(p.At(172, 148), shadow);
    EXPECT_EQ(p.At(173, 149), 0u);
}

TEST_F(ClockFace, EachTickRedrawsOnlyTheFaceAndTheSecondHandMoves) {
    Start();
    const RECT face = clockLayout.faceRect;
    Pixels before = ReadClient(hwnd);
    for (int tick = 0; tick < 3; ++tick) {
        Tick();
        Pixels after = ReadClient(hwnd);
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x)
                if (after.At(x, y) != before.At(x, y))
                    ++(Inside(face, x, y) ? changedInside : changedOutside);
        EXPECT_EQ(changedOutside, 0) << "tick " << tick;
        EXPECT_GT(changedInside, 0) << "tick " << tick;
        // Each tick is compared with the one before it, so a hand that moved once and then stopped
        // would fail.
        before = after;
    }
}

TEST_F(ClockFace, WithNoDisplayBitEachTickRewritesIdenticalPixels) {
    Start(ST_DEFAULT & ~DWORD(ST_ANALOG | ST_DIGITAL | ST_UPTIME));
    Pixels before = ReadClient(hwnd);
    for (int tick = 0; tick < 3; ++tick) {
        Tick();
        Pixels after = ReadClient(hwnd);
        EXPECT_EQ(after.rgb, before.rgb) << "tick " << tick;
    }
}

TEST_F(ClockFace, AThousandTicksLeaveTheLiveGdiObjectsUnchanged) {
    const DWORD states[] = {ST_DEFAULT, ST_DEFAULT | ST_UPTIME, ST_DEFAULT & ~DWORD(ST_ANALOG),
                            ST_UPTIME};
    for (DWORD state : states) {
        SCOPED_TRACE(state);
        // The settings are global and outlive the window, so each state starts from the defaults
        // and not from what the previous round left.
        settings = Settings();
        Start(state);
        // Counted after the first paint, when the objects kept between ticks already exist.
        int live = plat::LiveGdiObjectCount();
        for (int tick = 0; tick < 1000; ++tick) Tick();
        EXPECT_EQ(plat::LiveGdiObjectCount(), live);
        for (int repaint = 0; repaint < 20; ++repaint) { // each replaces the saved background
            InvalidateRect(hwnd, NULL, FALSE);
            UpdateWindow(hwnd);
        }
        EXPECT_EQ(plat::LiveGdiObjectCount(), live);
        // Start overwrites hwnd and TearDown destroys just the last window, so each round ends its
        // own.
        Destroy();
    }
}

TEST_F(ClockFace, ATinyWindowDrawsNoFaceAndDoesNotCrash) {
    // At the smallest size (20 x 20, a 12 x 12 client area) a title strip leaves a clock area
    // of negative height; without one a few pixels of face remain.
    struct Case {
        DWORD state;
        bool emptyFace;
    };
    const Case cases[] = {
        {ST_DEFAULT, true},
        {ST_DIGITAL | ST_TITLE_BAR, true},
        {ST_UPTIME | ST_OUTER_EDGE | ST_INNER_EDGE | ST_TITLE_BAR, true},
        {ST_ANALOG, false},
        {ST_UPTIME, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        settings = Settings();
        Start(c.state);
        // The frame takes 8 pixels each way, which leaves the 12 x 12 client area.
        SetWindowPos(hwnd, NULL, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER);
        UpdateWindow(hwnd);
        const RECT face = clockLayout.faceRect;
        // One side without extent is enough to make the face empty, and a negative height counts
        // too.
        EXPECT_EQ(face.right <= face.left || face.bottom <= face.top, c.emptyFace);
        Pixels before = ReadClient(hwnd);
        Tick();
        if (c.emptyFace) {
            // With no face there is no background to save, and the tick must leave every pixel as
            // it was.
            EXPECT_EQ(faceBackground, (HBITMAP)NULL);
            EXPECT_EQ(ReadClient(hwnd).rgb, before.rgb);
        }
        Destroy();
    }
}

TEST_F(ClockFace, TimerWhileMinimizedDrawsNothingAndWhileMaximizedRedraws) {
    Start();
    ShowWindow(hwnd, SW_MAXIMIZE);
    UpdateWindow(hwnd);
    Pixels before = ReadClient(hwnd);
    Tick();
    EXPECT_NE(ReadClient(hwnd).rgb, before.rgb);

    ShowWindow(hwnd, SW_MINIMIZE);
    // An unchanged handle and an unchanged object count together show that the tick neither
    // replaced the background nor left anything behind.
    HBITMAP saved = faceBackground;
    int live = plat::LiveGdiObjectCount();
    Tick();
    EXPECT_EQ(faceBackground, saved);
    EXPECT_EQ(plat::LiveGdiObjectCount(), live);
}

TEST_F(ClockFace, ActivationFollowsWmActivate) {
    Start();
    SendMessageA(hwnd, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_TRUE(settings.state & ST_ACTIVE);
    // The high word is the minimized flag, so wParam is 0x10000 and not zero although the low word
    // says inactive.
    SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(settings.state & ST_ACTIVE);
    SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(settings.state & ST_ACTIVE);
}

TEST_F(ClockFace, EndSessionSavesAndReleasesOnceAndALaterDestroySavesAgain) {
    Start();
    ASSERT_NE(faceBackground, (HBITMAP)NULL);

    const std::string loaded = ReadIni();
    // FALSE means that the session goes on after all, so nothing may be saved or released.
    EXPECT_EQ(SendMessageA(hwnd, WM_ENDSESSION, FALSE, 0), 0);
    EXPECT_EQ(ReadIni(), loaded);
    EXPECT_NE(faceBackground, (HBITMAP)NULL);

    int live = plat::LiveGdiObjectCount();
    EXPECT_EQ(SendMessageA(hwnd, WM_ENDSESSION, TRUE, 0), 0);
    EXPECT_NE(ReadIni().find("state="), std::string::npos);
    EXPECT_EQ(faceBackground, (HBITMAP)NULL);
    EXPECT_EQ(mainMenu, (HMENU)NULL);
    int released = plat::LiveGdiObjectCount();
    EXPECT_LT(released, live);

    // With the file gone and a new value in the settings, finding wait=77 later proves that
    // Destroy wrote the file again.
    DeleteFileA(iniFile.c_str());
    settings.wait = 77;
    Destroy(); // saves again, frees nothing twice
    EXPECT_NE(ReadIni().find("wait=77"), std::string::npos);
    EXPECT_EQ(plat::LiveGdiObjectCount(), released);
}

TEST_F(ClockFace, WmCommandRunsTheLowWordWhateverTheNotificationCode) {
    Start();
    const WORD codes[] = {0, 1, 0x1234}; // menu, accelerator, anything else
    for (WORD code : codes) {
        DWORD before = settings.state;
        // The lParam is nonzero, as it would be for a message from a control, and must not matter
        // either.
        EXPECT_EQ(SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDM_ANALOG, code), 12345), 0);
        // The command flips the bit, so each round compares with the state just before it.
        EXPECT_EQ(settings.state, before ^ ST_ANALOG) << "code " << code;
    }
}

TEST_F(ClockFace, EveryWindowLifeReleasesItsOwnHandlesAtDestroy) {
    // The end-of-session guard belongs to one window's life: a clock created after another
    // one ended must still free its menu and bitmaps when it is destroyed.
    int baseline = plat::LiveGdiObjectCount();
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE(life);
        settings = Settings();
        Start();
        ASSERT_NE(faceBackground, (HBITMAP)NULL);
        // Only the middle life ends its session first. If its guard stayed set, the third life
        // would skip its release and the count would end above the baseline.
        if (life == 1) SendMessageA(hwnd, WM_ENDSESSION, TRUE, 0);
        Destroy();
        EXPECT_EQ(faceBackground, (HBITMAP)NULL);
        EXPECT_EQ(plat::LiveGdiObjectCount(), baseline);
    }
}

TEST_F(ClockFace, FramePressOnAMaximizedWindowStartsNothing) {
    Start();
    ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_EQ(SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTLEFT, MAKELPARAM(0, 100)), 0);
    // No capture means that no sizing drag began; the press in the client area below must not
    // start a move either.
    EXPECT_EQ(GetCapture(), (HWND)NULL);
    EXPECT_EQ(SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50)), 0);
    EXPECT_EQ(GetCapture(), (HWND)NULL);
}

} // namespace

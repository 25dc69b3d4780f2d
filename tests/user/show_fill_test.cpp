// A window shown without its old pixels (SWP_NOCOPYBITS) starts from what the screen holds
// beneath it, also when the screen DC has just read that area and the screen has changed since
// in a way the layer knows of: its own windows presented, moved, shown or hidden, an inversion,
// or time passing.
#include "user_fixture.h"

#include <functional>

namespace {

using plat::headless::ScreenPixel;

constexpr RECT kShown{100, 100, 500, 500}; // the window that is shown, frame included
constexpr UINT kHide = 0x197, kShow = 0x157;

// Reads `rect` of the screen through the screen DC, as a capture does; the pixels read, row by row.
std::vector<COLORREF> ReadThroughScreenDC(const RECT& rect) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    std::vector<COLORREF> read;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) read.push_back(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return read;
}

struct Scene {
    HWND shown = nullptr; // hidden until the show under test
    HWND other = nullptr; // another window of the program, shown over part of `shown`'s place
};

struct Case {
    const char* name;
    RECT shownPlace;
    RECT read; // what the screen DC reads after `shown` is hidden
    std::function<void(Scene&)> change;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ShowFill : public UserTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ShowFill, ShownWindowStartsWithWhatTheScreenHoldsBeneathItNow) {
    const Case& c = GetParam();
    plat::headless::SetWallpaperPattern(); // every position its own colour: offsets show
    answers[WM_NCPAINT] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };
    Scene scene;
    const RECT& place = c.shownPlace;
    const int width = place.right - place.left, height = place.bottom - place.top;
    scene.shown = MakeShownWindow(place.left, place.top, width, height);
    PaintClient(scene.shown, RGB(255, 255, 0));
    scene.other = MakeShownWindow(450, 450, 120, 120);
    PaintClient(scene.other, RGB(255, 0, 0));
    SetWindowPos(scene.shown, nullptr, 0, 0, 0, 0, kHide);
    ReadThroughScreenDC(c.read);
    if (c.change) c.change(scene);

    RECT screen{0, 0, 1024, 768}, expectedArea;
    IntersectRect(&expectedArea, &place, &screen);
    std::vector<COLORREF> beneath;
    for (LONG y = expectedArea.top; y < expectedArea.bottom; ++y) {
        for (LONG x = expectedArea.left; x < expectedArea.right; ++x)
            beneath.push_back(ScreenPixel(x, y));
    }
    SetWindowPos(scene.shown, nullptr, 0, 0, 0, 0, kShow);

    // The window's own pixels (the screen may show `other` over them).
    HDC dc = GetWindowDC(scene.shown);
    int wrong = 0;
    size_t i = 0;
    for (LONG y = expectedArea.top; y < expectedArea.bottom; ++y) {
        for (LONG x = expectedArea.left; x < expectedArea.right; ++x)
            wrong += GetPixel(dc, x - place.left, y - place.top) != beneath[i++];
    }
    ReleaseDC(scene.shown, dc);
    EXPECT_EQ(wrong, 0);
}

void MoveOtherAway(Scene& scene) {
    SetWindowPos(scene.other, nullptr, 600, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const Case kCases[] = {
    {"NothingChanged", kShown, kShown, nullptr},
    {"ReadCoversPartOfTheWindow", kShown, {150, 120, 460, 400}, nullptr},
    {"SmallWindow", {100, 100, 300, 300}, {100, 100, 300, 300}, nullptr},
    {"TwoReadsLeaveAFrameUnread",
     kShown,
     {104, 117, 496, 496},
     [](Scene&) {
         ReadThroughScreenDC(RECT{104, 104, 496, 118});
     }},
    {"ReadLargerThanTheWindow", kShown, {0, 0, 1024, 768}, nullptr},
    {"WindowPartlyOffTheScreen", {-100, 500, 300, 900}, {0, 400, 400, 768}, nullptr},
    {"OtherWindowPresented", kShown, kShown,
     [](Scene& scene) { PaintClient(scene.other, RGB(0, 255, 0)); }},
    {"OtherWindowMovedAway", kShown, kShown, MoveOtherAway},
    {"OtherWindowHidden", kShown, kShown, [](Scene& scene) { ShowWindow(scene.other, SW_HIDE); }},
    {"OtherWindowDestroyed", kShown, kShown, [](Scene& scene) { DestroyWindow(scene.other); }},
    {"OtherWindowMinimized", kShown, kShown,
     [](Scene& scene) { ShowWindow(scene.other, SW_MINIMIZE); }},
    {"ScreenInvertedAfterTheRead", kShown, kShown,
     [](Scene&) {
         HDC screen = GetDC(nullptr);
         PatBlt(screen, 120, 120, 50, 50, DSTINVERT);
         ReleaseDC(nullptr, screen);
     }},
    {"AnotherProgramDrewAndTimePassed", kShown, kShown,
     [](Scene&) {
         plat::headless::AddForeignWindow(RECT{90, 90, 200, 200}, RGB(10, 20, 30), 0);
         Sleep(30);
     }},
    {"ReadAgainAfterAChange", kShown, kShown,
     [](Scene& scene) {
         MoveOtherAway(scene);
         ReadThroughScreenDC(RECT{120, 120, 420, 420});
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShowFill, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A second read of part of what the first one filled a hidden window with (the title strip
// after the backdrop beneath it) may come from that window's pixels, but only while they still
// show what the screen holds.
class ReadAgain : public ShowFill {};

TEST_P(ReadAgain, SecondReadThroughTheScreenDCIsWhatTheScreenHoldsNow) {
    const Case& c = GetParam();
    plat::headless::SetWallpaperPattern();
    Scene scene;
    const RECT& place = c.shownPlace;
    scene.shown =
        MakeShownWindow(place.left, place.top, place.right - place.left, place.bottom - place.top);
    PaintClient(scene.shown, RGB(255, 255, 0));
    scene.other = MakeShownWindow(450, 450, 120, 120);
    PaintClient(scene.other, RGB(255, 0, 0));
    SetWindowPos(scene.shown, nullptr, 0, 0, 0, 0, kHide);
    ReadThroughScreenDC(place);
    if (c.change) c.change(scene);
    const std::vector<COLORREF> read = ReadThroughScreenDC(c.read);
    int wrong = 0;
    size_t i = 0;
    for (LONG y = c.read.top; y < c.read.bottom; ++y) {
        for (LONG x = c.read.left; x < c.read.right; ++x) wrong += read[i++] != ScreenPixel(x, y);
    }
    EXPECT_EQ(wrong, 0);
}

const RECT kStrip{104, 104, 496, 123}; // inside kShown, clear of `other`
const Case kReadAgainCases[] = {
    {"NothingChanged", kShown, kStrip, nullptr},
    {"AcrossTheOtherWindow", kShown, {440, 440, 500, 500}, nullptr},
    {"OtherWindowPresented",
     kShown,
     {440, 440, 500, 500},
     [](Scene& scene) { PaintClient(scene.other, RGB(0, 255, 0)); }},
    {"OtherWindowMovedAway", kShown, {440, 440, 500, 500}, MoveOtherAway},
    {"ScreenInverted", kShown, kStrip,
     [](Scene&) {
         HDC screen = GetDC(nullptr);
         PatBlt(screen, 120, 100, 50, 50, DSTINVERT);
         ReleaseDC(nullptr, screen);
     }},
    {"AnotherProgramDrewAndTimePassed", kShown, kStrip,
     [](Scene&) {
         plat::headless::AddForeignWindow(RECT{90, 90, 200, 200}, RGB(10, 20, 30), 0);
         Sleep(30);
     }},
    {"WindowPartlyOffTheScreen", {-100, 500, 300, 900}, {0, 600, 300, 700}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadAgain, ::testing::ValuesIn(kReadAgainCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

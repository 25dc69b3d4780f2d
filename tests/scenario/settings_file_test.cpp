// The settings file as a user meets it: the first run's file, a round trip through a start
// and an exit, and what a start makes of hand-edited files.
#include "clock_window.h"

#include <string>

namespace {

// Placing the window may activate it, depending on the platform; the bit follows that.
DWORD StateWithoutActive() {
    // The cast comes before the complement so that the mask is a full 32-bit unsigned value: only
    // ST_ACTIVE is cleared, and high bits such as 0x40000000 stay in the comparison.
    return settings.state & ~DWORD(ST_ACTIVE);
}

// Takes the line ending from the file under test, so expected text can be built for either style.
// One CRLF anywhere selects CRLF for the whole text, so a file with mixed endings still fails a
// byte comparison. Text without a line break gives "\n".
const char* LineBreakOf(const std::string& text) {
    return text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
}

using SettingsFile = ClockWindowTest;

TEST_F(SettingsFile, FirstRunLeavesTheWorkedExampleByteForByte) {
    RECT work = WorkArea();
    // The rectangle below is in screen coordinates, and the first-run place is ten pixels in from
    // the work area's corner, so the literal numbers hold only when that corner is 0, 0.
    if (work.left != 0 || work.top != 0) GTEST_SKIP() << "the example needs a work area at 0, 0";

    Create();
    EXPECT_TRUE(RectIs(WindowRect(hwnd), 10, 10, 210, 210));
    EXPECT_EQ(StateWithoutActive(), DWORD(ST_DEFAULT));
    EXPECT_EQ(settings.wait, 60);
    Destroy();

    std::string written = ReadIni();
    // The colors line holds 18 values: the real colour, the text colour and 16 custom colours. On
    // a first run the first two custom colours repeat the real and text colours and the other 14
    // are 0.
    EXPECT_EQ(written, IniLines({"[Vitrane2]", "pos=10, 10, 210, 210", "state=16302", "wait=60",
                                 "colors=ffb66c,d5be9b,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
                                LineBreakOf(written)));
}

TEST_F(SettingsFile, RoundTripKeepsEveryValueAndEveryBit) {
    // Bits without meaning are saved as loaded. ST_ACTIVE is left out: it follows the window,
    // which placing may activate and destroying deactivates.
    const DWORD state = (ST_DEFAULT | ST_UPTIME | 0x80000 | 0x40000000) & ~ST_ANALOG;
    // Since the result is compared byte for byte, these lines must already be in the saved form:
    // this key order, a space after each comma in pos, and lowercase hex without leading zeros in
    // colors.
    const std::string lines[] = {
        "[Vitrane2]",
        "pos=100, 120, 340, 300",
        "state=" + std::to_string(state),
        "wait=250",
        "colors=123456,abcdef,1,22,333,4444,55555,666666,7,8,9,a,b,c,d,e,f,10",
    };
    std::string original;
    for (const std::string& line : lines) original += line + "\n";
    WriteIni(original);

    Create();
    EXPECT_TRUE(RectIs(WindowRect(hwnd), 100, 120, 340, 300));
    EXPECT_EQ(StateWithoutActive(), state);
    EXPECT_EQ(settings.wait, 250);
    EXPECT_EQ(settings.realColor, 0x123456u);
    EXPECT_EQ(settings.textColor, 0xABCDEFu);
    EXPECT_EQ(settings.customColors[5], 0x666666u);
    EXPECT_EQ(settings.customColors[15], 0x10u);
    // A COLORREF keeps red in its low byte, so 0x123456 splits into red 0x56, green 0x34 and blue
    // 0x12.
    EXPECT_EQ(settings.realRed, 0x56);
    EXPECT_EQ(settings.realGreen, 0x34);
    EXPECT_EQ(settings.realBlue, 0x12);
    Destroy();

    std::string written = ReadIni();
    std::string expected;
    // The input used "\n", but the expected text takes the ending found in the saved file, so the
    // test pins the content and leaves the choice of line ending open.
    for (const std::string& line : lines) expected += line + LineBreakOf(written);
    EXPECT_EQ(written, expected);
}

// "pos" holds the normal rectangle as the window placement gives it, relative to the work
// area; a start must put it back at the same place on the screen, or a desktop with a panel at
// the top or left would see the clock creep by the panel's size at every restart.
TEST_F(SettingsFile, AWorkAreaAwayFromTheCornerKeepsThePlaceOverRestarts) {
    struct Case {
        const char* name;
        RECT work;
        const char* savedPos; // what each exit writes
        RECT screen;          // where each start puts the window
    };
    // The saved numbers are the same in each case, and the screen place is those numbers moved by
    // the work area's corner. With the corner at 0, 30 the rectangle 10, 10, 210, 210 becomes 10,
    // 40, 210, 240; with 60, 0 it becomes 70, 10, 270, 210. The last case shortens only the
    // bottom, so nothing moves.
    const Case cases[] = {
        {"panel at the top", {0, 30, 1024, 768}, "pos=10, 10, 210, 210", {10, 40, 210, 240}},
        {"panel at the left", {60, 0, 1024, 768}, "pos=10, 10, 210, 210", {70, 10, 270, 210}},
        {"work area at the corner", {0, 0, 1024, 738}, "pos=10, 10, 210, 210", {10, 10, 210, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::headless::SetWorkArea(c.work);
        // Removing the file and resetting the record makes each case begin as a first run;
        // otherwise the place saved by the case before would be loaded.
        DeleteFileA(iniFile.c_str());
        settings = Settings();
        // The first start has no file, and the later ones load what the previous exit saved. An
        // offset added on only one side would show from the second start on, for example 40
        // becoming 70 with the top panel.
        for (int start = 0; start < 3; ++start) {
            Create();
            EXPECT_TRUE(RectIs(WindowRect(hwnd), c.screen.left, c.screen.top, c.screen.right,
                               c.screen.bottom))
                << "start " << start;
            Destroy();
            EXPECT_NE(ReadIni().find(c.savedPos), std::string::npos) << ReadIni();
        }
    }
}

TEST_F(SettingsFile, SavedMaximizedOrMinimizedKeepsTheNormalRectangleAndTheState) {
    struct Case {
        const char* name;
        int showBeforeExit;
        DWORD bits;
        bool zoomedAtNextStart, iconicAtNextStart;
    };
    const Case cases[] = {
        {"maximized", SW_MAXIMIZE, ST_MAXIMIZED, true, false},
        {"minimized", SW_MINIMIZE, ST_MINIMIZED, false, true},
        {"restored again", SW_RESTORE, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(iniFile.c_str());
        settings = Settings();
        Create();
        ShowWindow(hwnd, SW_SHOWNORMAL);
        // SetWindowPos takes a width and a height, while pos stores the right and bottom edges:
        // 100 + 300 and 120 + 200 give the 400, 320 expected below. The window is shown normally
        // first, so this move sets its normal rectangle.
        SetWindowPos(hwnd, NULL, 100, 120, 300, 200, SWP_NOZORDER);
        ShowWindow(hwnd, c.showBeforeExit);
        Destroy();
        const std::string written = ReadIni();
        EXPECT_NE(written.find("pos=100, 120, 400, 320"), std::string::npos) << written;
        const DWORD saved = ST_DEFAULT | c.bits;
        // Both words are accepted because whether the window was active at the exit depends on the
        // platform.
        EXPECT_TRUE(written.find("state=" + std::to_string(saved)) != std::string::npos ||
                    written.find("state=" + std::to_string(saved | ST_ACTIVE)) != std::string::npos)
            << written;

        // Clearing the record in memory means the state and place checked next have to come from
        // the file.
        settings = Settings();
        Create();
        ShowWindow(hwnd, FirstShowCommand(settings.state, SW_SHOWNORMAL));
        EXPECT_EQ(IsZoomed(hwnd) != FALSE, c.zoomedAtNextStart);
        EXPECT_EQ(IsIconic(hwnd) != FALSE, c.iconicAtNextStart);
        // A maximized or minimized window does not report its normal rectangle through its window
        // rectangle, so it is restored before the comparison.
        ShowWindow(hwnd, SW_RESTORE);
        EXPECT_TRUE(RectIs(WindowRect(hwnd), 100, 120, 400, 320));
        Destroy();
    }
}

// The value 70 differs from the default of 60, so finding it afterwards shows that the loaded wait
// was saved. The searches ignore position, so the order of sections and keys is not fixed here.
TEST_F(SettingsFile, OtherSectionsAndKeysAreLeftAlone) {
    WriteIni("[Other]\nkey=value\n[Vitrane2]\nextra=kept\nwait=70\n");
    Create();
    Destroy();
    std::string written = ReadIni();
    EXPECT_NE(written.find("[Other]"), std::string::npos);
    EXPECT_NE(written.find("key=value"), std::string::npos);
    EXPECT_NE(written.find("extra=kept"), std::string::npos);
    EXPECT_NE(written.find("wait=70"), std::string::npos);
}

struct LoadCase {
    const char* name;
    std::string file;
    // Expected window rectangle relative to the placement area's top-left corner, unless
    // `absolute` is set.
    RECT rect;
    bool absolute;
    DWORD state;
    INT wait;
    COLORREF realColor, textColor, lastCustomColor;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in messages
// in place of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadingEdgeCases : public ClockWindowTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingEdgeCases, GiveTheseRecordsAndPlacements) {
    const LoadCase& c = GetParam();
    WriteIni(c.file);
    Create();

    RECT area = WorkArea();
    // Negative amounts shrink the rectangle, leaving a ten-pixel margin inside the work area. With
    // a work area at 0, 0 the corner becomes 10, 10, and FIRST_RUN moves to 10, 10, 210, 210.
    InflateRect(&area, -10, -10);
    RECT expected = c.rect;
    if (!c.absolute) OffsetRect(&expected, area.left, area.top);
    EXPECT_TRUE(
        RectIs(WindowRect(hwnd), expected.left, expected.top, expected.right, expected.bottom));
    EXPECT_EQ(StateWithoutActive(), c.state);
    EXPECT_EQ(settings.wait, c.wait);
    EXPECT_EQ(settings.realColor, c.realColor);
    EXPECT_EQ(settings.textColor, c.textColor);
    EXPECT_EQ(settings.customColors[15], c.lastCustomColor);
    // The three components are derived from the expected colour, so a case states it only once:
    // 0xFFB66C requires red 0x6C, green 0xB6 and blue 0xFF.
    EXPECT_EQ(settings.realRed, INT(c.realColor & 0xFF));
    EXPECT_EQ(settings.realGreen, INT((c.realColor >> 8) & 0xFF));
    EXPECT_EQ(settings.realBlue, INT((c.realColor >> 16) & 0xFF));
}

const COLORREF REAL = 0x00FFB66C, TEXT = 0x00D5BE9B;
const RECT FIRST_RUN = {0, 0, 200, 200};

// A pos that does not parse completely is dropped as a whole, while the other keys still load. The
// touching case has its right edge at 10, equal to the left edge of the inset area when the work
// area starts at 0. In "1234567 abc" the seventh digit is skipped and does not become a token, so
// the text colour is 0xABC. Of twenty colour tokens the 18th, 0x12, fills the last custom colour
// and the final two are ignored.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, LoadingEdgeCases,
    ::testing::Values(LoadCase{"no file", "", FIRST_RUN, false, ST_DEFAULT, 60, REAL, TEXT, 0},
                      LoadCase{"section without keys", "[Vitrane2]\n", FIRST_RUN, false, ST_DEFAULT,
                               60, REAL, TEXT, 0},
                      LoadCase{"wholly outside moves to the corner",
                               "[Vitrane2]\npos=-500, -500, -300, -300\n", FIRST_RUN, false,
                               ST_DEFAULT, 60, REAL, TEXT, 0},
                      LoadCase{"outside keeps its size",
                               "[Vitrane2]\npos=-900, -900, -600, -750\n",
                               {0, 0, 300, 150},
                               false,
                               ST_DEFAULT,
                               60,
                               REAL,
                               TEXT,
                               0},
                      LoadCase{"touching the area stays",
                               "[Vitrane2]\npos=-190, 50, 10, 250\n",
                               {-190, 50, 10, 250},
                               true,
                               ST_DEFAULT,
                               60,
                               REAL,
                               TEXT,
                               0},
                      LoadCase{"three numbers: first-run place, the rest loaded",
                               "[Vitrane2]\npos=50, 60, 250\nstate=4096\nwait=30\ncolors=123456\n",
                               FIRST_RUN, false, 4096, 30, 0x123456, TEXT, 0},
                      LoadCase{"space before a comma", "[Vitrane2]\npos=50 ,60,250,260\n",
                               FIRST_RUN, false, ST_DEFAULT, 60, REAL, TEXT, 0},
                      LoadCase{"wait above the bound", "[Vitrane2]\nwait=5000\n", FIRST_RUN, false,
                               ST_DEFAULT, 1000, REAL, TEXT, 0},
                      LoadCase{"wait at the bound", "[Vitrane2]\nwait=1000\n", FIRST_RUN, false,
                               ST_DEFAULT, 1000, REAL, TEXT, 0},
                      LoadCase{"negative wait is kept", "[Vitrane2]\nwait=-30\n", FIRST_RUN, false,
                               ST_DEFAULT, -30, REAL, TEXT, 0},
                      LoadCase{"one colour token", "[Vitrane2]\ncolors=123456\n", FIRST_RUN, false,
                               ST_DEFAULT, 60, 0x123456, TEXT, 0},
                      LoadCase{"six hex digits at most", "[Vitrane2]\ncolors=1234567 abc\n",
                               FIRST_RUN, false, ST_DEFAULT, 60, 0x123456, 0xABC, 0},
                      LoadCase{"only commas and spaces", "[Vitrane2]\ncolors=, ,, ,\n", FIRST_RUN,
                               false, ST_DEFAULT, 60, REAL, TEXT, 0},
                      LoadCase{"twenty tokens",
                               "[Vitrane2]\ncolors=1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10,11,12,13,14\n",
                               FIRST_RUN, false, ST_DEFAULT, 60, 1, 2, 0x12},
                      LoadCase{"high bits kept", "[Vitrane2]\nstate=1064878\n", FIRST_RUN, false,
                               1064878, 60, REAL, TEXT, 0}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "wait at
        // the bound" becomes "wait_at_the_bound". Case names must stay distinct after this
        // replacement.
        for (const char* p = info.param.name; *p; ++p)
            name += (isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
        return name;
    });

TEST_F(SettingsFile, ValuesTheClockDoesNotUseAreWrittenBackUnchanged) {
    struct Case {
        const char* file;
        const char* written;
    };
    const Case cases[] = {
        {"[Vitrane2]\nwait=-30\n", "wait=-30"},           // kept, though it never blocks
        {"[Vitrane2]\nstate=1064878\n", "state=1064878"}, // 0x103FAE: a bit above 0x40000
    };
    for (const Case& c : cases) {
        settings = Settings();
        WriteIni(c.file);
        Create();
        Destroy();
        EXPECT_NE(ReadIni().find(c.written), std::string::npos) << c.written;
    }
}

// The live key is read like wait and written back only to a file that has it, as it was set.
TEST_F(SettingsFile, LiveKeyIsKeptWhereTheFileHasItAndNowhereElse) {
    struct Case {
        const char* file;
        INT live;
        const char* written; // null: no live line after the exit
    };
    // The value 7 shows that the number is kept as read and not reduced to 0 or 1. In the last
    // case the key stands in another section, so it must not be loaded.
    const Case cases[] = {
        {"[Vitrane2]\nlive=1\n", 1, "live=1"}, {"[Vitrane2]\nlive=0\n", 0, "live=0"},
        {"[Vitrane2]\nlive=7\n", 7, "live=7"}, {"[Vitrane2]\nwait=60\n", 0, nullptr},
        {"[Other]\nlive=1\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        settings = Settings();
        WriteIni(c.file);
        Create();
        EXPECT_EQ(settings.live, c.live) << c.file;
        Destroy();
        const std::string written = ReadIni();
        // The search begins at the clock's own section header, so a live key in a section before
        // it is not counted. If the header is absent, the inner search yields npos and the outer
        // one then finds nothing either.
        const size_t vitraneLive = written.find("live=", written.find("[Vitrane2]"));
        if (c.written) {
            EXPECT_NE(written.find(c.written), std::string::npos) << c.file << written;
        } else {
            EXPECT_EQ(vitraneLive, std::string::npos) << c.file << written;
        }
    }
}

TEST_F(SettingsFile, TopmostStartsInTheTopmostBand) {
    WriteIni("[Vitrane2]\nstate=" + std::to_string(ST_DEFAULT | ST_TOPMOST) + "\n");
    Create();
    // The style is read straight after Create, with no show or menu command between, so the loaded
    // bit must take effect during creation.
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(SettingsFile, ANullPathSkipsTheSettingsAndWritesNothing) {
    // The path has to be replaced before Create, which loads the settings.
    UseIniPath(NULL);
    Create();
    EXPECT_EQ(StateWithoutActive(), DWORD(ST_DEFAULT));
    RECT area = WorkArea();
    EXPECT_TRUE(
        RectIs(WindowRect(hwnd), area.left + 10, area.top + 10, area.left + 210, area.top + 210));
    Destroy();
    // This is checked after Destroy because the exit is when the file would be written.
    // INVALID_FILE_ATTRIBUTES is the answer for a file that does not exist.
    EXPECT_EQ(GetFileAttributesA(iniFile.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace

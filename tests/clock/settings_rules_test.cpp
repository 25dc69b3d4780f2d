// Settings file rules without a file: path, "pos", "colors", placement and wait.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "settings/settings.h"
#include "test_util.h"

namespace {

// Checks the settings rules that need only values in memory. Text from the file goes through
// ParsePosition and ParseColors into a rectangle and a Settings record, and FormatColors turns the
// colours back into text. A saved rectangle is then judged by PlaceWindowRect against the
// placement area, or shifted by SavedRectOnScreen to the work area's origin. Each test builds its
// own record or rectangle, so a field that bad input must not touch can be compared with its
// earlier value.
TEST(Settings, DefaultsAndDerivedChannels) {
    Settings record;
    EXPECT_EQ(record.state, 0x3FAEu);
    EXPECT_EQ(record.wait, 60);
    EXPECT_EQ(record.realColor, 0x00FFB66Cu);
    EXPECT_EQ(record.textColor, 0x00D5BE9Bu);
    EXPECT_EQ(record.customColors[0], 0x00FFB66Cu);
    EXPECT_EQ(record.customColors[1], 0x00D5BE9Bu);
    for (int i = 2; i < 16; ++i) EXPECT_EQ(record.customColors[i], 0u);
    // A COLORREF keeps red in its lowest byte, so 0x00FFB66C splits into red 0x6C = 108, green
    // 0xB6 = 182 and blue 0xFF = 255. A new record already has these channels.
    EXPECT_EQ(record.realRed, 108);
    EXPECT_EQ(record.realGreen, 182);
    EXPECT_EQ(record.realBlue, 255);

    record.realColor = 0x7F123456; // the top byte never reaches a channel
    // Assigning realColor does not move the channels, so this call has to follow a change of
    // colour.
    DeriveRealChannels(record);
    EXPECT_EQ(record.realRed, 0x56);
    EXPECT_EQ(record.realGreen, 0x34);
    EXPECT_EQ(record.realBlue, 0x12);
}

TEST(Settings, Predicates) {
    EXPECT_TRUE(IsRealMode(ST_REAL_A));
    EXPECT_TRUE(IsRealMode(ST_REAL_B));
    EXPECT_FALSE(IsRealMode(ST_DEFAULT & ~DWORD(ST_REAL_MASK)));
    EXPECT_TRUE(IsTranslucentTitle(ST_DEFAULT));
    // The title bit alone is not enough; the predicate needs other bits that ST_DEFAULT also has.
    EXPECT_FALSE(IsTranslucentTitle(ST_TRANSLUCENT_TITLE));
    EXPECT_TRUE(HasBothEdges(ST_DEFAULT));
    EXPECT_FALSE(HasBothEdges(ST_OUTER_EDGE));
    EXPECT_TRUE(WantsClockText(ST_UPTIME));
    EXPECT_FALSE(WantsClockText(ST_ANALOG));
}

TEST(IniPathBesideModule, NamesTheFileAfterTheExecutable) {
    struct Case {
        const char* module;
        const char* ini;
    };
    // Only a dot after the last separator, slash or backslash, starts an extension. The dot in
    // "/opt/v.2/" therefore stays and ".ini" is appended, while "clock.bin.old" loses just its
    // last part.
    const Case cases[] = {
        {"D:\\Tools\\clock.exe", "D:\\Tools\\clock.ini"},
        {"C:\\Program Files\\Vitrane2\\vitrane2.exe", "C:\\Program Files\\Vitrane2\\vitrane2.ini"},
        {"/home/u/.local/bin/vitrane2", "/home/u/.local/bin/vitrane2.ini"},
        {"/opt/v.2/vitrane2", "/opt/v.2/vitrane2.ini"},
        {"C:\\my.dir\\clock", "C:\\my.dir\\clock.ini"},
        {"/usr/bin/clock.bin.old", "/usr/bin/clock.bin.ini"},
        {"vitrane2", "vitrane2.ini"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH];
        ASSERT_TRUE(IniPathBesideModule(c.module, out, sizeof(out))) << c.module;
        EXPECT_STREQ(out, c.ini);
    }
}

TEST(IniPathBesideModule, APathThatDoesNotFitIsRefusedAndNothingIsWrittenPastTheBuffer) {
    struct Case {
        std::string module;
        bool fits;
    };
    // MAX_PATH is the platform's limit (260 on one system, 4096 on another): the rule is the
    // same at the edge of either.
    const std::string dir = "/d/";
    // sizeof(".ini") is 5 because it counts the terminating zero. With MAX_PATH 260 the name may
    // have 252 characters: 3 + 252 + 4 + 1 = 260.
    const size_t room = MAX_PATH - dir.size() - sizeof(".ini"); // characters of the name
    const Case cases[] = {
        {dir + std::string(room, 'a'), true},             // fills the buffer exactly
        {dir + std::string(room + 1, 'a'), false},        // one more
        {dir + std::string(room - 2, 'a') + ".x", true},  // the dot where the name ends
        {dir + std::string(room + 1, 'a') + ".x", false}, // one further: does not fit
        {dir + std::string(MAX_PATH + 140, 'a') + ".exe", false},
    };
    for (const Case& c : cases) {
        char buffer[MAX_PATH + 16];
        // The function is told MAX_PATH while the buffer is 16 bytes longer, so a write past the
        // limit shows up as a changed fill byte instead of damaging the stack.
        memset(buffer, 0x5A, sizeof(buffer));
        EXPECT_EQ(IniPathBesideModule(c.module.c_str(), buffer, MAX_PATH), c.fits)
            << c.module.size();
        for (size_t i = MAX_PATH; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], 0x5A);
        // The text is examined only on success; after a refusal the test expects nothing of the
        // buffer's content.
        if (c.fits) {
            EXPECT_LT(strlen(buffer), size_t(MAX_PATH));
        }
    }
}

TEST(ParsePosition, AllFourNumbersOrNothing) {
    struct Case {
        const char* value;
        bool read;
        RECT rect;
    };
    // A failed parse must leave the caller's rectangle whole, even when three numbers were already
    // read.
    const RECT untouched = {7, 7, 7, 7};
    // The accepted forms are those of sscanf with "%d,%d,%d,%d": white space is skipped before a
    // number but not before a comma, and text after the fourth number is ignored.
    const Case cases[] = {
        {"10, 10, 210, 210", true, {10, 10, 210, 210}},
        {"-500,-500,-300,-300", true, {-500, -500, -300, -300}},
        {"  1,  2,\t3,4", true, {1, 2, 3, 4}},
        {"1,2,3,4,5", true, {1, 2, 3, 4}},
        {"1,2,3", false, untouched},
        {"", false, untouched},
        {"1 ,2,3,4", false, untouched}, // a space before a comma
        {"a,b,c,d", false, untouched},
        {"1,2,3,x", false, untouched},
    };
    for (const Case& c : cases) {
        RECT rect = untouched;
        EXPECT_EQ(ParsePosition(c.value, rect), c.read) << c.value;
        EXPECT_TRUE(RectIs(rect, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom)) << c.value;
    }
}

TEST(ParseColors, TokensAtCommasAndSpacesReadAsSixHexDigits) {
    struct Case {
        const char* value;
        bool hadToken;
        COLORREF realColor, textColor, custom0, custom15;
    };
    // The defaults of a new record, expected wherever no token sets the field.
    const COLORREF R = 0x00FFB66C, T = 0x00D5BE9B;
    // Tokens fill realColor, textColor and then the 16 custom colours, 18 in all. A run of
    // separators counts as one, so ",," skips no field, but a token that is no number does use up
    // its place. Only the first six digits count: 1234567 reads as 0x123456. The result says
    // whether there was a token, not whether one was valid.
    const Case cases[] = {
        {"123456", true, 0x123456, T, R, 0},
        {"1234567,abc", true, 0x123456, 0xABC, R, 0},
        {"1234567 abc", true, 0x123456, 0xABC, R, 0},
        {" ,, , ", false, R, T, R, 0},
        {"", false, R, T, R, 0},
        {"zz,abc", true, R, 0xABC, R, 0}, // a token that is no number leaves its field
        {"  ff  ,, ee", true, 0xFF, 0xEE, R, 0},
        {"ffb66c,d5be9b,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0", true, R, T, R, 0},
        {"1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10,11,12,13,14", true, 1, 2, 3, 0x12}, // 19, 20 ignored
        {"1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10,11", true, 1, 2, 3, 0},             // 17: the last stays
    };
    for (const Case& c : cases) {
        Settings record;
        EXPECT_EQ(ParseColors(c.value, record), c.hadToken) << c.value;
        EXPECT_EQ(record.realColor, c.realColor) << c.value;
        EXPECT_EQ(record.textColor, c.textColor) << c.value;
        EXPECT_EQ(record.customColors[0], c.custom0) << c.value;
        EXPECT_EQ(record.customColors[15], c.custom15) << c.value;
    }
}

TEST(ParseColors, ALongTokenIsReadOnItsOwn) {
    Settings record;
    // The first six digits are zeros, so the 1 at the end never counts. The rest of the token must
    // be dropped and not spill into textColor.
    std::string value = std::string(300, '0') + "1,abc";
    EXPECT_TRUE(ParseColors(value.c_str(), record));
    EXPECT_EQ(record.realColor, 0u);
    EXPECT_EQ(record.textColor, 0xABCu);
}

TEST(FormatColors, LowercaseLow24BitsWithoutLeadingZeros) {
    Settings record;
    char text[COLORS_TEXT_SIZE];
    FormatColors(record, text);
    // ParseColors reads this same text back to the defaults.
    EXPECT_STREQ(text, "ffb66c,d5be9b,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0");

    record.realColor = 0x12345678;
    record.textColor = 0x00000ABC;
    FormatColors(record, text);
    // The top byte 0x12 is dropped. Eleven characters cover the first two entries with their
    // commas.
    EXPECT_EQ(std::string(text).substr(0, 11), "345678,abc,");

    record.realColor = record.textColor = 0xFFFFFFFF;
    for (COLORREF& color : record.customColors) color = 0xFFFFFFFF;
    FormatColors(record, text);
    // 18 colours of 6 digits and 17 commas make 108 + 17 = 125, so COLORS_TEXT_SIZE has to be at
    // least 126 with the terminating zero.
    EXPECT_EQ(strlen(text), 125u); // the longest value
}

TEST(PlaceWindowRect, KeepsARectangleThatReachesThePlacementArea) {
    const RECT area = {10, 10, 1014, 728}; // work area (0, 0)-(1024, 738) less 10
    struct Case {
        const char* name;
        bool saved;
        RECT rect, placed;
    };
    // Touching the area's edge is enough to keep a rectangle: right edge 10 stays, 9 does not. A
    // rejected one moves to the area's top-left corner with its size kept, so 300 x 100 becomes
    // {10, 10, 310, 110}. Without a saved position the rectangle passed in is ignored and the
    // window is 200 x 200.
    const Case cases[] = {
        {"first run", false, {0, 0, 0, 0}, {10, 10, 210, 210}},
        {"wholly left and above", true, {-500, -500, -300, -300}, {10, 10, 210, 210}},
        {"right edge on the area's left edge", true, {-190, 50, 10, 250}, {-190, 50, 10, 250}},
        {"one pixel further left", true, {-191, 50, 9, 250}, {10, 10, 210, 210}},
        {"partly outside", true, {1000, 700, 1300, 900}, {1000, 700, 1300, 900}},
        {"larger than the area", true, {-100, -100, 2000, 2000}, {-100, -100, 2000, 2000}},
        {"wholly below keeps its size", true, {100, 729, 400, 829}, {10, 10, 310, 110}},
        {"top-left on the area's bottom-right",
         true,
         {1014, 728, 1100, 800},
         {1014, 728, 1100, 800}},
        {"extreme numbers wrap, never overflow",
         true,
         {INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN + 5},
         {10, 10, 15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r = PlaceWindowRect(c.saved, c.rect, area);
        EXPECT_TRUE(RectIs(r, c.placed.left, c.placed.top, c.placed.right, c.placed.bottom));
    }
}

TEST(SavedRectOnScreen, MovesByTheWorkAreaOriginAndWraps) {
    struct Case {
        RECT saved, work, screen;
    };
    // The work area's left is added to both x values and its top to both y values: 10 + 30 = 40.
    // INT_MAX + 1 must come out as INT_MIN, and since signed overflow is undefined in C++, the sum
    // cannot be a plain int addition.
    const Case cases[] = {
        {{10, 10, 210, 210}, {0, 30, 1024, 768}, {10, 40, 210, 240}},
        {{-5, 0, 5, 10}, {60, 0, 1024, 768}, {55, 0, 65, 10}},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         {1, 1, 1024, 768},
         {INT_MIN, INT_MIN, INT_MIN, INT_MIN}},
    };
    for (const Case& c : cases) {
        RECT r = SavedRectOnScreen(c.saved, c.work);
        EXPECT_TRUE(RectIs(r, c.screen.left, c.screen.top, c.screen.right, c.screen.bottom));
    }
}

TEST(CaptureWait, ANegativeWaitNeverBlocks) {
    struct Case {
        INT wait, used;
    };
    // Negative waits become 0. Converted to an unsigned millisecond count, -1 would be 0xFFFFFFFF,
    // which Windows wait calls take as INFINITE.
    const Case cases[] = {{60, 60}, {0, 0}, {-1, 0}, {INT_MIN, 0}, {1000, 1000}};
    for (const Case& c : cases) EXPECT_EQ(CaptureWait(c.wait), c.used);
}

} // namespace

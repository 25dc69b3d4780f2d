// strings_test.cpp: wsprintfA with the conversions the clock and the layer use, its 1024-byte
// cap, and the lstr helpers with their null-pointer answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Checks the text and return values of wsprintfA and the lstr functions against fixed
// expectations. FormatCases makes the formatting calls and records each result, and the
// Conversions test then compares text and length. The remaining tests use buffers filled with '#'
// where it matters how far a call wrote, and cover null arguments and the ordering of strings.
struct FormatCase {
    std::string expected;
    int length; // what wsprintfA returns
    std::string produced;
};

std::vector<FormatCase> FormatCases() {
    char b[1100];
    std::vector<FormatCase> cases;
    // The wsprintfA call is an argument of add, so it has already filled b when the body copies b
    // into the case. That copy lets the next call reuse the buffer.
    auto add = [&](const char* expected, int length) { cases.push_back({expected, length, b}); };
    // The uptime, the settings texts and the composed clock text.
    add("0h0m0s", wsprintfA(b, "%dh%dm%ds", 0, 0, 0));
    add("1193h2m47s", wsprintfA(b, "%dh%dm%ds", 1193, 2, 47));
    add("-500, -500, -300, -300", wsprintfA(b, "%d, %d, %d, %d", -500, -500, -300, -300));
    add("ffb66c,d5be9b,0", wsprintfA(b, "%x,%x,%x", 0xFFB66Cu, 0xD5BE9Bu, 0u));
    add("7/17(Sat)\n9:5:7AM\n0h0m59s",
        wsprintfA(b, "%s%s%s", "7/17(Sat)\n9:5:7AM", "\n", "0h0m59s"));
    // The cast gives the smallest int; written as -2147483648 the literal would be wider than the
    // int that %d takes from the argument list.
    add("2147483647 -2147483648", wsprintfA(b, "%d %d", 2147483647, static_cast<int>(0x80000000u)));
    add("4294967295", wsprintfA(b, "%u", 0xFFFFFFFFu));
    // The # flag adds the prefix in the case of the conversion letter, but not for zero.
    add("FF ff 0xff 0XFF 0", wsprintfA(b, "%X %x %#x %#X %#x", 255u, 255u, 255u, 255u, 0u));
    // LONG is 32 bits, as on the system, whatever `long` is here.
    add("-7 4000000000 deadbeef",
        wsprintfA(b, "%ld %lu %lx", LONG(-7), ULONG(4000000000u), ULONG(0xDEADBEEFu)));
    // The h size keeps 16 bits: 0xFFFF is -1 when signed and 65535 when unsigned.
    add("-1 65535", wsprintfA(b, "%hd %hu", 0xFFFF, 0xFFFF));
    // 12345678901 does not fit 32 bits; cut to them it would print as 3755744309.
    add("12345678901 -3", wsprintfA(b, "%I64d %I64d", LONGLONG(12345678901), LONGLONG(-3)));
    // Widths and flags.
    add("[  -42|7    |-0042|00042]", wsprintfA(b, "[%5d|%-5d|%05d|%05u]", -42, 7, -42, 42u));
    // The minus flag overrides the zero flag, and strings are padded with blanks even when zeros
    // are asked for.
    add("[3    |   ab|ab   ]", wsprintfA(b, "[%-05d|%05s|%-5s]", 3, "ab", "ab"));
    // Precision sets the least number of digits, then width pads with blanks: 5 becomes "005",
    // then "  005". Unlike standard printf, precision 0 still prints the value 0.
    add("[005|  005|0]", wsprintfA(b, "[%.3d|%5.3d|%.0d]", 5, 5, 0));
    add("[abc|   ab|]", wsprintfA(b, "[%.3s|%5.2s|%.0s]", "abcdef", "abcdef", "abc"));
    add("[Z|  Z|Z  ]", wsprintfA(b, "[%c|%3c|%-3c]", 'Z', 'Z', 'Z'));
    add("[(null)]", wsprintfA(b, "[%s]", static_cast<const char*>(nullptr)));
    add("100%", wsprintfA(b, "%d%%", 100));
    add("ab", wsprintfA(b, "a%cb", 0)); // a zero character is skipped
    add("q", wsprintfA(b, "%q"));       // no conversion: the character itself
    add("end", wsprintfA(b, "end%"));
    // WORD keeps the elements at 16 bits, whereas wchar_t has 32 on Linux. The character 0x3042
    // comes out as '?'.
    const WORD wide[] = {'h', 'i', 0x3042, 0};
    add("hi?", wsprintfA(b, "%ls", wide));
    // The second byte, 0x5C, is also the ASCII backslash; it must pass through like the others.
    add("\x83\x5C\x82\xA0", wsprintfA(b, "%s", "\x83\x5C\x82\xA0")); // code page 932 bytes pass
    return cases;
}

TEST(Wsprintf, Conversions) {
    for (const FormatCase& c : FormatCases()) {
        EXPECT_EQ(c.produced, c.expected);
        // The return value counts characters without the closing zero.
        EXPECT_EQ(c.length, static_cast<int>(c.expected.size())) << c.expected;
    }
}

TEST(Wsprintf, OutputIsCappedAt1024BytesWithTheZero) {
    std::string big(1500, 'a');
    char out[1100];
    memset(out, '#', sizeof out);
    EXPECT_EQ(wsprintfA(out, "%s", big.c_str()), 1023);
    EXPECT_EQ(out[1022], 'a');
    EXPECT_EQ(out[1023], '\0');
    // Text fills 0 to 1022 and the zero sits at 1023, so index 1024 must still hold the fill byte.
    EXPECT_EQ(out[1024], '#');
    // A huge width or precision is capped too.
    memset(out, '#', sizeof out);
    EXPECT_EQ(wsprintfA(out, "%99999999d|%.99999999d", 1, 2), 1023);
    EXPECT_EQ(out[1024], '#');
}

TEST(Wsprintf, NullArguments) {
    EXPECT_EQ(wsprintfA(nullptr, "%d", 1), 0);
    char out[4] = "xyz";
    // A null format still empties the destination, while a null destination above is simply
    // answered with 0.
    EXPECT_EQ(wsprintfA(out, nullptr), 0);
    EXPECT_STREQ(out, "");
}

TEST(Lstr, LengthAndCopies) {
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA(""), 0);
    EXPECT_EQ(lstrlenA("Vitrane2"), 8);

    char buffer[16];
    EXPECT_EQ(lstrcpyA(buffer, "abc"), buffer);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(lstrcatA(buffer, "def"), buffer);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(lstrcpyA(nullptr, "abc"), nullptr);
    EXPECT_EQ(lstrcpyA(buffer, nullptr), nullptr);
    EXPECT_EQ(lstrcatA(nullptr, "x"), nullptr);

    // The limit includes the closing zero: 4 leaves room for "abc", and 7 is the first that holds
    // all of "abcdef".
    struct {
        int max;
        const char* expected;
    } limits[] = {{1, ""}, {2, "a"}, {4, "abc"}, {7, "abcdef"}, {16, "abcdef"}};
    for (auto& limit : limits) {
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(lstrcpynA(buffer, "abcdef", limit.max), buffer);
        EXPECT_STREQ(buffer, limit.expected) << limit.max;
        // At 16 the index would lie just past the buffer.
        if (limit.max < 16) {
            EXPECT_EQ(buffer[limit.max], '#') << limit.max;
        }
    }
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lstrcpynA(buffer, "abc", 0), buffer);
    // With a limit of 0 not even a closing zero is stored.
    EXPECT_EQ(buffer[0], '#');
}

TEST(Lstr, Comparisons) {
    struct {
        const char* a;
        const char* b;
        int insensitive;
        int sensitive;
    } cases[] = {
        {"abc", "ABC", 0, -1}, // lower case sorts before upper case
        {"ABC", "abc", 0, 1},
        {"abc", "ABD", -1, -1},
        {"Z", "a", 1, 1},   // alphabetical, not by code
        {"_", "a", -1, -1}, // '_' sorts before letters
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {nullptr, nullptr, 0, 0},
        {nullptr, "a", -1, -1},
        {"a", nullptr, 1, 1},
        {"\x82\x61", "\x82\x41", 1, 1}, // second bytes of double-byte characters never fold
    };
    for (auto& c : cases) {
        // Reduces a result to -1, 0 or 1, so the table fixes only the order and not the size of
        // the number returned.
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(lstrcmpiA(c.a, c.b)), c.insensitive)
            << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
        EXPECT_EQ(sign(lstrcmpA(c.a, c.b)), c.sensitive)
            << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
    }
}

} // namespace

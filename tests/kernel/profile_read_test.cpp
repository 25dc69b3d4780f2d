// profile_read_test.cpp: GetPrivateProfileStringA and GetPrivateProfileIntA as tables of
// (file, section, key, default, buffer size) -> (result, buffer), and reads of files that are
// not plain text files.
#include "temp_dir.h"

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes small profile files and compares what the two read functions return, byte for byte where
// a buffer is filled. The ReadCase and IntCase tables drive one call per test, each on a file in
// its own TempDir, so cases cannot affect one another. Buffers start filled with '#', which makes
// untouched bytes visible, and expected contents spell out their NULs through Bytes. The tests
// after the tables cover null arguments, paths that are not regular files, permissions and very
// large input.
const char* const kNoFile = nullptr;

// Many rows share this text, so changing a line can alter several results, the section list among
// them. [Sec] and [sec] match the same lookup and the first one wins, which hides "only". "[Other"
// has no closing bracket and is no header, so b=2 still belongs to the second [sec].
const char kCommon[] = "[Sec]\r\n"
                       "key = value \r\n"
                       "q=\"quoted\"\r\n"
                       "sq='x'\r\n"
                       "mix=\"a'\r\n"
                       "lone=\"\r\n"
                       "empty=\r\n"
                       "noeq\r\n"
                       ";comment=1\r\n"
                       "  Indent\t=\tv\r\n"
                       "dup=first\r\n"
                       "dup=second\r\n"
                       "[ Spaced ]\r\n"
                       "a=1\r\n"
                       "[sec]\r\n"
                       "key=second section\r\n"
                       "only=in second\r\n"
                       "[Other\r\n"
                       "b=2\r\n";

// The result counts characters without the final terminator, while buffer includes the NULs to be
// checked. The size given must not exceed the 80 bytes of the test's own buffer.
struct ReadCase {
    const char* label;
    const char* file; // null: no file at all
    // Needed for content with a NUL inside, where strlen would stop early and the rest of the file
    // would never be written.
    size_t fileSize;  // 0: strlen(file)
    const char* section;
    const char* key;
    const char* fallback;
    DWORD size;
    DWORD result;
    // May be shorter than size: only these bytes are compared, and what follows them within size
    // is left unchecked.
    std::string buffer; // the expected bytes from the start of the buffer
};

// The explicit length keeps embedded NULs, which building from a plain char pointer would cut off.
// Bytes("value\0", 6) is five letters and one terminator; the literal's own extra NUL is left out.
std::string Bytes(const char* text, size_t size) {
    return std::string(text, size);
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

// Checks the returned count, the expected bytes and the guard area beyond the size. A row of size
// 0 expects "#" in the first byte, which proves that not even a terminator was written.
TEST_P(ProfileRead, CopiesAsTheSystemDoes) {
    const ReadCase& c = GetParam();
    TempDir dir;
    std::string path = dir.Path("t.ini");
    // A null file field skips the write, so the path then names a file that does not exist.
    if (c.file) WriteFile(path, std::string(c.file, c.fileSize ? c.fileSize : strlen(c.file)));
    char buffer[80];
    memset(buffer, '#', sizeof buffer);
    DWORD result =
        GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer, c.size, path.c_str());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Visible(std::string(buffer, c.buffer.size())), Visible(c.buffer));
    // Nothing is written past the buffer's size.
    for (size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i;
}

// A cut value keeps size - 1 characters: size 5 turns "value" into "valu" and returns 4. A cut
// list keeps size - 2, since it ends in two NULs: "abc" and "de" need 8 bytes, so size 7 gives
// "abc", NUL, "d", two NULs and returns 5. With size 1 only one NUL fits. A null section lists the
// sections whatever the key is. Defaults lose trailing blanks but keep leading ones.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileRead,
    ::testing::Values(
        ReadCase{"KeyCaseAndBlanks", kCommon, 0, "sec", "KEY", "d", 64, 5, Bytes("value\0", 6)},
        ReadCase{"LookupNamesTrimmed", kCommon, 0, " Sec ", " key ", "d", 64, 5,
                 Bytes("value\0", 6)},
        ReadCase{"DoubleQuotes", kCommon, 0, "Sec", "q", "d", 64, 6, Bytes("quoted\0", 7)},
        ReadCase{"SingleQuotes", kCommon, 0, "Sec", "sq", "d", 64, 1, Bytes("x\0", 2)},
        ReadCase{"UnmatchedQuotesKept", kCommon, 0, "Sec", "mix", "d", 64, 3, Bytes("\"a'\0", 4)},
        ReadCase{"LoneQuoteKept", kCommon, 0, "Sec", "lone", "d", 64, 1, Bytes("\"\0", 2)},
        ReadCase{"EmptyValueIsNotTheDefault", kCommon, 0, "Sec", "empty", "d", 64, 0,
                 Bytes("\0", 1)},
        ReadCase{"LineWithoutEqualsIsNoKey", kCommon, 0, "Sec", "noeq", "dflt", 64, 4,
                 Bytes("dflt\0", 5)},
        ReadCase{"CommentIsNoKey", kCommon, 0, "Sec", ";comment", "d", 64, 1, Bytes("d\0", 2)},
        ReadCase{"IndentedKeyAndTabs", kCommon, 0, "Sec", "indent", "d", 64, 1, Bytes("v\0", 2)},
        ReadCase{"FirstDuplicateKeyWins", kCommon, 0, "Sec", "dup", "d", 64, 5,
                 Bytes("first\0", 6)},
        ReadCase{"FirstDuplicateSectionWins", kCommon, 0, "SEC", "only", "d", 64, 1,
                 Bytes("d\0", 2)},
        ReadCase{"SectionNameTrimmed", kCommon, 0, "spaced", "a", "d", 64, 1, Bytes("1\0", 2)},
        ReadCase{"BracketWithoutCloseIsNoHeader", kCommon, 0, "Other", "b", "d", 64, 1,
                 Bytes("d\0", 2)},
        ReadCase{"MissingKeyGivesDefault", kCommon, 0, "Sec", "nokey", "def", 64, 3,
                 Bytes("def\0", 4)},
        ReadCase{"DefaultLosesTrailingBlanks", kCommon, 0, "Sec", "nokey", " def \t ", 64, 4,
                 Bytes(" def\0", 5)},
        ReadCase{"NullDefaultIsEmpty", kCommon, 0, "Sec", "nokey", nullptr, 64, 0, Bytes("\0", 1)},
        ReadCase{"MissingSectionGivesDefault", kCommon, 0, "None", "key", "def", 64, 3,
                 Bytes("def\0", 4)},
        ReadCase{"MissingFileGivesDefault", kNoFile, 0, "Sec", "key", "def", 64, 3,
                 Bytes("def\0", 4)},
        ReadCase{"ValueTruncated", kCommon, 0, "Sec", "key", "d", 5, 4, Bytes("valu\0", 5)},
        ReadCase{"ValueExactlyFits", kCommon, 0, "Sec", "key", "d", 6, 5, Bytes("value\0", 6)},
        ReadCase{"SizeTwo", kCommon, 0, "Sec", "key", "d", 2, 1, Bytes("v\0", 2)},
        ReadCase{"SizeOne", kCommon, 0, "Sec", "key", "d", 1, 0, Bytes("\0", 1)},
        ReadCase{"SizeZeroWritesNothing", kCommon, 0, "Sec", "key", "d", 0, 0, Bytes("#", 1)},
        ReadCase{"DefaultTruncated", kCommon, 0, "Sec", "nokey", "abcdef", 4, 3, Bytes("abc\0", 4)},
        ReadCase{"LfOnly", "[S]\nk=v\nz=w\n", 0, "s", "z", "d", 64, 1, Bytes("w\0", 2)},
        ReadCase{"LastLineWithoutBreak", "[S]\r\nk=last", 0, "S", "k", "d", 64, 4,
                 Bytes("last\0", 5)},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\r\nk=v\r\n", 0, "S", "k", "d", 64, 1,
                 Bytes("v\0", 2)},
        ReadCase{"NulEndsTheValue", "[S]\nk=ab\0cd\nz=1\n", 16, "S", "k", "d", 64, 2,
                 Bytes("ab\0", 3)},
        ReadCase{"KeyAfterNulLineStillRead", "[S]\nk=ab\0cd\nz=1\n", 16, "S", "z", "d", 64, 1,
                 Bytes("1\0", 2)},
        ReadCase{"KeyBeforeAnySectionIgnored", "k=v\n[S]\n", 0, "S", "k", "d", 64, 1,
                 Bytes("d\0", 2)},
        // Code page 932: 0x83 0x5D is one character whose second byte is ']'; 0x82 0x61 and
        // 0x82 0x41 are different characters even though 'a' and 'A' fold.
        ReadCase{"DoubleByteSectionName", "[\x83\x5D\x83\x5D]\nk=v\n", 0, "\x83\x5D\x83\x5D", "k",
                 "d", 64, 1, Bytes("v\0", 2)},
        ReadCase{"DoubleByteNotFolded", "[S]\n\x82\x61=v\n", 0, "S", "\x82\x41", "d", 64, 1,
                 Bytes("d\0", 2)},
        ReadCase{"BinaryJunk", "\x01\x02[\xff\xfe\x00=\x80\n\n\n", 11, "S", "k", "d", 64, 1,
                 Bytes("d\0", 2)},
        // Lists: null key lists the section's keys, null section the sections.
        ReadCase{"KeyList", "[S]\na=1\nB=2\n;c=3\nnoeq\n[T]\nt=1\n", 0, "s", nullptr, "d", 64, 4,
                 Bytes("a\0B\0\0", 5)},
        ReadCase{"KeyListCut", "[S]\nabc=1\nde=2\n", 0, "S", nullptr, "d", 7, 5,
                 Bytes("abc\0d\0\0", 7)},
        ReadCase{"KeyListCutAtName", "[S]\nabc=1\nde=2\n", 0, "S", nullptr, "d", 5, 3,
                 Bytes("abc\0\0", 5)},
        ReadCase{"KeyListExactlyFits", "[S]\nabc=1\nde=2\n", 0, "S", nullptr, "d", 8, 7,
                 Bytes("abc\0de\0\0", 8)},
        ReadCase{"KeyListSizeTwo", "[S]\nabc=1\n", 0, "S", nullptr, "d", 2, 0, Bytes("\0\0", 2)},
        ReadCase{"KeyListSizeOne", "[S]\nabc=1\n", 0, "S", nullptr, "d", 1, 0, Bytes("\0", 1)},
        ReadCase{"KeyListOfMissingSection", "[S]\nabc=1\n", 0, "T", nullptr, "d", 8, 0,
                 Bytes("\0\0", 2)},
        ReadCase{"SectionList", kCommon, 0, nullptr, "ignored", "d", 64, 15,
                 Bytes("Sec\0Spaced\0sec\0\0", 16)},
        ReadCase{"SectionListCut", kCommon, 0, nullptr, nullptr, "d", 6, 4, Bytes("Sec\0\0\0", 6)},
        ReadCase{"SectionListOfMissingFile", kNoFile, 0, nullptr, nullptr, "d", 8, 0,
                 Bytes("\0\0", 2)}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// The line holds key and value together, so a row controls the blanks around the equals sign too.
// A fallback of 7 differs from the results of the parsed rows, which shows when it was really
// used.
struct IntCase {
    const char* label;
    const char* line; // null: no such key
    INT fallback;
    INT expected;
};

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, ReadsLikeTheSystem) {
    const IntCase& c = GetParam();
    TempDir dir;
    std::string path = dir.Path("i.ini");
    // For a null line another key is written instead, so the section exists and only the key is
    // missing.
    WriteFile(path, std::string("[S]\r\n") + (c.line ? c.line : "other=1") + "\r\n");
    // The call returns an unsigned value, so the cast is what makes -12 compare as -12. The
    // lower-case "s" also has to find [S].
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("s", "n", c.fallback, path.c_str())),
              c.expected);
}

// The fallback applies only to a missing key or an empty value; text without leading digits gives
// 0. Numbers wrap modulo 2 to the 32nd: 4294967297 is one more than that and gives 1, and
// -2147483649 wraps to 2147483647. Quotes are removed before parsing, so "42" in quotes is 42. The
// lowest INT is written as -2147483647 - 1 because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileInt,
    ::testing::Values(
        IntCase{"Decimal", "n=16302", 7, 16302}, IntCase{"Blanks", "n =  60  ", 7, 60},
        IntCase{"Negative", "n=-12", 7, -12}, IntCase{"PlusSign", "n=+5", 7, 5},
        IntCase{"StopsAtNonDigit", "n=42abc", 7, 42},
        IntCase{"NegativeThenJunk", "n=-12abc", 7, -12}, IntCase{"Hex", "n=0x10", 7, 16},
        IntCase{"LeadingZerosAreDecimal", "n=010", 7, 10},
        IntCase{"QuotedNumber", "n=\"42\"", 7, 42}, IntCase{"NoDigitsIsZero", "n=abc", 7, 0},
        IntCase{"SignAlone", "n=-", 7, 0}, IntCase{"EmptyValueIsTheDefault", "n=", 7, 7},
        IntCase{"MissingKeyIsTheDefault", nullptr, -3, -3},
        IntCase{"WrapsModulo2To32", "n=4294967297", 7, 1}, IntCase{"CommaStops", "n=1,2", 7, 1},
        // The neighbours of the hexadecimal prefix, as the system reads them: only a lower-case
        // "0x" starts one, its digits take either case, a sign may come before it.
        IntCase{"UpperCasePrefixIsZeroThenJunk", "n=0X10", 7, 0},
        IntCase{"UpperCasePrefixQuoted", "n=\"0X10\"", 7, 0},
        IntCase{"UpperCasePrefixAfterBlanks", "n=  0XfF", 7, 0},
        IntCase{"HexDigitsOfEitherCase", "n=0xfF", 7, 255},
        IntCase{"HexAllOnes", "n=0xFFFFFFFF", 7, -1}, IntCase{"NegativeHex", "n=-0x10", 7, -16},
        IntCase{"PlusHex", "n=+0x10", 7, 16}, IntCase{"PrefixAlone", "n=0x", 7, 0},
        IntCase{"PrefixThenNoHexDigit", "n=0xg", 7, 0},
        IntCase{"HexStopsAtNonDigit", "n=0x1g", 7, 1},
        IntCase{"HexWrapsModulo2To32", "n=0x100000001", 7, 1},
        IntCase{"SignInsideHex", "n=0x-5", 7, 0}, IntCase{"BlankInsidePrefix", "n=0 x10", 7, 0},
        IntCase{"DoubleZeroPrefix", "n=00x10", 7, 0},
        // Signs and blanks: one sign directly before the digits.
        IntCase{"TabBeforeNumber", "n=\t-3", 7, -3}, IntCase{"BlankAfterSign", "n=- 5", 7, 0},
        IntCase{"TwoSigns", "n=+-5", 7, 0}, IntCase{"ExponentStops", "n=1e3", 7, 1},
        // Overflow wraps, it does not saturate.
        IntCase{"JustPastIntMax", "n=2147483648", 7, -2147483647 - 1},
        IntCase{"JustPastIntMin", "n=-2147483649", 7, 2147483647},
        IntCase{"TwentyDigits", "n=99999999999999999999", 7, 1661992959}),
    [](const ::testing::TestParamInfo<IntCase>& info) { return std::string(info.param.label); });

TEST(ProfileReadBadInput, NullBufferOrFileNameGiveNothingOrDefaults) {
    // Without a buffer the result is 0 although a default is given, because nothing can be copied.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "d", nullptr, 10, "/nonexistent/x.ini"), 0u);
    char buffer[8];
    // An empty file name is treated like a missing file: the default is copied and its length
    // returned.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "d", buffer, sizeof buffer, ""), 1u);
    EXPECT_STREQ(buffer, "d");
    // A null section or key gives the fallback here, unlike the string function, where null asks
    // for a list.
    EXPECT_EQ(GetPrivateProfileIntA(nullptr, "k", 9, "/nonexistent/x.ini"), 9u);
    EXPECT_EQ(GetPrivateProfileIntA("S", nullptr, 9, "/nonexistent/x.ini"), 9u);
}

TEST(ProfileReadBadInput, DirectoryReadsAsEmpty) {
    TempDir dir;
    char buffer[16];
    // A directory holds no profile text, so both calls must take the path of a missing key and not
    // report a failure of their own.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "def", buffer, sizeof buffer, dir.Root().c_str()),
              3u);
    EXPECT_STREQ(buffer, "def");
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 5, dir.Root().c_str()), 5u);
}

TEST(ProfileReadBadInput, FifoDoesNotBlock) {
    TempDir dir;
    std::string path = dir.Path("fifo.ini");
    // The pipe has no writer, so an ordinary blocking open for reading would wait forever; a
    // regression shows up as a hang, not as a failed check.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "def", buffer, sizeof buffer, path.c_str()), 3u);
    EXPECT_STREQ(buffer, "def");
}

TEST(ProfileReadBadInput, DeviceReadsAsEmpty) {
    char buffer[16];
    // This device never reaches an end of file, so a reader that loops until the end would not
    // return.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "def", buffer, sizeof buffer, "/dev/zero"), 3u);
    EXPECT_STREQ(buffer, "def");
}

TEST(ProfileReadBadInput, UnreadableFileGivesDefaults) {
    TempDir dir;
    std::string path = dir.Path("locked.ini");
    WriteFile(path, "[S]\nk=v\n");
    // Mode 0 does not stop root, so the read goes through AsUnprivilegedUser.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // The lambda makes no checks itself: it returns the length and the text as one string, and the
    // comparison happens after the call.
    std::string got = AsUnprivilegedUser(
        [&] {
            char buffer[16];
            DWORD length =
                GetPrivateProfileStringA("S", "k", "def", buffer, sizeof buffer, path.c_str());
            return std::to_string(length) + " " + buffer;
        },
        dir.Root());
    // A result beginning with "skip:" means the read could not be tried, which must not count as a
    // wrong answer.
    if (got.rfind("skip:", 0) == 0) GTEST_SKIP() << got;
    // Length 3 and the default: a file that exists but cannot be opened behaves like one without
    // the key.
    EXPECT_EQ(got, "3 def");
}

// A 1 GB sparse file: only the first MiB counts, so a key there is found at once and a key
// beyond it is absent.
TEST(ProfileReadBadInput, HugeFileIsReadOnlyUpToTheCap) {
    TempDir dir;
    std::string path = dir.Path("huge.ini");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const char head[] = "[S]\nnear=1\n";
    const char tail[] = "\nfar=2\n";
    ASSERT_EQ(write(fd, head, sizeof head - 1), static_cast<ssize_t>(sizeof head - 1));
    // The offset is 2 MiB, well past the first MiB. The leading line break in tail gives "far=2" a
    // line of its own, so it would be a proper key if it were read.
    ASSERT_EQ(pwrite(fd, tail, sizeof tail - 1, 2 << 20), static_cast<ssize_t>(sizeof tail - 1));
    // Extends the file to 1 GiB with a hole, so the test needs hardly any disk space. The size is
    // set after both writes and keeps them.
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);
    close(fd);
    EXPECT_EQ(GetPrivateProfileIntA("S", "near", 0, path.c_str()), 1u);
    // The 0 is the fallback; had the far key been read, the result would be 2.
    EXPECT_EQ(GetPrivateProfileIntA("S", "far", 0, path.c_str()), 0u);
    char buffer[32];
    // The list also shows that "far" is unknown: "near" and its NUL make 5, and the closing NUL is
    // not counted.
    EXPECT_EQ(GetPrivateProfileStringA("S", nullptr, "", buffer, sizeof buffer, path.c_str()), 5u);
    EXPECT_EQ(std::string(buffer, 6), std::string("near\0\0", 6));
}

TEST(ProfileReadBadInput, LongLineIsReadWhole) {
    TempDir dir;
    std::string path = dir.Path("long.ini");
    // Long enough to overrun a fixed line buffer of any common size; the "y" written after it
    // marks the true end of the value.
    std::string value(200000, 'x');
    WriteFile(path, "[S]\nk=" + value + "y\nz=1\n");
    // The value, the "y" and a terminator need 200002 bytes, so the 8 spare bytes rule out a cut
    // caused by the caller's buffer.
    std::string buffer(value.size() + 8, '#');
    DWORD got = GetPrivateProfileStringA("S", "k", "", buffer.data(), buffer.size(), path.c_str());
    EXPECT_EQ(got, value.size() + 1);
    // Looks at positions 199999 to 200001: the last "x", the "y" and the terminator.
    EXPECT_EQ(buffer.substr(value.size() - 1, 3), std::string("xy\0", 3));
    // The key after the long line must still be found, so the long line may neither end the
    // parsing nor swallow the next one.
    EXPECT_EQ(GetPrivateProfileIntA("S", "z", 0, path.c_str()), 1u);
}

} // namespace

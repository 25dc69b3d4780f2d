// profile_write_test.cpp: WritePrivateProfileStringA as a table of file contents before and
// after a write, the settings file a first run leaves, and what a write keeps (permissions,
// links, the old file when the disk is full, files it must not rewrite).
#include "temp_dir.h"

#include <windows.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises the profile write calls against real files in a fresh TempDir and compares the bytes
// found afterwards. Each WriteCase row holds a starting file, the call's arguments, the expected
// return and the expected file; ChangesOnlyWhatIsWritten plays one row. The ProfileWriteFile tests
// cover what text alone cannot show: mode bits, links, size limits, error codes and leftover
// files. Those that depend on a permission being denied run the call through AsUnprivilegedUser,
// possibly in a child process, so its outcome travels back as a string while the parent inspects
// the files. Process-wide settings such as the umask and the file size limit are put back before
// the checks that follow them.
struct WriteCase {
    const char* label;
    const char* before; // null: no file
    const char* section;
    const char* key;
    const char* value;
    BOOL result;
    const char* after; // null: no file
};

// Many rows use this text as both starting and expected file, and others spell out its edited
// form, so a change here must be repeated in those literals. Rows address its sections and keys as
// "a", "X", "b" and "Y" to show that names match without regard to case.
const char kTwoSections[] = "; top comment\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatIsWritten) {
    const WriteCase& c = GetParam();
    TempDir dir;
    std::string path = dir.Path("w.ini");
    // A null text skips the file altogether, which is a different start from an empty file: the
    // call then has to create it or, when deleting, leave it absent.
    if (c.before) WriteFile(path, c.before);
    EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str()), c.result);
    // ReadFile gives nullopt when the file cannot be opened, so a missing file and an empty one
    // stay distinguishable below.
    std::optional<std::string> after = ReadFile(path);
    if (!c.after) {
        EXPECT_FALSE(after.has_value()) << Visible(after.value_or(""));
    } else {
        // ASSERT leaves the test here; going on would dereference an empty optional.
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(Visible(*after), Visible(c.after));
    }
}

// Expected texts also fix where line ends come from. A new file gets CR LF, while an existing one
// keeps its own: "[A]\nx=1\n" gains "y=2\n". An unterminated last line is ended first, so
// "[A]\r\nx=1" becomes "[A]\r\nx=1\r\ny=2\r\n" and not "x=1y=2". Replacing touches only the first
// duplicate key, but deleting removes each of them. The final lambda makes the label part of the
// test name, so labels must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWrite,
    ::testing::Values(
        WriteCase{"CreatesFileWithCrLf", nullptr, "Vitrane2", "pos", "10, 10, 210, 210", TRUE,
                  "[Vitrane2]\r\npos=10, 10, 210, 210\r\n"},
        WriteCase{"ReplacesInPlaceKeepingEverythingElse", kTwoSections, "a", "X", "new", TRUE,
                  "; top comment\r\n[A]\r\nx=new\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"AddsKeyAtEndOfSectionBeforeBlankLine", kTwoSections, "A", "z", "3", TRUE,
                  "; top comment\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"AppendsMissingSection", kTwoSections, "C", "k", "v", TRUE,
                  "; top comment\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk=v\r\n"},
        WriteCase{"KeepsLfFileLf", "[A]\nx=1\n", "A", "y", "2", TRUE, "[A]\nx=1\ny=2\n"},
        WriteCase{"TerminatesLastLineFirst", "[A]\r\nx=1", "A", "y", "2", TRUE,
                  "[A]\r\nx=1\r\ny=2\r\n"},
        WriteCase{"AppendsSectionAfterUnterminatedLine", "[A]\nx=1", "B", "y", "2", TRUE,
                  "[A]\nx=1\n\n[B]\ny=2\n"},
        WriteCase{"ReplacedLineKeepsIndentAndKeySpelling", "[A]\n  Key = old ; note\nz=1\n", "a",
                  "KEY", "new", TRUE, "[A]\n  Key=new\nz=1\n"},
        WriteCase{"ReplacesFirstOfDuplicates", "[A]\nk=1\nk=2\n", "A", "k", "3", TRUE,
                  "[A]\nk=3\nk=2\n"},
        WriteCase{"WritesIntoFirstOfDuplicateSections", "[A]\nk=1\n[a]\nk=2\n", "A", "j", "3", TRUE,
                  "[A]\nk=1\nj=3\n[a]\nk=2\n"},
        WriteCase{"TrimsKeyAndValue", nullptr, " S ", " k ", "  spaced  ", TRUE,
                  "[S]\r\nk=spaced\r\n"},
        WriteCase{"EmptyValue", "[A]\nk=1\n", "A", "k", "", TRUE, "[A]\nk=\n"},
        WriteCase{"DeletesKey", kTwoSections, "b", "Y", nullptr, TRUE,
                  "; top comment\r\n[A]\r\nx=1\r\n\r\n[B]\r\n"},
        WriteCase{"DeletesEveryDuplicateOfTheKey", "[A]\nk=1\nj=0\nK=2\n", "A", "k", nullptr, TRUE,
                  "[A]\nj=0\n"},
        WriteCase{"DeletesSection", kTwoSections, "a", nullptr, nullptr, TRUE,
                  "; top comment\r\n[B]\r\ny=2\r\n"},
        WriteCase{"DeletesEverySectionOfTheName", "[A]\nk=1\n[B]\nj=2\n[a]\nk=3\n", "a", nullptr,
                  nullptr, TRUE, "[B]\nj=2\n"},
        WriteCase{"RefusesNameEndingInLeadByte", kTwoSections, "A", "k\x81", "1", FALSE,
                  kTwoSections},
        WriteCase{"DeletingMissingKeyChangesNothing", kTwoSections, "A", "nope", nullptr, TRUE,
                  kTwoSections},
        WriteCase{"DeletingMissingSectionChangesNothing", kTwoSections, "Q", nullptr, nullptr, TRUE,
                  kTwoSections},
        WriteCase{"DeletingFromMissingFileCreatesNothing", nullptr, "A", "k", nullptr, TRUE,
                  nullptr},
        WriteCase{"KeepsByteOrderMarkAndJunkLines", "\xEF\xBB\xBF[A]\nnoeq\n\x01\x02\nk=1\n", "A",
                  "k", "2", TRUE, "\xEF\xBB\xBF[A]\nnoeq\n\x01\x02\nk=2\n"},
        // Texts that would not read back as written are refused and the file stays as it was.
        WriteCase{"RefusesLineBreakInValue", kTwoSections, "A", "x", "l1\r\n[B]\r\nz=9", FALSE,
                  kTwoSections},
        WriteCase{"RefusesEqualsInKey", kTwoSections, "A", "a=b", "1", FALSE, kTwoSections},
        WriteCase{"RefusesBracketInSection", kTwoSections, "A]x", "k", "1", FALSE, kTwoSections},
        WriteCase{"RefusesEmptyKey", kTwoSections, "A", " ", "1", FALSE, kTwoSections},
        WriteCase{"RefusesCommentKey", kTwoSections, "A", ";k", "1", FALSE, kTwoSections},
        WriteCase{"RefusesNullSection", kTwoSections, nullptr, "k", "1", FALSE, kTwoSections},
        WriteCase{"AllNullFlushesNothing", kTwoSections, nullptr, nullptr, nullptr, TRUE,
                  kTwoSections}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.label); });

// The settings file of a first run: four writes into a new file, compared line by line.
TEST(ProfileWriteFile, FirstRunSettingsFileByteForByte) {
    TempDir dir;
    std::string path = dir.Path("vitrane2.ini");
    // The array order is the expected line order in the file, because a new key goes to the end of
    // its section.
    const char* keys[][2] = {{"pos", "10, 10, 210, 210"},
                             {"state", "16302"},
                             {"wait", "60"},
                             {"colors", "ffb66c,d5be9b,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0"}};
    for (auto& pair : keys) {
        ASSERT_TRUE(WritePrivateProfileStringA("Vitrane2", pair[0], pair[1], path.c_str()));
    }
    EXPECT_EQ(Visible(ReadFile(path).value_or("")),
              Visible("[Vitrane2]\r\n"
                      "pos=10, 10, 210, 210\r\n"
                      "state=16302\r\n"
                      "wait=60\r\n"
                      "colors=ffb66c,d5be9b,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"));
    // Writing the same values again leaves the file as it is.
    for (auto& pair : keys) {
        ASSERT_TRUE(WritePrivateProfileStringA("vitrane2", pair[0], pair[1], path.c_str()));
    }
    char value[256];
    // The returned length leaves out the closing zero: "10, 10, 210, 210" has 16 characters.
    EXPECT_EQ(GetPrivateProfileStringA("Vitrane2", "pos", "", value, sizeof value, path.c_str()),
              16u);
    EXPECT_STREQ(value, "10, 10, 210, 210");
    // The default of 0 differs from the stored number, so a key that was not found would show up
    // here.
    EXPECT_EQ(GetPrivateProfileIntA("Vitrane2", "state", 0, path.c_str()), 16302u);
}

TEST(ProfileWriteFile, KeepsPermissionsOfExistingFile) {
    TempDir dir;
    std::string path = dir.Path("p.ini");
    WriteFile(path, "[A]\nk=1\n");
    // 0640 is neither the 0644 a new file usually gets under umask 022 nor the 0600 of mkstemp, so
    // finding it afterwards shows that the mode was carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "2", path.c_str()));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that stat puts in the same field and keeps the set-id and
    // sticky bits in the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ProfileWriteFile, NewFileFollowsTheUmask) {
    TempDir dir;
    std::string path = dir.Path("n.ini");
    // A file requested with mode 0666 under umask 027 ends up as 0640: the group loses write and
    // others lose everything.
    mode_t old = umask(027);
    BOOL ok = WritePrivateProfileStringA("A", "k", "1", path.c_str());
    // The umask belongs to the whole process, so it is restored before the ASSERT, which could
    // otherwise leave the test with 027 still in force.
    umask(old);
    ASSERT_TRUE(ok);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ProfileWriteFile, WritesThroughSymbolicLink) {
    TempDir dir;
    std::string target = dir.Path("real.ini");
    std::string link = dir.Path("link.ini");
    WriteFile(target, "[A]\nk=1\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "2", link.c_str()));
    struct stat info;
    // lstat examines the link itself. With stat the link would be followed and S_ISLNK could not
    // hold, and a write that replaced the link by a plain file would look the same as a correct
    // one.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(target).value_or(""), "[A]\nk=2\n");
}

// A write that cannot complete (here the file size limit, as a full disk would) leaves the old
// file whole and no temporary file behind.
TEST(ProfileWriteFile, FailedWriteLeavesOldFileWhole) {
    TempDir dir;
    std::string path = dir.Path("full.ini");
    // The file is 3007 bytes (6 + 3000 + 1), already beyond the 1024-byte limit set below.
    // Rewriting it in place would still succeed for the first 1024 bytes and damage the old value
    // before failing, which the later comparison would reveal.
    std::string before = "[A]\nk=" + std::string(3000, 'a') + "\n";
    WriteFile(path, before);
    struct sigaction ignore {
    }, previous{};
    // Exceeding the size limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write call fails with EFBIG instead and the code under test can handle
    // it.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    // Only the soft limit is lowered. The hard limit stays as it was, so even an unprivileged
    // process may raise the soft one again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Clears any earlier error, so the code read after the call cannot be a leftover.
    SetLastError(0);
    BOOL ok = WritePrivateProfileStringA("A", "k", std::string(4000, 'b').c_str(), path.c_str());
    DWORD error = GetLastError();
    // Limit and signal handling are restored before the first EXPECT, since the limit would also
    // apply to files the test reads back or reports into. The result and error code were saved
    // first.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error == ERROR_FILE_TOO_LARGE || error == ERROR_DISK_FULL) << error;
    EXPECT_EQ(ReadFile(path).value_or(""), before);
    size_t entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.Root())) {
        (void)entry;
        ++entries;
    }
    // The directory iterator leaves out "." and "..", so the count is 1 for full.ini alone; a
    // forgotten temporary file would make it 2.
    EXPECT_EQ(entries, 1u);
}

TEST(ProfileWriteFile, RefusesToRewriteWhatItCannotReadWhole) {
    TempDir dir;
    // A directory.
    std::string directory = dir.Path("d.ini");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", directory.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    struct stat info;
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // A file larger than the read cap: rewriting it from the first MiB would lose the rest.
    std::string huge = dir.Path("huge.ini");
    int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "[A]\nk=1\n", 8), 8);
    // Extends the 8 written bytes to 3 MiB (3 << 20 = 3145728) with zero bytes, without having to
    // write them. The key to be replaced sits at the very start, so a reader that stopped at its
    // cap would still find it.
    ASSERT_EQ(ftruncate(fd, off_t(3) << 20), 0);
    close(fd);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "2", huge.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    ASSERT_EQ(stat(huge.c_str(), &info), 0);
    // An unchanged size shows that the tail was not cut off.
    EXPECT_EQ(info.st_size, off_t(3) << 20);
    // A file in a directory that does not exist.
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", dir.Path("no/such.ini").c_str()));
    // The missing part is the directory "no", not just the file, so creating a new file cannot
    // succeed.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(ProfileWriteFile, UnreadableFileIsNotOverwritten) {
    TempDir dir;
    std::string path = dir.Path("locked.ini");
    WriteFile(path, "[A]\nkeep=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0200), 0); // its owner may write it, not read it
    // The folder is handed over together with the file, so the user could create and rename files
    // there. The refusal therefore has to come from the unreadable file, not from the directory.
    // The lambda returns text because the result may have to cross a pipe from a child process.
    std::string got = AsUnprivilegedUser(
        [&] {
            return WritePrivateProfileStringA("A", "k", "1", path.c_str()) ? "written" : "refused";
        },
        dir.Root(), {dir.Root().string(), path});
    if (got.rfind("skip:", 0) == 0) GTEST_SKIP() << got;
    EXPECT_EQ(got, "refused");
    // Read permission comes back first; without it an ordinary user could not open the file, and
    // the comparison would see an empty string.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadFile(path).value_or(""), "[A]\nkeep=1\n");
}

// The null file name is the shared default profile; a bare file name lives beside it.
TEST(ProfileWriteFile, DefaultProfileLivesInTheConfigDirectory) {
    TempDir dir;
    // The test names this directory but does not create it, so the first write has to make both it
    // and "vitrane2" below it.
    std::string config = dir.Path("config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_TRUE(WriteProfileStringA("Desktop", "Wallpaper", "none"));
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "bare.ini"));
    EXPECT_EQ(ReadFile(config + "/vitrane2/win.ini").value_or(""),
              "[Desktop]\r\nWallpaper=none\r\n");
    EXPECT_EQ(ReadFile(config + "/vitrane2/bare.ini").value_or(""), "[S]\r\nk=v\r\n");
    char value[16];
    // Section and key are given in lower case although they were written capitalised; 4 is the
    // length of "none".
    EXPECT_EQ(GetProfileStringA("desktop", "wallpaper", "", value, sizeof value), 4u);
    EXPECT_STREQ(value, "none");
    EXPECT_EQ(GetProfileIntA("desktop", "missing", 12), 12u);
    struct stat info;
    ASSERT_EQ(stat((config + "/vitrane2").c_str(), &info), 0);
    // Only the permission bits are compared, because a new directory can inherit the set-group-id
    // bit from its parent.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace

namespace {

// A directory the user cannot write: the write fails, the file stays, nothing is left behind.
TEST(ProfileWriteFile, ReadOnlyDirectoryFailsCleanly) {
    TempDir dir;
    std::string sub = dir.Path("ro");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string path = sub + "/s.ini";
    WriteFile(path, "[A]\nk=1\n");
    // 0500 lets the owner list and enter the folder but not create, rename or remove entries, so a
    // replacement file cannot be put beside the old one.
    ASSERT_EQ(chmod(sub.c_str(), 0500), 0);
    std::string got = AsUnprivilegedUser(
        [&] {
            BOOL written = WritePrivateProfileStringA("A", "k", "2", path.c_str());
            // The error code is read inside the lambda: in a forked child it would not reach the
            // parent any other way. The call is a separate statement above, so it has finished
            // before GetLastError runs.
            return std::to_string(written) + " " + std::to_string(GetLastError());
        },
        dir.Root(), {sub, path});
    if (got.rfind("skip:", 0) == 0) GTEST_SKIP() << got;
    EXPECT_EQ(got, "0 " + std::to_string(ERROR_ACCESS_DENIED));
    // Write permission is needed again so that TempDir can remove the file inside when the test
    // ends.
    chmod(sub.c_str(), 0700);
    EXPECT_EQ(ReadFile(path).value_or(""), "[A]\nk=1\n");
    // The {} is a default-constructed iterator, which marks the end, so the distance is the number
    // of entries: s.ini alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1) << "a file was left";
}

// A read-only file in a writable folder is refused as the system refuses it, and stays.
TEST(ProfileWriteFile, ReadOnlyFileIsNotReplaced) {
    TempDir dir;
    std::string path = dir.Path("readonly.ini");
    WriteFile(path, "[A]\nk=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The user owns the folder and could rename a new file over the old one there, which the 0444
    // mode of the file would not prevent by itself. The write has to respect that mode explicitly.
    std::string got = AsUnprivilegedUser(
        [&] {
            BOOL written = WritePrivateProfileStringA("A", "k", "2", path.c_str());
            return std::to_string(written) + " " + std::to_string(GetLastError());
        },
        dir.Root(), {dir.Root().string(), path});
    if (got.rfind("skip:", 0) == 0) GTEST_SKIP() << got;
    EXPECT_EQ(got, "0 " + std::to_string(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(path).value_or(""), "[A]\nk=1\n");
}

} // namespace

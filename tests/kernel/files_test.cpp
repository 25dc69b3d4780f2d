// files_test.cpp: CreateFileA's creation dispositions with ERROR_ALREADY_EXISTS, CloseHandle of
// bad handles, DeleteFileA, CreateDirectoryA and GetFileAttributesA: what the clock uses to
// choose a writable place for its settings.
#include "temp_dir.h"

#include <windows.h>

#include <sys/stat.h>

namespace {

// Checks file calls by three results together: the return value, the last error and what is on
// disk afterwards. The CreateFile suite runs one OpenCase per test: it makes a fresh TempDir,
// optionally puts a file containing "old" there, opens it once and reads the content back. The
// remaining tests cover path errors, stale handles, attributes, deletion and the settings probe.
// The last error is shared state that later calls may overwrite, so it is read right after the
// call it belongs to.
struct OpenCase {
    const char* label;
    bool exists;
    DWORD access;
    DWORD disposition;
    bool opens;
    DWORD error;
    const char* contentAfter; // null: no file
};

class CreateFile : public ::testing::TestWithParam<OpenCase> {};

TEST_P(CreateFile, Disposition) {
    const OpenCase& c = GetParam();
    TempDir dir;
    std::string path = dir.Path("f.txt");
    if (c.exists) WriteFile(path, "old");
    // A value no case expects: rows with ERROR_SUCCESS pass only if a successful open resets the
    // last error instead of leaving it alone.
    SetLastError(12345);
    HANDLE file = CreateFileA(path.c_str(), c.access, FILE_SHARE_READ, nullptr, c.disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(error, c.error);
    if (file != INVALID_HANDLE_VALUE) {
        // Failure is reported as INVALID_HANDLE_VALUE, so a null handle would be neither a valid
        // success nor a recognisable failure.
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(CloseHandle(file));
    }
    // The optional keeps a missing file apart from an empty one: contentAfter "" demands an
    // existing empty file, null demands none.
    std::optional<std::string> content = ReadFile(path);
    if (c.contentAfter)
        EXPECT_EQ(content.value_or("<none>"), c.contentAfter);
    else
        EXPECT_FALSE(content.has_value());
}

const DWORD kRead = GENERIC_READ;
const DWORD kWrite = GENERIC_WRITE;

// ERROR_ALREADY_EXISTS accompanies a successful open under OPEN_ALWAYS and CREATE_ALWAYS, whereas
// CREATE_NEW fails with ERROR_FILE_EXISTS. Refused opens must leave "old" intact, so the access
// check for TRUNCATE_EXISTING has to come before any truncation. Labels become test names and must
// be unique, made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateFile,
    ::testing::Values(
        OpenCase{"OpenExistingFound", true, kRead, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        OpenCase{"OpenExistingMissing", false, kRead, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND,
                 nullptr},
        OpenCase{"OpenAlwaysCreates", false, kWrite, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        OpenCase{"OpenAlwaysFindsExisting", true, kWrite, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS,
                 "old"},
        OpenCase{"CreateAlwaysCreates", false, kWrite, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        OpenCase{"CreateAlwaysTruncatesExisting", true, kWrite, CREATE_ALWAYS, true,
                 ERROR_ALREADY_EXISTS, ""},
        OpenCase{"CreateNewCreates", false, kRead | kWrite, CREATE_NEW, true, ERROR_SUCCESS, ""},
        OpenCase{"CreateNewRefusesExisting", true, kWrite, CREATE_NEW, false, ERROR_FILE_EXISTS,
                 "old"},
        OpenCase{"TruncateExisting", true, kWrite, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
        OpenCase{"TruncateNeedsWriteAccess", true, kRead, TRUNCATE_EXISTING, false,
                 ERROR_INVALID_PARAMETER, "old"},
        OpenCase{"BadDisposition", true, kRead, 99, false, ERROR_INVALID_PARAMETER, "old"}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

TEST(Files, MissingDirectoryAndDirectoriesAsFiles) {
    TempDir dir;
    // OPEN_ALWAYS creates the file but not its folder, so the missing parent "no" gives
    // ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
    std::string inMissing = dir.Path("no/f.txt");
    EXPECT_EQ(CreateFileA(inMissing.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateFileA(dir.Root().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST(Files, CloseHandleRejectsHandlesItDidNotGive) {
    TempDir dir;
    HANDLE file = CreateFileA(dir.Path("c.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    // The first entry is the handle closed just above, so closing twice must fail; no other file
    // is opened in between.
    for (HANDLE bad : {file, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr),
                       reinterpret_cast<HANDLE>(uintptr_t(3))}) {
        // Reset on every pass, or the error left by the previous handle would satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(Files, AttributesDirectoriesAndDeletion) {
    TempDir dir;
    std::string sub = dir.Path("sub");
    std::string file = dir.Path("sub/f.ini");
    // Before sub exists, the two lookups differ by what is missing: the last component gives
    // ERROR_FILE_NOT_FOUND, a parent folder gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Parents are not created on the way: "a" is missing, so "a/b" fails.
    EXPECT_FALSE(CreateDirectoryA(dir.Path("a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    WriteFile(file, "x");
    EXPECT_EQ(GetFileAttributesA(file.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // Removing all write bits must yield READONLY alone; NORMAL is not combined with other
    // attributes.
    chmod(file.c_str(), 0444);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE(DeleteFileA(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The file still has mode 0444 here. Deletion succeeds all the same, since on POSIX systems
    // unlinking depends on the folder's permissions and not the file's.
    EXPECT_TRUE(DeleteFileA(file.c_str()));
    EXPECT_FALSE(DeleteFileA(file.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// How the clock probes a place for its settings: open-always for writing, and delete the file
// again when the open created it.
TEST(Files, WritableProbeLeavesNoFileBehind) {
    TempDir dir;
    std::string path = dir.Path("probe.ini");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The handle looks the same whether the file was found or made; only the last error tells, and
    // it must be read before CloseHandle can change it.
    bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    CloseHandle(file);
    EXPECT_TRUE(created);
    // The condition is what spares a settings file that was already there before the probe.
    if (created) DeleteFileA(path.c_str());
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace

// process_test.cpp: module handle and path (with the system's truncation), command line,
// environment, last error and heap.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Compares process-level calls with what Linux itself reports or with values the test has just
// set. The path read here from /proc/self/exe is the reference for the module name and handle
// tests; readlink adds no terminator, so its length builds the string, and a failure gives an
// empty one. The command line, environment, heap and exit tests stand alone.
std::string ExecutablePath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, length) : std::string();
}

TEST(ModuleFileName, TruncatesAsTheSystemDoes) {
    const std::string full = ExecutablePath();
    ASSERT_FALSE(full.empty());
    const DWORD n = static_cast<DWORD>(full.size());
    // The size counts the terminator. With n + 1 the path fits and n is returned; with n the text
    // loses one character, yet n is returned again, so only the last error reveals the cut. Size 5
    // likewise keeps 4 characters and returns 5.
    struct {
        DWORD size;
        DWORD result;
        DWORD error;
        std::string text;
    } cases[] = {
        {MAX_PATH * 4, n, ERROR_SUCCESS, full},
        {n + 1, n, ERROR_SUCCESS, full},
        {n, n, ERROR_INSUFFICIENT_BUFFER, full.substr(0, n - 1)},
        {5, 5, ERROR_INSUFFICIENT_BUFFER, full.substr(0, 4)},
        {1, 1, ERROR_INSUFFICIENT_BUFFER, ""},
    };
    for (auto& c : cases) {
        // One byte longer than the largest size, so buffer[c.size] is a valid guard byte in every
        // case.
        std::string buffer(MAX_PATH * 4 + 1, '#');
        SetLastError(12345);
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer.data(), c.size), c.result) << c.size;
        EXPECT_EQ(GetLastError(), c.error) << c.size;
        EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "written past the buffer, size " << c.size;
    }
    char untouched = '#';
    EXPECT_EQ(GetModuleFileNameA(nullptr, &untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST(ModuleFileName, OwnHandleWorksAndOthersFail) {
    HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    char path[MAX_PATH * 4];
    EXPECT_EQ(GetModuleFileNameA(self, path, sizeof path), ExecutablePath().size());
    // A non-null address near the real handle, so a mere null check would not reject it.
    HMODULE bogus = reinterpret_cast<HMODULE>(reinterpret_cast<char*>(self) + 4096);
    EXPECT_EQ(GetModuleFileNameA(bogus, path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleHandle, ByNameOfTheExecutable) {
    std::string full = ExecutablePath();
    std::string name = full.substr(full.rfind('/') + 1);
    HMODULE self = GetModuleHandleA(nullptr);
    EXPECT_EQ(GetModuleHandleA(name.c_str()), self);
    // The name matches with an added extension in upper case, although the file on disk has none.
    EXPECT_EQ(GetModuleHandleA((name + ".EXE").c_str()), self);
    EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(CommandLine, StartsWithTheProgram) {
    std::string line = GetCommandLineA();
    // Depends on the name of the test executable; renaming that target means changing this string.
    EXPECT_NE(line.find("test_kernel"), std::string::npos) << line;
    EXPECT_EQ(GetCommandLineA(), GetCommandLineA()); // one buffer for the whole run
}

TEST(Environment, SizesAsDocumented) {
    setenv("VITRANE2_TEST_VALUE", "hello", 1);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    // "hello" takes 6 bytes with its terminator. Too small a buffer returns that 6 and stays
    // untouched, while success returns 5, the length without terminator.
    EXPECT_EQ(GetEnvironmentVariableA("VITRANE2_TEST_VALUE", buffer, 5), 6u); // size needed
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetEnvironmentVariableA("VITRANE2_TEST_VALUE", buffer, 6), 5u);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(GetEnvironmentVariableA("VITRANE2_TEST_VALUE", nullptr, 0), 6u);
    unsetenv("VITRANE2_TEST_VALUE");
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableA("VITRANE2_TEST_VALUE", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Heap, AllocatesZeroedAndEmptyBlocks) {
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    auto* zeroed = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 4096));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(zeroed[i], 0) << i;
    EXPECT_TRUE(HeapFree(heap, 0, zeroed));
    // A zero-byte request still yields a non-null block that has to be freed.
    void* empty = HeapAlloc(heap, 0, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_TRUE(HeapFree(heap, 0, empty));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(ExitProcessCall, EndsWithTheCode) {
    // The death test runs the call in a child process, so the test runner survives the exit.
    EXPECT_EXIT(ExitProcess(7), ::testing::ExitedWithCode(7), "");
}

} // namespace

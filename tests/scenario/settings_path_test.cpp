// Where the settings file goes: beside the executable when it can be written there, else in
// the user's configuration directory, chosen once for load and save.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>
#include <string>

#include "settings/settings.h"

namespace {

class SettingsPath : public ::testing::Test {
  protected:
    void SetUp() override {
        root = ::testing::TempDir() + "vitrane2-path-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(root.c_str(), NULL);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
    }
    std::string Chosen(const std::string& beside) {
        char path[MAX_PATH];
        ChooseIniPath(beside.c_str(), path);
        return path;
    }
    static bool IsDirectory(const std::string& path) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    std::string root;
};

TEST_F(SettingsPath, BesideTheExecutableWhenWritableAndTheProbeLeavesNoFile) {
    setenv("XDG_CONFIG_HOME", (root + "/xdg").c_str(), 1);
    std::string beside = root + "/vitrane2.ini";
    EXPECT_EQ(Chosen(beside), beside);
    EXPECT_EQ(GetFileAttributesA(beside.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(IsDirectory(root + "/xdg"));
}

TEST_F(SettingsPath, FallsBackToTheConfigurationDirectoryAndCreatesIt) {
    struct Case {
        const char* name;
        const char* xdg; // relative to root, or a relative value kept as it is
        bool xdgRelative;
        const char* home;
        const char* expected; // relative to root; empty: the beside path
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", "/xdg", false, "/home", "/xdg/vitrane2/vitrane2.ini"},
        {"HOME alone", nullptr, false, "/home", "/home/.config/vitrane2/vitrane2.ini"},
        {"relative XDG_CONFIG_HOME ignored", "relative", true, "/home",
         "/home/.config/vitrane2/vitrane2.ini"},
        {"neither: beside all the same", nullptr, false, nullptr, ""},
    };
    // A directory that does not exist stands for one the user cannot write.
    std::string beside = root + "/missing/vitrane2.ini";
    CreateDirectoryA((root + "/home").c_str(), NULL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdgRelative ? c.xdg : (root + c.xdg).c_str(), 1);
        if (c.home) setenv("HOME", (root + c.home).c_str(), 1);
        std::string expected = *c.expected ? root + c.expected : beside;
        EXPECT_EQ(Chosen(beside), expected);
        if (*c.expected) {
            EXPECT_TRUE(IsDirectory(expected.substr(0, expected.rfind('/'))));
        }
    }
}

TEST_F(SettingsPath, APathTooLongForTheBufferIsNeverUsed) {
    // HOME and its configuration directory fit; the file name in it no longer does.
    std::string home = root + "/" + std::string(236 - root.size() - 1, 'h');
    CreateDirectoryA(home.c_str(), NULL);
    setenv("HOME", home.c_str(), 1);
    std::string beside = root + "/missing/vitrane2.ini";
    EXPECT_EQ(Chosen(beside), beside);
}

TEST_F(SettingsPath, GetIniPathChoosesOnceBesideTheTestExecutable) {
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, module, MAX_PATH);
    ASSERT_GT(length, 0u);
    const char* first = GetIniPath();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first), std::string(module) + ".ini"); // no "." in the name
    EXPECT_EQ(GetIniPath(), first);
}

} // namespace

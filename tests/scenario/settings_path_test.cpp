// The settings file is named after the executable, beside it; where it really lives is the
// profile service's choice (tests/kernel/profile_place_test.cpp), made once for load and save.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "settings/settings.h"

namespace {

TEST(SettingsPath, GetIniPathNamesTheFileAfterTheTestExecutable) {
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, module, MAX_PATH);
    ASSERT_GT(length, 0u);
    const char* first = GetIniPath();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first), std::string(module) + ".ini"); // no "." in the name
    EXPECT_EQ(std::string(GetIniPath()), std::string(first));
}

TEST(SettingsPath, UseIniPathOverridesAndANullPathSkipsTheSettings) {
    UseIniPath("/somewhere/else.ini");
    EXPECT_STREQ(GetIniPath(), "/somewhere/else.ini");
    UseIniPath(NULL);
    EXPECT_EQ(GetIniPath(), nullptr);
}

} // namespace

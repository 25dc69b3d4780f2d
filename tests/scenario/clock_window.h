// clock_window.h: a fixture that runs the clock's own window on the desktop the test runs
// on, with the settings file in a directory of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <platform/headless.h>

#include <ctype.h>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "clock/test_util.h"
#include "settings/settings.h"

class ClockWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_'; // parameterized names hold '/'
        iniFile = ::testing::TempDir() + "vitrane2-" + name + ".ini";
        plat::headless::Reset(); // a 1024 x 768 desktop whose work area starts at 0, 0
        DeleteFileA(iniFile.c_str());
        settings = Settings(); // ctest runs each case in a process of its own; others may not
        UseIniPath(iniFile.c_str());
        RegisterClockClass(NULL);
    }
    void TearDown() override {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        DeleteFileA(iniFile.c_str());
    }

    void WriteIni(const std::string& text) { std::ofstream(iniFile, std::ios::binary) << text; }
    std::string ReadIni() const {
        std::ifstream in(iniFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Creates the window as the entry sequence does (WM_CREATE loads and places it).
    HWND Create() {
        hwnd = CreateClockWindow(NULL);
        return hwnd;
    }
    // Ends it as the close command does: WM_DESTROY saves the settings.
    void Destroy() {
        DestroyWindow(hwnd);
        hwnd = NULL;
    }
    static RECT WorkArea() {
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        return work;
    }
    static RECT WindowRect(HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        return rect;
    }

    std::string iniFile;
    HWND hwnd = NULL;
};

// Joins lines with the line break the platform's profile writer uses.
inline std::string IniLines(std::initializer_list<const char*> lines, const char* lineBreak) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + lineBreak;
    return text;
}

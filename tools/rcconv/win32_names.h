// win32_names.h: the Win32 constants a resource script takes from <windows.h>: window,
// dialog, static and button styles, menu and dialog ids, languages.
#pragma once

#include <cstdint>
#include <string>

namespace rcconv {

// The value of a Win32 constant by its exact name; false when the name is not one of them.
bool LookupWin32Name(const std::string& name, int64_t& value);

// Values the converter itself applies.
constexpr uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000;
constexpr uint32_t kWsCaption = 0x00C00000, kWsBorder = 0x00800000, kWsSysMenu = 0x00080000;
constexpr uint32_t kWsGroup = 0x00020000, kWsTabStop = 0x00010000;
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint32_t kSsLeft = 0, kSsCenter = 1, kSsRight = 2, kSsIcon = 3;
constexpr uint32_t kBsPushButton = 0, kBsDefPushButton = 1;
constexpr uint32_t kMfGrayed = 0x1, kMfDisabled = 0x2, kMfChecked = 0x8, kMfPopup = 0x10;
constexpr uint32_t kMfMenuBarBreak = 0x20, kMfMenuBreak = 0x40, kMfSeparator = 0x800;
constexpr uint32_t kMfHelp = 0x4000;

} // namespace rcconv

// icon_private.h: the pixels behind HICON handles, for DrawIcon and the window layer.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plat::user {

// The icon's image nearest to size × size as 0xAARRGGBB pixels, rows top-down (alpha 0 or
// 255), or null for a handle that is not an icon. `actualSize` gets the image's size.
const uint32_t* IconPixels(HICON icon, int size, int* actualSize);

} // namespace plat::user

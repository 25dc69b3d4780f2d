// clock_look.h: what the real clock shows at its first run, for the tests that read it back
// from the screen.
#pragma once

#include <cstdint>

namespace x11test {

// The first-run Real A tint of a screen pixel: each channel times the colour ffb66c's channel
// (red 108, green 182, blue 255), divided by 255.
inline uint32_t RealATint(uint32_t rgb) {
    uint32_t r = (rgb >> 16 & 0xFF) * 108 / 255, g = (rgb >> 8 & 0xFF) * 182 / 255,
             b = (rgb & 0xFF) * 255 / 255;
    return r << 16 | g << 8 | b;
}

} // namespace x11test

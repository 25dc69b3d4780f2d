// settings_fuzz.cpp: libFuzzer target for loading the clock's settings file. Any bytes are the
// file; loading must never crash or read or write out of bounds, must leave the real-mode
// channels equal to the bytes of the real colour, and the colours it loaded must survive a write
// and a second read unchanged in their low 24 bits (a token with a sign, such as "-5", loads as a
// negative number, as the hexadecimal scan reads it, and only its low 24 bits are written back).
// The placement rule must accept whatever rectangle the file gave.
#include "settings/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchFile() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/vitrane2-settings-fuzz-" +
               std::to_string(getpid()) + ".ini";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    settings = Settings{};
    UseIniPath(path.c_str());
    RECT rect = {-7, -7, -7, -7};
    bool placed = LoadSettings(rect);
    if (!placed) Check(rect.left == -7 && rect.top == -7 && rect.right == -7 && rect.bottom == -7);

    Check(settings.realRed == INT(settings.realColor & 0xFF));
    Check(settings.realGreen == INT((settings.realColor >> 8) & 0xFF));
    Check(settings.realBlue == INT((settings.realColor >> 16) & 0xFF));

    char text[COLORS_TEXT_SIZE];
    FormatColors(settings, text);
    Check(std::strlen(text) <= 125);
    Settings again{};
    Check(ParseColors(text, again));
    Check(again.realColor == (settings.realColor & 0xFFFFFF));
    Check(again.textColor == (settings.textColor & 0xFFFFFF));
    for (int i = 0; i < 16; ++i)
        Check(again.customColors[i] == (settings.customColors[i] & 0xFFFFFF));

    RECT area = {10, 10, 1014, 758};
    RECT work = {0, 30, 1024, 768};
    RECT placedRect = PlaceWindowRect(placed, SavedRectOnScreen(rect, work), area);
    (void)placedRect;
    std::remove(path.c_str());
    return 0;
}

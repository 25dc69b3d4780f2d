// screen_check.cpp: the picture side of the Wine smoke test. Writes the known wallpaper and
// checks a screenshot of the running clock against it: outside the window the wallpaper is
// untouched; in the clock area, away from the dial, the hands, the text and the edges, every
// pixel is the wallpaper multiplied by the default real colour (red 108, green 182, blue 255).
// Also checks that the first item of an open popup menu is drawn with glyphs, not empty boxes.
// Limits: binary PPM (P6, maxval 255) only; the clock area follows the default state word.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // top-down rows, 3 bytes a pixel: red, green, blue
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

struct Rect {
    int left, top, right, bottom;
};

// The wallpaper: every channel varies with x and y in its own way, so a copy taken one pixel
// off, or with two channels swapped, does not match.
void WallpaperPixel(int x, int y, unsigned char out[3]) {
    out[0] = static_cast<unsigned char>(40 + (x * 7 + y) % 200);
    out[1] = static_cast<unsigned char>(40 + (y * 5 + x * 3) % 200);
    out[2] = static_cast<unsigned char>(40 + (x + y * 3) % 200);
}

// Real A: each channel times the real colour's channel, divided by 255, truncated.
void TintPixel(const unsigned char in[3], unsigned char out[3]) {
    const int channel[3] = {108, 182, 255};
    for (int i = 0; i < 3; ++i) out[i] = static_cast<unsigned char>(in[i] * channel[i] / 255);
}

bool ReadToken(std::istream& in, std::string& token) {
    token.clear();
    int c;
    while ((c = in.get()) != EOF) {
        if (c == '#') {
            while ((c = in.get()) != EOF && c != '\n') {
            }
            continue;
        }
        if (std::isspace(c)) {
            if (!token.empty()) return true;
            continue;
        }
        token += char(c);
    }
    return !token.empty();
}

bool ReadPpm(const std::string& path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic, w, h, maxval;
    if (!in || !ReadToken(in, magic) || magic != "P6" || !ReadToken(in, w) || !ReadToken(in, h) ||
        !ReadToken(in, maxval) || maxval != "255") {
        std::cerr << path << ": not a binary PPM with maxval 255\n";
        return false;
    }
    image.width = std::atoi(w.c_str());
    image.height = std::atoi(h.c_str());
    if (image.width <= 0 || image.height <= 0 || image.width > 16384 || image.height > 16384) {
        std::cerr << path << ": bad size " << w << " x " << h << "\n";
        return false;
    }
    image.rgb.resize(size_t(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    if (in.gcount() != std::streamsize(image.rgb.size())) {
        std::cerr << path << ": truncated pixel data\n";
        return false;
    }
    return true;
}

int WriteWallpaper(int width, int height, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    unsigned char pixel[3];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            WallpaperPixel(x, y, pixel);
            out.write(reinterpret_cast<const char*>(pixel), 3);
        }
    }
    return out ? 0 : 1;
}

bool Inside(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

std::string Describe(const unsigned char p[3]) {
    std::ostringstream s;
    s << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ")";
    return s.str();
}

// Compares the screenshot with the wallpaper everywhere outside the window.
bool CheckOutside(const Image& shot, const Rect& window) {
    long differing = 0;
    int firstX = -1, firstY = -1;
    unsigned char expected[3];
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (Inside(window, x, y)) continue;
            WallpaperPixel(x, y, expected);
            const unsigned char* got = shot.At(x, y);
            if (got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2]) {
                if (differing++ == 0) firstX = x, firstY = y;
            }
        }
    }
    if (differing != 0) {
        std::cout << "outside the window: " << differing << " pixels differ from the wallpaper"
                  << " (first at " << firstX << ", " << firstY << ")\n";
        return false;
    }
    std::cout << "outside the window: the wallpaper, untouched\n";
    return true;
}

// The clock area of the default state word: both edges (inset 2) and the title strip
// (caption height - 4 - 2 rows), in screen coordinates.
Rect ClockArea(const Rect& client, int caption) {
    return {client.left + 2, client.top + 2 + caption - 6, client.right - 2, client.bottom - 2};
}

bool CheckClockArea(const Image& shot, const Rect& area) {
    // The face is a square of side 2R around the area's centre, R = (min(w, h) - 8) * 0.475;
    // dial marks reach a few pixels past R. Beyond R + 10, and 3 pixels in from the area's
    // border (the sunken edge), only the tinted backdrop is painted.
    const int w = area.right - area.left, h = area.bottom - area.top;
    const double radius = (std::min(w, h) - 8) * 0.475;
    const double cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    long cornerPixels = 0, cornerBad = 0, cornerUntinted = 0, areaPixels = 0, areaMatching = 0;
    std::string firstBad;
    unsigned char wall[3], expected[3];
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
            WallpaperPixel(x, y, wall);
            TintPixel(wall, expected);
            const unsigned char* got = shot.At(x, y);
            const bool match =
                got[0] == expected[0] && got[1] == expected[1] && got[2] == expected[2];
            ++areaPixels;
            areaMatching += match;
            const bool awayFromEdge = x >= area.left + 3 && x < area.right - 3 &&
                                      y >= area.top + 3 && y < area.bottom - 3;
            if (!awayFromEdge || std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius + 10) continue;
            ++cornerPixels;
            if (got[0] == wall[0] && got[1] == wall[1] && got[2] == wall[2]) ++cornerUntinted;
            if (!match && cornerBad++ == 0) {
                firstBad = "at " + std::to_string(x) + ", " + std::to_string(y) + ": got " +
                           Describe(got) + ", expected " + Describe(expected) + " (wallpaper " +
                           Describe(wall) + ")";
            }
        }
    }
    std::cout << "clock area " << area.left << ", " << area.top << ", " << area.right << ", "
              << area.bottom << ": " << areaMatching << " of " << areaPixels
              << " pixels are the tinted wallpaper; away from the face " << cornerPixels - cornerBad
              << " of " << cornerPixels << "\n";
    if (cornerPixels < 400) {
        std::cout << "too few pixels away from the face to judge (" << cornerPixels << ")\n";
        return false;
    }
    if (cornerBad != 0) {
        std::cout << "not tinted by Real A: " << cornerBad << " pixels, first " << firstBad << "\n";
        if (cornerUntinted * 2 > cornerPixels)
            std::cout << "most of them show the wallpaper untinted\n";
        return false;
    }
    // The face itself covers part of the area; most of it must still be the tinted backdrop.
    if (areaMatching * 2 < areaPixels) {
        std::cout << "less than half of the clock area is the tinted wallpaper\n";
        return false;
    }
    return true;
}

// The first item of a popup menu (the window's rectangle given): its text must be drawn with
// glyphs, not with the empty boxes a font without the characters draws. The item's text is the
// first band of rows inside the 3-pixel border holding pixels other than the menu's background.
// An empty box is a hollow compartment: two columns inked from a top row to a bottom row at
// least 5 rows apart, both rows inked between them, nothing inside. A glyph may hold one (the
// door in 戻 does, though shorter); a row of characters without a font holds one per character.
bool CheckMenuItem(const Image& shot, const Rect& popup) {
    const Rect inner = {std::max(popup.left + 3, 0), std::max(popup.top + 3, 0),
                        std::min(popup.right - 3, shot.width),
                        std::min(popup.bottom - 3, shot.height)};
    if (inner.right - inner.left < 20 || inner.bottom - inner.top < 20) {
        std::cout << "the popup menu is too small to judge\n";
        return false;
    }
    // The background: the commonest colour inside the border.
    std::vector<std::pair<unsigned, long>> counts;
    for (int y = inner.top; y < inner.bottom; ++y) {
        for (int x = inner.left; x < inner.right; ++x) {
            const unsigned char* p = shot.At(x, y);
            const unsigned rgb = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [rgb](const auto& c) { return c.first == rgb; });
            if (it == counts.end())
                counts.emplace_back(rgb, 1);
            else
                ++it->second;
        }
    }
    const unsigned background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    auto ink = [&](int x, int y) {
        const unsigned char* p = shot.At(x, y);
        const int d = std::abs(p[0] - int(background >> 16 & 0xFF)) +
                      std::abs(p[1] - int(background >> 8 & 0xFF)) +
                      std::abs(p[2] - int(background & 0xFF));
        return d > 90;
    };
    auto inkAcross = [&](int y, int left, int right) { // row y inked over [left, right]
        for (int x = left; x <= right; ++x)
            if (!ink(x, y)) return false;
        return true;
    };
    auto inkDown = [&](int x, int top, int bottom) { // column x inked over [top, bottom]
        for (int y = top; y <= bottom; ++y)
            if (!ink(x, y)) return false;
        return true;
    };
    auto rowHasInk = [&](int y) {
        for (int x = inner.left; x < inner.right; ++x)
            if (ink(x, y)) return true;
        return false;
    };
    int top = inner.top;
    while (top < inner.bottom && !rowHasInk(top)) ++top;
    int bottom = top;
    while (bottom < inner.bottom && rowHasInk(bottom)) ++bottom;
    if (top >= inner.bottom) {
        std::cout << "the popup menu shows no text\n";
        return false;
    }
    std::cout << "first menu item, rows " << top << " to " << bottom - 1 << ":\n";
    int inkColumns = 0;
    for (int x = inner.left; x < inner.right; ++x) {
        bool any = false;
        for (int y = top; y < bottom && !any; ++y) any = ink(x, y);
        inkColumns += any;
    }
    for (int y = top; y < bottom; ++y) {
        std::string row;
        for (int x = inner.left; x < inner.right; ++x) row += ink(x, y) ? '#' : '.';
        std::cout << "  " << row << "\n";
    }
    int boxes = 0;
    for (int boxTop = top; boxTop < bottom; ++boxTop) {
        for (int boxBottom = boxTop + 4; boxBottom < bottom; ++boxBottom) {
            int wall = -1; // the last column inked from boxTop to boxBottom
            for (int x = inner.left; x < inner.right; ++x) {
                if (!inkDown(x, boxTop, boxBottom)) continue;
                if (wall >= 0 && x - wall >= 2 && inkAcross(boxTop, wall, x) &&
                    inkAcross(boxBottom, wall, x)) {
                    bool hollow = true;
                    for (int y = boxTop + 1; y < boxBottom && hollow; ++y)
                        for (int cx = wall + 1; cx < x && hollow; ++cx) hollow = !ink(cx, y);
                    boxes += hollow;
                }
                wall = x;
            }
        }
    }
    std::cout << "first menu item: " << inkColumns << " columns of text, " << boxes
              << " empty boxes\n";
    if (boxes >= 3) {
        std::cout << "the first menu item is drawn with empty boxes: no font for its characters\n";
        return false;
    }
    if (inkColumns < 30) {
        std::cout << "the first menu item holds too little text\n";
        return false;
    }
    return true;
}

int Usage() {
    std::cerr << "usage: screen_check wallpaper WIDTH HEIGHT OUT.ppm\n"
                 "       screen_check root SHOT.ppm   (the screen shows only the wallpaper)\n"
                 "       screen_check clock SHOT.ppm WL WT WR WB CL CT CR CB CAPTION\n"
                 "       screen_check menuitem SHOT.ppm PL PT PR PB   (popup menu rectangle)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "wallpaper" && argc == 5)
        return WriteWallpaper(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    Image shot;
    if (command == "root" && argc == 3) {
        if (!ReadPpm(argv[2], shot)) return 1;
        return CheckOutside(shot, {0, 0, 0, 0}) ? 0 : 1;
    }
    if (command == "clock" && argc == 12) {
        if (!ReadPpm(argv[2], shot)) return 1;
        int v[9];
        for (int i = 0; i < 9; ++i) v[i] = std::atoi(argv[3 + i]);
        const Rect window = {v[0], v[1], v[2], v[3]};
        const Rect client = {v[4], v[5], v[6], v[7]};
        const bool outside = CheckOutside(shot, window);
        const bool area = CheckClockArea(shot, ClockArea(client, v[8]));
        return outside && area ? 0 : 1;
    }
    if (command == "menuitem" && argc == 7) {
        if (!ReadPpm(argv[2], shot)) return 1;
        const Rect popup = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                            std::atoi(argv[6])};
        return CheckMenuItem(shot, popup) ? 0 : 1;
    }
    return Usage();
}

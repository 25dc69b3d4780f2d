// gdi_compare.cpp: compares the drawing script's output from the platform layer with its
// output under Wine, step by step and pixel by pixel. System colours are matched by name
// (each side's value of a colour the step names stands for the same thing). A step that
// differs fails the comparison unless it is listed below with its reason.
// Usage: gdi_compare LAYER_OUTPUT WINE_OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Differences that are known and accepted, with why. A step listed here may differ in at
// most `maxPixels` pixels.
struct ListedDifference {
    const char* step;
    // Inclusive limit: 61 differing pixels still pass as listed, while 62 make the step count as
    // unlisted and fail the run.
    long maxPixels;
    const char* reason;
};
const char SMALL_EDGE_REASON[] =
    "DrawEdge on a rectangle smaller than its 2-pixel border (1 x 1, 5 x 2, empty, inverted): "
    "the layer clips the border to the rectangle and stops once the rectangle is used up; Wine "
    "also draws the inner border lines of the exhausted rectangle, over the outer ones and "
    "outside the rectangle. The clock meets this only for the inner edge of a window near its "
    "smallest size; every rectangle the border fits in agrees (edge_raised, edge_sunken).";
const ListedDifference LISTED_DIFFERENCES[] = {
    {"edge_raised_too_small", 61, SMALL_EDGE_REASON},
    {"edge_sunken_too_small", 61, SMALL_EDGE_REASON},
};

// One step as read from an output file. ReadOutput fills pixels with exactly width * height
// values, row by row, so pixel (x, y) is at y * width + x.
struct Step {
    std::string name;
    int width = 0;
    int height = 0;
    // Names that key sysColors on both sides; empty when the file gives "-", and then pixels are
    // compared by plain value.
    std::vector<std::string> colors;
    std::vector<unsigned> pixels; // 0xRRGGBB, top-down
};

struct Output {
    std::map<std::string, unsigned> sysColors;
    std::vector<Step> steps;
};

// "A,B" gives two names. The lone "-" must give none, or it would be looked up later as the name
// of a colour.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    if (text == "-") return parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    return parts;
}

// Reads whitespace-separated words, so line breaks carry no meaning and the pixel count comes from
// the step header alone. On false a message has been printed and the output may be partly filled,
// so the caller must not compare it.
bool ReadOutput(const std::string& path, Output& output) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }
    std::string word;
    while (in >> word) {
        if (word == "syscolor") {
            std::string name, value;
            in >> name >> value;
            output.sysColors[name] = unsigned(std::stoul(value, nullptr, 16));
        } else if (word == "step") {
            Step step;
            std::string colors;
            in >> step.name >> step.width >> step.height >> colors;
            // Checked before the resize, because the size comes from the file: at most 4096 x
            // 4096, or 16,777,216 pixels, are allocated. The stream test also catches a header
            // that ends early.
            if (!in || step.width <= 0 || step.height <= 0 || step.width > 4096 ||
                step.height > 4096) {
                std::cerr << path << ": bad step header for " << step.name << "\n";
                return false;
            }
            step.colors = SplitCommas(colors);
            step.pixels.resize(size_t(step.width) * step.height);
            for (unsigned& pixel : step.pixels) {
                std::string hex;
                if (!(in >> hex)) {
                    std::cerr << path << ": step " << step.name << " is truncated\n";
                    return false;
                }
                pixel = unsigned(std::stoul(hex, nullptr, 16));
            }
            output.steps.push_back(std::move(step));
        } else {
            std::cerr << path << ": unexpected '" << word << "'\n";
            return false;
        }
    }
    return true;
}

// Compares the text of the names. The result points into the constant table, so it stays valid for
// the whole run; null means that no difference is accepted for the step.
const ListedDifference* FindListed(const std::string& step) {
    for (const ListedDifference& listed : LISTED_DIFFERENCES)
        if (step == listed.step) return &listed;
    return nullptr;
}

// Prints where two steps differ, one character a pixel ('#' differs), for steps up to 100 wide.
void PrintDifferenceMap(const Step& step, const std::vector<bool>& differs) {
    if (step.width > 100) return;
    for (int y = 0; y < step.height; ++y) {
        std::string row;
        for (int x = 0; x < step.width; ++x) row += differs[size_t(y) * step.width + x] ? '#' : '.';
        std::cout << "      " << row << "\n";
    }
}

std::string Hex(unsigned value) {
    // Six digits and the terminating zero take 7 bytes for a 0xRRGGBB value; snprintf would cut a
    // wider one to fit.
    char text[8];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

} // namespace

// Exits with 0 when no step differs unlisted, 1 when at least one does, and 2 when the arguments
// are wrong or an output can't be read.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gdi_compare LAYER_OUTPUT WINE_OUTPUT\n";
        return 2;
    }
    Output layer, wine;
    if (!ReadOutput(argv[1], layer) || !ReadOutput(argv[2], wine)) return 2;

    std::cout << "system colours (layer / Wine):";
    for (const auto& [name, value] : layer.sysColors)
        std::cout << " " << name << " " << Hex(value) << "/" << Hex(wine.sysColors[name]);
    std::cout << "\n";

    int agreeing = 0, listedCount = 0, unlisted = 0;
    // Points into wine.steps, which must not change from here on. Matched entries are erased, so
    // what remains after the loop are the steps that the layer never produced.
    std::map<std::string, const Step*> wineSteps;
    for (const Step& step : wine.steps) wineSteps[step.name] = &step;
    for (const Step& mine : layer.steps) {
        auto found = wineSteps.find(mine.name);
        if (found == wineSteps.end()) {
            std::cout << "FAIL " << mine.name << ": missing from the Wine output\n";
            ++unlisted;
            continue;
        }
        const Step& theirs = *found->second;
        // The reference stays valid because it refers to the step in wine.steps, not to the map
        // entry. Erasing before the size check keeps a step of the wrong size from being reported
        // again as missing.
        wineSteps.erase(found);
        if (mine.width != theirs.width || mine.height != theirs.height) {
            std::cout << "FAIL " << mine.name << ": size " << mine.width << "x" << mine.height
                      << " here, " << theirs.width << "x" << theirs.height << " under Wine\n";
            ++unlisted;
            continue;
        }
        // Wine's value of each named colour stands for the layer's value of the same name.
        // Two names with one value under Wine but two values here cannot be told apart.
        std::map<unsigned, unsigned> colorMap;
        // Holds Wine values that stand for several layer values. If two names are both c0c0c0
        // under Wine but c0c0c0 and d4d0c8 in the layer, each Wine pixel of c0c0c0 counts as
        // differing, whatever the layer drew.
        std::map<unsigned, bool> ambiguous;
        for (const std::string& name : mine.colors) {
            const unsigned from = wine.sysColors[name], to = layer.sysColors[name];
            // emplace keeps the first mapping for a Wine value, so a later name with the same
            // value is checked against that one. Names that agree on both sides leave the mapping
            // usable.
            auto [it, inserted] = colorMap.emplace(from, to);
            if (!inserted && it->second != to) ambiguous[from] = true;
        }
        long differing = 0;
        std::vector<bool> differs(mine.pixels.size());
        size_t first = 0;
        // Equal sizes were established above, so one index reaches the same pixel in both steps.
        for (size_t i = 0; i < mine.pixels.size(); ++i) {
            unsigned expected = theirs.pixels[i];
            auto mapped = colorMap.find(expected);
            if (mapped != colorMap.end()) expected = mapped->second;
            // The ambiguity lookup needs Wine's raw value, since expected may already have been
            // replaced by the layer's value.
            const bool bad = ambiguous.count(theirs.pixels[i]) || mine.pixels[i] != expected;
            differs[i] = bad;
            // The count is raised only for a bad pixel, and its old value of 0 marks the first
            // one, whose index is kept for the message.
            if (bad && differing++ == 0) first = i;
        }
        if (differing == 0) {
            std::cout << "agree " << mine.name << " (" << mine.width << "x" << mine.height << ")\n";
            ++agreeing;
            continue;
        }
        const ListedDifference* listed = FindListed(mine.name);
        // Turns the index back into coordinates: in a step 48 wide, index 100 is x = 4, y = 2.
        const int fx = int(first % mine.width), fy = int(first / mine.width);
        std::cout << (listed && differing <= listed->maxPixels ? "listed " : "FAIL ") << mine.name
                  << ": " << differing << " of " << mine.pixels.size()
                  << " pixels differ, first at " << fx << ", " << fy << ": layer "
                  << Hex(mine.pixels[first]) << ", Wine " << Hex(theirs.pixels[first]) << "\n";
        // A listed step that exceeds its limit takes the other branch: it gets a difference map
        // and counts as unlisted.
        if (listed && differing <= listed->maxPixels) {
            std::cout << "      reason: " << listed->reason << "\n";
            ++listedCount;
        } else {
            PrintDifferenceMap(mine, differs);
            ++unlisted;
        }
    }
    for (const auto& [name, step] : wineSteps) {
        std::cout << "FAIL " << name << ": missing from the layer's output\n";
        ++unlisted;
    }
    std::cout << layer.steps.size() << " steps: " << agreeing << " agree pixel for pixel, "
              << listedCount << " differ as listed, " << unlisted << " differ unlisted\n";
    return unlisted == 0 ? 0 : 1;
}

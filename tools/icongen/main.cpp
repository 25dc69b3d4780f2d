// icongen: writes the clock's icons into a folder (res/ of the source tree). Usage:
// icongen OUTPUT_DIR
#include "icon_art.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icongen OUTPUT_DIR\n");
        return 2;
    }
    for (const icongen::GeneratedIcon& icon : icongen::GenerateIcons()) {
        const std::string path = std::string(argv[1]) + "/" + icon.fileName;
        const std::string temporary = path + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(icon.bytes.data()),
                      static_cast<std::streamsize>(icon.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "icongen: cannot write %s\n", temporary.c_str());
                std::remove(temporary.c_str());
                return 1;
            }
        }
        // Replace the file whole, so an interrupted run never leaves half an icon.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "icongen: cannot replace %s\n", path.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
        std::printf("icongen: wrote %s (%zu bytes)\n", path.c_str(), icon.bytes.size());
    }
    return 0;
}

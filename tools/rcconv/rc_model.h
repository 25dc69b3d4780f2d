// rc_model.h: what the resource converter reads from a script: menus, dialogs and icons, with
// every text already in code page 932 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rcconv {

struct SourceLocation {
    std::string file;
    int line = 0;
};

// A resource is named by an upper-case name or, when the name is empty, by its number.
struct ResourceName {
    std::string name;
    uint16_t ordinal = 0;
};

struct MenuItem {
    uint32_t flags = 0; // MF_* values
    uint32_t id = 0;
    std::string text;            // code page 932
    std::vector<MenuItem> items; // a popup's items
};

struct Menu {
    ResourceName name;
    uint16_t language = 0;
    std::vector<MenuItem> items;
};

struct DialogControl {
    std::string className; // upper case
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int32_t id = 0;
    std::string text; // code page 932, or the icon's name
    uint16_t textOrdinal = 0;
};

struct Dialog {
    ResourceName name;
    uint16_t language = 0;
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    uint16_t fontPointSize = 0;
    std::string fontFace;
    uint16_t fontWeight = 0;
    uint8_t fontItalic = 0;
    uint8_t fontCharset = 0;
    std::vector<DialogControl> controls;
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<uint32_t> argb; // rows top-down, 0xAARRGGBB
};

struct Icon {
    ResourceName name;
    uint16_t language = 0;
    std::string path;          // as resolved
    std::vector<uint8_t> file; // the .ico bytes
    std::vector<DecodedImage> images;
};

enum class ResourceKind { Menu, Dialog, Icon };

struct Script {
    // Resources in script order: kind and index into the vector of that kind.
    std::vector<std::pair<ResourceKind, size_t>> order;
    std::vector<Menu> menus;
    std::vector<Dialog> dialogs;
    std::vector<Icon> icons;
    std::vector<std::string> dependencies; // every file read, for the build's dependency list
};

} // namespace rcconv

// resources.h: the program's resources as tables: menu and dialog templates and icons, made
// at build time from the resource script, registered at start and found by name or id.
// Limits: one module (the executable); menus, dialogs and icons only; no language selection.
#pragma once

#include <windef.h>

#include <cstddef>
#include <cstdint>

namespace plat {

// Menu item flags, with the values of the MF_* constants they mirror.
enum : UINT {
    kMenuString = 0x0000,
    kMenuGrayed = 0x0001,
    kMenuDisabled = 0x0002,
    kMenuChecked = 0x0008,
    kMenuPopup = 0x0010,
    kMenuBarBreak = 0x0020,
    kMenuBreak = 0x0040,
    kMenuSeparator = 0x0800,
    kMenuHelp = 0x4000,
};

// One item of a menu template. A popup carries its items; a separator has id 0 and text "".
struct MenuItemTemplate {
    UINT flags;                    // kMenu* bits
    UINT id;                       // command id (0 for popups and separators)
    const char* text;              // code page 932, with its '&' mnemonic; never null
    const MenuItemTemplate* items; // a popup's items, else null
    size_t itemCount;
};

struct MenuTemplate {
    const MenuItemTemplate* items; // the top level (a popup menu's bar items)
    size_t itemCount;
};

// One control of a dialog template; positions and sizes in dialog units.
struct DialogControlTemplate {
    const char* className; // upper case: "STATIC", "BUTTON", ...
    DWORD style;           // WS_CHILD | WS_VISIBLE and the control's own bits
    DWORD exStyle;
    short x, y, cx, cy; // as the script states them; windres writes 0 × 0 for an icon
                        // static, which sizes itself to its icon on Windows
    int id;             // -1 for statics that are never addressed
    const char* text;   // code page 932; for an SS_ICON static, the icon's name
    WORD textOrdinal;   // non-zero when the text is a resource number; text is then ""
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;   // dialog units
    const char* caption;  // code page 932; "" when none
    WORD fontPointSize;   // meaningful when style has DS_SETFONT
    const char* fontFace; // code page 932; "" when none
    WORD fontWeight;      // 0 unless given (extended templates)
    BYTE fontItalic;
    BYTE fontCharset;
    bool extended; // written as DIALOGEX
    const DialogControlTemplate* controls;
    size_t controlCount;
};

// One image of an icon, decoded: 0xAARRGGBB pixels, rows top-down, alpha 0 or 255 for images
// with a transparency mask.
struct IconImage {
    int width;
    int height;
    int bitCount;         // colour depth of the image in the file (4 for 16 colours)
    const uint32_t* argb; // width × height pixels
};

struct IconTemplate {
    const IconImage* images; // in file order
    size_t imageCount;
    const uint8_t* icoFile; // the .ico file as it stands
    size_t icoFileSize;
};

enum class ResourceType : uint8_t { Menu, Dialog, Icon };

struct ResourceEntry {
    ResourceType type;
    const char* name; // upper case as the script names it, or null for a numbered resource
    WORD ordinal;     // the number of a numbered resource, else 0
    WORD language;    // MAKELANGID value, e.g. 0x0411 for Japanese
    const MenuTemplate* menu;
    const DialogTemplate* dialog;
    const IconTemplate* icon;
};

// Adds a table of resources; the generated source calls it from a static initializer. The
// table must outlive the program (it is a static array). Safe to call before main.
void RegisterResources(const ResourceEntry* entries, size_t count);

// Finds a resource by name, compared without regard to case ("Mymenu" finds MYMENU), or by
// number: MAKEINTRESOURCE(id) or the string "#id". Null name, unknown names and resources of
// another type give null.
const ResourceEntry* FindResourceEntry(ResourceType type, LPCSTR name);
const MenuTemplate* FindMenuTemplate(LPCSTR name);
const DialogTemplate* FindDialogTemplate(LPCSTR name);
const IconTemplate* FindIconTemplate(LPCSTR name);

// The image of an icon nearest to size × size (an exact size first, then the next larger, then
// the largest), or null for an icon without images.
const IconImage* ChooseIconImage(const IconTemplate& icon, int size);

} // namespace plat

// menu_private.h: the menu records behind HMENU handles, shared by the item calls (menu.cpp)
// and the popup tracking loop (menu_track.cpp).
// Limits: popup menus only (no menu bars), no owner-drawn or bitmap items.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace plat::user {

struct MenuItem {
    UINT flags = 0;   // MF_* type and state bits: MF_POPUP, MF_SEPARATOR, MFT_RADIOCHECK,
                      // MF_CHECKED, MF_GRAYED, MF_DISABLED
    UINT id = 0;      // command id; 0 for popups and separators
    std::string text; // code page 932, with its '&' mnemonic
    HMENU submenu = nullptr;
};

struct Menu {
    HMENU handle = nullptr;
    std::vector<MenuItem> items;
};

// The live menu of a handle, or null for null, destroyed or unknown handles. Handles are
// never reused, so a stale one stays stale.
Menu* FindMenu(HMENU handle);

// Where an item lives: by position in `menu` (MF_BYPOSITION in `flags`) or by command id,
// searched depth-first through the submenus.
struct MenuItemRef {
    Menu* menu = nullptr;
    int index = -1;
    MenuItem* item() const { return &menu->items[static_cast<size_t>(index)]; }
};
bool LocateMenuItem(HMENU handle, UINT item, UINT flags, MenuItemRef* out);

// An item's mnemonic letter in upper case (ASCII only), or 0.
char MnemonicOf(const std::string& text);

} // namespace plat::user

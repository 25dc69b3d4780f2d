// menu.cpp: menu handles and their items: LoadMenuA from the resource tables, CreatePopupMenu,
// AppendMenuA, GetSubMenu, DestroyMenu, the check, radio and enable calls and the queries.
// Limits: MF_BYCOMMAND finds the first item with the id, depth-first; no InsertMenu or
// ModifyMenu; instance handles are not looked at (there is one module).
#include "user/menu_private.h"

#include <platform/resources.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace plat::user {
namespace {

// Keeps each menu as a record in one table keyed by handle value, which the calls below search
// through FindMenu before touching a menu. An item names its submenu by handle, not by pointer, so
// a destroyed submenu is noticed at the next lookup. NewMenu is where records enter the table, for
// loaded and for created menus, and DestroyRecursive takes them out. The check, enable, state and
// string calls first turn a position or command id into a MenuItemRef through LocateMenuItem, then
// work on the item behind it.
std::unordered_map<uintptr_t, std::unique_ptr<Menu>> menus;
// Only counts up, in steps of 4: 0x20000, 0x20004 and so on, so a destroyed menu's handle is not
// given out again.
uintptr_t nextMenuHandle = 0x20000;

// Together with kTypeBits this is the filter for what an item stores; lookup flags such as
// MF_BYPOSITION are dropped.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeBits = MF_POPUP | MF_SEPARATOR | MFT_RADIOCHECK | kMenuBreak | kMenuBarBreak;

Menu* NewMenu() {
    auto menu = std::make_unique<Menu>();
    menu->handle = reinterpret_cast<HMENU>(nextMenuHandle);
    nextMenuHandle += 4;
    // Taken before the move, which leaves `menu` null. The record stays at this address when the
    // table grows, because the table holds only the owning pointer.
    Menu* raw = menu.get();
    menus[reinterpret_cast<uintptr_t>(raw->handle)] = std::move(menu);
    return raw;
}

// The record leaves the table before its items are visited, so menus that hold each other end the
// recursion: the second visit finds nothing.
void DestroyRecursive(HMENU handle) {
    auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
    if (it == menus.end()) return;
    std::unique_ptr<Menu> menu = std::move(it->second);
    menus.erase(it);
    for (const MenuItem& item : menu->items) {
        if (item.submenu) DestroyRecursive(item.submenu);
    }
}

// Makes the parent first, then one item per template entry, recursing for popups. A count of 0
// gives an empty menu. Popup entries met at depth 32 become plain items.
HMENU BuildFromTemplate(const MenuItemTemplate* items, size_t count, int depth) {
    Menu* menu = NewMenu();
    HMENU handle = menu->handle;
    for (size_t i = 0; i < count; ++i) {
        const MenuItemTemplate& t = items[i];
        MenuItem item;
        item.flags = t.flags & (kStateBits | kTypeBits);
        item.id = t.id;
        item.text = t.text ? t.text : "";
        // Deeper than any real menu: a malformed table must not recurse without end.
        if ((t.flags & kMenuPopup) && depth < 32)
            item.submenu = BuildFromTemplate(t.items, t.itemCount, depth + 1);
        else
            item.flags &= ~MF_POPUP;
        // Looked up again: building the submenu added records to the table.
        FindMenu(handle)->items.push_back(std::move(item));
    }
    return handle;
}

// Writes `out` only on success. With a popup holding id 5 placed before a plain item with id 5,
// the one inside the popup is found.
bool SearchByCommand(Menu* menu, UINT id, MenuItemRef* out, int depth) {
    // AppendMenuA refuses only direct self-insertion, so two menus can hold each other; the limit
    // ends the walk through such a loop.
    if (depth > 32) return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& item = menu->items[i];
        // A popup is searched but never matched itself, so it can be reached by position and not
        // by command id.
        if (item.flags & MF_POPUP) {
            if (Menu* sub = FindMenu(item.submenu); sub && SearchByCommand(sub, id, out, depth + 1))
                return true;
            continue;
        }
        if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            *out = MenuItemRef{menu, static_cast<int>(i)};
            return true;
        }
    }
    return false;
}

} // namespace

// The pointer holds until that menu is destroyed; adding other menus does not move it.
Menu* FindMenu(HMENU handle) {
    if (!handle) return nullptr;
    auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
    return it == menus.end() ? nullptr : it->second.get();
}

bool LocateMenuItem(HMENU handle, UINT item, UINT flags, MenuItemRef* out) {
    Menu* menu = FindMenu(handle);
    if (!menu) return false;
    // MF_BYCOMMAND is 0, so a lookup without MF_BYPOSITION goes by id. `item` is unsigned, so a -1
    // passed as position fails the upper bound.
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return false;
        *out = MenuItemRef{menu, static_cast<int>(item)};
        return true;
    }
    return SearchByCommand(menu, item, out, 0);
}

// The first single '&' decides: "E&xit" gives 'X', "A&&B &C" gives 'C', and "& x" gives 0 without
// looking further.
char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Lead bytes of code page 932. A trail byte can fall in the same ranges; read as a lead
        // byte, it would swallow the character after it, perhaps the '&'.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i; // the trail byte of a double-byte character
            continue;
        }
        if (c != '&' || i + 1 >= text.size()) continue;
        auto next = static_cast<unsigned char>(text[i + 1]);
        if (next == '&') {
            ++i; // "&&" is a plain ampersand
            continue;
        }
        if (next >= 'a' && next <= 'z') return static_cast<char>(next - 'a' + 'A');
        if ((next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9'))
            return static_cast<char>(next);
        return 0;
    }
    return 0;
}

} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

// Each successful call builds a new tree of menus, so loading one name twice gives independent
// handles.
HMENU WINAPI LoadMenuA(HINSTANCE, LPCSTR name) {
    const MenuTemplate* menu = FindMenuTemplate(name);
    if (!menu) return nullptr;
    return BuildFromTemplate(menu->items, menu->itemCount, 0);
}

HMENU WINAPI CreatePopupMenu(void) {
    return NewMenu()->handle;
}

// `id` is a submenu handle with MF_POPUP and a command id otherwise. The item is pushed last, so a
// refused call leaves the menu unchanged.
BOOL WINAPI AppendMenuA(HMENU handle, UINT flags, UINT_PTR id, LPCSTR text) {
    Menu* menu = FindMenu(handle);
    if (!menu) return FALSE;
    MenuItem item;
    item.flags = flags & (kStateBits | kTypeBits);
    if (flags & MF_POPUP) {
        auto sub = reinterpret_cast<HMENU>(id);
        // A menu cannot hold itself, nor a menu that is not alive.
        if (!FindMenu(sub) || sub == handle) return FALSE;
        item.submenu = sub;
    } else if (!(flags & MF_SEPARATOR)) {
        item.id = static_cast<UINT>(id);
    }
    // Pointer values below 0x10000 are resource ids, not readable strings; such items keep an
    // empty text.
    if (!(flags & MF_SEPARATOR) && text && !IS_INTRESOURCE(text)) item.text = text;
    menu->items.push_back(std::move(item));
    return TRUE;
}

HMENU WINAPI GetSubMenu(HMENU handle, int position) {
    Menu* menu = FindMenu(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return nullptr;
    const MenuItem& item = menu->items[static_cast<size_t>(position)];
    return (item.flags & MF_POPUP) && FindMenu(item.submenu) ? item.submenu : nullptr;
}

// Parents are unlinked before the records go. The former popup item stays in its parent as a plain
// item with its text.
BOOL WINAPI DestroyMenu(HMENU handle) {
    if (!FindMenu(handle)) return FALSE;
    // Submenus go with their menu; a menu held as another's submenu is left out of it.
    for (auto& [key, menu] : menus) {
        for (MenuItem& item : menu->items) {
            if (item.submenu == handle) {
                item.submenu = nullptr;
                item.flags &= ~MF_POPUP;
            }
        }
    }
    DestroyRecursive(handle);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU handle) {
    return FindMenu(handle) ? TRUE : FALSE;
}

// `check` carries both the lookup mode and the new state. The result is the old MF_CHECKED bit (8
// or 0), or -1 when no item is found.
DWORD WINAPI CheckMenuItem(HMENU handle, UINT item, UINT check) {
    MenuItemRef ref;
    if (!LocateMenuItem(handle, item, check, &ref)) return static_cast<DWORD>(-1);
    MenuItem* target = ref.item();
    DWORD previous = target->flags & MF_CHECKED;
    if (check & MF_CHECKED)
        target->flags |= MF_CHECKED;
    else
        target->flags &= ~MF_CHECKED;
    return previous;
}

BOOL WINAPI CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags) {
    MenuItemRef firstRef, lastRef, checkRef;
    if (!LocateMenuItem(handle, first, flags, &firstRef) ||
        !LocateMenuItem(handle, last, flags, &lastRef) ||
        !LocateMenuItem(handle, check, flags, &checkRef))
        return FALSE;
    // The group is the run of items from `first` to `last` in one menu, and must hold `check`.
    if (firstRef.menu != lastRef.menu || checkRef.menu != firstRef.menu) return FALSE;
    // The ends may come in either order: positions 5 and 2 give the run 2 to 5.
    int from = std::min(firstRef.index, lastRef.index);
    int to = std::max(firstRef.index, lastRef.index);
    if (checkRef.index < from || checkRef.index > to) return FALSE;
    for (int i = from; i <= to; ++i) {
        MenuItem& item = firstRef.menu->items[static_cast<size_t>(i)];
        // Separators and popups inside the run keep their flags.
        if (item.flags & (MF_SEPARATOR | MF_POPUP)) continue;
        if (i == checkRef.index)
            item.flags |= MF_CHECKED | MFT_RADIOCHECK;
        else
            item.flags &= ~(MF_CHECKED | MFT_RADIOCHECK);
    }
    return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU handle, UINT item, UINT enable) {
    MenuItemRef ref;
    if (!LocateMenuItem(handle, item, enable, &ref)) return -1;
    MenuItem* target = ref.item();
    UINT previous = target->flags & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is 0, so passing neither bit enables the item; the other flags are kept.
    target->flags =
        (target->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

UINT WINAPI GetMenuState(HMENU handle, UINT item, UINT flags) {
    MenuItemRef ref;
    if (!LocateMenuItem(handle, item, flags, &ref)) return static_cast<UINT>(-1);
    const MenuItem* target = ref.item();
    if (target->flags & MF_POPUP) {
        Menu* sub = FindMenu(target->submenu);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // The item count goes above the low flag byte: a plain popup (0x10) with 3 items gives
        // 0x0310. The count is capped at 255 to fit its byte.
        return (std::min<UINT>(count, 0xFF) << 8) | (target->flags & 0xFF);
    }
    return target->flags;
}

int WINAPI GetMenuItemCount(HMENU handle) {
    Menu* menu = FindMenu(handle);
    // -1 tells a dead handle from an empty menu, which gives 0.
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU handle, int position) {
    Menu* menu = FindMenu(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = menu->items[static_cast<size_t>(position)];
    if (item.flags & MF_POPUP) return static_cast<UINT>(-1);
    return item.id;
}

int WINAPI GetMenuStringA(HMENU handle, UINT item, LPSTR text, int size, UINT flags) {
    MenuItemRef ref;
    // Cleared before the lookup, so the buffer holds an empty string when no item is found.
    if (text && size > 0) text[0] = 0;
    if (!LocateMenuItem(handle, item, flags, &ref)) return 0;
    const std::string& s = ref.item()->text;
    if (!text || size <= 0) return static_cast<int>(s.size());
    // One byte is kept for the terminator: "Open" with size 4 is copied as "Ope" and returns 3.
    // Without a buffer the full length is returned instead.
    int n = std::min<int>(static_cast<int>(s.size()), size - 1);
    std::memcpy(text, s.data(), static_cast<size_t>(n));
    text[n] = 0;
    return n;
}

} // extern "C"

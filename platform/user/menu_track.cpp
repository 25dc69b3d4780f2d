// menu_track.cpp: TrackPopupMenu and EndMenu: the popup windows of a menu and its open
// submenus in the classic look, and the nested loop that reads the mouse and keys for them
// while every other window's messages (timers, paints, posted messages) are dispatched.
// Limits: one menu at a time; submenus open at once on hover (no delay); no scrolling of
// menus taller than the screen; TPM_RIGHTBUTTON is honoured, other TPM_ flags but the
// alignments and TPM_RETURNCMD / TPM_NONOTIFY are ignored.
#include "user/controls_private.h"
#include "user/menu_private.h"
#include "user/user_private.h"

#include <algorithm>

namespace plat::user {
namespace {

// Runs a popup menu as a modal loop over one shared state, `track`, whose `levels` vector is the
// stack of open menus, root first and deepest last. TrackPopupMenu resets it, opens the root and
// reads messages until `done` is set or StillValid fails. Keys act on the deepest level and the
// mouse on the level HitTest finds; both work through Select, OpenSubmenu and CloseDeeperThan.
// Choosing an item only records its id and sets `done`. Windows, capture and font are released
// after the loop, and the result is delivered last.
constexpr char kPopupClass[] = "Vitrane2PopupMenu";
constexpr int kBorder = 3;       // raised edge (2) and one pixel of menu colour
constexpr int kCheckColumn = 18; // from the border to the text
constexpr int kArrowColumn = 18; // right of the text: submenu arrows
constexpr int kSeparatorHeight = 9;
constexpr int kTabGap = 12; // between an item's text and its shortcut text

// One open menu window. Level n + 1 shows the submenu opened from level n, and `selected` is -1
// while no item has the bar.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int selected = -1;
    // One rectangle per menu item, separators included, so both lists share an index. They are
    // measured once, on opening, and do not follow later changes to the menu.
    std::vector<RECT> items; // window coordinates
    RECT rect{0, 0, 0, 0};   // screen
};

struct Tracking {
    // Refuses a second TrackPopupMenu from a message handler while one is running, up to and
    // including the closing notifications.
    bool active = false;
    // Setting this is how keys, clicks and EndMenu end the menu; the loop reads it before fetching
    // the next message.
    bool done = false;
    // 0 stands for no choice, so an item with id 0 closes the menu without a command.
    UINT chosen = 0;
    UINT flags = 0;
    HWND owner = nullptr;
    HFONT font = nullptr;
    int itemHeight = 18;
    std::vector<Level> levels;
} track;

// The owner is looked up for each message, since an earlier handler may have destroyed its window.
// TPM_NONOTIFY silences everything sent through here, WM_INITMENUPOPUP included.
void Notify(UINT message, WPARAM wParam, LPARAM lParam) {
    if (track.flags & TPM_NONOTIFY) return;
    if (Window* owner = FindWindowRecord(track.owner)) Send(owner, message, wParam, lParam);
}

// "Open\tCtrl+O" splits into "Open" and "Ctrl+O" at the first tab. Without a tab, find returns
// npos and substr keeps the whole text.
std::string LeftPart(const std::string& text) {
    return text.substr(0, text.find('\t'));
}
std::string RightPart(const std::string& text) {
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// DT_CALCRECT measures without drawing, and DrawTextA treats '&' as a prefix here just as in
// painting, so the widths agree.
int TextWidth(HDC dc, const std::string& text) {
    if (text.empty()) return 0;
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

// Lays a menu out: the item rectangles and the window size.
SIZE Measure(Menu* menu, std::vector<RECT>& items) {
    // A memory DC is enough to measure with, but track.font must already exist.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, track.font);
    int textWidth = 0, tabWidth = 0;
    for (const MenuItem& item : menu->items) {
        if (item.flags & MF_SEPARATOR) continue;
        textWidth = std::max(textWidth, TextWidth(dc, LeftPart(item.text)));
        tabWidth = std::max(tabWidth, TextWidth(dc, RightPart(item.text)));
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    // With 60 pixels of text and 40 of shortcut the width is 3 + 18 + 60 + 12 + 40 + 18 + 3 = 154;
    // with no shortcut in the whole menu the gap goes too, giving 102.
    int width = kBorder + kCheckColumn + textWidth + (tabWidth ? kTabGap + tabWidth : 0) +
                kArrowColumn + kBorder;
    // Rows are stacked below the top border: item, separator, item at height 18 take 3 to 21, 21
    // to 30 and 30 to 48, and the window is 51 high.
    int y = kBorder;
    items.clear();
    for (const MenuItem& item : menu->items) {
        int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : track.itemHeight;
        items.push_back(RECT{kBorder, y, width - kBorder, y + height});
        y += height;
    }
    return SIZE{width, y + kBorder};
}

// Grayed items count as selectable: the bar may rest on them, while Choose and OpenSubmenu refuse
// to act on them.
bool Selectable(const MenuItem& item) {
    return !(item.flags & MF_SEPARATOR);
}
bool Grayed(const MenuItem& item) {
    return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

void PaintItem(HDC dc, const MenuItem& item, const RECT& r, bool selected) {
    if (item.flags & MF_SEPARATOR) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        // The line is one shadow row over one light row, which looks engraved. For a row from 21
        // to 30, mid is 25: shadow on row 24, light on row 25.
        int mid = (r.top + r.bottom) / 2;
        RECT shadow{r.left + 1, mid - 1, r.right - 1, mid};
        RECT light{r.left + 1, mid, r.right - 1, mid + 1};
        FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
        FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        return;
    }
    bool grayed = Grayed(item);
    // Fills the whole row, so moving the bar away needs no separate erase.
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    // The embossed look is for the menu background; under the bar a grayed item is drawn flat in
    // `color`.
    bool embossed = grayed && !selected;
    COLORREF color = grayed     ? GetSysColor(COLOR_GRAYTEXT)
                     : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                : GetSysColor(COLOR_MENUTEXT);
    // A grayed item on the highlight bar is gray text; gray on the highlight colour itself
    // would vanish, so then it takes the menu colour.
    if (grayed && selected && GetSysColor(COLOR_GRAYTEXT) == GetSysColor(COLOR_HIGHLIGHT))
        color = GetSysColor(COLOR_MENU);
    int midY = (r.top + r.bottom) / 2;

    if (item.flags & MF_CHECKED) {
        const Glyph& glyph = (item.flags & MFT_RADIOCHECK) ? kBulletGlyph : kCheckGlyph;
        // Centres the mark in the check column: a glyph 8 wide would start (18 - 8) / 2 = 5 pixels
        // in.
        int gx = r.left + (kCheckColumn - glyph.width) / 2;
        int gy = midY - glyph.height / 2;
        if (embossed)
            DrawGlyphEmbossed(dc, glyph, gx, gy);
        else
            DrawGlyph(dc, glyph, gx, gy, color);
    }
    if (item.flags & MF_POPUP) {
        int gx = r.right - kArrowColumn / 2 - kArrowGlyph.width / 2;
        int gy = midY - kArrowGlyph.height / 2;
        if (embossed)
            DrawGlyphEmbossed(dc, kArrowGlyph, gx, gy);
        else
            DrawGlyph(dc, kArrowGlyph, gx, gy, color);
    }

    HGDIOBJ oldFont = SelectObject(dc, track.font);
    SetBkMode(dc, TRANSPARENT);
    // Label and shortcut share this rectangle, one aligned left and one right; the width from
    // Measure keeps them apart.
    RECT text{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    std::string left = LeftPart(item.text), right = RightPart(item.text);
    if (embossed) {
        DrawTextEmbossed(dc, left.c_str(), text, format);
        if (!right.empty())
            DrawTextEmbossed(dc, right.c_str(), text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    } else {
        SetTextColor(dc, color);
        DrawTextA(dc, left.c_str(), static_cast<int>(left.size()), &text, format);
        if (!right.empty())
            DrawTextA(dc, right.c_str(), static_cast<int>(right.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    // The DC must let go of track.font, which is deleted when tracking ends.
    SelectObject(dc, oldFont);
}

// Null means the window is not an open menu, which is also how the loop tells menu mouse input
// from that of other windows. The pointer holds only until a level is opened or closed.
Level* LevelOfWindow(HWND hwnd) {
    for (Level& level : track.levels) {
        if (level.window == hwnd) return &level;
    }
    return nullptr;
}

void PaintLevel(HDC dc, const Level& level) {
    Menu* menu = FindMenu(level.menu);
    RECT all{0, 0, level.rect.right - level.rect.left, level.rect.bottom - level.rect.top};
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
    // If the menu was destroyed while shown, only the empty frame is painted.
    if (!menu) return;
    // A handler may add or remove items while the menu is open; only those with both a record and
    // a rectangle are drawn.
    size_t count = std::min(menu->items.size(), level.items.size());
    for (size_t i = 0; i < count; ++i)
        PaintItem(dc, menu->items[i], level.items[i], static_cast<int>(i) == level.selected);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without a level, because they validate the window;
        // otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        if (const Level* level = LevelOfWindow(hwnd)) PaintLevel(dc, *level);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    // A click on the menu must not take activation away from the window that has it.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    // Everything counts as client area, border included, so the mouse arrives as client messages,
    // the range IsMouseMessage tests.
    case WM_NCHITTEST:
        return HTCLIENT;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void EnsureClass() {
    static bool registered = false;
    if (registered) return;
    // Only success is remembered, so a failed registration is tried again at the next menu.
    registered =
        RegisterInternalClass(kPopupClass, PopupProc, CS_SAVEBITS, nullptr, NativeKind::Popup) != 0;
}

void Redraw(Level& level) {
    InvalidateRect(level.window, nullptr, FALSE);
    // Paints at once instead of waiting for the message queue to run dry, so the bar keeps up with
    // the input.
    UpdateWindow(level.window);
}

void Select(size_t depth, int index) {
    if (depth >= track.levels.size()) return;
    Level& level = track.levels[depth];
    // Mouse moves within one item stop here, without a repaint or another WM_MENUSELECT.
    if (level.selected == index) return;
    level.selected = index;
    Redraw(level);
    Menu* menu = FindMenu(level.menu);
    if (!menu) return;
    // Clearing the bar with -1 redraws but sends no notification.
    if (index >= 0 && static_cast<size_t>(index) < menu->items.size()) {
        const MenuItem& item = menu->items[static_cast<size_t>(index)];
        // WM_MENUSELECT identifies a popup by its position and a plain item by its command id.
        UINT idOrPosition = (item.flags & MF_POPUP) ? static_cast<UINT>(index) : item.id;
        Notify(WM_MENUSELECT, MAKEWPARAM(idOrPosition, (item.flags & 0xFFFF) | MF_HILITE),
               reinterpret_cast<LPARAM>(level.menu));
    }
}

// Keeps levels 0 to `depth`, so the root survives any call; to close just the deepest level, pass
// its index minus one.
void CloseDeeperThan(size_t depth) {
    while (track.levels.size() > depth + 1) {
        HWND window = track.levels.back().window;
        // Taken off the stack before its window is destroyed, so messages sent during the
        // destruction no longer find the level.
        track.levels.pop_back();
        DestroyWindow(window);
    }
}

// Places a menu of `size` at `at` on the screen: flipped to the other side of the point
// (or of the parent menu) when it would leave the screen there, then kept on the screen.
RECT Place(SIZE size, POINT at, int flipX, int flipY) {
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = at.x, y = at.y;
    // With a screen 640 wide, a menu 154 wide at x = 600 would end at 754, so it flips to 600 -
    // 154 = 446. It flips only if the other side has room.
    if (x + size.cx > screenW && flipX - size.cx >= 0) x = flipX - size.cx;
    if (y + size.cy > screenH && flipY - size.cy >= 0) y = flipY - size.cy;
    // The outer max wins for a menu larger than the screen: it starts at 0, so its left edge stays
    // visible.
    x = std::max(0, std::min(x, screenW - size.cx));
    y = std::max(0, std::min(y, screenH - size.cy));
    return RECT{x, y, x + size.cx, y + size.cy};
}

// Adds a level only on success; a false result leaves the stack as it was.
bool OpenLevel(HMENU handle, POINT at, int flipX, int flipY, bool first) {
    Menu* menu = FindMenu(handle);
    if (!menu) return false;
    Level level;
    level.menu = handle;
    SIZE size = Measure(menu, level.items);
    // The TPM_ alignments move the root only; submenus are placed against their parent item.
    if (first) {
        if (track.flags & TPM_RIGHTALIGN)
            at.x -= size.cx;
        else if (track.flags & TPM_CENTERALIGN)
            at.x -= size.cx / 2;
        if (track.flags & TPM_BOTTOMALIGN)
            at.y -= size.cy;
        else if (track.flags & TPM_VCENTERALIGN)
            at.y -= size.cy / 2;
    }
    level.rect = Place(size, at, flipX, flipY);
    level.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP,
                                   level.rect.left, level.rect.top, size.cx, size.cy, nullptr,
                                   nullptr, nullptr, nullptr);
    if (!level.window) return false;
    // Kept aside because `level` is moved from on the next line.
    HWND window = level.window;
    // Pushed before the window is shown, so its first WM_PAINT finds the level. Growing the vector
    // can move the levels, which makes a caller's Level reference stale.
    track.levels.push_back(std::move(level));
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window);
    return true;
}

// Opens the submenu of the selected item of level `depth`; `selectFirst` for the keyboard.
void OpenSubmenu(size_t depth, bool selectFirst) {
    if (depth >= track.levels.size()) return;
    Level& level = track.levels[depth];
    Menu* menu = FindMenu(level.menu);
    if (!menu || level.selected < 0 || static_cast<size_t>(level.selected) >= menu->items.size())
        return;
    const MenuItem& item = menu->items[static_cast<size_t>(level.selected)];
    if (!(item.flags & MF_POPUP) || Grayed(item)) return;
    // The submenu is already open, as when the mouse moves within its item; reopening it would
    // flicker and notify again.
    if (track.levels.size() > depth + 1 && track.levels[depth + 1].menu == item.submenu) {
        if (selectFirst && track.levels[depth + 1].selected < 0) Select(depth + 1, 0);
        return;
    }
    CloseDeeperThan(depth);
    // Copies are taken because the handler run by Notify may change the menu, and OpenLevel may
    // move the levels.
    HMENU sub = item.submenu;
    int parentIndex = level.selected;
    RECT itemRect = level.items[static_cast<size_t>(parentIndex)];
    RECT parent = level.rect;
    Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(parentIndex, FALSE));
    // The handler may have destroyed the submenu or called EndMenu.
    if (!FindMenu(sub) || track.done) return;
    // The submenu overlaps the parent's border by 3 pixels, and its first item lines up with the
    // parent item, since its own rows start 3 pixels down. The flip points mirror this: right edge
    // over the parent's left border, last row level with the parent item.
    POINT at{parent.right - kBorder, parent.top + itemRect.top - kBorder};
    if (!OpenLevel(sub, at, parent.left + kBorder, parent.top + itemRect.bottom + kBorder, false))
        return;
    if (selectFirst) {
        Menu* subMenu = FindMenu(sub);
        // The keyboard puts the bar on the first item that is not a separator; the new level is
        // the last one on the stack.
        for (size_t i = 0; subMenu && i < subMenu->items.size(); ++i) {
            if (Selectable(subMenu->items[i])) {
                Select(track.levels.size() - 1, static_cast<int>(i));
                break;
            }
        }
    }
}

// A grayed item, separator or popup is ignored and the menu stays open. For others the id is
// copied now, as the item may be gone once the windows are closed.
void Choose(const MenuItem& item) {
    if (Grayed(item) || (item.flags & (MF_SEPARATOR | MF_POPUP))) return;
    track.chosen = item.id;
    track.done = true;
}

// Acts on the selected item of the deepest level: opens a submenu, or chooses the item.
void Activate(size_t depth) {
    // `depth` is not checked: the callers pass the last level, and StillValid has made sure there
    // is at least one.
    Level& level = track.levels[depth];
    Menu* menu = FindMenu(level.menu);
    if (!menu || level.selected < 0 || static_cast<size_t>(level.selected) >= menu->items.size())
        return;
    const MenuItem& item = menu->items[static_cast<size_t>(level.selected)];
    if (item.flags & MF_POPUP)
        OpenSubmenu(depth, true);
    else
        Choose(item);
}

void MoveSelection(int step) {
    size_t depth = track.levels.size() - 1;
    Level& level = track.levels[depth];
    Menu* menu = FindMenu(level.menu);
    if (!menu || menu->items.empty()) return;
    int count = static_cast<int>(menu->items.size());
    int index = level.selected;
    // At most one full round, so a menu of separators only leaves the bar where it was.
    for (int tries = 0; tries < count; ++tries) {
        // Without a bar, down starts at the first item and up at the last. Adding `count` avoids a
        // negative remainder: from 0 going up in 5 items, (0 - 1 + 5) % 5 = 4.
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (Selectable(menu->items[static_cast<size_t>(index)])) {
            Select(depth, index);
            return;
        }
    }
}

// Expects an upper-case letter or a digit, the form MnemonicOf returns, and looks only in the
// deepest level.
void Mnemonic(char letter) {
    size_t depth = track.levels.size() - 1;
    Level& level = track.levels[depth];
    Menu* menu = FindMenu(level.menu);
    if (!menu) return;
    std::vector<int> matches;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (Selectable(menu->items[i]) && MnemonicOf(menu->items[i].text) == letter)
            matches.push_back(static_cast<int>(i));
    }
    if (matches.empty()) return;
    if (matches.size() > 1) {
        // Shared letters move the bar to the next item that has it; nothing is chosen.
        auto next = std::upper_bound(matches.begin(), matches.end(), level.selected);
        // With matches 1 and 4, a bar on 1 goes to 4 and a bar on 4 wraps to 1. The search needs
        // ascending positions, which the loop above provides.
        Select(depth, next == matches.end() ? matches.front() : *next);
        return;
    }
    // A single match acts at once: it opens its submenu or chooses the item.
    Select(depth, matches.front());
    Activate(depth);
}

void HandleKey(UINT vk) {
    size_t depth = track.levels.size() - 1;
    switch (vk) {
    case VK_ESCAPE:
    case VK_LEFT:
        // At the root, Escape ends the menu and Left does nothing; deeper down both close one
        // level.
        if (depth == 0) {
            if (vk == VK_ESCAPE) track.done = true;
        } else {
            CloseDeeperThan(depth - 1);
        }
        return;
    case VK_MENU:
    case VK_F10:
        track.done = true;
        return;
    case VK_UP:
        MoveSelection(-1);
        return;
    case VK_DOWN:
        MoveSelection(1);
        return;
    case VK_RIGHT:
        // A submenu opened by the mouse has no bar yet: the arrow moves into it.
        if (depth > 0 && track.levels[depth].selected < 0)
            MoveSelection(1);
        else
            OpenSubmenu(depth, true);
        return;
    case VK_RETURN:
        Activate(depth);
        return;
    default:
        // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so the key
        // compares directly with the mnemonic.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) Mnemonic(static_cast<char>(vk));
        return;
    }
}

// The level and item under a screen point; false when it is outside every menu.
bool HitTest(POINT screen, size_t* depth, int* index) {
    // Deepest first, because a submenu overlaps its parent and lies on top of it.
    for (size_t d = track.levels.size(); d-- > 0;) {
        const Level& level = track.levels[d];
        if (!PtInRect(&level.rect, screen)) continue;
        *depth = d;
        *index = -1;
        // The item rectangles are in window coordinates. A point on the border matches none and
        // leaves the index at -1.
        POINT local{screen.x - level.rect.left, screen.y - level.rect.top};
        for (size_t i = 0; i < level.items.size(); ++i) {
            if (PtInRect(&level.items[i], local)) *index = static_cast<int>(i);
        }
        return true;
    }
    return false;
}

void HandleMouse(const MSG& msg) {
    // The root holds the capture, so client coordinates would be relative to it even over a
    // submenu; the screen point fits every level.
    POINT screen = msg.pt;
    size_t depth = 0;
    int index = -1;
    bool inside = HitTest(screen, &depth, &index);
    bool leftButton = msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP;
    // The right button chooses only with TPM_RIGHTBUTTON, though a right press outside still
    // closes the menu.
    bool choosingButton =
        leftButton || ((track.flags & TPM_RIGHTBUTTON) &&
                       (msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONUP));
    switch (msg.message) {
    case WM_MOUSEMOVE:
        if (!inside) {
            Level& deepest = track.levels.back();
            // Only the deepest bar is cleared; the bars above it keep showing the path to the open
            // submenu.
            if (deepest.selected >= 0) Select(track.levels.size() - 1, -1);
            return;
        }
        if (index < 0) return;
        {
            Menu* menu = FindMenu(track.levels[depth].menu);
            if (!menu || static_cast<size_t>(index) >= menu->items.size()) return;
            bool separator = !Selectable(menu->items[static_cast<size_t>(index)]);
            // Moving to another item of a parent menu closes the submenus below it; staying on the
            // same item keeps them.
            if (track.levels.size() > depth + 1 && track.levels[depth].selected != index)
                CloseDeeperThan(depth);
            // Over a separator the bar goes out.
            Select(depth, separator ? -1 : index);
            if (!separator) OpenSubmenu(depth, false);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!inside) {
            track.done = true; // a press outside closes every level, and is used up
            return;
        }
        if (index >= 0 && choosingButton) {
            Menu* menu = FindMenu(track.levels[depth].menu);
            if (!menu || !Selectable(menu->items[static_cast<size_t>(index)])) return;
            if (track.levels.size() > depth + 1 && track.levels[depth].selected != index)
                CloseDeeperThan(depth);
            Select(depth, index);
            // A press only selects and opens submenus; a plain item is chosen on release.
            OpenSubmenu(depth, false);
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // A release outside does nothing, so letting go of the click that brought the menu up does
        // not close it.
        if (!inside || index < 0 || !choosingButton) return;
        {
            Menu* menu = FindMenu(track.levels[depth].menu);
            if (!menu || static_cast<size_t>(index) >= menu->items.size()) return;
            Choose(menu->items[static_cast<size_t>(index)]);
        }
        return;
    default:
        return;
    }
}

// The range also covers key releases and characters; the loop discards those, so no other window
// sees typing while the menu is open.
bool IsKeyMessage(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}
bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// Runs before each message is fetched, because a dispatched handler may have destroyed the owner,
// a menu or a popup window.
bool StillValid() {
    if (!FindWindowRecord(track.owner)) return false;
    for (const Level& level : track.levels) {
        if (!FindMenu(level.menu) || !FindWindowRecord(level.window)) return false;
    }
    // Someone else took the mouse: the menu gives up, as on Windows.
    return !track.levels.empty() && GetCapture() == track.levels.front().window;
}

} // namespace
} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

// Returns only when the menu has closed: FALSE if it was refused or did not open, the chosen id or
// 0 with TPM_RETURNCMD, and TRUE otherwise, even when nothing was chosen.
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (track.active || !FindMenu(menu) || !FindWindowRecord(owner)) return FALSE;
    EnsureClass();
    // Clears what the last menu left, its choice and `done` included; this must follow the
    // `active` test, or a nested call would wipe the running menu.
    track = Tracking{};
    track.active = true;
    track.flags = flags;
    track.owner = owner;
    track.font = CreateMenuFont();
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, track.font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
        // Leaves 6 pixels around the text, but no less than the system menu height minus one: a
        // text height of 12 with a menu height of 20 gives max(18, 19) = 19.
        track.itemHeight = std::max<int>(metrics.tmHeight + 6, GetSystemMetrics(SM_CYMENU) - 1);
    }

    // Sent before the root is measured, so the owner can still fill or change the menu. The
    // handlers may also destroy it or their window, hence the fresh checks below.
    Notify(WM_ENTERMENULOOP, TRUE, 0);
    Notify(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    bool opened =
        FindMenu(menu) && FindWindowRecord(owner) && OpenLevel(menu, POINT{x, y}, x, y, true);
    if (opened) {
        // Brings mouse input outside the menus here too, which is how a press outside is seen;
        // StillValid expects the capture to stay on this window.
        SetCapture(track.levels.front().window);
        ResetDoubleClick();
        MSG msg;
        while (!track.done && StillValid()) {
            // The null window filter takes messages for all the thread's windows, so timers and
            // paints go on.
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                PostQuitMessage(static_cast<int>(msg.wParam)); // for the outer loop
                break;
            }
            if (got < 0) break;
            if (IsKeyMessage(msg.message)) {
                // Alt and F10 arrive as WM_SYSKEYDOWN, so both kinds must reach HandleKey.
                if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
                    HandleKey(static_cast<UINT>(msg.wParam));
                continue;
            }
            if (IsMouseMessage(msg.message) && LevelOfWindow(msg.hwnd)) {
                HandleMouse(msg);
                continue;
            }
            DispatchMessageA(&msg);
        }
    }

    // Read before any window is destroyed, as that would change the answer. A capture taken by
    // another window is left alone.
    bool ours = !track.levels.empty() && GetCapture() == track.levels.front().window;
    CloseDeeperThan(0);
    if (!track.levels.empty()) {
        HWND window = track.levels.front().window;
        // The stack is emptied first, so messages caused by the release and the destruction find
        // no level.
        track.levels.clear();
        if (ours) ReleaseCapture();
        DestroyWindow(window);
    }
    // Deleted only after the windows are gone, since painting them uses it.
    DeleteObject(track.font);
    track.font = nullptr;
    UINT chosen = track.chosen;
    // Flags of 0xFFFF with a null menu tell the owner that the menu has closed.
    Notify(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    Notify(WM_EXITMENULOOP, TRUE, 0);
    track.active = false;
    if (!opened) return FALSE;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && FindWindowRecord(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

// Only raises the flag; TrackPopupMenu closes the windows when the handler that called this
// returns to its loop.
BOOL WINAPI EndMenu(void) {
    if (!track.active) return FALSE;
    track.done = true;
    return TRUE;
}

} // extern "C"

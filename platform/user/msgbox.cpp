// msgbox.cpp: MessageBoxA: a modal box with the caption, the text (code page 932, line
// breaks and word wrap), the icon of the MB_ICON* flag and the buttons of the MB_ type.
// Limits: no help button; the box is centred on the work area.
#include "user/dialog_private.h"
#include "user/user_private.h"

#include <algorithm>

namespace plat::user {
namespace {

// Builds a dialog layout in memory from the text and the type flags, runs it modally and returns
// the id of the chosen button. The text is measured first, because its size decides where the
// icon, label and buttons go and how large the frame must be. BoxProc then only has to map
// commands to results, using a BoxState that stays on MessageBoxA's stack while the dialog runs.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0xFFFE;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// The ids stand in left-to-right order; only the first count entries are used.
struct ButtonSet {
    int ids[3];
    int count;
};

ButtonSet ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, IDCANCEL}, 2};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL:
        return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO:
        return {{IDYES, IDNO}, 2};
    case MB_RETRYCANCEL:
        return {{IDRETRY, IDCANCEL}, 2};
    // Covers MB_OK and any type value not listed.
    default:
        return {{IDOK}, 1};
    }
}

// The & marks the access key. Any id not listed reads as No, so pass only ids that ButtonsOf
// gives.
const char* ButtonText(int id) {
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    case IDYES:
        return "&Yes";
    default:
        return "&No";
    }
}

// Null means no icon, and the text then starts at the left margin.
LPCSTR IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_WARNING;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

struct BoxState {
    ButtonSet buttons;
};

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The BoxState pointer comes in with WM_INITDIALOG and is read back on each WM_COMMAND, so
        // no command may arrive before this has run.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    int id = LOWORD(wParam);
    bool hasCancel = false, known = false;
    for (int i = 0; i < state->buttons.count; ++i) {
        hasCancel |= state->buttons.ids[i] == IDCANCEL;
        known |= state->buttons.ids[i] == id;
    }
    // Escape and the close button give IDCANCEL; a box with only OK answers them with IDOK,
    // a box with neither Cancel nor a lone OK ignores them.
    if (id == IDCANCEL && !hasCancel) {
        if (state->buttons.count == 1 && state->buttons.ids[0] == IDOK)
            id = IDOK, known = true;
        else
            return TRUE;
    }
    // Commands from ids that are not buttons of this box are taken without closing it.
    if (known) EndDialog(dialog, id);
    return TRUE;
}

} // namespace
} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !IsWindow(owner)) return 0;
    BoxState state{ButtonsOf(type)};
    DialogLayout layout;
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    layout.exStyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
    layout.caption = caption ? caption : "Error";
    layout.font = CreateMessageFont();

    // Measure the text, wrapped at three quarters of the screen.
    std::string body = text ? text : "";
    // The right edge is the wrapping limit: 768 on a screen 1024 wide. DT_CALCRECT draws nothing
    // and replaces the rectangle with the size needed.
    RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 4, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, layout.font);
    DrawTextA(dc, body.c_str(), -1, &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    // The font must be out of the device context before that is deleted, since the layout goes on
    // using it.
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    int textW = textRect.right - textRect.left, textH = textRect.bottom - textRect.top;

    int x = kMargin;
    int contentH = textH;
    if (LPCSTR iconName = IconOf(type)) {
        DialogControl icon;
        icon.id = kIconId;
        icon.kind = ControlKind::Icon;
        icon.icon = LoadIconA(nullptr, iconName);
        int size = GetSystemMetrics(SM_CXICON);
        icon.rect = RECT{kMargin, kMargin, kMargin + size, kMargin + size};
        layout.controls.push_back(icon);
        // With a 32-pixel icon the text moves from 12 to 12 + 32 + 12 = 56.
        x += size + kMargin;
        contentH = std::max(contentH, size);
    }
    DialogControl label;
    label.id = kTextId;
    label.kind = ControlKind::Text;
    label.style = SS_LEFT | SS_NOPREFIX;
    // Centres the text against a taller icon: 13 pixels of text beside 32 of icon start at 12 + 19
    // / 2 = 21.
    int textTop = kMargin + (contentH - textH) / 2;
    label.rect = RECT{x, textTop, x + textW + 1, textTop + textH};
    label.text = body;
    layout.controls.push_back(label);

    // Three buttons need 3 * 75 + 2 * 6 = 237 pixels, so such a box is at least 261 wide inside,
    // however short its text.
    int buttonsW = state.buttons.count * kButtonWidth + (state.buttons.count - 1) * kButtonGap;
    int clientW = std::max(x + textW + kMargin, buttonsW + 2 * kMargin);
    int buttonTop = kMargin + contentH + kMargin + 4;
    int clientH = buttonTop + kButtonHeight + kMargin;
    // MB_DEFBUTTON2 is 0x100 and gives index 1. The limit keeps MB_DEFBUTTON3 on a two-button box
    // at the last button.
    int defaultIndex =
        std::min<int>(static_cast<int>((type & MB_DEFMASK) >> 8), state.buttons.count - 1);
    for (int i = 0; i < state.buttons.count; ++i) {
        DialogControl button;
        button.id = state.buttons.ids[i];
        button.kind = ControlKind::Button;
        button.text = ButtonText(button.id);
        button.tabStop = true;
        button.defaultButton = i == defaultIndex;
        // The row is centred: two buttons in a client width of 300 start at 72 and 153.
        int left = (clientW - buttonsW) / 2 + i * (kButtonWidth + kButtonGap);
        button.rect = RECT{left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight};
        layout.controls.push_back(button);
    }
    // The default button comes first in the tab order, so the focus starts on it.
    std::stable_partition(layout.controls.begin(), layout.controls.end(),
                          [](const DialogControl& c) { return c.defaultButton; });

    // AdjustWindowRectEx grows the client rectangle outward, so its left and top turn negative and
    // only the differences are used.
    RECT frame{0, 0, clientW, clientH};
    AdjustWindowRectEx(&frame, layout.style, FALSE, layout.exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // A box larger than the work area starts at its top left corner, which keeps the caption in
    // view.
    int left = work.left + std::max(0, (static_cast<int>(work.right - work.left) - width) / 2);
    int top = work.top + std::max(0, (static_cast<int>(work.bottom - work.top) - height) / 2);
    layout.rect = RECT{left, top, left + width, top + height};
    INT_PTR result = RunDialog(std::move(layout), owner, BoxProc, reinterpret_cast<LPARAM>(&state));
    // A negative result from RunDialog becomes 0, the same value as for an invalid owner.
    return result < 0 ? 0 : static_cast<int>(result);
}

} // extern "C"

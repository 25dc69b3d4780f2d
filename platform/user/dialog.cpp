// dialog.cpp: modal dialog boxes: DialogBoxParamA from the resource templates, the dialog
// window's default handling (painting its controls, the caption's close button, WM_CLOSE as
// IDCANCEL), the keys of a dialog (Tab, Enter, Escape, space, mnemonics, edits), EndDialog
// and the item calls.
// Limits: controls are drawn by their dialog and have no window handles (GetDlgItem gives
// null); static text, static icons, push buttons, number edits and the layer's own custom
// controls only; no modeless dialogs.
#include "user/dialog_private.h"
#include "user/icon_private.h"
#include "user/menu_private.h"
#include "user/user_private.h"

#include <platform/resources.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace plat::user {
namespace {

// Runs a modal dialog from template to result. The template is scaled to pixels by its font, and a
// Dialog record, found by window handle, holds the controls as plain entries that are painted and
// hit-tested by index. RunDialog calls the dialog procedure with WM_INITDIALOG, disables the owner
// and loops: DialogKey sees each message first, and what it leaves is dispatched, reaching
// DialogProc if meant for the dialog. Clicks go to the procedure as WM_COMMAND. EndDialog only
// sets a flag, which the loop checks before fetching the next message.
constexpr char kDialogClass[] = "Vitrane2Dialog";
constexpr int kDialogExtra = 3 * sizeof(LONG_PTR); // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER

// The state of one running dialog, from RunDialog's insertion into the map to its erase. The
// controls vector is not resized in that time, so the indexes here and the pointers
// FindDialogControl hands out stay valid.
struct Dialog {
    HWND hwnd = nullptr;
    DLGPROC proc = nullptr;
    // Owned by the dialog; RunDialog deletes it after the window is gone.
    HFONT font = nullptr;
    std::vector<DialogControl> controls;
    int focus = -1;        // index into controls
    int mouseControl = -1; // the control a mouse press went to, while the button is down
    bool ended = false;
    INT_PTR result = 0;
    // The caption's close box is held down. WM_NCLBUTTONDOWN sets it; the release, or the pointer
    // entering the client area, clears it.
    bool closePressed = false;
};

// A dialog opened from another one's procedure adds its own entry, and pointers to the outer
// Dialog stay valid meanwhile.
std::map<HWND, std::unique_ptr<Dialog>> dialogs;

// MulDiv's rounding: a * b / c to the nearest integer.
int Scale(int a, int b, int c) {
    if (c == 0) return 0;
    // The product is taken in 64 bits so that it can't overflow. Halves round away from zero:
    // Scale(7, 6, 4) is (42 + 2) / 4 = 11, and Scale(-7, 6, 4) is -11.
    long long product = static_cast<long long>(a) * b;
    long long half = (c > 0 ? c : -c) / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

Dialog* FindDialog(HWND hwnd) {
    auto it = dialogs.find(hwnd);
    return it == dialogs.end() ? nullptr : it->second.get();
}

// Of several controls with the same id, the first in the list is found.
int IndexOf(const Dialog& d, int id) {
    for (size_t i = 0; i < d.controls.size(); ++i) {
        if (d.controls[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

bool Focusable(const DialogControl& c) {
    return c.tabStop && c.enabled;
}

// ---- Caption close button --------------------------------------------------------------

RECT CloseBox(HWND hwnd) {
    // An empty rectangle stands for "no close box". PaintCloseBox then draws nothing and
    // InCloseBox answers false, so their callers need no check of the style.
    Window* window = FindWindowRecord(hwnd);
    if (!window || !(window->style & WS_SYSMENU) || !CaptionHeight(window->style))
        return RECT{0, 0, 0, 0};
    int frame = FrameWidth(window->style, window->exStyle);
    int width = window->rect.right - window->rect.left;
    int size = GetSystemMetrics(SM_CYCAPTION) - 5; // 14 × 14 beside a 19-pixel caption
    // With a frame of 3, a window 200 wide and a size of 14, the box spans x 179 to 195 and y 5 to
    // 19: two pixels wider than high.
    int top = frame + 2;
    int right = width - frame - 2;
    return RECT{right - size - 2, top, right, top + size}; // window coordinates
}

void PaintCloseBox(HWND hwnd, bool pressed) {
    RECT box = CloseBox(hwnd);
    if (IsRectEmpty(&box)) return;
    HDC dc = GetWindowDC(hwnd);
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = box;
    DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int gx = (box.left + box.right - kCloseGlyph.width) / 2 + (pressed ? 1 : 0);
    int gy = (box.top + box.bottom - kCloseGlyph.height) / 2 + (pressed ? 1 : 0);
    DrawGlyph(dc, kCloseGlyph, gx, gy, GetSysColor(COLOR_BTNTEXT));
    ReleaseDC(hwnd, dc);
}

bool InCloseBox(HWND hwnd, LPARAM screenPoint) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return false;
    RECT box = CloseBox(hwnd);
    // The mouse position is a screen point, while CloseBox answers relative to the window's
    // corner.
    POINT pt{static_cast<SHORT>(LOWORD(screenPoint)) - window->rect.left,
             static_cast<SHORT>(HIWORD(screenPoint)) - window->rect.top};
    return PtInRect(&box, pt) != FALSE;
}

// ---- Controls ----------------------------------------------------------------------------

bool ShowsDefault(const Dialog& d, size_t index) {
    const DialogControl& c = d.controls[index];
    if (c.kind != ControlKind::Button) return false;
    // A focused push button takes the default look; otherwise the template's default has it.
    bool focusOnButton =
        d.focus >= 0 && d.controls[static_cast<size_t>(d.focus)].kind == ControlKind::Button;
    // This matches Enter in DialogKey, which clicks the focused button and turns to the template's
    // default only when no button has the focus.
    if (focusOnButton) return static_cast<int>(index) == d.focus;
    return c.defaultButton;
}

void PaintControl(const Dialog& d, size_t index, HDC dc) {
    const DialogControl& c = d.controls[index];
    bool focused = static_cast<int>(index) == d.focus;
    switch (c.kind) {
    case ControlKind::Text: {
        RECT r = c.rect;
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        DWORD type = c.style & SS_TYPEMASK;
        if (type == SS_CENTER)
            format |= DT_CENTER;
        else if (type == SS_RIGHT)
            format |= DT_RIGHT;
        if (c.style & SS_NOPREFIX) format |= DT_NOPREFIX;
        SetBkMode(dc, TRANSPARENT);
        if (c.enabled) {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            DrawTextA(dc, c.text.c_str(), -1, &r, format);
        } else {
            DrawTextEmbossed(dc, c.text.c_str(), r, format);
        }
        break;
    }
    case ControlKind::Icon:
        if (c.icon) DrawIcon(dc, c.rect.left, c.rect.top, c.icon);
        break;
    case ControlKind::Button: {
        bool isDefault = ShowsDefault(d, index);
        ButtonLook look = c.pressed ? (isDefault ? ButtonLook::PressedDefault : ButtonLook::Pressed)
                                    : (isDefault ? ButtonLook::Default : ButtonLook::Normal);
        DrawPushButton(dc, c.rect, c.text.c_str(), look, focused, c.enabled);
        break;
    }
    case ControlKind::Edit: {
        RECT r = c.rect;
        FillRect(dc, &r, GetSysColorBrush(c.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
        RECT inner = r;
        InflateRect(&inner, -3, -2);
        SetBkMode(dc, TRANSPARENT);
        // DT_CALCRECT draws nothing and only resizes this copy. textRight, the end of the text cut
        // off at the inner edge, then places both the highlight band and the caret: from left 13
        // with right 60, a text 20 wide ends at 33, one 80 wide at 60.
        RECT extent = inner;
        DrawTextA(dc, c.text.c_str(), -1, &extent, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        int textRight = std::min(inner.left + (extent.right - extent.left), inner.right);
        if (focused && c.selectAll && !c.text.empty()) {
            RECT band{inner.left, inner.top, textRight, inner.bottom};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        }
        DrawTextA(dc, c.text.c_str(), -1, &inner, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        // The caret is a filled column one pixel wide. It stands only behind the text, because
        // EditChar adds and removes characters only at the end.
        if (focused && !c.selectAll) {
            RECT caret{textRight, inner.top, textRight + 1, inner.bottom};
            FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        break;
    }
    case ControlKind::Custom:
        if (c.ops && c.ops->paint) c.ops->paint(d.hwnd, dc, c);
        // The dots go over whatever the painter drew, on the outermost pixels of the control.
        if (focused) {
            RECT dots = c.rect;
            DrawFocusDots(dc, dots);
        }
        break;
    }
}

void PaintDialog(Dialog& d, HDC dc) {
    // One font serves all controls. The DC's own font is put back at the end so that d.font is not
    // left selected when RunDialog deletes it.
    HGDIOBJ oldFont = SelectObject(dc, d.font);
    for (size_t i = 0; i < d.controls.size(); ++i) {
        PaintControl(d, i, dc);
        SelectObject(dc, d.font); // custom painters may select their own
    }
    SelectObject(dc, oldFont);
}

// UpdateWindow paints at once instead of waiting for the queue, so the paint handlers, the dialog
// procedure among them, run inside this call.
void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

// An edit that gains the focus has its whole text selected. An unchanged index returns early, so
// refocusing an edit doesn't select its text again.
void SetFocusIndex(Dialog& d, int index) {
    if (d.focus == index) return;
    d.focus = index;
    if (index >= 0) {
        DialogControl& c = d.controls[static_cast<size_t>(index)];
        if (c.kind == ControlKind::Edit) c.selectAll = true;
    }
    Repaint(d.hwnd);
}

void MoveFocus(Dialog& d, int step) {
    int count = static_cast<int>(d.controls.size());
    int index = d.focus;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the remainder from going negative: with 4 controls, a step of -1 from
        // 0 gives 3, and +1 from 3 gives 0. Without a focus the search starts at the first or last
        // control. It ends after count tries, so a dialog with nothing focusable keeps its state.
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (Focusable(d.controls[static_cast<size_t>(index)])) {
            SetFocusIndex(d, index);
            return;
        }
    }
}

// A button's click reaches the dialog procedure as WM_COMMAND (id, BN_CLICKED).
void Click(HWND hwnd, int id) {
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void ClickIfEnabled(HWND hwnd, int id) {
    Dialog* d = FindDialog(hwnd);
    if (!d) return;
    int index = IndexOf(*d, id);
    // Only a disabled control stops the click. An id without a control is still sent, so Enter
    // reaches the procedure as IDOK even in a dialog without such a button.
    if (index >= 0 && !d->controls[static_cast<size_t>(index)].enabled) return;
    Click(hwnd, id);
}

int ControlAt(const Dialog& d, POINT pt) {
    // Searched from the end because later controls are painted over earlier ones. The decrement
    // sits in the condition since an unsigned index can't go below zero. Text and icons let the
    // mouse through to what lies beneath.
    for (size_t i = d.controls.size(); i-- > 0;) {
        const DialogControl& c = d.controls[i];
        if (c.kind == ControlKind::Text || c.kind == ControlKind::Icon) continue;
        if (PtInRect(&c.rect, pt)) return static_cast<int>(i);
    }
    return -1;
}

void MouseDown(HWND hwnd, POINT pt) {
    Dialog* d = FindDialog(hwnd);
    if (!d) return;
    int index = ControlAt(*d, pt);
    if (index < 0 || !d->controls[static_cast<size_t>(index)].enabled) return;
    d->mouseControl = index;
    // Capture brings the moves and the release here even when the pointer leaves the dialog, so a
    // press always has an end.
    SetCapture(hwnd);
    DialogControl& c = d->controls[static_cast<size_t>(index)];
    // The focus moves first because SetFocusIndex selects an edit's text. The edit branch then
    // clears the selection: a click leaves a caret, Tab a selection.
    if (c.tabStop) SetFocusIndex(*d, index);
    if (c.kind == ControlKind::Edit) {
        c.selectAll = false;
        Repaint(hwnd);
    } else if (c.kind == ControlKind::Button) {
        c.pressed = true;
        Repaint(hwnd);
    } else if (c.kind == ControlKind::Custom && c.ops && c.ops->mouse) {
        c.ops->mouse(hwnd, c, WM_LBUTTONDOWN, pt);
    }
}

void MouseMoveOrUp(HWND hwnd, UINT message, POINT pt) {
    Dialog* d = FindDialog(hwnd);
    if (!d || d->mouseControl < 0) return;
    int index = d->mouseControl;
    DialogControl& c = d->controls[static_cast<size_t>(index)];
    bool inside = PtInRect(&c.rect, pt) != FALSE;
    if (message == WM_LBUTTONUP) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that handler then finds no
        // press to cancel.
        d->mouseControl = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    if (c.kind == ControlKind::Button) {
        bool wasPressed = c.pressed;
        // The button follows the pointer, rising when dragged off and sinking again on return, and
        // a release raises it in either case.
        c.pressed = message == WM_MOUSEMOVE && inside;
        if (wasPressed != c.pressed) Repaint(hwnd);
        // The click comes last. The WM_COMMAND handler runs the dialog's own code, and neither d
        // nor c is touched after it.
        if (message == WM_LBUTTONUP && inside) Click(hwnd, c.id);
    } else if (c.kind == ControlKind::Custom && c.ops && c.ops->mouse) {
        c.ops->mouse(hwnd, c, message, pt);
    }
}

void EditChar(Dialog& d, DialogControl& c, char ch) {
    // Kept to send EN_CHANGE only on a real change: typing 5 over a selected "5", or a backspace
    // in an empty edit, sends nothing.
    std::string before = c.text;
    if (ch == '\b') {
        if (c.selectAll)
            c.text.clear();
        else if (!c.text.empty())
            c.text.pop_back();
    } else {
        // Checked before the selection is cleared, so a refused letter leaves the selected text
        // alone.
        if ((c.style & ES_NUMBER) && (ch < '0' || ch > '9')) {
            MessageBeep(0);
            return;
        }
        // The cast matters where char is signed: bytes from 0x80 up, parts of code page 932
        // characters, would compare as negative and be dropped.
        if (static_cast<unsigned char>(ch) < 0x20) return;
        // Cleared before the length check so that a full edit can be typed over: with maxLength 3
        // and "255" selected, 7 gives "7". Without the selection it beeps and keeps "255".
        if (c.selectAll) c.text.clear();
        if (c.maxLength > 0 && static_cast<int>(c.text.size()) >= c.maxLength) {
            MessageBeep(0);
            return;
        }
        c.text.push_back(ch);
    }
    c.selectAll = false;
    int id = c.id;
    HWND hwnd = d.hwnd;
    Repaint(hwnd);
    if (c.text != before) SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
}

// A letter with an '&' in a button or label: the button is clicked, a label's next control
// takes the focus.
bool Mnemonic(Dialog& d, char ch) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    for (size_t i = 0; i < d.controls.size(); ++i) {
        DialogControl& c = d.controls[i];
        if (!c.enabled || MnemonicOf(c.text) != ch) continue;
        if (c.kind == ControlKind::Button) {
            SetFocusIndex(d, static_cast<int>(i));
            Click(d.hwnd, c.id);
            return true;
        }
        if (c.kind == ControlKind::Text) {
            // The label passes the focus to the first focusable control after it in the list. If
            // there is none, the outer loop goes on to later controls with the same letter.
            for (size_t j = i + 1; j < d.controls.size(); ++j) {
                if (Focusable(d.controls[j])) {
                    SetFocusIndex(d, static_cast<int>(j));
                    return true;
                }
            }
        }
    }
    return false;
}

// What IsDialogMessage does for a running dialog: true when the message was used.
bool DialogKey(HWND hwnd, const MSG& msg) {
    Dialog* d = FindDialog(hwnd);
    // Messages for another window are left to the loop to dispatch.
    if (!d || msg.hwnd != hwnd) return false;
    DialogControl* focused = d->focus >= 0 ? &d->controls[static_cast<size_t>(d->focus)] : nullptr;
    UINT vk = static_cast<UINT>(msg.wParam);
    switch (msg.message) {
    case WM_KEYDOWN:
        // A custom control has first refusal of each key, even Tab, Enter and Escape. Only a key
        // it doesn't use gets the dialog's meaning.
        if (focused && focused->kind == ControlKind::Custom && focused->ops && focused->ops->key &&
            focused->ops->key(hwnd, *focused, vk))
            return true;
        switch (vk) {
        case VK_TAB:
            MoveFocus(*d, (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1);
            return true;
        case VK_RETURN: {
            if (focused && focused->kind == ControlKind::Button) {
                Click(hwnd, focused->id);
                return true;
            }
            // With the focus elsewhere, Enter clicks the default button. If several are marked the
            // last one counts, and if none is, IDOK goes out.
            int id = IDOK;
            for (const DialogControl& c : d->controls) {
                if (c.kind == ControlKind::Button && c.defaultButton) id = c.id;
            }
            ClickIfEnabled(hwnd, id);
            return true;
        }
        case VK_ESCAPE:
            Click(hwnd, IDCANCEL);
            return true;
        case VK_SPACE:
            // Going down only shows the press; the click comes with WM_KEYUP. Auto-repeat sends
            // more WM_KEYDOWNs while the bar is held, and the test of pressed keeps them from
            // repainting.
            if (focused && focused->kind == ControlKind::Button && !focused->pressed) {
                focused->pressed = true;
                Repaint(hwnd);
            }
            return focused && focused->kind != ControlKind::Edit;
        case VK_BACK:
            if (focused && focused->kind == ControlKind::Edit) {
                EditChar(*d, *focused, '\b');
                return true;
            }
            return false;
        default:
            return false; // TranslateMessage makes the character
        }
    case WM_KEYUP:
        if (vk == VK_SPACE && focused && focused->kind == ControlKind::Button && focused->pressed) {
            // Raised and repainted before the click, so that the button isn't shown held down
            // while the handler runs, for instance when it opens another dialog.
            focused->pressed = false;
            Repaint(hwnd);
            Click(hwnd, focused->id);
            return true;
        }
        return false;
    case WM_CHAR: {
        char ch = static_cast<char>(vk);
        if (ch == '\r' || ch == 0x1B || ch == '\t' || ch == '\b' || ch == ' ') return true;
        if (focused && focused->kind == ControlKind::Edit) {
            EditChar(*d, *focused, ch);
            return true;
        }
        // With no edit in focus a plain letter works as a mnemonic, without Alt. Alt and a letter
        // arrive as WM_SYSCHAR and work from an edit too.
        Mnemonic(*d, ch);
        return true;
    }
    case WM_SYSCHAR:
        return Mnemonic(*d, static_cast<char>(vk));
    default:
        return false;
    }
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The dialog procedure gets each message first, except WM_INITDIALOG, which RunDialog passes
    // to it directly. Messages sent during CreateWindowExA arrive before the record exists and go
    // straight to the handling below.
    if (Dialog* d = FindDialog(hwnd); d && d->proc && message != WM_INITDIALOG) {
        // A nonzero answer means "handled" and is not itself the result. The procedure leaves that
        // in DWLP_MSGRESULT; only WM_ERASEBKGND answers TRUE directly.
        if (d->proc(hwnd, message, wParam, lParam))
            return message == WM_ERASEBKGND ? TRUE : GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    }
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (Dialog* d = FindDialog(hwnd)) PaintDialog(*d, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
        // The default paints the whole caption bar, so the close box has to be drawn after it.
        LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        Dialog* d = FindDialog(hwnd);
        PaintCloseBox(hwnd, d && d->closePressed);
        return result;
    }
    case WM_NCHITTEST:
        // Asked first, because the default would call this part of the bar HTCAPTION.
        if (InCloseBox(hwnd, lParam)) return HTCLOSE;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCLOSE) {
            if (Dialog* d = FindDialog(hwnd)) d->closePressed = true;
            PaintCloseBox(hwnd, true);
        }
        return 0;
    case WM_NCLBUTTONUP: {
        Dialog* d = FindDialog(hwnd);
        bool wasPressed = d && d->closePressed;
        if (d) d->closePressed = false;
        PaintCloseBox(hwnd, false);
        // A click needs both press and release on the box. It then runs through WM_SYSCOMMAND and
        // WM_CLOSE and reaches the procedure as IDCANCEL.
        if (wasPressed && wParam == HTCLOSE) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    case WM_NCMOUSEMOVE:
    case WM_MOUSEMOVE:
        // Moves within the frame keep the box pressed; the first move in the client area cancels
        // it.
        if (Dialog* d = FindDialog(hwnd); d && d->closePressed && message == WM_MOUSEMOVE) {
            d->closePressed = false;
            PaintCloseBox(hwnd, false);
        }
        if (message == WM_MOUSEMOVE)
            MouseMoveOrUp(
                hwnd, message,
                POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click.
    // Handled as a plain press, it makes both count.
    case WM_LBUTTONDBLCLK:
        MouseDown(hwnd,
                  POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_LBUTTONUP:
        MouseMoveOrUp(
            hwnd, message,
            POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost during a press, for instance to another window, drops the press without a
        // click.
        if (Dialog* d = FindDialog(hwnd); d && d->mouseControl >= 0) {
            d->controls[static_cast<size_t>(d->mouseControl)].pressed = false;
            d->mouseControl = -1;
            Repaint(hwnd);
        }
        return 0;
    case WM_CLOSE:
        Click(hwnd, IDCANCEL);
        return 0; // a dialog is ended by its procedure
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void EnsureClass() {
    static bool registered = false;
    if (registered) return;
    // The flag is set only on success, so a failed registration is tried again with the next
    // dialog.
    registered = RegisterInternalClass(kDialogClass, DialogProc, CS_DBLCLKS, nullptr,
                                       NativeKind::Dialog, kDialogExtra) != 0;
}

// A template's controls in pixels.
DialogLayout LayoutFromTemplate(const DialogTemplate& t, HWND owner, HINSTANCE instance) {
    DialogLayout layout;
    // The window stays hidden until WM_INITDIALOG has been handled; RunDialog shows it afterwards.
    layout.style = t.style & ~WS_VISIBLE;
    layout.exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    layout.caption = t.caption ? t.caption : "";
    // A negative height asks CreateFontA for a character height instead of a cell height: 9 points
    // give -12. A template without a usable font gets the message font.
    if ((t.style & DS_SETFONT) && t.fontFace && *t.fontFace) {
        // Points at the classic 96 dots per inch.
        int height = -Scale(t.fontPointSize, 96, 72);
        BYTE charset = t.fontCharset ? t.fontCharset : DEFAULT_CHARSET;
        // A face name with bytes from 0x80 up takes the Shift-JIS character set, whatever the
        // template says.
        for (const char* p = t.fontFace; *p; ++p) {
            if (static_cast<unsigned char>(*p) >= 0x80) charset = SHIFTJIS_CHARSET;
        }
        layout.font = CreateFontA(height, 0, 0, 0, t.fontWeight ? t.fontWeight : FW_NORMAL,
                                  t.fontItalic, 0, 0, charset, 0, 0, 0, 0, t.fontFace);
    } else {
        layout.font = CreateMessageFont();
    }
    SIZE base = DialogBaseUnits(layout.font);
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a base of 6 × 12, 50 units across are 75 pixels and 14 down are 21.
    auto px = [&](int units) { return Scale(units, base.cx, 4); };
    auto py = [&](int units) { return Scale(units, base.cy, 8); };

    RECT client{0, 0, px(t.cx), py(t.cy)};
    RECT frame = client;
    // The template's size is that of the client area, so the frame and caption are added around
    // it.
    AdjustWindowRectEx(&frame, layout.style, FALSE, layout.exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // The template's position is relative to the owner's client area.
    POINT origin{0, 0};
    if (owner) ClientToScreen(owner, &origin);
    origin.x += px(t.x);
    origin.y += py(t.y);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    if (t.style & DS_CENTER) {
        origin.x = work.left + (work.right - work.left - width) / 2;
        origin.y = work.top + (work.bottom - work.top - height) / 2;
    }
    // Kept inside the work area, as Windows keeps a dialog reachable.
    origin.x = std::max<LONG>(work.left, std::min<LONG>(origin.x, work.right - width));
    // The outer max wins for a dialog larger than the work area: 700 high in an area from 0 to
    // 600, it is first moved to -100, then back to 0, keeping its caption in reach.
    origin.y = std::max<LONG>(work.top, std::min<LONG>(origin.y, work.bottom - height));
    layout.rect = RECT{origin.x, origin.y, origin.x + width, origin.y + height};

    for (size_t i = 0; i < t.controlCount; ++i) {
        const DialogControlTemplate& ct = t.controls[i];
        DialogControl c;
        c.id = ct.id;
        c.style = ct.style;
        // The far edges are scaled from the sum, not by adding two rounded sizes, so that touching
        // controls still touch. With a base width of 6, x 1 and cx 1 end at px(2) = 3, where px(1)
        // + px(1) would give 4.
        c.rect = RECT{px(ct.x), py(ct.y), px(ct.x + ct.cx), py(ct.y + ct.cy)};
        c.text = ct.text ? ct.text : "";
        c.enabled = !(ct.style & WS_DISABLED);
        c.tabStop = (ct.style & WS_TABSTOP) != 0;
        std::string cls = ct.className ? ct.className : "";
        // The class name must match exactly, in capitals. Any other class is treated as static, an
        // icon or text by its style.
        if (cls == "BUTTON") {
            c.kind = ControlKind::Button;
            c.defaultButton = (ct.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        } else if (cls == "EDIT") {
            c.kind = ControlKind::Edit;
        } else if ((ct.style & SS_TYPEMASK) == SS_ICON) {
            c.kind = ControlKind::Icon;
            c.icon = ct.textOrdinal ? LoadIconA(instance, MAKEINTRESOURCEA(ct.textOrdinal))
                                    : LoadIconA(instance, c.text.c_str());
            // The icon sizes its control, as on Windows.
            int size = GetSystemMetrics(SM_CXICON);
            c.rect.right = c.rect.left + size;
            c.rect.bottom = c.rect.top + size;
        } else {
            c.kind = ControlKind::Text;
        }
        // A hidden control never enters the list, so the item calls don't find it: SetDlgItemTextA
        // answers FALSE for its id.
        if (!(ct.style & WS_VISIBLE)) continue; // hidden controls are not shown
        layout.controls.push_back(std::move(c));
    }
    return layout;
}

} // namespace

SIZE DialogBaseUnits(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, kLetters, 52, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The average letter width, rounded: 312 pixels for the 52 letters give 12 per pair, and (12 +
    // 1) / 2 = 6.
    SIZE base{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
    // If measuring failed, these values keep the layout from collapsing to zero size.
    if (base.cx <= 0) base.cx = 6;
    if (base.cy <= 0) base.cy = 12;
    return base;
}

// Takes over layout.font and deletes it on either way out. The answer is -1 when the window can't
// be created or the loop ends without EndDialog.
INT_PTR RunDialog(DialogLayout layout, HWND owner, DLGPROC proc, LPARAM param) {
    EnsureClass();
    HWND hwnd = CreateWindowExA(
        layout.exStyle, kDialogClass, layout.caption.c_str(), layout.style & ~WS_VISIBLE,
        layout.rect.left, layout.rect.top, layout.rect.right - layout.rect.left,
        layout.rect.bottom - layout.rect.top, owner, nullptr, nullptr, nullptr);
    if (!hwnd) {
        DeleteObject(layout.font);
        return -1;
    }
    auto record = std::make_unique<Dialog>();
    record->hwnd = hwnd;
    record->proc = proc;
    record->font = layout.font;
    record->controls = std::move(layout.controls);
    dialogs[hwnd] = std::move(record);
    SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

    INT_PTR result = -1;
    // The record is in the map by now, so the procedure can already use the item calls,
    // FocusControl and EndDialog. TRUE asks for the default focus, which is set only if no control
    // has it yet. A dialog ended in here is never shown, and the loop below stops at once.
    BOOL setFocus = proc ? static_cast<BOOL>(proc(hwnd, WM_INITDIALOG, 0, param)) : TRUE;
    Dialog* d = FindDialog(hwnd);
    if (d && IsWindow(hwnd) && setFocus && d->focus < 0) MoveFocus(*d, 1);
    bool ownerWasEnabled = DisableOwner(owner);
    if (d && IsWindow(hwnd) && !d->ended) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    MSG msg;
    for (;;) {
        d = FindDialog(hwnd);
        // Checked before GetMessageA, which would otherwise wait for one more message after
        // EndDialog.
        if (!d || d->ended || !IsWindow(hwnd)) break;
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageA has taken WM_QUIT off the queue, so it is posted again.
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the outer loop
            break;
        }
        if (got < 0) break;
        // A key used here is not translated, so a handled WM_KEYDOWN makes no WM_CHAR.
        if (DialogKey(hwnd, msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    d = FindDialog(hwnd);
    if (d && d->ended) result = d->result;
    // The owner comes back first, so that the activation goes to it and not elsewhere.
    RestoreOwner(owner, ownerWasEnabled);
    // The record outlives the window because DestroyWindow still sends messages, which DialogProc
    // passes to the procedure through it. The font goes once nothing can paint with it, the record
    // last.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (d) DeleteObject(d->font);
    dialogs.erase(hwnd);
    return result;
}

// The pointer leads into the dialog's own list. It is valid until RunDialog erases the record and
// must not be kept longer.
DialogControl* FindDialogControl(HWND dialog, int id) {
    Dialog* d = FindDialog(dialog);
    if (!d) return nullptr;
    int index = IndexOf(*d, id);
    return index < 0 ? nullptr : &d->controls[static_cast<size_t>(index)];
}

void InvalidateControl(HWND dialog, int id) {
    if (DialogControl* c = FindDialogControl(dialog, id)) {
        // Only this rectangle is invalidated. PaintDialog still walks all controls, but
        // BeginPaint's DC clips the drawing to it.
        InvalidateRect(dialog, &c->rect, TRUE);
        UpdateWindow(dialog);
    }
}

// The font still belongs to the dialog, and the caller must not delete it.
HFONT DialogFont(HWND dialog) {
    Dialog* d = FindDialog(dialog);
    return d ? d->font : nullptr;
}

void FocusControl(HWND dialog, int id) {
    if (Dialog* d = FindDialog(dialog)) {
        int index = IndexOf(*d, id);
        // Unlike Tab, this doesn't ask Focusable: the id alone decides.
        if (index >= 0) SetFocusIndex(*d, index);
    }
}

} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    const DialogTemplate* t = FindDialogTemplate(templateName);
    if (!t) return -1;
    if (owner && !IsWindow(owner)) return 0; // as documented for a bad owner
    // RunDialog takes ownership of the font that LayoutFromTemplate creates.
    return RunDialog(LayoutFromTemplate(*t, owner, instance), owner, dialogProc, initParam);
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    Dialog* d = FindDialog(dialog);
    if (!d || !IsWindow(dialog)) return FALSE;
    // The window stays alive here, so the calling procedure can finish its work on it; RunDialog
    // destroys it once control is back in its loop. A second call before that replaces the result.
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND, int) {
    return nullptr;
} // FIXME: controls have no handles
int WINAPI GetDlgCtrlID(HWND) {
    return 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    DialogControl* c = FindDialogControl(dialog, id);
    if (!c) return FALSE;
    // Null text counts as empty. No EN_CHANGE follows, unlike typing through EditChar.
    c->text = text ? text : "";
    InvalidateControl(dialog, id);
    return TRUE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
    // Emptied first, so that an unknown id still leaves a terminated string.
    if (text && size > 0) text[0] = 0;
    DialogControl* c = FindDialogControl(dialog, id);
    if (!c || !text || size <= 0) return 0;
    // One byte is kept for the terminator: "12345" with a size of 4 gives "123" and the answer 3.
    int n = std::min<int>(static_cast<int>(c->text.size()), size - 1);
    std::memcpy(text, c->text.data(), static_cast<size_t>(n));
    text[n] = 0;
    return static_cast<UINT>(n);
}

LRESULT WINAPI SendDlgItemMessageA(HWND, int, UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!msg || !FindDialog(dialog)) return FALSE;
    return DialogKey(dialog, *msg) ? TRUE : FALSE;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    // Measures with the dialog's own font, so the result agrees with the template's scaling: with
    // a base of 6 × 12, left 4 becomes 6 and top 8 becomes 12. A window without a dialog record
    // gives FALSE.
    HFONT font = DialogFont(dialog);
    if (!font || !rect) return FALSE;
    SIZE base = DialogBaseUnits(font);
    rect->left = Scale(rect->left, base.cx, 4);
    rect->right = Scale(rect->right, base.cx, 4);
    rect->top = Scale(rect->top, base.cy, 8);
    rect->bottom = Scale(rect->bottom, base.cy, 8);
    return TRUE;
}

} // extern "C"

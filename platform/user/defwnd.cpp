// defwnd.cpp: DefWindowProcA, the default handling of messages: closing, hit testing on the
// classic frame, the classic frame and caption painting, the size bounds of WM_GETMINMAXINFO,
// WM_SIZE/WM_MOVE from WM_WINDOWPOSCHANGED, system commands, window text.
// Limits: no system move/size loop (WM_NCLBUTTONDOWN on the frame starts nothing), no caption
// buttons, no system menu.
#include "user/user_private.h"

#include <algorithm>
#include <cstring>

namespace plat::user {
namespace {

// Hit code of a screen point, by the classic rules: the sizing frame of SM_CXFRAME pixels,
// with corner zones that reach SM_CXSIZE + SM_CXFRAME pixels along each edge from the corner
// (22 on the classic desktop, as a Windows implementation run for comparison answers).
LRESULT HitTest(const Window& window, POINT pt) {
    const RECT& r = window.rect;
    // The tests run from the outside inwards and the first match answers, so each later test can
    // rely on the earlier ones having failed.
    if (!PtInRect(&r, pt)) return HTNOWHERE;
    // A minimized window has no client or sizing zones; its whole rectangle acts as caption.
    if (window.minimized) return HTCAPTION;
    RECT client = ClientRectInWindow(window);
    // ClientRectInWindow counts from the window's own corner, while pt is a screen point.
    OffsetRect(&client, r.left, r.top);
    if (PtInRect(&client, pt)) return HTCLIENT;

    int frame = FrameWidth(window.style, window.exStyle);
    // A maximized window gives no sizing codes even with WS_THICKFRAME; its frame falls through to
    // HTBORDER.
    if ((window.style & WS_THICKFRAME) && !window.maximized) {
        int cornerX = GetSystemMetrics(SM_CXSIZE) + frame;
        int cornerY = GetSystemMetrics(SM_CYSIZE) + frame;
        bool left = pt.x < r.left + frame, right = pt.x >= r.right - frame;
        bool top = pt.y < r.top + frame, bottom = pt.y >= r.bottom - frame;
        if (top || bottom) {
            // With the 22 pixels named above, a point on the top edge 21 pixels from the left
            // gives HTTOPLEFT, one 22 pixels from it HTTOP. The left and right edges below use the
            // same reach vertically, so each corner is an L-shaped zone.
            bool nearLeft = pt.x < r.left + cornerX, nearRight = pt.x >= r.right - cornerX;
            if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
            return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        }
        if (left || right) {
            bool nearTop = pt.y < r.top + cornerY, nearBottom = pt.y >= r.bottom - cornerY;
            if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
            return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
        }
    }
    int caption = CaptionHeight(window.style);
    // The caption band starts below the frame. What is left of the non-client area, the frame of a
    // window without sizing included, is HTBORDER.
    if (caption && pt.y >= r.top + frame && pt.y < r.top + frame + caption) return HTCAPTION;
    return HTBORDER;
}

// The classic frame: a raised edge, then the border colour for the rest of a sizing frame,
// and the caption bar with the title.
void PaintFrame(Window* window, bool activeLook) {
    if (!window->visible || window->minimized) return;
    HDC dc = GetWindowDC(window->handle);
    if (!dc) return;
    // A window DC has its origin at the window's top-left corner, so the rectangle starts at 0, 0
    // and not at the screen position.
    RECT r{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    int frame = FrameWidth(window->style, window->exStyle);
    if (frame >= 2) {
        // BF_ADJUST shrinks r past the two-pixel edge, which is why the loop below starts at 2. A
        // frame of 4 gets two more rings, a frame of 2 none. Afterwards r is the area inside the
        // frame, where the caption goes.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        HBRUSH border =
            GetSysColorBrush((window->style & WS_THICKFRAME)
                                 ? (activeLook ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                 : COLOR_BTNFACE);
        for (int i = 2; i < frame; ++i) {
            FrameRect(dc, &r, border);
            InflateRect(&r, -1, -1);
        }
    } else if (frame == 1) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    int caption = CaptionHeight(window->style);
    if (caption > 0) {
        // The bar leaves the caption's last row to a line in the button face colour: of 19 rows,
        // 18 are bar and one is line.
        RECT bar{r.left, r.top, r.right, r.top + caption - 1};
        FillRect(dc, &bar,
                 GetSysColorBrush(activeLook ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{r.left, r.top + caption - 1, r.right, r.top + caption};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
        HGDIOBJ previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(activeLook ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text = bar;
        text.left += 4;
        DrawTextA(dc, window->title.c_str(), static_cast<int>(window->title.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The font must be out of the DC before it is deleted.
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    ReleaseDC(window->handle, dc);
}

// Edits the proposed position in place during WM_WINDOWPOSCHANGING, before the new size takes
// effect.
void BoundSize(Window* window, WINDOWPOS* pos) {
    if (pos->flags & SWP_NOSIZE) return;
    if (window->minimized) return;
    // Popups and children without a sizing frame keep the size asked for. An overlapped window is
    // bounded even without such a frame.
    if (!(window->style & WS_THICKFRAME) && (window->style & (WS_POPUP | WS_CHILD))) return;
    MINMAXINFO info = QueryMinMaxInfo(window);
    // The left and top stay where they were asked for; only the size is bounded.
    pos->cx = std::max<int>(std::min<int>(pos->cx, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
    // The minimum is applied last and wins a conflict: a request of 300 with a maximum of 100 and
    // a minimum of 120 gives 120.
    pos->cy = std::max<int>(std::min<int>(pos->cy, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
}

void ReportMoveAndSize(Window* window, const WINDOWPOS* pos) {
    // The WM_MOVE handler may destroy the window, and window->destroyed is still read after it, so
    // the record is pinned for the whole function.
    Pin pin(window);
    RECT client = ClientRectInWindow(*window);
    // SWP_FRAMECHANGED forces both messages, since a new frame can shift or resize the client area
    // while the window's rectangle stays the same.
    if (!(pos->flags & SWP_NOMOVE) || (pos->flags & SWP_FRAMECHANGED)) {
        POINT origin{window->rect.left + client.left, window->rect.top + client.top};
        Send(window, WM_MOVE, 0,
             MAKELPARAM(static_cast<SHORT>(origin.x), static_cast<SHORT>(origin.y)));
    }
    if (!window->destroyed && (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED))) {
        WPARAM kind = window->minimized   ? SIZE_MINIMIZED
                      : window->maximized ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
        Send(window, WM_SIZE, kind,
             MAKELPARAM(client.right - client.left, client.bottom - client.top));
    }
}

} // namespace
} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

// The end of the line for messages a window procedure passes on; an unknown window gets 0.
// Defaults that lead to another message use SendMessageA, so the window's own procedure sees each
// step: SC_CLOSE becomes WM_CLOSE, and only the default for that destroys the window.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return 0;
    switch (message) {
    case WM_NCCREATE:
        // Zero here would make the window's creation fail.
        return TRUE;
    case WM_NCHITTEST:
        // The halves are signed: on a monitor left of the primary one, x = -5 arrives as 0xFFFB
        // and must not be read as 65531.
        return HitTest(
            *window, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
    case WM_NCPAINT:
        PaintFrame(window, ActiveWindowRecord() == window);
        return 0;
    case WM_NCACTIVATE:
        // Only a caption shows activation; a frame without one keeps its pixels.
        if (CaptionHeight(window->style)) PaintFrame(window, wParam != FALSE);
        return TRUE;
    case WM_ERASEBKGND: {
        // COLOR_WINDOW + 1, for example, arrives as the value 6 and is turned into
        // GetSysColorBrush(5). With no brush, the answer 0 says that the background was not
        // erased.
        HBRUSH brush = window->windowClass->background;
        if (!brush) return 0;
        // A class brush may be a system colour index plus one.
        if (reinterpret_cast<uintptr_t>(brush) <= COLOR_GRADIENTINACTIVECAPTION + 1)
            brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair validates the update region; without it WM_PAINT would be generated again and
        // again.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are used by the system and masked off: 0xF032, from a double click on
        // a caption, is matched as SC_MAXIMIZE, 0xF030.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1 + 3) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); // Alt+F4
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (window->style & WS_MAXIMIZEBOX))
            SendMessageA(hwnd, WM_SYSCOMMAND, window->maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
        return 0;
    case WM_WINDOWPOSCHANGING:
        BoundSize(window, reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        // WM_MOVE and WM_SIZE are sent from this default, so a procedure that keeps
        // WM_WINDOWPOSCHANGED to itself does not get them from here.
        ReportMoveAndSize(window, reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_RBUTTONUP: {
        POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        // WM_RBUTTONUP carries client coordinates, WM_CONTEXTMENU screen coordinates.
        ClientToScreen(hwnd, &pt);
        SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(static_cast<SHORT>(pt.x), static_cast<SHORT>(pt.y)));
        return 0;
    }
    case WM_SETTEXT:
        SetWindowTextA(hwnd, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return GetWindowTextA(hwnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLengthA(hwnd);
    case WM_QUERYENDSESSION:
        return TRUE;
    default:
        return 0;
    }
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    if (!proc) return 0;
    Window* window = FindWindowRecord(hwnd);
    // proc may destroy the window, so its record is pinned during the call. A handle without a
    // record still reaches proc, with a null pin.
    Pin pin(window);
    return proc(hwnd, message, wParam, lParam);
}

} // extern "C"

// message.cpp: the message queue: sent and posted messages, the fetch order (posted, input,
// quit, paint, timers), timers on the desktop's tick count, desktop events turned into mouse
// and key messages (hit testing, double-clicks, capture, click activation), the modal loop.
// Limits: one thread; WM_SETCURSOR is not sent; characters come from TranslateMessage only.
#include "user/user_private.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace plat::user {
namespace {

// Feeds a program's message loop from posted messages, raw desktop input, a quit flag, windows
// that need painting, and timers. GetMessageA, PeekMessageA and WaitMessage all go through
// FetchOnce, which pumps the desktop first: input events are queued, while other events act on
// their windows at once. A raw input event becomes a message only when its turn comes, because hit
// testing, activation and double-clicks depend on the state at that moment. DispatchMessageA then
// passes a fetched message to a window or timer callback. SendMessageA bypasses the queues
// entirely.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    // Tick count of the next firing. It may wrap past 32 bits, so compare it by signed difference,
    // as Due does, and not with <.
    uint32_t due;
    TIMERPROC proc;
};

// Also holds input messages that were already translated but only peeked at or filtered out.
std::deque<MSG> posted;
// Raw events, not yet assigned to a window; they are translated one by one in FetchOnce.
std::deque<Event> input;
std::vector<Timer> timers;
// A flag rather than a queue entry, so WM_QUIT can wait behind posted messages and input, and
// several PostQuitMessage calls give one WM_QUIT.
bool quitPending = false;
int quitCode = 0;
// Each timer set without a window takes the next value; the id passed by the caller is ignored.
UINT_PTR nextThreadTimerId = 0x7F00;
// May still name a window whose record is gone, so users look it up with FindWindowRecord before
// relying on it.
HWND captureWindow = nullptr;
DWORD lastMessageTime = 0;
POINT lastMessagePos{0, 0};
// Updated when an event is translated, not when it arrives, so the state matches the message being
// handled and ignores input still queued.
uint8_t keyState[256]; // bit 0x80: down

// The last click, for double-clicks.
struct Click {
    HWND hwnd = nullptr;
    UINT message = 0; // the button-down message it produced
    uint32_t time = 0;
    POINT point{0, 0};
    bool valid = false;
} lastClick;

uint32_t Now() {
    return ActiveDriver().tickCount();
}

// The signed difference keeps the order right across the wrap of the tick count. With due
// 0xFFFFFFF0 and now 5, the difference is 21, so the timer is due; with the two swapped it is -21
// and it is not. This holds while the two are less than 2^31 ms apart.
bool Due(uint32_t due, uint32_t now) {
    return static_cast<int32_t>(now - due) >= 0;
}

bool InFilter(UINT message, UINT low, UINT high) {
    if (low == 0 && high == 0) return true;
    return message >= low && message <= high;
}

// A null filter accepts every message. A message without a window never passes a window filter.
bool MatchesWindow(HWND msgWindow, HWND filter) {
    return !filter || msgWindow == filter;
}

WPARAM MouseKeyState() {
    WPARAM state = 0;
    if (keyState[VK_LBUTTON] & 0x80) state |= MK_LBUTTON;
    if (keyState[VK_RBUTTON] & 0x80) state |= MK_RBUTTON;
    if (keyState[VK_SHIFT] & 0x80) state |= MK_SHIFT;
    if (keyState[VK_CONTROL] & 0x80) state |= MK_CONTROL;
    return state;
}

// Overwrites the state from the event's own flags, so a modifier change whose key event never
// reached this queue is still corrected.
void SetModifierState(uint32_t modifiers) {
    keyState[VK_SHIFT] = (modifiers & kModShift) ? 0x80 : 0;
    keyState[VK_CONTROL] = (modifiers & kModControl) ? 0x80 : 0;
    keyState[VK_MENU] = (modifiers & kModAlt) ? 0x80 : 0;
}

void Fill(MSG* msg, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t time,
          POINT pt) {
    msg->hwnd = hwnd;
    msg->message = message;
    msg->wParam = wParam;
    msg->lParam = lParam;
    msg->time = time;
    msg->pt = pt;
}

// Capture overrides the window the desktop reported. If the capture handle is stale, the event
// falls back to its own window, whose handle travels in the cookie.
Window* WindowOfEvent(const Event& event) {
    if (captureWindow) {
        if (Window* w = FindWindowRecord(captureWindow)) return w;
    }
    return FindWindowRecord(static_cast<HWND>(event.cookie));
}

// Turns one mouse event into a message for its window; false when it produces none.
bool MouseMessage(const Event& event, MSG* msg) {
    Window* window = WindowOfEvent(event);
    // Recorded before any early return, so a release over no window or over a disabled one does
    // not leave the button marked as down.
    if (event.type == EventType::ButtonDown || event.type == EventType::ButtonUp) {
        int vk = event.button == 1 ? VK_LBUTTON : event.button == 3 ? VK_RBUTTON : 0x04;
        keyState[vk] = event.type == EventType::ButtonDown ? 0x80 : 0;
    }
    SetModifierState(event.modifiers);
    if (!window) return false;
    Pin pin(window);
    HWND hwnd = window->handle;
    POINT screen = event.point;
    // The SHORT casts keep negative coordinates intact: x = -5 is stored as 0xFFFB and reads back
    // as -5.
    LPARAM screenParam = MAKELPARAM(static_cast<SHORT>(screen.x), static_cast<SHORT>(screen.y));
    bool captured = captureWindow == hwnd;

    LRESULT hit = HTCLIENT;
    // With capture there is no hit test and no check for a disabled window. The hit stays
    // HTCLIENT, so the owner gets client messages even for points outside it.
    if (!captured) {
        hit = Send(window, WM_NCHITTEST, 0, screenParam);
        // The window procedure may destroy its own window during a Send, so this is checked after
        // each call that can run it.
        if (window->destroyed) return false;
        if (hit == HTNOWHERE || hit == HTTRANSPARENT || hit == HTERROR) return false;
        if (!window->enabled) return false;
    }

    // Only a press on an inactive window asks about activation. Popup windows are left out, so a
    // click in one does not take activation from the active window here.
    if (event.type == EventType::ButtonDown && ActiveWindowRecord() != window && !captured &&
        window->windowClass->nativeKind != NativeKind::Popup) {
        UINT downMessage = event.button == 1 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        LRESULT answer = Send(window, WM_MOUSEACTIVATE, 0, MAKELPARAM(hit, downMessage));
        if (window->destroyed) return false;
        // MA_NOACTIVATE delivers the click without activating, and the two EAT answers swallow it.
        // Activation runs window procedures too, hence the second destroyed check.
        if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) Activate(window, WA_CLICKACTIVE);
        if (window->destroyed) return false;
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return false;
    }

    UINT message = 0;
    bool client = hit == HTCLIENT;
    switch (event.type) {
    case EventType::MouseMove:
        message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
        break;
    case EventType::ButtonDown:
        if (event.button == 1)
            message = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN;
        else if (event.button == 3)
            message = client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN;
        else
            message = client ? WM_MBUTTONDOWN : 0;
        break;
    case EventType::ButtonUp:
        if (event.button == 1)
            message = client ? WM_LBUTTONUP : WM_NCLBUTTONUP;
        else if (event.button == 3)
            message = client ? WM_RBUTTONUP : WM_NCRBUTTONUP;
        else
            message = client ? WM_MBUTTONUP : 0;
        break;
    default:
        return false;
    }
    // A middle button outside the client area has no message here and ends up as 0.
    if (!message) return false;

    if (event.type == EventType::ButtonDown) {
        // A second press of the same button on the same window, soon and close enough.
        int halfX = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        int halfY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // The metric is 4, so each half is 2. After a click at x = 100 the box runs from 98 to
        // 102, and since PtInRect leaves out the right edge, 98 to 101 count as close enough.
        RECT box{lastClick.point.x - halfX, lastClick.point.y - halfY, lastClick.point.x + halfX,
                 lastClick.point.y + halfY};
        // Client and frame presses have different message numbers, so a press on the caption
        // followed by one in the client area is no pair. The unsigned time difference stays right
        // when the tick count wraps.
        bool second = lastClick.valid && lastClick.hwnd == hwnd && lastClick.message == message &&
                      event.time - lastClick.time < GetDoubleClickTime() && PtInRect(&box, screen);
        // Frame double-clicks are reported for every class; client ones need CS_DBLCLKS.
        bool wantsDouble = !client || (window->windowClass->style & CS_DBLCLKS);
        if (second && wantsDouble) {
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; // the same offset for every button
            // Without this, a quick third press would count as another double-click instead of
            // starting a new pair.
            lastClick.valid = false;
        } else {
            lastClick = Click{hwnd, message, event.time, screen, true};
        }
    }

    LPARAM lParam;
    WPARAM wParam;
    // Client messages carry client coordinates and the key state. Frame messages carry screen
    // coordinates and the hit code, which tells the window procedure which part of the frame was
    // meant.
    if (client) {
        POINT local = screen;
        ScreenToClient(hwnd, &local);
        lParam = MAKELPARAM(static_cast<SHORT>(local.x), static_cast<SHORT>(local.y));
        wParam = MouseKeyState();
    } else {
        lParam = screenParam;
        wParam = static_cast<WPARAM>(hit);
    }
    Fill(msg, hwnd, message, wParam, lParam, event.time, screen);
    return true;
}

// Keys go to the active window, and to the event's own window only when none is active. The key
// state is stored before the window checks, so a key released while its window is disabled does
// not stay down.
bool KeyMessage(const Event& event, MSG* msg) {
    SetModifierState(event.modifiers);
    bool down = event.type == EventType::KeyDown;
    uint32_t vk = event.vk & 0xFF;
    // Must be read before the next line overwrites it. Without Alt, a first press gives lParam 1,
    // a repeat 0x40000001 and a release 0xC0000001.
    bool wasDown = (keyState[vk] & 0x80) != 0;
    keyState[vk] = down ? 0x80 : 0;
    Window* window = ActiveWindowRecord();
    if (!window) window = FindWindowRecord(static_cast<HWND>(event.cookie));
    if (!window || !window->enabled) return false;
    bool alt = (event.modifiers & kModAlt) != 0;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // lParam: repeat count 1, bit 29 Alt, bit 30 previous state, bit 31 transition.
    LPARAM lParam = 1 | (alt ? (1L << 29) : 0) | ((wasDown || !down) ? (1L << 30) : 0) |
                    (down ? 0 : (1UL << 31));
    Fill(msg, window->handle, message, vk, lParam, event.time, event.point);
    return true;
}

// Handles a desktop event; true when it produced `msg`.
bool HandleEvent(const Event& event, MSG* msg) {
    switch (event.type) {
    case EventType::MouseMove:
    case EventType::ButtonDown:
    case EventType::ButtonUp:
        return MouseMessage(event, msg);
    case EventType::KeyDown:
    case EventType::KeyUp:
        return KeyMessage(event, msg);
    default:
        return false;
    }
}

// Events that are not input act at once.
void TakeDesktopEvent(const Event& event) {
    Window* window = FindWindowRecord(static_cast<HWND>(event.cookie));
    switch (event.type) {
    case EventType::Expose:
        if (window) {
            // The exposed rectangle is in screen coordinates. With the window at (100, 50) and the
            // client area inset by (4, 23), the screen point (104, 73) becomes client point (0,
            // 0).
            RECT client = ClientRectInWindow(*window);
            RECT exposed = event.rect;
            OffsetRect(&exposed, -window->rect.left - client.left, -window->rect.top - client.top);
            InvalidateClient(window, &exposed, true);
            RECT inWindow = event.rect;
            OffsetRect(&inWindow, -window->rect.left, -window->rect.top);
            // When the exposed part is not wholly inside the client area, some of the frame was
            // uncovered as well and must be repainted.
            RECT inner;
            if (!IntersectRect(&inner, &inWindow, &client) || !EqualRect(&inner, &inWindow))
                window->framePending = true;
        }
        break;
    case EventType::Configure:
        if (window) {
            SetWindowPosRecord(window, nullptr, event.rect.left, event.rect.top,
                               event.rect.right - event.rect.left,
                               event.rect.bottom - event.rect.top, SWP_NOZORDER | SWP_NOACTIVATE,
                               true);
        }
        break;
    case EventType::Maximized:
    case EventType::Restored:
        // The rectangle that follows is the desktop's maximized one, or its normal one.
        if (window && !window->minimized) {
            window->maximized = event.type == EventType::Maximized;
            window->restoreToMaximized = false;
        }
        break;
    case EventType::Minimized:
        // As the program's own minimize would; the desktop already did its part.
        if (window && !window->minimized) ShowWindow(window->handle, SW_MINIMIZE);
        break;
    case EventType::Unminimized:
        // Here and for Minimized, a report that matches the recorded state does nothing, so the
        // desktop's echo of the program's own change has no second effect.
        if (window && window->minimized) ShowWindow(window->handle, SW_RESTORE);
        break;
    case EventType::FocusIn:
        if (window && window->enabled) Activate(window, WA_ACTIVE, true);
        break;
    case EventType::FocusOut:
        // Only the window that is still active is deactivated. If another window's FocusIn came
        // first, this late FocusOut leaves the new one active.
        if (window && ActiveWindowRecord() == window) Activate(nullptr, WA_INACTIVE, true);
        break;
    case EventType::CloseRequest:
        // Posted rather than sent, so closing, and whatever the program does about it, happens in
        // its own message loop and not in the middle of the pump.
        if (window) PostMessageA(window->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case EventType::EndSession:
        // Does not return, so no break is needed.
        EndSessionNow();
    default:
        break;
    }
}

// Drains every event the desktop has ready. Since non-input events act here, they can overtake
// input that arrived earlier and is still queued.
void PumpDesktop() {
    Event event;
    while (ActiveDriver().nextEvent(&event)) {
        switch (event.type) {
        case EventType::MouseMove:
        case EventType::ButtonDown:
        case EventType::ButtonUp:
        case EventType::KeyDown:
        case EventType::KeyUp:
            input.push_back(event);
            break;
        case EventType::Char:
            break; // characters come from TranslateMessage
        default:
            TakeDesktopEvent(event);
            break;
        }
    }
}

// Returns the first window in stacking order that needs its frame or client area painted. Hidden
// and minimized windows keep their pending state until they are shown.
Window* WindowWantingPaint(HWND filter) {
    for (Window* w : StackingOrder()) {
        if (filter && w->handle != filter) continue;
        if (!w->visible || w->minimized) continue;
        if (w->framePending || !IsRectEmpty(&w->update)) return w;
    }
    return nullptr;
}

// One pass over the sources in priority order; true when `msg` was filled.
bool FetchOnce(MSG* msg, HWND hwnd, UINT low, UINT high, bool remove) {
    FlushPresents();
    PumpDesktop();
    // Messages for destroyed windows are dropped.
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [](const MSG& m) { return m.hwnd && !FindWindowRecord(m.hwnd); }),
                 posted.end());
    // Scans in queue order and skips what the filters reject, leaving it in place for a later
    // fetch.
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!MatchesWindow(it->hwnd, hwnd) || !InFilter(it->message, low, high)) continue;
        *msg = *it;
        if (remove) posted.erase(it);
        return true;
    }
    // Translating an event can run window procedures, even for a caller that only peeks. Events
    // that yield no message are dropped, and the loop goes on until one passes the filters or the
    // queue is empty.
    while (!input.empty()) {
        Event event = input.front();
        input.pop_front();
        MSG produced;
        if (!HandleEvent(event, &produced)) continue;
        if (remove && MatchesWindow(produced.hwnd, hwnd) && InFilter(produced.message, low, high)) {
            *msg = produced;
            return true;
        }
        // Peeked or filtered out: it waits in the queue like a posted message.
        if (remove) {
            posted.push_back(produced);
        } else {
            // At the front, the next fetch with the same filters finds this message again as it
            // stands, without a second hit test, activation or double-click decision.
            posted.push_front(produced);
            if (MatchesWindow(produced.hwnd, hwnd) && InFilter(produced.message, low, high)) {
                *msg = produced;
                return true;
            }
        }
    }
    // The message range does not hold WM_QUIT back. It is reached only after posted messages and
    // input offered nothing that passes the filters.
    if (quitPending && !hwnd) {
        Fill(msg, nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, Now(), lastMessagePos);
        if (remove) quitPending = false;
        return true;
    }
    if (InFilter(WM_PAINT, low, high)) {
        // Pending frames are painted here without a message. PaintPendingFrame has to clear
        // framePending, or the loop would keep picking the same window.
        while (Window* w = WindowWantingPaint(hwnd)) {
            if (w->framePending) {
                PaintPendingFrame(w);
                continue;
            }
            // Nothing is marked as painted here, even with remove set. The same window is reported
            // again until its update rectangle is emptied.
            Fill(msg, w->handle, WM_PAINT, 0, 0, Now(), lastMessagePos);
            return true;
        }
    }
    if (InFilter(WM_TIMER, low, high)) {
        uint32_t now = Now();
        for (Timer& t : timers) {
            if (!MatchesWindow(t.hwnd, hwnd) || !Due(t.due, now)) continue;
            Fill(msg, t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now,
                 lastMessagePos);
            // With an interval of 100 and due at 1000, a fetch at 1350 sets due to 1450; the ticks
            // in between are lost. A peek leaves due alone, so the same tick is found again.
            if (remove) t.due = now + t.interval; // a late tick is not made up
            return true;
        }
    }
    return false;
}

// Gives the timeout for waitEvents: -1 when there are no timers, 0 when one is overdue, otherwise
// the shortest time left.
int MillisecondsToNextTimer() {
    if (timers.empty()) return -1;
    uint32_t now = Now();
    int best = -1;
    for (const Timer& t : timers) {
        int32_t left = static_cast<int32_t>(t.due - now);
        if (left < 0) left = 0;
        if (best < 0 || left < best) best = left;
    }
    return best;
}

// Called only for messages handed to the caller, so WaitMessage's internal peek does not change
// what GetMessageTime and GetMessagePos report.
void Remember(const MSG* msg) {
    lastMessageTime = msg->time;
    lastMessagePos = msg->pt;
}

} // namespace

// A null handle would remove every timer that was set without a window.
void ForgetTimers(HWND hwnd) {
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

// Posted messages of the window are not touched here; FetchOnce drops them once its record is
// gone.
void ForgetInput(HWND hwnd) {
    if (captureWindow == hwnd) ReleaseCapture();
    if (lastClick.hwnd == hwnd) lastClick.valid = false;
}

void ResetDoubleClick() {
    lastClick.valid = false;
}

// The flag is taken by reference and read again after each dispatch, because a handler run by this
// loop is what sets it. Returns false when WM_QUIT ended the loop first.
bool RunModalLoop(const bool& done) {
    MSG msg;
    while (!done) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageA has consumed the quit, so it is raised again with the same code to end
            // the outer loop as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got < 0) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

} // namespace plat::user

using namespace plat;
using namespace plat::user;

namespace plat {

// The handles are copied first and each is looked up again before its Send, since a WM_ENDSESSION
// handler may destroy other windows and would upset a walk over the live list.
[[noreturn]] void EndSessionNow() {
    std::vector<HWND> handles;
    for (Window* w : StackingOrder()) handles.push_back(w->handle);
    for (HWND h : handles) {
        if (Window* w = FindWindowRecord(h)) Send(w, WM_ENDSESSION, TRUE, 0);
    }
    FlushPresents();
    // The desktop goes with the process: its windows and buffers are released, not dropped.
    ActiveDriver().close();
    std::fflush(nullptr);
    std::exit(0);
}

} // namespace plat

extern "C" {

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return 0;
    return Send(window, message, wParam, lParam);
}

// A null window is accepted and queues a message that belongs to none. The position stamp is that
// of the last fetched message, not the current cursor.
BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !FindWindowRecord(hwnd)) return FALSE;
    MSG msg;
    Fill(&msg, hwnd, message, wParam, lParam, Now(), lastMessagePos);
    posted.push_back(msg);
    return TRUE;
}

// A later call replaces the exit code of a quit not yet fetched.
VOID WINAPI PostQuitMessage(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
}

// Never waits. Even without PM_REMOVE it pumps the desktop and may run window procedures, so
// callers must expect windows to change.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT remove) {
    if (!msg) return FALSE;
    if (hwnd && !FindWindowRecord(hwnd)) return FALSE;
    if (!FetchOnce(msg, hwnd, low, high, (remove & PM_REMOVE) != 0)) return FALSE;
    Remember(msg);
    return TRUE;
}

// Returns -1 for a null msg or a window that does not exist, and a loop that tests only for
// nonzero would take that as a message.
BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high) {
    if (!msg) return -1;
    if (hwnd && !FindWindowRecord(hwnd)) return -1;
    while (!FetchOnce(msg, hwnd, low, high, true)) {
        // The window may have been destroyed during the fetch. Without this check the wait would
        // go on for a window that can get no more messages.
        if (hwnd && !FindWindowRecord(hwnd)) return -1;
        ActiveDriver().waitEvents(MillisecondsToNextTimer());
    }
    Remember(msg);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI WaitMessage(void) {
    MSG msg;
    if (FetchOnce(&msg, nullptr, 0, 0, false)) return TRUE;
    // Waits once and returns, whether or not a message is now available; the caller has to fetch
    // to find out.
    ActiveDriver().waitEvents(MillisecondsToNextTimer());
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    UINT vk = static_cast<UINT>(msg->wParam);
    bool shift = (keyState[VK_SHIFT] & 0x80) != 0;
    bool control = (keyState[VK_CONTROL] & 0x80) != 0;
    int ch = -1;
    if (vk >= 'A' && vk <= 'Z') {
        // Control wins over Shift: Ctrl+C is 0x43 - 0x41 + 1 = 3. Without either, the letter
        // becomes lower case.
        ch = control ? static_cast<int>(vk - 'A' + 1)
             : shift ? static_cast<int>(vk)
                     : static_cast<int>(vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9' && !shift) {
        ch = static_cast<int>(vk);
    } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK ||
               vk == VK_TAB) {
        ch = static_cast<int>(vk == VK_RETURN ? '\r' : vk);
    }
    if (ch < 0) return FALSE;
    // The copy keeps the window, lParam, time and position of the key message.
    MSG charMsg = *msg;
    charMsg.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    charMsg.wParam = static_cast<WPARAM>(ch);
    posted.push_front(charMsg); // it comes next, before anything posted earlier
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // A timer with a callback bypasses the window procedure. The address in lParam is called
        // only if it matches a registered timer, so a posted WM_TIMER with some other value runs
        // nothing.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // Only timers that still exist run their callback.
        bool alive = std::any_of(timers.begin(), timers.end(), [&](const Timer& t) {
            return t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc;
        });
        if (alive) proc(msg->hwnd, WM_TIMER, msg->wParam, Now());
        return 0;
    }
    Window* window = FindWindowRecord(msg->hwnd);
    if (!window) return 0;
    return Send(window, msg->message, msg->wParam, msg->lParam);
}

LONG WINAPI GetMessageTime(void) {
    return static_cast<LONG>(lastMessageTime);
}

DWORD WINAPI GetMessagePos(void) {
    return static_cast<DWORD>(
        MAKELONG(static_cast<SHORT>(lastMessagePos.x), static_cast<SHORT>(lastMessagePos.y)));
}

// Setting a window timer again under the same id restarts it with the new interval and callback,
// and works even when the timer list is full. Returns 0 on failure.
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !FindWindowRecord(hwnd)) return 0;
    const plat::Driver& driver = plat::ActiveDriver();
    // Windows raises intervals below its minimum to 10 ms.
    UINT interval = std::max<UINT>(elapse, 10);
    for (Timer& t : timers) {
        // The test of hwnd keeps timers without a window out of the match, so each such call adds
        // a new one.
        if (hwnd && t.hwnd == hwnd && t.id == id) {
            t.interval = interval;
            t.due = Now() + interval;
            t.proc = proc;
            return id;
        }
    }
    int capacity = driver.timerCapacity ? driver.timerCapacity() : 10000;
    if (static_cast<int>(timers.size()) >= capacity) return 0;
    if (!hwnd) id = nextThreadTimerId++;
    timers.push_back(Timer{hwnd, id, interval, Now() + interval, proc});
    // The stored id stays 0, so WM_TIMER carries 0 and KillTimer needs 0, not the 1 returned here.
    return hwnd && id == 0 ? 1 : id; // success is nonzero even for a window timer of id 0
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    // A WM_TIMER of this timer that was already taken stays valid; none is produced later.
    return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
    HWND previous = captureWindow;
    Window* window = FindWindowRecord(hwnd);
    if (!window) return previous;
    if (previous == hwnd) return previous;
    // Set before the old owner is told, so its handler already sees the new capture. That handler
    // may move the capture or destroy the new window, so both are checked again before the desktop
    // is told.
    captureWindow = hwnd;
    if (Window* old = FindWindowRecord(previous))
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    if (FindWindowRecord(hwnd) && captureWindow == hwnd)
        plat::ActiveDriver().setCapture(window->native);
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    HWND previous = captureWindow;
    if (!previous) return TRUE;
    // Cleared before the message goes out, so a handler that calls ReleaseCapture itself returns
    // at once instead of recursing.
    captureWindow = nullptr;
    plat::ActiveDriver().setCapture(nullptr);
    if (Window* old = FindWindowRecord(previous)) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) {
    return FindWindowRecord(captureWindow) ? captureWindow : nullptr;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    plat::ActiveDriver().cursorPos(point);
    return TRUE;
}

// Tests the whole window rectangle, frame included, without asking the window by WM_NCHITTEST.
// Disabled windows count too.
HWND WINAPI WindowFromPoint(POINT point) {
    for (Window* w : StackingOrder()) {
        if (w->visible && !w->minimized && PtInRect(&w->rect, point)) return w->handle;
    }
    return nullptr;
}

UINT WINAPI GetDoubleClickTime(void) {
    return 500;
}

// Reports only the down bit, which makes the result negative; the toggle bit is never set.
SHORT WINAPI GetKeyState(int virtualKey) {
    return (keyState[virtualKey & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

// Same state as GetKeyState, so a press still waiting in the input queue does not show yet.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    return GetKeyState(virtualKey);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    return cursor;
} // the desktop keeps its cursor

BOOL WINAPI MessageBeep(UINT) {
    return TRUE;
}

} // extern "C"

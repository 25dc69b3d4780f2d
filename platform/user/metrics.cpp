// metrics.cpp: GetSystemMetrics and SystemParametersInfoA with the classic desktop's values
// (4-pixel sizing frame, 19-pixel caption, drag and double-click size 4) over the desktop's
// screen size and work area.
#include "user/user_private.h"

#include <cstring>

namespace {

// The caption and menu font of a Japanese classic desktop: MS P Gothic, 9 points.
const char kUiFace[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

// A negative height asks for the character height without internal leading: 9 points at 96 dpi are
// 9 * 96 / 72 = 12 pixels. The copy includes the terminating zero, and the name has to fit the
// fixed lfFaceName array.
LOGFONTA UiFont(LONG weight) {
    LOGFONTA font{};
    font.lfHeight = -12;
    font.lfWeight = weight;
    font.lfCharSet = SHIFTJIS_CHARSET;
    std::memcpy(font.lfFaceName, kUiFace, sizeof kUiFace);
    return font;
}

// NONCLIENTMETRICSA as it was before Windows Vista: 340 bytes.
constexpr UINT kNonClientMetricsSize = 340;
// Callers are checked against this size, so a header setting that adds a field to the structure
// must stop the build instead of making every call fail.
static_assert(sizeof(NONCLIENTMETRICSA) == kNonClientMetricsSize);

} // namespace

extern "C" {

// An index not listed gives 0, which a caller cannot tell from a real value of zero.
int WINAPI GetSystemMetrics(int index) {
    const plat::Driver& driver = plat::ActiveDriver();
    int width = 0, height = 0;
    RECT work;
    switch (index) {
    case SM_CXSCREEN:
        driver.screenSize(&width, &height);
        return width;
    case SM_CYSCREEN:
        driver.screenSize(&width, &height);
        return height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 19;
    case SM_CXFULLSCREEN:
        driver.workArea(&work);
        return work.right - work.left;
    case SM_CYFULLSCREEN:
        driver.workArea(&work);
        // Takes the caption off the work area: a work area 572 pixels high gives 553.
        return work.bottom - work.top - 19;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    // This is the full width of the double-click box; MouseMessage halves it to 2 pixels on each
    // side of the first click.
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    case SM_CXMAXTRACK:
        driver.screenSize(&width, &height);
        return width + 12;
    case SM_CYMAXTRACK:
        driver.screenSize(&width, &height);
        return height + 12;
    case SM_CXMAXIMIZED:
        driver.workArea(&work);
        // A maximized window reaches over the work area by its 4-pixel frame on both sides, so a
        // width of 1024 gives 1032.
        return work.right - work.left + 2 * 4;
    case SM_CYMAXIMIZED:
        driver.workArea(&work);
        return work.bottom - work.top + 2 * 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    default:
        return 0;
    }
}

// Only the two queries below are supported; any other action returns FALSE and leaves data alone.
// The last argument is ignored.
BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT) {
    switch (action) {
    case SPI_GETWORKAREA:
        if (!data) return FALSE;
        plat::ActiveDriver().workArea(static_cast<RECT*>(data));
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* metrics = static_cast<NONCLIENTMETRICSA*>(data);
        // The caller must set cbSize to 340 beforehand, and param must be 0 or the same size. On a
        // mismatch nothing is written.
        if (!metrics || metrics->cbSize != kNonClientMetricsSize ||
            (param != 0 && param != kNonClientMetricsSize))
            return FALSE;
        metrics->iBorderWidth = 1;
        metrics->iScrollWidth = 16;
        metrics->iScrollHeight = 16;
        metrics->iCaptionWidth = 18;
        // One less than the 19 of SM_CYCAPTION, which counts a one-pixel line as well; change the
        // two together.
        metrics->iCaptionHeight = 18;
        metrics->lfCaptionFont = UiFont(FW_BOLD);
        metrics->iSmCaptionWidth = 12;
        metrics->iSmCaptionHeight = 15;
        metrics->lfSmCaptionFont = UiFont(FW_BOLD);
        metrics->iMenuWidth = 18;
        metrics->iMenuHeight = 18;
        metrics->lfMenuFont = UiFont(FW_NORMAL);
        metrics->lfStatusFont = UiFont(FW_NORMAL);
        metrics->lfMessageFont = UiFont(FW_NORMAL);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // extern "C"

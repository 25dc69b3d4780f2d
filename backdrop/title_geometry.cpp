// title_geometry.cpp: where the title strip lies and how big its capture is, from the clock
// area alone; pure arithmetic, shared by the capture and the tests.
#include "backdrop/backdrop.h"
#include "settings/settings.h"

void ComputeTitleGeometry(const RECT& clockArea, BOOL zoomed, DWORD state, TitleBackdrop& title) {
    title.titleX = clockArea.left;
    title.titleY = 0;
    title.titleW = ShownExtent(clockArea.left, clockArea.right);
    title.titleH = clockArea.top < 1 ? 1 : INT(clockArea.top);
    // Maximized, the strip reaches one row into the clock area; with the inner edge the row
    // just above the clock area is left out.
    if (zoomed) {
        title.titleH += 1;
    } else if (state & ST_INNER_EDGE) {
        title.titleH -= 1;
    }
    title.titlePad = PaddingFor(title.titleW);
}

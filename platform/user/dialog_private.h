// dialog_private.h: modal dialogs built from a layout of controls in pixels, the common
// ground of DialogBoxParamA (templates in dialog units), MessageBoxA and ChooseColorA.
#pragma once

#include "user/controls_private.h"

#include <windows.h>

#include <string>
#include <vector>

namespace plat::user {

struct DialogLayout {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{0, 0, 0, 0}; // whole window, screen coordinates
    std::string caption;   // code page 932
    HFONT font = nullptr;  // handed over: the dialog deletes it
    std::vector<DialogControl> controls;
};

// Shows the dialog owned by `owner` (disabled meanwhile), sends WM_INITDIALOG with `param`
// and runs the modal loop until EndDialog. Returns EndDialog's result, or -1 when the window
// cannot be made or is destroyed before EndDialog.
INT_PTR RunDialog(DialogLayout layout, HWND owner, DLGPROC proc, LPARAM param);

// The controls of a running dialog (null when `dialog` is none); valid until the next message.
DialogControl* FindDialogControl(HWND dialog, int id);
void InvalidateControl(HWND dialog, int id);
// The font the dialog draws its controls with.
HFONT DialogFont(HWND dialog);
void FocusControl(HWND dialog, int id);
// Converts dialog units of `font` to pixels: the average width of the letters and the
// height of the font, as Windows measures dialog base units.
SIZE DialogBaseUnits(HFONT font);

} // namespace plat::user

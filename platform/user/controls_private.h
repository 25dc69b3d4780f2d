// controls_private.h: the classic look shared by menus, dialogs, the message box and the
// colour dialog (fonts, small glyphs, embossed text, push buttons), and the records of the
// dialog controls those windows are made of.
// Limits: controls are parts of their dialog window, not windows of their own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace plat::user {

// ---- Drawing -------------------------------------------------------------------------------

// The desktop's menu font and message-box font (NONCLIENTMETRICS); the caller deletes it.
HFONT CreateMenuFont();
HFONT CreateMessageFont();

// A small glyph of '#' cells (rows of equal length) in one colour, its top-left at (x, y).
struct Glyph {
    int width;
    int height;
    const char* const* rows;
};
extern const Glyph kCheckGlyph;  // 7 × 7 check mark
extern const Glyph kBulletGlyph; // 6 × 6 radio bullet
extern const Glyph kArrowGlyph;  // 4 × 7 submenu arrow
extern const Glyph kCloseGlyph;  // 8 × 7 caption close cross
void DrawGlyph(HDC dc, const Glyph& glyph, int x, int y, COLORREF color);
// The grayed look of the classic desktop: a highlight copy one pixel down and right, the
// shadow colour on top.
void DrawGlyphEmbossed(HDC dc, const Glyph& glyph, int x, int y);
void DrawTextEmbossed(HDC dc, const char* text, RECT rect, UINT format);
// A dotted focus rectangle just inside `rect`.
void DrawFocusDots(HDC dc, const RECT& rect);

enum class ButtonLook { Normal, Default, Pressed, PressedDefault };
void DrawPushButton(HDC dc, RECT rect, const char* text, ButtonLook look, bool focused,
                    bool enabled);

// ---- Dialog controls -----------------------------------------------------------------------

enum class ControlKind { Text, Icon, Button, Edit, Custom };

struct DialogControl;
// The hooks of a control drawn and driven by its dialog's own code (the colour dialog).
struct CustomControlOps {
    void (*paint)(HWND dialog, HDC dc, const DialogControl& control);
    // WM_LBUTTONDOWN, WM_MOUSEMOVE (with the button held, after a press on the control) and
    // WM_LBUTTONUP, `point` in client coordinates.
    void (*mouse)(HWND dialog, DialogControl& control, UINT message, POINT point);
    // A key while the control has the focus; true when it used the key.
    bool (*key)(HWND dialog, DialogControl& control, UINT vk);
};

struct DialogControl {
    int id = -1;
    ControlKind kind = ControlKind::Text;
    DWORD style = 0;
    RECT rect{0, 0, 0, 0}; // client coordinates of the dialog
    std::string text;      // code page 932, '&' mnemonics
    HICON icon = nullptr;
    bool enabled = true;
    bool tabStop = false;
    bool defaultButton = false; // BS_DEFPUSHBUTTON in the template
    const CustomControlOps* ops = nullptr;
    void* data = nullptr; // for custom controls
    int maxLength = 0;    // edits: characters kept (0: no limit)

    // State while the dialog runs.
    bool pressed = false;   // a button held down by the mouse or the space bar
    bool selectAll = false; // an edit whose whole text the next key replaces
};

} // namespace plat::user

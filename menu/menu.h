// menu.h: the popup menu and its commands, the colour dialog and the about box.
#pragma once

#include <windows.h>
#include "res/resource.h"

struct MenuCheck {
    DWORD bit;
    UINT id;
};
extern const MenuCheck MENU_CHECK_TABLE[14];

void DoCommand(HWND hwnd, HMENU popupMenu, UINT id);
void UpdateMenuChecks(HMENU popupMenu);
void UpdateSizeMenuItems(HWND hwnd, HMENU popupMenu);
void ShowPopupMenu(HWND hwnd, HMENU popupMenu, INT x, INT y);
void PickColor(HWND hwnd, INT which);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

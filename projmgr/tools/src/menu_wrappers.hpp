// Reaching the menu bar and pulldowns of a caller's frame window.
#pragma once

#include <windows.h>

// The menu of FRAME, kept in MENUBAR once learned; 0 when FRAME is not a
// window or has no menu.
HMENU frameMenu(HWND frame, HWND &menuBar);
// The pulldown of the item ID at any level of MENU; 0 when there is none.
HMENU pulldownOf(HMENU menu, UINT id);
// The position of item or pulldown ID within this level of MENU; -1 when none.
int positionOf(HMENU menu, UINT id);

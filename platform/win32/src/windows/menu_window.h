// Open menus: each pull-down, pop-up and cascade is a window of its own,
// run by the modal loop until an item is chosen or the menu is left.
#pragma once

#include "win32/window.h"

namespace win32::window {

// How an open menu was left.
enum class MenuExit { Chosen, Cancelled, Outside, Left, Right };

// Opens MENU for OWNER with its top left at X, Y on the screen and runs it
// (the modal script may answer it); answers the command chosen, 0 for none.
// POSITION is the pop-up's place on its bar (0 for a pop-up menu). With
// FIRST_HIGHLIGHTED it opens with its first enabled item highlighted. The
// menu stays on the screen: one that has no room right of X opens with its
// right edge at LEFT_OF when that is given (a cascade, beside its parent),
// and is moved in from the edges it would pass otherwise. A cascade of a
// menu that opened on the left (PREFER_LEFT) opens on the left as well,
// while there is room there, as on Windows.
int run_menu(HMENU menu, HWND owner, int x, int y, UINT flags, int position, MenuExit &exit,
             bool firstHighlighted = false, int leftOf = -1, bool preferLeft = false);

// The height of an open menu's item rows and separators.
int menu_item_height();
int menu_separator_height();

} // namespace win32::window

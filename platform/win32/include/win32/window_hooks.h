// Hooks of the drawing library into the window core, and the class data
// the drawing library reads.
#pragma once

#include "win32/window.h"

extern "C" {

// Set by the drawing library, which is loaded above the core.
struct ORX_DRAWING_HOOKS {
  // DefWindowProcA's WM_ERASEBKGND: fills the paint area of the device
  // context DC with the class brush; 0 when the class has none.
  LRESULT (*erase)(HWND window, WPARAM dc);
  // A window was shown, hidden, moved, sized, renamed or destroyed.
  void (*changed)(HWND window);
  // The size of the open menu window of MENU, and its painting with the item
  // at HIGHLIGHTED (-1: none) highlighted.
  SIZE (*measure_menu)(HMENU menu);
  void (*paint_menu)(HWND window, HMENU menu, int highlighted);
  // Whether a display shows top-level windows (the first call may start
  // showing them); modal loops then wait for the person.
  BOOL (*presenting)(void);
  // Makes and shows the window of a message box on the display: its text,
  // caption and the buttons of TYPE; a button answers the box's modal loop
  // (OrxEndModal). NULL when it cannot.
  HWND (*message_box)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
};
WINBASEAPI void WINAPI OrxSetDrawingHooks(const ORX_DRAWING_HOOKS *hooks);

#define GCLP_HBRBACKGROUND (-10)
// The class brush of the window's class (GCLP_HBRBACKGROUND); 0 with
// ERROR_INVALID_INDEX for another index.
WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrA(HWND window, int index);
}

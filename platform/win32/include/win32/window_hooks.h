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
};
WINBASEAPI void WINAPI OrxSetDrawingHooks(const ORX_DRAWING_HOOKS *hooks);

#define GCLP_HBRBACKGROUND (-10)
// The class brush of the window's class (GCLP_HBRBACKGROUND); 0 with
// ERROR_INVALID_INDEX for another index.
WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrA(HWND window, int index);
}

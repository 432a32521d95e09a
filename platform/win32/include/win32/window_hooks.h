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
  // A window was shown, hidden, moved, sized, renamed, activated or destroyed.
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
  // Paints the non-client area of WINDOW (OrxWindowFrameLook) again: its
  // text, menu bar or activation changed, or it was shown or sized.
  void (*paint_frame)(HWND window);
  // The position of the item of the menu bar BAR whose mnemonic is KEY, or -1.
  int (*menu_mnemonic)(HMENU bar, char key);
  // DefWindowProcA's WM_PAINT: BeginPaint (the erase with the class brush)
  // and EndPaint.
  void (*paint)(HWND window);
  // SC_MINIMIZE of top-level WINDOW: asks the display's window manager to
  // minimise its screen window (without one nothing happens).
  void (*minimize)(HWND window);
  // The display's clipboard while the presenter runs: PUT_TEXT hands it TEXT
  // (FALSE without a display); GET_TEXT copies its text into BUFFER of SIZE
  // bytes (with the closing 0, cut to fit) and answers the text's length (0
  // when it holds none), -1 without a display.
  BOOL (*put_text)(LPCSTR text);
  int (*get_text)(LPSTR buffer, int size);
  // MessageBeep while a display shows the windows: the display's bell.
  void (*bell)(void);
};
WINBASEAPI void WINAPI OrxSetDrawingHooks(const ORX_DRAWING_HOOKS *hooks);
// A library that draws windows (the class library) asks for the drawing
// library: it is loaded, unless it is already, when the first window is made,
// a message box shown or the presenter asked for, and by the first drawing
// call, so that a program of such a library that shows nothing never loads it.
WINBASEAPI void WINAPI OrxWantDrawingLibrary(void);

// What a top-level window shows round its client: a title bar with its text
// and system buttons, a border (a sizing one), and the menu bar of its menu.
// INACTIVE draws the title bar in the colours of a window that is not the
// active one; THIN makes the border one pixel (SM_CXBORDER, WS_BORDER alone).
struct ORX_FRAME_LOOK {
  BOOL caption, framed, sizing, systemMenu, minimize, maximize, inactive, thin;
};
// The look of the non-client area the core gives WINDOW (a top-level window
// of the styles that ask for one); FALSE when it has none.
WINBASEAPI BOOL WINAPI OrxWindowFrameLook(HWND window, struct ORX_FRAME_LOOK *look);
// The system buttons of a title bar CAPTION of a frame of LOOK, by sign
// (0 system menu, 1 minimise, 2 maximise, 3 close), and the room left
// between them for the title: where the frame is painted and hit.
struct ORX_CAPTION_BUTTONS {
  RECT box[4];
  BOOL shown[4];
  int textLeft, textRight;
};
WINBASEAPI void WINAPI OrxCaptionButtons(const struct ORX_FRAME_LOOK *look, const RECT *caption,
                                         struct ORX_CAPTION_BUTTONS *buttons);
// The part (HT*) of a frame of LOOK, WIDTH by HEIGHT, with a menu bar when
// MENU is set, under X, Y of the frame: what WM_NCHITTEST answers, for
// frames that draw their own. A sizing border's corners reach SM_CYCAPTION
// along its sides.
WINBASEAPI UINT WINAPI OrxFrameHitTest(const struct ORX_FRAME_LOOK *look, int width, int height,
                                       BOOL menu, int x, int y);

#define GCLP_HBRBACKGROUND (-10)
// The class brush of the window's class (GCLP_HBRBACKGROUND); 0 with
// ERROR_INVALID_INDEX for another index.
WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrA(HWND window, int index);
}

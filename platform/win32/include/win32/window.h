// Windows and messages: window classes, headless windows (message-only and
// plain ones), per-thread message queues, timers on the drivable clock,
// message boxes and beeps.
//
// Every thread gets a message queue on its first call of a window or
// message function. A window belongs to the thread that created it: its
// procedure runs only on that thread (a SendMessageA from another thread
// waits until the owner takes the message in GetMessageA, PeekMessageA or
// its own SendMessageA). Windows are headless: nothing is shown.
#pragma once

#include "win32/base.h"

typedef WORD ATOM;
typedef struct HMENU__ *HMENU;
typedef struct HICON__ *HICON;
typedef HICON HCURSOR;
typedef struct HBRUSH__ *HBRUSH;

typedef LRESULT(CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT *LPPOINT;

// Half-open: right and bottom are outside.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT *LPRECT;
typedef const RECT *LPCRECT;

struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE *LPSIZE;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  // A key press's character as the screen's keyboard gave it (ORX_KEY_BYTE
  // or ORX_KEY_NO_BYTE): what TranslateMessage makes of the key; 0 for others.
  DWORD lPrivate;
};
typedef MSG *LPMSG;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

// The lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// A resource given by number instead of name.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA

// A class given by atom instead of name.
#define MAKEINTATOM(i) ((LPCSTR)((ULONG_PTR)((WORD)(i))))

#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif
#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif
#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif
#ifndef ERROR_INVALID_ACCEL_HANDLE
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#endif

#define HWND_MESSAGE ((HWND)(intptr_t)-3)
// PostMessageA and SendMessageA (one window after the other, answering 0) to
// every top-level window of this process.
#define HWND_BROADCAST ((HWND)(intptr_t)0xFFFF)
#define CW_USEDEFAULT ((int)0x80000000)

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_DLGFRAME 0x00400000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L

#define CS_DBLCLKS 0x0008
// The class's windows draw their own frame in their client: the core gives
// them no non-client area (the class library's frames).
#define ORX_CS_OWNFRAME 0x01000000

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_WININICHANGE 0x001A
#define WM_HELP 0x0053
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
// wParam: the keys held (low word) and the wheel's turn (high word, signed,
// WHEEL_DELTA a notch, positive away from the user); lParam: the screen point.
#define WM_MOUSEWHEEL 0x020A
// As WM_MOUSEWHEEL for a wheel turned sideways: positive to the right.
#define WM_MOUSEHWHEEL 0x020E
#define WHEEL_DELTA 120
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MOUSELAST 0x0209
#define WM_CAPTURECHANGED 0x0215
// Sent to a window of an inactive top-level window that a button press
// reaches (wParam the top-level window, lParam MAKELPARAM(HTCLIENT, the
// button message)); the answer says whether to activate and whether the
// press is dropped. DefWindowProcA asks the parent of a child first.
#define WM_MOUSEACTIVATE 0x0021
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
// The non-client area of a top-level window: title bar, border and menu bar.
// WM_NCHITTEST answers the part under a screen point (lParam); a press and a
// release there are WM_NCLBUTTONDOWN and WM_NCLBUTTONUP (wParam the part,
// lParam the screen point). DefWindowProcA opens the menu bar's pull-down on a
// press on its item, sends WM_SYSCOMMAND for the system buttons, SC_MOVE for
// a press on the title bar and SC_SIZE for one on a sizing border (the side
// in wParam's low bits, WMSZ_*); a double click on the title bar of a window
// with a maximise button maximises or restores it. The non-client double
// click comes whatever the class style.
#define WM_NCHITTEST 0x0084
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
// DefWindowProcA: SC_CLOSE sends WM_CLOSE, SC_MINIMIZE and SC_MAXIMIZE show
// the window so (SC_MAXIMIZE restores a maximised one), SC_KEYMENU (lParam
// the mnemonic, 0 for F10) opens the menu bar's pull-down. DefWindowProcA
// sends SC_KEYMENU to the top-level window for WM_SYSCHAR and for F10's
// WM_SYSKEYUP. SC_MOVE and SC_SIZE follow the pointer with the mouse captured
// until the button comes up, moving the window by the pointer's travel or
// sizing it from the side named (never below the size its title bar's
// buttons need); Esc puts the window back, Enter ends. Without a display the
// drag also ends when the input queued runs out. SC_MAXIMIZE fills the
// screen, SC_RESTORE gives the rectangle before back.
#define WM_SYSCOMMAND 0x0112
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8
#define SC_KEYMENU 0xF100
// A top-level window that the user's clicks and the screen's focus never
// activate (menu windows).
#define WS_EX_NOACTIVATE 0x08000000L
// A child that lies beneath its siblings (a group box round controls): drawn
// before them and hit by the mouse only where no sibling is.
#define WS_EX_TRANSPARENT 0x00000020L
#define WM_USER 0x0400
#define WM_APP 0x8000
// The class library's deferred event (IWindow::postEvent).
#define WM_ORX_DEFERRED_EVENT 0xFFE0
// Posted by a test driving another process (a system message number, below
// the class library's event ids and WM_USER): the window writes its structure
// dump with items into the file its process's ORX_WINDOW_DUMP names.
#define WM_ORX_DUMP_WINDOW_TREE 0x03FE
// Selects item wParam of a combination box; CB_ERR past the end.
#define CB_SETCURSEL 0x014E
#define CB_ERR (-1)

// WM_ACTIVATE's low word.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE's wParam.
#define SIZE_RESTORED 0

// Key and button flags of the mouse messages' wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

#define MAKELPARAM(low, high) ((LPARAM)(DWORD)(((WORD)(low)) | (((DWORD)(WORD)(high)) << 16)))
#define MAKEWPARAM(low, high) ((WPARAM)(DWORD)(((WORD)(low)) | (((DWORD)(WORD)(high)) << 16)))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Virtual-key codes ('0'-'9' and 'A'-'Z' are their characters).
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_OEM_PLUS 0xBB
#define VK_OEM_MINUS 0xBD

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Timers fire no more often than this (milliseconds).
#define USER_TIMER_MINIMUM 0x0000000A

extern "C" {

WINBASEAPI ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class);
WINBASEAPI ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *window_class);
WINBASEAPI BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE instance);

// PARENT HWND_MESSAGE makes a message-only window; NULL a top-level one.
// Sends WM_NCCREATE and WM_CREATE; NULL when either refuses.
WINBASEAPI HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param)                     \
  CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
// Only the owning thread may destroy a window (ERROR_ACCESS_DENIED).
// Sends WM_DESTROY and WM_NCDESTROY; posted messages and timers of the
// window are dropped.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND window);
WINBASEAPI BOOL WINAPI IsWindow(HWND window);
WINBASEAPI HWND WINAPI GetParent(HWND window);
// Moves a child window under NEW_PARENT, keeping its place in the new
// parent's coordinates; answers the old parent. Only child windows move, and
// never under themselves or one of their children (ERROR_INVALID_PARAMETER).
WINBASEAPI HWND WINAPI SetParent(HWND child, HWND new_parent);
WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD process_id);
// WM_NCCREATE answers TRUE, WM_CLOSE destroys the window, others answer 0.
WINBASEAPI LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
WINBASEAPI LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message,
                                          WPARAM wparam, LPARAM lparam);
// INDEX is a GWLP_ value or a byte offset into the class's window extra
// bytes. Set answers the previous value.
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index);
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
WINBASEAPI LONG WINAPI GetWindowLongA(HWND window, int index);
WINBASEAPI LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);

// Posted messages: FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that
// does not exist (also one already destroyed). A NULL window posts a thread
// message to the caller's own queue.
WINBASEAPI BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has no message queue.
WINBASEAPI BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam,
                                          LPARAM lparam);
// Answers the window procedure's result; 0 when the window is gone (also
// when it is destroyed while the sender waits).
WINBASEAPI LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Waits for a message of WINDOW (NULL: any window or thread message;
// (HWND)-1: thread messages only) in [FIRST, LAST] (both 0: all). Messages
// outside the filter stay queued in order. Answers 0 for WM_QUIT (which
// passes every filter), -1 for an invalid window, non-zero otherwise.
WINBASEAPI BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first, UINT last);
// The same without waiting; FALSE when no message matches.
WINBASEAPI BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
WINBASEAPI LRESULT WINAPI DispatchMessageA(const MSG *message);
// Posts WM_CHAR for the keys that give a character; TRUE when it did.
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG *message);
// WM_QUIT is delivered once the queue holds no other posted message.
WINBASEAPI void WINAPI PostQuitMessage(int exit_code);
// The same name (compared without case) gives the same number, from 0xC000.
WINBASEAPI UINT WINAPI RegisterWindowMessageA(LPCSTR name);
// Test support: waits, without running it, until a message sent from another
// thread to WINDOW waits in its owner's queue. FALSE when the window or its
// queue is gone.
WINBASEAPI BOOL WINAPI OrxWaitForSentMessage(HWND window);

// Timers run on the drivable clock. A NULL window gets a fresh id (answered)
// and a thread timer; otherwise ID is answered. WM_TIMER comes after every
// other posted message, at most one pending per timer; with a TIMERPROC,
// DispatchMessageA calls it instead of the window procedure.
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC procedure);
WINBASEAPI BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// A modal loop (OrxRunModalLoop) over a box window; answered by the modal
// script, else the next scripted answer, else, headless, its default button.
// On a display (the presenter runs) a box no script answers is shown as a
// window of its own and waits for the person's button.
WINBASEAPI int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Recorded in the modal log, never sounded.
WINBASEAPI BOOL WINAPI MessageBeep(UINT type);

// Test control of message boxes and beeps (process-wide).
struct ORX_MESSAGE_BOX_RECORD {
  HWND owner;
  UINT type;
  int answer;
  char text[4096];   // cut to fit, NUL-terminated
  char caption[256]; // the same
};
// Queues ANSWER for the next message box (first in, first out).
WINBASEAPI void WINAPI OrxScriptMessageBoxAnswer(int answer);
WINBASEAPI DWORD WINAPI OrxMessageBoxCount(void);
// Record INDEX (0 = first box shown); FALSE when there is none.
WINBASEAPI BOOL WINAPI OrxGetMessageBoxRecord(DWORD index, ORX_MESSAGE_BOX_RECORD *record);
WINBASEAPI DWORD WINAPI OrxMessageBeepCount(void);
// The type of beep INDEX (0 = first); 0xFFFFFFFF when there is none.
WINBASEAPI UINT WINAPI OrxGetMessageBeep(DWORD index);
// Forgets recorded boxes, beeps, the modal log and the scripted answers left.
WINBASEAPI void WINAPI OrxResetMessageBoxes(void);
}

// Sounds are recorded, never played.
WINBASEAPI BOOL WINAPI Beep(DWORD frequency, DWORD duration);
WINBASEAPI DWORD WINAPI OrxBeepCount(void);
// Beep INDEX (0 = first); FALSE when there is none.
WINBASEAPI BOOL WINAPI OrxGetBeep(DWORD index, DWORD *frequency, DWORD *duration);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_DBCSENABLED 42
// Defaults: a 1024 x 768 screen, caption 19, scroll bars 16, dialog frames 3,
// double-click area 4; no double-byte support; other metrics 0.
WINBASEAPI int WINAPI GetSystemMetrics(int index);

// ---- Window tree, places, states and text ----

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define GW_HWNDNEXT 2
#define GW_OWNER 4
// The first child, and with GW_HWNDNEXT the next sibling, in creation order.
#define GW_CHILD 5

#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

// The lParam of WM_HELP.
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
typedef HELPINFO *LPHELPINFO;

extern "C" {

// A window without a frame: its client area is the whole window. Places of
// child windows are relative to their parent's client area.
// The whole window on the screen, with its non-client area.
WINBASEAPI BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
// The client area, at 0, 0.
WINBASEAPI BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
// The window rectangle whose client is RECT, for a top-level window of STYLE
// (with a menu bar when MENU is set), from the metrics the frame is drawn by.
WINBASEAPI BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
WINBASEAPI BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
WINBASEAPI BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// Both send WM_MOVE and WM_SIZE when the place or the size changes.
WINBASEAPI BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
WINBASEAPI BOOL WINAPI SetWindowPos(HWND window, HWND after, int x, int y, int width, int height,
                                    UINT flags);
// Answers whether the window was visible before; sends WM_SHOWWINDOW on a change.
WINBASEAPI BOOL WINAPI ShowWindow(HWND window, int command);
// Visible when it and every ancestor are.
WINBASEAPI BOOL WINAPI IsWindowVisible(HWND window);

// Placement: the show state (SW_SHOWNORMAL, SW_SHOWMINIMIZED or
// SW_SHOWMAXIMIZED), the rectangle of the normal state and the corners of
// the minimised and maximised states (-1, -1 when unset). ShowWindow
// changes only the visibility; SetWindowPlacement changes the state and
// moves the window (WM_MOVE, WM_SIZE) but not its visibility, except that
// SW_HIDE hides it in the normal state. A maximised window fills its
// parent's client area (the screen at top level); a minimised one lies at
// its minimised corner, or off the screen at -32000, -32000. Moving a
// minimised or maximised window leaves its normal rectangle.
#define SW_MAXIMIZE 3
#define SW_SHOWMINNOACTIVE 7
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002
struct WINDOWPLACEMENT {
  UINT length; // sizeof(WINDOWPLACEMENT), 44
  UINT flags;  // WPF_RESTORETOMAXIMIZED: a restore from minimised maximises
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition; // in the parent's client coordinates
};
typedef WINDOWPLACEMENT *LPWINDOWPLACEMENT;
WINBASEAPI BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT *placement);
// ERROR_INVALID_PARAMETER for a wrong length or a normal rectangle whose
// right or bottom edge lies before its left or top edge, or whose width or
// height does not fit in 32 bits.
WINBASEAPI BOOL WINAPI SetWindowPlacement(HWND window, const WINDOWPLACEMENT *placement);
WINBASEAPI BOOL WINAPI IsIconic(HWND window);
WINBASEAPI BOOL WINAPI IsZoomed(HWND window);
// Answers whether the window was disabled before; sends WM_ENABLE on a
// change. A disabled window gets no input and loses the focus.
WINBASEAPI BOOL WINAPI EnableWindow(HWND window, BOOL enable);
WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND window);
WINBASEAPI BOOL WINAPI IsChild(HWND parent, HWND window);
WINBASEAPI HWND WINAPI GetWindow(HWND window, UINT command);
// The child of PARENT (itself when none) whose rectangle holds POINT, in
// PARENT's client coordinates; NULL when POINT lies outside its client
// area. The newest child first; CWP_ flags pass over hidden, disabled or
// transparent children (ChildWindowFromPoint: none).
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004
WINBASEAPI HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
WINBASEAPI HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);

// Windows of every process of the named-object namespace that runs on this
// window core (message-only windows excluded), in creation order.
typedef BOOL(CALLBACK *WNDENUMPROC)(HWND, LPARAM);
// The top-level windows; stops when CALLBACK answers FALSE (then FALSE).
WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param);
// Every descendant of PARENT, depth first.
WINBASEAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
// The window's class name, cut to SIZE - 1; 0 for no such window.
WINBASEAPI int WINAPI GetClassNameA(HWND window, LPSTR buffer, int size);
WINBASEAPI int WINAPI GetDlgCtrlID(HWND window);
// The child of PARENT with ID; NULL with ERROR_CONTROL_ID_NOT_FOUND.
WINBASEAPI HWND WINAPI GetDlgItem(HWND parent, int id);
// Through WM_SETTEXT and WM_GETTEXT, which DefWindowProcA answers.
WINBASEAPI BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
WINBASEAPI int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size);
WINBASEAPI int WINAPI GetWindowTextLengthA(HWND window);
// The desktop: a window whose rectangle is the configured screen.
WINBASEAPI HWND WINAPI GetDesktopWindow(void);

// Keyboard focus and activation are per thread. SetFocus sends
// WM_KILLFOCUS to the old window and WM_SETFOCUS to the new one (wParam the
// other window) and activates the new window's top-level window (WM_ACTIVATE
// to the window losing and to the one gaining activation). Answers the old
// focus; NULL for a disabled or foreign window.
// A button press on a window of an inactive, enabled top-level window
// activates it when the thread takes the press (WM_MOUSEACTIVATE, then
// WM_ACTIVATE with WA_CLICKACTIVE) unless a menu is open or the mouse is
// captured, and gives the focus back to the window within it that last had
// it (else to the top-level window).
WINBASEAPI HWND WINAPI SetFocus(HWND window);
WINBASEAPI HWND WINAPI GetFocus(void);
WINBASEAPI HWND WINAPI SetActiveWindow(HWND window);
WINBASEAPI HWND WINAPI GetActiveWindow(void);
// Mouse input of the thread goes to WINDOW until ReleaseCapture.
WINBASEAPI HWND WINAPI SetCapture(HWND window);
WINBASEAPI BOOL WINAPI ReleaseCapture(void);
WINBASEAPI HWND WINAPI GetCapture(void);
// The context help id that WM_HELP carries for the window.
WINBASEAPI BOOL WINAPI SetWindowContextHelpId(HWND window, DWORD id);
WINBASEAPI DWORD WINAPI GetWindowContextHelpId(HWND window);

// ---- Invalid areas and WM_PAINT ----

// WM_PAINT comes when no posted message is left, before timers, for each
// window with an invalid area; BeginPaint (drawing library) or
// DefWindowProcA validates it.
WINBASEAPI BOOL WINAPI InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
WINBASEAPI BOOL WINAPI ValidateRect(HWND window, LPCRECT rect);
// The bounding rectangle of the invalid area; FALSE when it is empty.
WINBASEAPI BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Sends WM_PAINT at once when the window has an invalid area.
WINBASEAPI BOOL WINAPI UpdateWindow(HWND window);

// ---- Input ----

// High bit: the key is down; low bit: toggled.
WINBASEAPI SHORT WINAPI GetKeyState(int key);
WINBASEAPI UINT WINAPI GetDoubleClickTime(void);
WINBASEAPI BOOL WINAPI SetDoubleClickTime(UINT milliseconds);

#define ORX_INPUT_MOUSE_MOVE 1
#define ORX_INPUT_BUTTON_DOWN 2
#define ORX_INPUT_BUTTON_UP 3
#define ORX_INPUT_KEY_DOWN 4
#define ORX_INPUT_KEY_UP 5
// The screen gave WINDOW's screen window the focus: its thread activates it
// as a click would (not while a menu is open or the window is disabled, nor
// when the program has made another window active before the thread takes
// the request).
#define ORX_INPUT_ACTIVATE 6
// The mouse wheel turned by KEY (signed: WHEEL_DELTA a notch, positive away
// from the user) over X, Y of WINDOW's client: WM_MOUSEWHEEL to the window
// there (the capture's while one holds it).
#define ORX_INPUT_WHEEL 7
// The window manager's close button of WINDOW's screen window: its thread
// gets WM_SYSCOMMAND SC_CLOSE, as the system menu's Close sends it (nothing
// while the window is disabled).
#define ORX_INPUT_CLOSE 8
// A sideways wheel (or a tilted one) turned by KEY (signed: WHEEL_DELTA a
// notch, positive to the right): WM_MOUSEHWHEEL, as ORX_INPUT_WHEEL sends
// WM_MOUSEWHEEL.
#define ORX_INPUT_HWHEEL 9
// Which of Shift, Control and Alt the screen has down as a key comes (KEY:
// bit 0 Shift, 1 Control, 2 Alt): one held down here that the screen has up
// (its release came while no window had the keys) is let go first, with its
// key-up message.
#define ORX_INPUT_MODIFIERS 10

#define ORX_BUTTON_LEFT 1
#define ORX_BUTTON_RIGHT 2
// A flag in the button field of a key press (apart from the button values,
// which callers may leave there): the screen's repeat of a held key (a press
// without it is a new press, though a release was lost).
#define ORX_KEY_REPEAT 0x100
// Flags in the button field of a key press: the character the screen's
// keyboard layout and input method give, ORX_KEY_CHARACTER with its byte in
// the code page of window texts (ISO 8859-1) in bits 24 to 31 (ORX_KEY_BYTE),
// or ORX_KEY_NO_BYTE when that code page has no byte for it. TranslateMessage
// posts that byte, or beeps and posts nothing; without either it gives the
// character of the key on a US layout.
#define ORX_KEY_CHARACTER 0x10000
#define ORX_KEY_NO_BYTE 0x20000
#define ORX_KEY_BYTE(byte) (ORX_KEY_CHARACTER | ((UINT)(unsigned char)(byte) << 24))

// One event of a user. Mouse events name a window and a point in its client
// area (y from the top); the message goes to the visible, enabled child
// under the point (or to the capturing window). Keys go to the focus window
// of the thread that owns WINDOW (its active window when nothing has the
// focus; WINDOW itself when neither exists).
struct ORX_INPUT {
  DWORD type;
  HWND window;
  LONG x;
  LONG y;
  UINT button;
  UINT key; // virtual-key code
};
// Posts the messages of COUNT events in order; answers the number of events
// that reached a window.
WINBASEAPI UINT WINAPI OrxSendInput(UINT count, const ORX_INPUT *inputs);
// The window manager moved or sized WINDOW's screen window to RECT (on the
// screen): in the order of the input around it, its thread places the window
// there as SetWindowPos does (WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE).
WINBASEAPI BOOL WINAPI OrxScreenPlaced(HWND window, const RECT *rect);
// Asks the display's window manager to minimise the screen window of
// top-level WINDOW; nothing happens without one, nor headless.
WINBASEAPI void WINAPI OrxScreenMinimize(HWND window);

// The input script: a text file of user steps, one a line ('#' starts a
// comment line):
//   click WINDOW [X Y]        left button down and up at X, Y of the window's
//   doubleclick WINDOW [X Y]  client area (its centre when no point is given);
//   rightclick WINDOW [X Y]   doubleclick presses twice
//   key NAME[+NAME...] [N]    keys pressed together, N times: a letter or
//                             digit, F1-F12, RETURN, ESCAPE, TAB, SPACE, BACK,
//                             UP, DOWN, LEFT, RIGHT, HOME, END, PRIOR, NEXT,
//                             INSERT, DELETE, SHIFT, CTRL, ALT (to the focus)
//   type TEXT                 the keys of each character of TEXT (US layout)
//   command WINDOW ID         posts WM_COMMAND ID to the window (a menu item
//                             or button chosen; name the frame for its menu)
//   close WINDOW              posts WM_CLOSE to the window (its close box)
//   wait WINDOW [SECONDS]     holds the steps after it until the window is
//   gone WINDOW [SECONDS]     shown, or no longer shown (30 seconds at most)
//   shown WINDOW [SECONDS]    as wait, but also met by a window shown (or its
//                             text set) since the step before, though gone
//                             again before the thread was idle
//   dump WINDOW FILE          writes the window's tree dump (OrxDumpWindowTree
//                             with items) or its PNG image (saveWindowImage)
//   image WINDOW FILE         to FILE, a relative one beside the script
// WINDOW is a path of steps joined by '/', each #ID (a control id) or "TEXT"
// (a window text; "TEXT*" one that begins with TEXT, "*TEXT" one that ends
// with it); each step is the first visible match (depth first) below the
// one before, the first among the thread's visible top-level windows,
// newest first. A step is played when a thread that shows a window waits in
// GetMessageA with nothing left to do, so it meets what the step before it
// left; a wait and a gone step are looked at again at each such wait, at
// least every 20 ms. The file named by ORX_INPUT_SCRIPT is read at the first
// such wait (and the variable removed, so started programs play none of
// it). A step that cannot be played (no such window, one disabled or
// covered, a wait that timed out, a file not written, a bad line) is
// written to stderr with its line number and ends the process with status
// 125.
// OrxSetInputScript: plays FILE from now on instead (NULL: no script); FALSE
// when FILE cannot be read.
WINBASEAPI BOOL WINAPI OrxSetInputScript(LPCSTR file);
// The steps not yet played.
WINBASEAPI DWORD WINAPI OrxInputScriptSteps(void);
// The writers of the dump and image steps (installed by the class library
// and the drawing library): write WINDOW to PATH, FALSE when they cannot.
typedef BOOL(CALLBACK *ORX_WINDOW_WRITER)(HWND window, LPCSTR path);
#define ORX_SCRIPT_DUMP 0
#define ORX_SCRIPT_IMAGE 1
WINBASEAPI void WINAPI OrxSetInputScriptWriter(DWORD kind, ORX_WINDOW_WRITER writer);

// ---- Accelerators ----

typedef struct HACCEL__ *HACCEL;

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
typedef ACCEL *LPACCEL;

WINBASEAPI HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count);
WINBASEAPI BOOL WINAPI DestroyAcceleratorTable(HACCEL table);
// Copies up to COUNT entries; with a null ENTRIES answers the number held.
WINBASEAPI int WINAPI CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count);
// The ACCELERATORS resource NAME (MAKEINTRESOURCE or text) of the module's
// resource file; NULL with ERROR_RESOURCE_NAME_NOT_FOUND.
WINBASEAPI HACCEL WINAPI LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
// A key message that matches an entry becomes WM_COMMAND (high word 1) sent
// to WINDOW; answers TRUE then. When the window's menu holds the command,
// WM_INITMENU and WM_INITMENUPOPUP of its pop-up come first, and a disabled
// item takes the key without a command. Message-only windows get no
// accelerators.
WINBASEAPI int WINAPI TranslateAcceleratorA(HWND window, HACCEL table, LPMSG message);

// ---- Nested loops and modal loops ----

// GetMessageA for a nested wait: every message but EXCLUDED, in posting
// order; EXCLUDED messages stay queued in order. WM_QUIT ends the wait
// (answers 0) and stays queued, so the outer loop ends as well.
WINBASEAPI BOOL WINAPI OrxGetMessageExcept(LPMSG message, HWND window, UINT excluded);

#define ORX_MODAL_MESSAGE_BOX 1
#define ORX_MODAL_DIALOG 2
#define ORX_MODAL_FILE_DIALOG 3
#define ORX_MODAL_FONT_DIALOG 4

// What a modal loop shows. WINDOW is the box or dialog: WM_COMMAND with an
// id posted or sent to it answers the loop with that id.
struct ORX_MODAL_INFO {
  DWORD kind;
  HWND window;
  HWND owner;
  UINT style;
  LPCSTR text;
  LPCSTR caption;
};
// Runs on the UI thread when a modal loop starts. Answers the loop's answer,
// or ORX_MODAL_PENDING to let the loop run until it is answered.
typedef int(CALLBACK *ORX_MODAL_SCRIPT)(const ORX_MODAL_INFO *info, void *context);
#define ORX_MODAL_PENDING (-0x7FFFFFFF)
// Installs SCRIPT (NULL: none) for every modal loop of the process. Without
// one, a loop takes the answer of its caption in the file named by
// ORX_MODAL_SCRIPT (a line "CAPTION" ANSWER, for every such loop), else the
// next scripted answer (OrxScriptMessageBoxAnswer, or the next line of that
// file), else its default; on a display, a shown box or dialog then waits
// for the person instead. An answer is OK, CANCEL, ABORT, RETRY, IGNORE,
// YES, NO or a number; USER leaves the loop running until it is answered,
// as by the steps of the input script.
WINBASEAPI void WINAPI OrxSetModalScript(ORX_MODAL_SCRIPT script, void *context);
// Answers the modal loop of WINDOW; FALSE when it has none.
WINBASEAPI BOOL WINAPI OrxEndModal(HWND window, int answer);
// The text that goes with an answer (the file or font a script chose): set
// during a loop, read by the loop's caller after it; each loop starts empty.
WINBASEAPI void WINAPI OrxSetModalText(LPCSTR text);
// Copies at most SIZE - 1 characters; answers the text's length.
WINBASEAPI DWORD WINAPI OrxGetModalText(LPSTR buffer, DWORD size);
// Runs a modal loop for INFO (its window made by the caller): the owner is
// disabled, posted messages are dispatched until the loop is answered.
// WM_QUIT ends it with DEFAULT_ANSWER and stays queued. The loop is logged.
WINBASEAPI int WINAPI OrxRunModalLoop(const ORX_MODAL_INFO *info, int default_answer);
// Whether a display shows the top-level windows (the first call may start
// showing them): pop-ups are then windows of their own on the screen.
WINBASEAPI BOOL WINAPI OrxScreenPresent(void);
// With ON, every message box and dialog that opens also writes its text to
// standard error: a box its caption and text, a dialog its title and the
// texts of its static controls. For a program run headless from a terminal.
WINBASEAPI void WINAPI OrxEchoModalText(BOOL on);
// The log of modal loops and beeps, one line each, in order (also appended to
// the file named by ORX_MODAL_LOG): "box<TAB>owner<TAB>style<TAB>answer<TAB>
// caption<TAB>text", "beep<TAB>type"; newlines and tabs as \n and \t.
WINBASEAPI DWORD WINAPI OrxModalLogCount(void);
WINBASEAPI BOOL WINAPI OrxGetModalLogLine(DWORD index, LPSTR buffer, DWORD size);

// ---- Metrics ----

#define SM_CYCAPTION 4
#define SM_CYMENU 15
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVSCROLL 20
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
// The sizing border (WS_THICKFRAME); the fixed one is SM_CXDLGFRAME, the
// thin one (WS_BORDER alone) SM_CXBORDER.
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CMETRICS 100
// Sets metric INDEX for the process (the screen: SM_CXSCREEN, SM_CYSCREEN);
// FALSE for an unknown index.
WINBASEAPI BOOL WINAPI OrxSetSystemMetric(int index, int value);
// Back to the fixed defaults.
WINBASEAPI void WINAPI OrxResetSystemMetrics(void);

// ---- Clipboard ----

#define CF_TEXT 1
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#ifndef ORX_HGLOBAL_DEFINED
#define ORX_HGLOBAL_DEFINED
typedef HANDLE HGLOBAL;
#endif

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL block);
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL block);
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL block);
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL block);
// One clipboard per process, held by one window (or NULL) between
// OpenClipboard and CloseClipboard; a second open fails with
// ERROR_ACCESS_DENIED.
WINBASEAPI BOOL WINAPI OpenClipboard(HWND owner);
WINBASEAPI BOOL WINAPI CloseClipboard(void);
WINBASEAPI BOOL WINAPI EmptyClipboard(void);
// The clipboard takes over DATA (global memory).
WINBASEAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
WINBASEAPI HANDLE WINAPI GetClipboardData(UINT format);
WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format);
}

// ---- Menus ----

#define MF_STRING 0x0000
#define MF_BYCOMMAND 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

extern "C" {

WINBASEAPI HMENU WINAPI CreateMenu(void);
WINBASEAPI HMENU WINAPI CreatePopupMenu(void);
// Destroys the menu and its pop-ups.
WINBASEAPI BOOL WINAPI DestroyMenu(HMENU menu);
// With MF_POPUP, ITEM is the pop-up menu.
WINBASEAPI BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text);
// The MENU resource NAME of the module's resource file; NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND (or ERROR_RESOURCE_DATA_NOT_FOUND).
WINBASEAPI HMENU WINAPI LoadMenuA(HINSTANCE module, LPCSTR name);
// The ICON resource NAME of the module's resource file: of its images the one
// nearest 32 pixels wide. Icons are shared: the same module and name answer
// the same handle for the life of the process. NULL as for LoadMenuA.
// With no module, NAME an IDI_ number: the system icon (32 by 32).
WINBASEAPI HICON WINAPI LoadIconA(HINSTANCE module, LPCSTR name);
// Test support: the size of the icon's image; FALSE for no icon.
WINBASEAPI BOOL WINAPI OrxGetIconSize(HICON icon, int *width, int *height);
// -1 for a menu that does not exist.
WINBASEAPI int WINAPI GetMenuItemCount(HMENU menu);
// 0 for a separator, -1 for a pop-up or a position past the end.
WINBASEAPI UINT WINAPI GetMenuItemID(HMENU menu, int position);
WINBASEAPI HMENU WINAPI GetSubMenu(HMENU menu, int position);
// FLAGS MF_BYPOSITION or MF_BYCOMMAND (searching pop-ups too).
WINBASEAPI int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
// The item's MF_ flags (a pop-up's with its item count in the high byte);
// -1 when there is no such item.
WINBASEAPI UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);

// Pop-up menus have ids too: a POPUP of a MENU resource whose text ends in a
// tab and "#N" gets id N (and the text before the tab). MF_BYCOMMAND finds
// such a pop-up by its id.
// The id of a pop-up menu; 0 when it has none. Set replaces it.
// The default item of MENU (an item's command, or its position with
// BYPOSITION; -1 clears it): a pop-up chosen itself on its parent stands for
// it. FALSE with ERROR_MENU_ITEM_NOT_FOUND for no such plain item.
WINBASEAPI BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// The default item's command (or position); -1 for none.
WINBASEAPI UINT WINAPI GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
WINBASEAPI UINT WINAPI OrxGetMenuId(HMENU menu);
WINBASEAPI BOOL WINAPI OrxSetMenuId(HMENU menu, UINT id);
// Inserts before the item named by POSITION (MF_BYPOSITION or MF_BYCOMMAND);
// a position past the end appends.
WINBASEAPI BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item,
                                   LPCSTR text);
// Removes the item; a pop-up is kept (RemoveMenu) or destroyed (DeleteMenu).
WINBASEAPI BOOL WINAPI RemoveMenu(HMENU menu, UINT item, UINT flags);
WINBASEAPI BOOL WINAPI DeleteMenu(HMENU menu, UINT item, UINT flags);
// ENABLE MF_ENABLED, MF_GRAYED or MF_DISABLED; answers the previous state, -1
// for no such item.
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
WINBASEAPI UINT WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
// CHECK MF_CHECKED or MF_UNCHECKED; answers the previous state, -1 for no
// such item.
WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
// HILITE MF_HILITE or MF_UNHILITE (with MF_BYPOSITION or MF_BYCOMMAND): an
// item of WINDOW's menu bar drawn as open; the bar is drawn again. FALSE for
// no such item.
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
WINBASEAPI BOOL WINAPI HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT hilite);
// The window's menu bar; SetMenu does not destroy the one it replaces.
WINBASEAPI BOOL WINAPI SetMenu(HWND window, HMENU menu);
// Draws the window's menu bar again (after its items changed).
WINBASEAPI BOOL WINAPI DrawMenuBar(HWND window);
WINBASEAPI HMENU WINAPI GetMenu(HWND window);

#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_UNINITMENUPOPUP 0x0125
#define TPM_RETURNCMD 0x0100
#define ORX_MODAL_MENU 5
// Shows the pop-up menu for OWNER: WM_ENTERMENULOOP, WM_INITMENUPOPUP, a
// modal loop (kind ORX_MODAL_MENU, its text the items as "id<TAB>text" lines)
// whose answer is the chosen id (0: none), WM_UNINITMENUPOPUP and
// WM_EXITMENULOOP, in that order. The menu is a window of class "OrxMenu" at
// X, Y on the screen, the loop's window, which takes the keys and the mouse:
// arrows move (into and out of cascades), Enter or a click chooses, Esc or a
// press outside leaves. On a screen the loop waits for the person; headless
// an unscripted menu closes at once. A chosen item that exists and is enabled
// is posted to OWNER as WM_COMMAND, or answered with TPM_RETURNCMD; else 0.
WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved,
                                      HWND owner, const RECT *rect);
// The user opens the pop-up at POSITION of WINDOW's menu bar: WM_INITMENU
// with the bar first, then as TrackPopupMenu, below the item's place; left
// and right arrows open the bar's neighbouring pop-ups. Opened by the mouse:
// no item is highlighted.
WINBASEAPI BOOL WINAPI OrxOpenMenuBarItem(HWND window, int position);
// As OrxOpenMenuBarItem; opened FROM_KEYBOARD (Alt with a mnemonic, F10)
// the pull-down opens with its first enabled item highlighted, as do those
// Left and Right open from it.
WINBASEAPI BOOL WINAPI OrxOpenMenuBarItemFrom(HWND window, int position, BOOL fromKeyboard);
// The places of the items of WINDOW's menu bar (in its coordinates), by
// position, as the window draws them.
WINBASEAPI BOOL WINAPI OrxSetMenuBarPlaces(HWND window, const RECT *places, int count);
}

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

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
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

// A class given by atom instead of name.
#define MAKEINTATOM(i) ((LPCSTR)((ULONG_PTR)((WORD)(i))))

#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#endif

#define HWND_MESSAGE ((HWND)(intptr_t)-3)
// PostMessageA to every top-level window of this process.
#define HWND_BROADCAST ((HWND)(intptr_t)0xFFFF)
#define CW_USEDEFAULT ((int)0x80000000)

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_WININICHANGE 0x001A
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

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
WINBASEAPI HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name,
                                       LPCSTR window_name, DWORD style, int x,
                                       int y, int width, int height,
                                       HWND parent, HMENU menu,
                                       HINSTANCE instance, LPVOID param);
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param) \
  CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
// Only the owning thread may destroy a window (ERROR_ACCESS_DENIED).
// Sends WM_DESTROY and WM_NCDESTROY; posted messages and timers of the
// window are dropped.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND window);
WINBASEAPI BOOL WINAPI IsWindow(HWND window);
WINBASEAPI HWND WINAPI GetParent(HWND window);
WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND window,
                                                 LPDWORD process_id);
// WM_NCCREATE answers TRUE, WM_CLOSE destroys the window, others answer 0.
WINBASEAPI LRESULT WINAPI DefWindowProcA(HWND window, UINT message,
                                         WPARAM wparam, LPARAM lparam);
WINBASEAPI LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window,
                                          UINT message, WPARAM wparam,
                                          LPARAM lparam);
// INDEX is a GWLP_ value or a byte offset into the class's window extra
// bytes. Set answers the previous value.
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index);
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index,
                                             LONG_PTR value);
WINBASEAPI LONG WINAPI GetWindowLongA(HWND window, int index);
WINBASEAPI LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);

// Posted messages: FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that
// does not exist (also one already destroyed). A NULL window posts a thread
// message to the caller's own queue.
WINBASEAPI BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has no message queue.
WINBASEAPI BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message,
                                          WPARAM wparam, LPARAM lparam);
// Answers the window procedure's result; 0 when the window is gone (also
// when it is destroyed while the sender waits).
WINBASEAPI LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam);
// Waits for a message of WINDOW (NULL: any window or thread message;
// (HWND)-1: thread messages only) in [FIRST, LAST] (both 0: all). Messages
// outside the filter stay queued in order. Answers 0 for WM_QUIT (which
// passes every filter), -1 for an invalid window, non-zero otherwise.
WINBASEAPI BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first,
                                   UINT last);
// The same without waiting; FALSE when no message matches.
WINBASEAPI BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first,
                                    UINT last, UINT remove);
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
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse_ms,
                                    TIMERPROC procedure);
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

// Headless: nothing is shown. The box is recorded and answered with the
// next scripted answer, or else with its default button.
WINBASEAPI int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption,
                                  UINT type);
// Recorded, never sounded.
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
WINBASEAPI BOOL WINAPI OrxGetMessageBoxRecord(DWORD index,
                                              ORX_MESSAGE_BOX_RECORD *record);
WINBASEAPI DWORD WINAPI OrxMessageBeepCount(void);
// The type of beep INDEX (0 = first); 0xFFFFFFFF when there is none.
WINBASEAPI UINT WINAPI OrxGetMessageBeep(DWORD index);
// Forgets recorded boxes and beeps and the scripted answers left.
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
// The headless screen is 1024 x 768; no double-byte support; other metrics 0.
WINBASEAPI int WINAPI GetSystemMetrics(int index);

// The window scroll bar, window properties, system cursors, dialog base
// units, the system control classes ("BUTTON", "EDIT", "STATIC", "LISTBOX"), dialogs
// made from DIALOG resources and the file-open common dialog.
//
// The control classes are registered by the class library, whose control
// models they are; a process that does not load it can make no controls.
#pragma once

#include "win32/window.h"

#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

// ---- Window scroll bar ----

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define WM_VSCROLL 0x0115
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

extern "C" {

// A window's scroll bars are state only: they take no room of the client
// area. Shown from creation when the style has WS_VSCROLL (WS_HSCROLL).
WINBASEAPI BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show);
// Answers the previous position; the position is kept within the range.
WINBASEAPI int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw);
WINBASEAPI int WINAPI GetScrollPos(HWND window, int bar);
WINBASEAPI BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
WINBASEAPI BOOL WINAPI GetScrollRange(HWND window, int bar, int *minimum, int *maximum);
// Test support: whether the bar is shown.
WINBASEAPI BOOL WINAPI OrxIsScrollBarShown(HWND window, int bar);

// ---- Properties ----

// FALSE for a window that does not exist; names compare without case.
WINBASEAPI BOOL WINAPI SetPropA(HWND window, LPCSTR name, HANDLE value);
WINBASEAPI HANDLE WINAPI GetPropA(HWND window, LPCSTR name);
// Answers the value removed, NULL when there was none.
WINBASEAPI HANDLE WINAPI RemovePropA(HWND window, LPCSTR name);

// ---- Cursors ----

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)

// The system cursors (MODULE NULL); NULL with ERROR_RESOURCE_NAME_NOT_FOUND
// for others.
WINBASEAPI HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name);
// Answers the previous cursor (of the process; headless, nothing is shown).
WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR cursor);
WINBASEAPI HCURSOR WINAPI GetCursor(void);

// ---- Dialog units ----

// The dialog base units of the system font: horizontal in the low word,
// vertical in the high word; 8 x 16 unless a test sets others.
WINBASEAPI LONG WINAPI GetDialogBaseUnits(void);
WINBASEAPI void WINAPI OrxSetDialogBaseUnits(int horizontal, int vertical);
}

// ---- System control classes ----

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_GROUPBOX 0x00000007L
#define BS_TYPEMASK 0x0000000FL
#define ES_LEFT 0x00000000L
#define ES_AUTOHSCROLL 0x00000080L
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
// An edit field's selection: wParam its start, lParam its end (-1: the end
// of the text).
#define EM_SETSEL 0x00B1
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171

// Notifications carried by WM_COMMAND (high word of wParam; lParam the
// control).
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

// List boxes ("LISTBOX"): one selected item, or with LBS_EXTENDEDSEL any
// number (a click selects one, Ctrl+click turns one over). A click or the
// keys (Up, Down, Page Up, Page Down, Home, End) select and scroll the
// selection into view; with LBS_NOTIFY the parent gets LBN_SELCHANGE when a
// person changes the selection and LBN_DBLCLK for a double click on an
// item. Enter, Escape and Tab go to the dialog.
#define LBS_NOTIFY 0x0001L
#define LBS_EXTENDEDSEL 0x0800L
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185 // wParam TRUE or FALSE, lParam the item
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189 // lParam a buffer of LB_GETTEXTLEN + 1
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_SETTOPINDEX 0x0197
#define LB_ERR (-1)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// Sent to the parent while a button paints: wParam the button's device
// context, lParam the button; the answer is the brush of its background.
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORSTATIC 0x0138

// ---- Dialogs ----

#define WM_INITDIALOG 0x0110
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L

typedef INT_PTR(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);

extern "C" {

// Makes the dialog of the DIALOG resource TEMPLATE of MODULE (controls placed
// in dialog units of GetDialogBaseUnits, the dialog at its template place in
// the owner's coordinates), sends WM_INITDIALOG (lParam PARAM) and runs a
// modal loop (kind ORX_MODAL_DIALOG, text the template id) until EndDialog.
// Enter presses the default push button (IDOK when there is none), Escape
// gives WM_COMMAND IDCANCEL, Tab moves between tab stops (an edit field
// that gets the focus so, or as the first tab stop, has its text selected). A script answer
// other than ORX_MODAL_PENDING is sent to the dialog as WM_COMMAND of that
// id, as a click. Answers EndDialog's result; -1 when the dialog cannot be
// made.
WINBASEAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner,
                                          DLGPROC procedure, LPARAM param);
#define DialogBoxA(module, name, owner, procedure)                                                 \
  DialogBoxParamA(module, name, owner, procedure, 0)
// Ends the modal loop of DIALOG with RESULT; the dialog is destroyed when the
// loop returns.
WINBASEAPI BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
WINBASEAPI BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
WINBASEAPI UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
WINBASEAPI LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam,
                                              LPARAM lparam);

// A control of a dialog made in memory: a system class, its text, style, id
// and place in dialog units.
typedef struct {
  LPCSTR className;
  LPCSTR text;
  DWORD style;
  int id;
  int x, y, cx, cy;
} ORX_DIALOG_ITEM;

// Makes and shows a dialog of COUNT ITEMS (WS_VISIBLE ones shown), titled
// TITLE, CX by CY dialog units, centred over OWNER (the screen without
// one), with PROCEDURE as DialogBoxParamA's and its keys; the focus on the
// first tab stop. The caller runs its modal loop, and destroys it; null
// when it cannot be made.
WINBASEAPI HWND WINAPI OrxCreateDialog(HWND owner, LPCSTR title, int cx, int cy,
                                       const ORX_DIALOG_ITEM *items, int count, DLGPROC procedure,
                                       LPARAM param);
// Whether a modal loop of KIND (ORX_MODAL_) with CAPTION that starts now is
// answered by the person at the display: no script and no scripted answer
// takes it. Such a dialog is made and shown before its loop runs.
WINBASEAPI BOOL WINAPI OrxPersonAnswers(DWORD kind, LPCSTR caption);
}

// ---- File-open common dialog ----

#define OFN_READONLY 0x00000001
#define OFN_HIDEREADONLY 0x00000004
#define OFN_SHOWHELP 0x00000010
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_NONETWORKBUTTON 0x00020000

// The id a script answers for the Help button.
#define pshHelp 0x040E
#define HELPMSGSTRINGA "commdlg_help"
#define FNERR_BUFFERTOOSMALL 0x3003

typedef UINT_PTR(CALLBACK *LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter; // pairs of NUL-ended texts, ended by an empty one
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex; // 1-based, in and out
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle; // the chosen name without its folder
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA *LPOPENFILENAMEA;

extern "C" {

// Headless: a modal loop (kind ORX_MODAL_FILE_DIALOG, its window the dialog,
// caption the title, text the filters as "name<TAB>pattern" lines) whose
// script answers IDOK with the modal text "PATH" or "PATH<TAB>INDEX" (a
// relative path is taken from the current directory), IDCANCEL, or pshHelp
// (the registered "commdlg_help" message is sent to the owner and the loop
// runs again). On OK the chosen file's folder becomes the current directory
// (unless OFN_NOCHANGEDIR), lpstrFile gets the full path and lpstrFileTitle
// the name. With OFN_ENABLEHOOK the hook gets WM_INITDIALOG (lParam the
// structure) when the dialog starts. FALSE on Cancel, or when a name does
// not fit its buffer (CommDlgExtendedError FNERR_BUFFERTOOSMALL), a folder
// does not exist (OFN_PATHMUSTEXIST) or the file does not (OFN_FILEMUSTEXIST).
WINBASEAPI BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA settings);
// The file dialog a person answers on a display, made and shown
// (OrxCreateDialog): the name field, the files of the folder that match the
// type, the folders (".." going up), the types, OK, Cancel and with
// OFN_SHOWHELP Help. It starts in FOLDER (the current one when null or
// empty) with NAME taken from it: a name, a pattern ("*.SLX", which also
// filters the list) or a path ending in one. FILTER is the
// "name\0patterns\0...\0" list of the types, FILTERINDEX (from 1) the one
// shown first. A double click on a folder enters it, on a file chooses it;
// OK or Enter enters the folder selected, chooses the files selected or
// takes the name field: a folder is entered, a pattern filters, a name is
// chosen (with OFN_FILEMUSTEXIST or OFN_PATHMUSTEXIST only one that
// exists; otherwise the dialog tells why and stays). With
// OFN_ALLOWMULTISELECT several files may be selected. Choosing sets the
// modal text to the full paths, one a line, followed with FILTER by a tab
// and the type's index, and ends the loop with IDOK; Cancel (Escape) and
// Help end it with their ids. A folder that cannot be read is told in the
// dialog.
WINBASEAPI HWND WINAPI OrxCreateFileDialog(HWND owner, LPCSTR title, LPCSTR folder, LPCSTR name,
                                           LPCSTR filter, DWORD filterIndex, DWORD flags);
WINBASEAPI DWORD WINAPI CommDlgExtendedError(void);
}

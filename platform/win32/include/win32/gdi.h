// Drawing: device contexts, brushes, pens, fonts and text painted into a
// per-window image (libwin32gdi). Colours are r | g << 8 | b << 16.
// Fonts come from the DejaVu files of fonts-dejavu-core at 96 dpi: fixed
// faces ("Courier" and the like) map to DejaVu Sans Mono, the rest to
// DejaVu Sans. Text is drawn without anti-aliasing.
#pragma once

#include "win32/window.h"
#include "win32/window_hooks.h"

typedef DWORD COLORREF;
typedef struct HDC__ *HDC;
typedef void *HGDIOBJ; // any GDI object converts to it
typedef struct HPEN__ *HPEN;
typedef struct HFONT__ *HFONT;
typedef struct HBITMAP__ *HBITMAP;

#define RGB(r, g, b)                                                                               \
  ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | ((DWORD)((BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT *LPPAINTSTRUCT;

#define LF_FACESIZE 32
struct LOGFONTA {
  LONG lfHeight; // < 0: character height in pixels; > 0: cell height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA *LPTEXTMETRICA;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define PS_SOLID 0
#define PS_NULL 5

#define TRANSPARENT 1
#define OPAQUE 2

#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_MODERN 0x30
// Set in tmPitchAndFamily for a font that is NOT of fixed pitch.
#define TMPF_FIXED_PITCH 0x01

// System colours (the classic scheme, fixed). A class brush may be given
// as COLOR_x + 1.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

extern "C" {

// The invalid area becomes the paint rectangle (drawing is clipped to it)
// and is validated. When it asks for an erase, WM_ERASEBKGND is sent with the
// device context first (DefWindowProcA fills the area with the class
// brush); fErase is TRUE when the window did not erase.
WINBASEAPI HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
WINBASEAPI BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint);
WINBASEAPI HDC WINAPI GetDC(HWND window);
WINBASEAPI int WINAPI ReleaseDC(HWND window, HDC dc);

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
WINBASEAPI HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
WINBASEAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA *font);
WINBASEAPI HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation,
                                    int weight, DWORD italic, DWORD underline, DWORD strike_out,
                                    DWORD char_set, DWORD out_precision, DWORD clip_precision,
                                    DWORD quality, DWORD pitch_and_family, LPCSTR face);
WINBASEAPI HGDIOBJ WINAPI GetStockObject(int index);
// Answers the object of the same kind selected before.
WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
// FALSE for a stock object or one that does not exist.
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ object);

// The BITMAP resource NAME of the module's resource file; NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND (ERROR_RESOURCE_DATA_NOT_FOUND when it cannot
// be read).
WINBASEAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE module, LPCSTR name);
// For a bitmap: fills a BITMAP (32 bits a pixel, no bits pointer); for a
// font: the LOGFONTA it was made from; answers the bytes written, 0 for
// another object.
WINBASEAPI int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer);

// Draws BITMAP with its top left at X, Y, clipped to the context; FALSE for
// a context or bitmap that does not exist.
WINBASEAPI BOOL WINAPI OrxDrawBitmap(HDC dc, int x, int y, HBITMAP bitmap);

// Draws ICON with its top left at X, Y, scaled to WIDTH by HEIGHT (0: its
// own size), its transparent pixels left as they are; STEP and BRUSH are
// not used, FLAGS DI_NORMAL. FALSE for a context or icon that does not
// exist.
#define DI_NORMAL 0x0003
WINBASEAPI BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height,
                                  UINT step, HBRUSH brush, UINT flags);

// Parts of the standard controls, drawn by the style engine in the system
// colours; the control draws its own background first and its text after.
#define ORX_PART_PUSH_BUTTON 1  // the button's face and edge
#define ORX_PART_CHECK_BOX 2    // the box and its mark
#define ORX_PART_RADIO_BUTTON 3 // the circle and its dot
#define ORX_PART_ENTRY_FIELD 4  // the field's frame
#define ORX_PART_SCROLL_BOX 5   // a scroll bar's box
#define ORX_PART_ARROW_UP 6     // a scroll bar's arrow buttons
#define ORX_PART_ARROW_DOWN 7
#define ORX_PART_ARROW_LEFT 8
#define ORX_PART_ARROW_RIGHT 9
#define ORX_PART_PANEL 10     // the frame of a list box, multi-line entry or container
#define ORX_PART_ITEM 11      // a list item's background, selected with ORX_PART_CHECKED
#define ORX_PART_FOCUS 12     // the focus rectangle of the cursored item
#define ORX_PART_COMBO_BOX 13 // a combination box's frame and drop-down button
#define ORX_PART_SPIN_BOX 14  // a spin field's frame and its up and down buttons
#define ORX_PART_TAB 15       // a notebook's tab, the top page's with ORX_PART_CHECKED
#define ORX_PART_TAB_PAGE 16  // the frame round a notebook's page
#define ORX_PART_HEADER 17    // a column heading's section
#define ORX_PART_DISABLED 0x01
#define ORX_PART_FOCUSED 0x02
#define ORX_PART_PRESSED 0x04
#define ORX_PART_CHECKED 0x08
#define ORX_PART_DEFAULT 0x10
#define ORX_PART_NO_UP 0x20      // a spin field at the top of its range
#define ORX_PART_NO_DOWN 0x40    // a spin field at the bottom of its range
#define ORX_PART_UP_PRESSED 0x80 // a spin field's up button held down
#define ORX_PART_DOWN_PRESSED 0x100
// ORX_PART_PRESSED on a combination box: its drop-down button held down or
// its list open.
// Draws PART in the state FLAGS over RECT, clipped to the context; FALSE for
// a context that does not exist or an unknown part.
WINBASEAPI BOOL WINAPI OrxDrawControlPart(HDC dc, const RECT *rect, UINT part, UINT flags);
// The area inside PART drawn over RECT where its control shows its text (the
// part less its frame and buttons) into CONTENT; FALSE for an unknown part
// or an empty RECT.
WINBASEAPI BOOL WINAPI OrxControlPartContent(const RECT *rect, UINT part, RECT *content);
// The buttons of a part drawn over RECT, where a click presses them.
#define ORX_AREA_UP 1        // a spin field's up button
#define ORX_AREA_DOWN 2      // a spin field's down button
#define ORX_AREA_DROP_DOWN 3 // a combination box's drop-down button
// AREA of PART drawn over RECT into RESULT; FALSE for an area the part does
// not have or an empty RECT.
WINBASEAPI BOOL WINAPI OrxControlPartArea(const RECT *rect, UINT part, UINT area, RECT *result);

// 0 for an unknown index.
WINBASEAPI DWORD WINAPI GetSysColor(int index);
// A brush of the system colour that is never deleted; NULL for an unknown
// index.
WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int index);

// Each answers the previous setting.
WINBASEAPI COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
WINBASEAPI COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
WINBASEAPI int WINAPI SetBkMode(HDC dc, int mode);

// Fills [left, right) x [top, bottom).
WINBASEAPI int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush);
WINBASEAPI BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Draws with the selected pen up to, not including, the end point.
WINBASEAPI BOOL WINAPI LineTo(HDC dc, int x, int y);
// X, Y: the top left of the text's cell; an opaque background fills the cell.
WINBASEAPI BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
// Answers the height of the text; -1 for LENGTH means up to the NUL.
WINBASEAPI int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
// TEXT as DrawTextA shows it without DT_NOPREFIX ("&x" shows x, "&&" shows
// "&") into PLAIN (SIZE bytes with its end); answers the index in PLAIN of the
// first mnemonic, -1 when there is none.
WINBASEAPI int WINAPI OrxStripMnemonic(LPCSTR text, LPSTR plain, int size);

// ORX_FRAME_LOOK and OrxWindowFrameLook: win32/window_hooks.h.
// Where they lie in a window WIDTH wide, with a menu bar when MENU is set:
// the border's thickness, the title bar and the menu bar (empty when absent).
WINBASEAPI void WINAPI OrxFrameParts(const struct ORX_FRAME_LOOK *look, int width, BOOL menu,
                                     int *border, LPRECT caption, LPRECT menuBar);
// Paints the border, title bar and menu bar (GetMenu) of WINDOW, WIDTH by
// HEIGHT, into DC at its origin.
WINBASEAPI void WINAPI OrxPaintFrame(HDC dc, HWND window, const struct ORX_FRAME_LOOK *look,
                                     int width, int height);
// The rectangles of the items of the menu bar BAR laid out in STRIP, into
// ITEMS (COUNT of them at most); answers the number of items.
WINBASEAPI int WINAPI OrxMenuBarItems(HMENU bar, const RECT *strip, LPRECT items, int count);
// The position of the item of BAR whose mnemonic is KEY (a letter or digit,
// either case), or -1.
WINBASEAPI int WINAPI OrxMenuBarMnemonicItem(HMENU bar, char key);
// TEXT with "&x" marks in R in the menu font, left aligned and centred
// vertically, the mnemonic underlined.
WINBASEAPI void WINAPI OrxDrawMnemonicText(HDC dc, const RECT *r, LPCSTR text, COLORREF colour);
// The same in the font selected into DC, placed in R by FORMAT (DT_LEFT,
// DT_CENTER or DT_RIGHT with DT_TOP, DT_VCENTER or DT_BOTTOM), transparent.
WINBASEAPI void WINAPI OrxDrawMnemonicTextEx(HDC dc, const RECT *r, LPCSTR text, COLORREF colour,
                                             UINT format);
WINBASEAPI BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
WINBASEAPI BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
// The face of the selected font: the name asked for when the table knows
// it, else the substitute's name.
WINBASEAPI int WINAPI GetTextFaceA(HDC dc, int size, LPSTR face);

// Moves the client area's image by DX, DY (within RECT when given) and
// invalidates exactly the uncovered part.
WINBASEAPI BOOL WINAPI ScrollWindow(HWND window, int dx, int dy, const RECT *rect,
                                    const RECT *clip);

// Writes the window's image, with its visible children drawn over it, as a
// PNG; FALSE when the window does not exist or the file cannot be written.
WINBASEAPI BOOL WINAPI saveWindowImage(HWND window, LPCSTR path);

// The window of a message box as a person sees it on a display: its title
// bar with CAPTION, TEXT and the buttons of TYPE, the default button
// focused. Made and shown whether or not a display shows it, so that its
// image can be saved headless (saveWindowImage) once its paint messages are
// dispatched; a button answers a modal loop over it (OrxEndModal). The
// caller destroys it; null when it cannot be made.
WINBASEAPI HWND WINAPI OrxCreateMessageBoxWindow(HWND owner, LPCSTR text, LPCSTR caption,
                                                 UINT type);
}
#include "win32/gdi_memory.h"

// A message box shown on the display: a window of its own with the text and
// the buttons of its type, centred over its owner (the screen without one).
// The focus starts on the default button; Tab, Shift+Tab and the arrows move
// it, Enter and Space press the focused button, Escape (and the close
// request) answer Cancel where the box has one (OK alone: OK), and a
// button's mnemonic letter presses it. A pressed button answers the box's
// modal loop.
#include "gdi/presenter.h"
#include "gdi_state.h"

#include "win32/gdi.h"
#include "win32/window_controls.h"
#include "win32/window_hooks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Builds the box as a popup with one child window per button and returns its handle once it is
// shown, without waiting for an answer. From then on the two window procedures do the work: mouse,
// key and close messages are turned into a button id, which leaves through OrxEndModal. What they
// need between messages is read back from the windows themselves: the text and the default mark
// from properties, the answers from control ids, the pressed state from the mouse capture. Layout
// and painting share the same margins and frame arithmetic, so a change to one has to be made in
// the other.
constexpr const char *kBoxClass = "OrxScreenMessageBox";
constexpr const char *kButtonClass = "OrxScreenBoxButton";
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMinimumWidth = 180;
// The default button keeps this property; the box its text (owned).
constexpr const char *kDefaultMark = "OrxDefaultButton";
constexpr const char *kTextProperty = "OrxBoxText";

struct ButtonText {
  int id;
  const char *text;
};

// Masks off the icon and default-button bits, so MB_YESNO | MB_DEFBUTTON2 (0x104) is looked up as
// 4 and gives Yes, No. An unknown type falls back to OK; the row is therefore never empty, which
// make_box relies on when it indexes it.
std::vector<ButtonText> buttons_of(UINT type) {
  static const ButtonText ok{IDOK, "OK"}, cancel{IDCANCEL, "Cancel"}, abort{IDABORT, "&Abort"},
      retry{IDRETRY, "&Retry"}, ignore{IDIGNORE, "&Ignore"}, yes{IDYES, "&Yes"}, no{IDNO, "&No"};
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL:
    return {ok, cancel};
  case MB_ABORTRETRYIGNORE:
    return {abort, retry, ignore};
  case MB_YESNOCANCEL:
    return {yes, no, cancel};
  case MB_YESNO:
    return {yes, no};
  case MB_RETRYCANCEL:
    return {retry, cancel};
  default:
    return {ok};
  }
}

// The box's buttons, left to right.
std::vector<HWND> buttons(HWND box) {
  // The order is that of the sibling chain, not of the x positions, and move_focus steps through
  // it as it stands. Children of another class are skipped.
  std::vector<HWND> list;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::strcmp(name, kButtonClass) == 0)
      list.push_back(child);
  }
  return list;
}

// BUTTON must be a direct child of the box, since its control id is the answer handed to the
// parent's modal loop.
void press(HWND button) {
  HWND box = GetParent(button);
  OrxEndModal(box, GetDlgCtrlID(button));
}

// The answer of Escape and of the close request; 0 when the box takes none.
int cancel_answer(HWND box) {
  // Yes/No and Abort/Retry/Ignore give 0, and both callers then leave the box open. The button ids
  // are all nonzero, so 0 can't be mistaken for an answer.
  const std::vector<HWND> list = buttons(box);
  for (HWND button : list)
    if (GetDlgCtrlID(button) == IDCANCEL)
      return IDCANCEL;
  return list.size() == 1 && GetDlgCtrlID(list.front()) == IDOK ? IDOK : 0;
}

void move_focus(HWND button, bool backwards) {
  const std::vector<HWND> list = buttons(GetParent(button));
  const auto at = std::find(list.begin(), list.end(), button);
  // Past this check the list holds at least one button, so the modulo below never divides by zero.
  if (at == list.end())
    return;
  const size_t index = static_cast<size_t>(at - list.begin());
  // Wraps at both ends. The size is added before 1 is taken off because the index is unsigned:
  // from button 0 of 3 backwards, (0 + 3 - 1) % 3 = 2.
  const size_t next =
      backwards ? (index + list.size() - 1) % list.size() : (index + 1) % list.size();
  SetFocus(list[next]);
}

// The button whose text marks CHARACTER with '&'.
HWND button_of_mnemonic(HWND box, char character) {
  // The cast keeps characters above 127 from reaching toupper as negative values, for which it is
  // undefined. Both sides are raised to upper case, so 'y' and 'Y' both find "&Yes"; "OK" and
  // "Cancel" carry no mark and never match.
  const int wanted = std::toupper(static_cast<unsigned char>(character));
  for (HWND button : buttons(box)) {
    char text[64] = {};
    GetWindowTextA(button, text, sizeof text);
    const char *mark = std::strchr(text, '&');
    if (mark && mark[1] && std::toupper(static_cast<unsigned char>(mark[1])) == wanted)
      return button;
  }
  return nullptr;
}

// RIGHT and BOTTOM are exclusive, as in FillRect, so a one-pixel line needs a difference of 1.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The box's frame: a border, and a title bar with the caption and a close
// button.
struct Frame {
  int border;
  RECT caption;
  RECT close;
};

// Sizing, painting and the close button's hit test all call this, which keeps them in agreement.
// With a border of 3, a caption height of 18 and WIDTH 200, the caption is 3,3 to 197,21 and the
// close button a square of 14 from 181,5 to 195,19.
Frame frame_of(int width) {
  Frame f;
  f.border = GetSystemMetrics(SM_CXDLGFRAME);
  f.caption = RECT{f.border, f.border, width - f.border, f.border + GetSystemMetrics(SM_CYCAPTION)};
  const int size = f.caption.bottom - f.caption.top - 4;
  f.close = RECT{f.caption.right - 2 - size, f.caption.top + 2, f.caption.right - 2,
                 f.caption.top + 2 + size};
  return f;
}

// Created on the first call and then shared by every box, so callers select it out again but must
// not delete it.
HFONT caption_font() {
  static HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  return font;
}

void paint_frame(HDC dc, HWND box, int width, int height) {
  const Frame f = frame_of(width);
  const COLORREF face = GetSysColor(COLOR_BTNFACE), edge = GetSysColor(COLOR_WINDOWFRAME);
  // The face bands go first; the one-pixel outline is drawn over their outer edge and would vanish
  // in the reverse order.
  fill(dc, 0, 0, width, f.border, face);
  fill(dc, 0, height - f.border, width, height, face);
  fill(dc, 0, 0, f.border, height, face);
  fill(dc, width - f.border, 0, width, height, face);
  fill(dc, 0, 0, width, 1, edge);
  fill(dc, 0, height - 1, width, height, edge);
  fill(dc, 0, 0, 1, height, edge);
  fill(dc, width - 1, 0, width, height, edge);
  fill(dc, f.caption.left, f.caption.top, f.caption.right, f.caption.bottom,
       GetSysColor(COLOR_ACTIVECAPTION));
  OrxDrawControlPart(dc, &f.close, ORX_PART_PUSH_BUTTON, 0);
  // The close button's cross: two diagonals, two pixels thick.
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  const int w = f.close.right - f.close.left, x = f.close.left, y = f.close.top;
  // Each pass draws one row of both strokes. The count of w - 8 leaves four rows free above and
  // below: for w = 14, rows 4 to 9.
  for (int i = 0; i < w - 8; ++i) {
    fill(dc, x + 4 + i, y + 4 + i, x + 6 + i, y + 5 + i, ink);
    fill(dc, x + w - 6 - i, y + 4 + i, x + w - 4 - i, y + 5 + i, ink);
  }
  char title[256] = {};
  GetWindowTextA(box, title, sizeof title);
  // Stops four pixels short of the close button so that a long title is clipped before it.
  // DT_NOPREFIX below shows an '&' in the caption as it is.
  RECT text{f.caption.left + 4, f.caption.top, f.close.left - 4, f.caption.bottom};
  HGDIOBJ old = SelectObject(dc, caption_font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  DrawTextA(dc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

// The button's face in the style of push buttons, its text with the
// mnemonic underlined.
void paint_button(HWND button) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(button, &ps);
  RECT r;
  GetClientRect(button, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  UINT flags = 0;
  if (GetFocus() == button)
    flags |= ORX_PART_FOCUSED;
  // The focused button gets the default look because Enter presses it; the marked one keeps that
  // look even when the focus is elsewhere.
  if (GetPropA(button, kDefaultMark) || GetFocus() == button)
    flags |= ORX_PART_DEFAULT;
  // The capture lasts from button down to button up, so the button stays drawn as pressed while
  // the mouse is dragged off it.
  if (GetCapture() == button)
    flags |= ORX_PART_PRESSED;
  OrxDrawControlPart(dc, &r, ORX_PART_PUSH_BUTTON, flags);
  char text[64] = {};
  GetWindowTextA(button, text, sizeof text);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  SetTextColor(dc, ink);
  DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  size_t mnemonic;
  const std::string shown =
      win32::gdi::shown_text(text, static_cast<int>(std::strlen(text)), 0, &mnemonic);
  // The underline is placed by measuring, so the text's font must still be selected in the DC
  // here.
  if (mnemonic != std::string::npos) {
    SIZE all{}, before{}, letter{};
    GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &all);
    GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(mnemonic), &before);
    GetTextExtentPoint32A(dc, shown.c_str() + mnemonic, 1, &letter);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // Repeats the centring of DT_CENTER and DT_VCENTER. For a 75 by 23 button with text 25 wide
    // and 13 high whose first letter is marked, x = 50 / 2 + 0 = 25 and y = 10 / 2 + 13 - 1 = 17,
    // the last row of the text's cell.
    const int x = r.left + (r.right - r.left - all.cx) / 2 + before.cx;
    const int y = r.top + (r.bottom - r.top - metrics.tmHeight) / 2 + metrics.tmHeight - 1;
    fill(dc, x, y, x + letter.cx, y + 1, ink);
  }
  EndPaint(button, &ps);
}

LRESULT CALLBACK button_procedure(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_PAINT:
    paint_button(button);
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    // Both the focus and the default look depend on the focus, so the button losing it and the one
    // gaining it each repaint.
    InvalidateRect(button, nullptr, TRUE);
    return 0;
  case WM_LBUTTONDOWN:
    SetFocus(button);
    SetCapture(button);
    InvalidateRect(button, nullptr, TRUE);
    return 0;
  case WM_LBUTTONUP: {
    // Without the capture the press didn't start on this button, and the release is ignored.
    if (GetCapture() != button)
      return 0;
    ReleaseCapture();
    InvalidateRect(button, nullptr, TRUE);
    RECT r;
    GetClientRect(button, &r);
    // The coordinates are signed: with the mouse captured, a release left of or above the button
    // arrives as a negative value and fails the test below, which cancels the press.
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom)
      press(button);
    return 0;
  }
  case WM_KEYDOWN:
    switch (wparam) {
    case VK_TAB:
      move_focus(button, GetKeyState(VK_SHIFT) < 0);
      return 0;
    case VK_LEFT:
    case VK_UP:
      move_focus(button, true);
      return 0;
    case VK_RIGHT:
    case VK_DOWN:
      move_focus(button, false);
      return 0;
    case VK_RETURN:
    case VK_SPACE:
      press(button);
      return 0;
    case VK_ESCAPE:
      if (const int answer = cancel_answer(GetParent(button)))
        OrxEndModal(GetParent(button), answer);
      return 0;
    default:
      return 0;
    }
  case WM_CHAR:
  case WM_SYSCHAR:
    // WM_CHAR brings the plain letter and WM_SYSCHAR the one typed with Alt; both press the button
    // at once, wherever the focus is.
    if (HWND target = button_of_mnemonic(GetParent(button), static_cast<char>(wparam)))
      press(target);
    return 0;
  default:
    return DefWindowProcA(button, message, wparam, lparam);
  }
}

LRESULT CALLBACK box_procedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(box, &ps);
    RECT r;
    GetClientRect(box, &r);
    paint_frame(dc, box, r.right, r.bottom);
    r.left += kMargin;
    // Has to come before r.right is reduced, because frame_of takes the full width.
    r.top = frame_of(r.right).caption.bottom + kMargin;
    r.right -= kMargin;
    // Leaves out the button row with a margin above and below it. This mirrors the height chosen
    // in make_box, so the text gets just the height that was measured.
    r.bottom -= 2 * kMargin + kButtonHeight;
    // The property is attached only after the window has been created, so a paint before that
    // finds null.
    const auto *text = reinterpret_cast<const std::string *>(GetPropA(box, kTextProperty));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (text)
      DrawTextA(dc, text->c_str(), -1, &r, DT_LEFT | DT_NOPREFIX);
    EndPaint(box, &ps);
    return 0;
  }
  case WM_SETFOCUS:
    // The focus belongs to a button.
    if (const std::vector<HWND> list = buttons(box); !list.empty())
      SetFocus(list.front());
    return 0;
  case WM_LBUTTONUP: {
    RECT r;
    GetClientRect(box, &r);
    const RECT close = frame_of(r.right).close;
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // The close button goes through WM_CLOSE, so it follows the same rule as any other close
    // request and does nothing where no cancel answer exists.
    if (at.x >= close.left && at.x < close.right && at.y >= close.top && at.y < close.bottom)
      PostMessageA(box, WM_CLOSE, 0, 0);
    return 0;
  }
  case WM_CLOSE:
    if (const int answer = cancel_answer(box))
      OrxEndModal(box, answer);
    return 0;
  case WM_COMMAND:
    OrxEndModal(box, LOWORD(wparam));
    return 0;
  case WM_NCDESTROY:
    // The box owns the string. It is freed at the window's last message, when no paint can read it
    // any more; if the property was never set, the delete gets null and does nothing.
    delete reinterpret_cast<std::string *>(RemovePropA(box, kTextProperty));
    return DefWindowProcA(box, message, wparam, lparam);
  default:
    return DefWindowProcA(box, message, wparam, lparam);
  }
}

void register_classes() {
  static std::once_flag once;
  // Both classes must exist before make_box creates its windows; call_once also makes a second
  // thread wait until the first has registered them.
  std::call_once(once, [] {
    WNDCLASSA box{};
    box.lpfnWndProc = box_procedure;
    box.lpszClassName = kBoxClass;
    // The box draws its own title bar.
    box.style = ORX_CS_OWNFRAME;
    box.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&box);
    WNDCLASSA button{};
    button.lpfnWndProc = button_procedure;
    button.lpszClassName = kButtonClass;
    RegisterClassA(&button);
  });
}

// The text's extent in the box's font.
SIZE text_extent(const char *text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, 0, 0};
  // The font and the layout flags must match those of the box's WM_PAINT. There is no word
  // wrapping, so the longest line of the text sets the width.
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_LEFT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

HWND make_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  register_classes();
  const std::vector<ButtonText> row = buttons_of(type);
  const SIZE extent = text_extent(text);
  const int count = static_cast<int>(row.size());
  // Three buttons take 3 * 75 + 2 * 6 = 237; with text 100 wide, the box becomes max(180, 100,
  // 237) + 24 = 261.
  const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  const int width = std::max({kMinimumWidth, static_cast<int>(extent.cx), rowWidth}) + 2 * kMargin;
  const int height =
      static_cast<int>(frame_of(width).caption.bottom + extent.cy) + 3 * kMargin + kButtonHeight;
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // A hidden owner counts as none, and the box is centred on the screen.
  if (owner && IsWindowVisible(owner))
    GetWindowRect(owner, &over);
  // Clamped at 0 so the left edge stays on the screen when the box is wider than its owner or the
  // owner lies partly outside. An owner from 100 to 300 and a box of 261 give 100 - 30 = 70.
  const int x = std::max<LONG>(0, over.left + (over.right - over.left - width) / 2);
  const int y = std::max<LONG>(0, over.top + (over.bottom - over.top - height) / 2);
  HWND box = CreateWindowExA(0, kBoxClass, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width,
                             height, owner, nullptr, nullptr, nullptr);
  if (!box)
    return nullptr;
  SetPropA(box, kTextProperty, reinterpret_cast<HANDLE>(new std::string(text)));
  // MB_DEFBUTTON2 (0x100) becomes index 1. An index past the row, such as MB_DEFBUTTON3 with OK
  // and Cancel, falls back to the first button.
  size_t focused = (type & MB_DEFMASK) >> 8;
  if (focused >= row.size())
    focused = 0;
  int left = (width - rowWidth) / 2;
  std::vector<HWND> made;
  for (size_t i = 0; i < row.size(); ++i) {
    HWND button = CreateWindowExA(
        0, kButtonClass, row[i].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, left,
        height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, box,
        reinterpret_cast<HMENU>(static_cast<uintptr_t>(row[i].id)), nullptr, nullptr);
    if (button && i == focused)
      SetPropA(button, kDefaultMark, reinterpret_cast<HANDLE>(1));
    // A button that couldn't be created is stored as null too, so that the indices of this list
    // and of the row stay the same.
    made.push_back(button);
    left += kButtonWidth + kButtonGap;
  }
  // The box is created without WS_VISIBLE and shown only now, when its text and buttons are in
  // place.
  ShowWindow(box, SW_SHOW);
  SetActiveWindow(box);
  // Comes last because a focus landing on the box itself is passed to the first button, which need
  // not be the default one.
  if (made[focused])
    SetFocus(made[focused]);
  return box;
}

} // namespace

namespace win32::gdi {

// Null means that no presenter is active or that the box couldn't be created.
HWND WINAPI presenter_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!presenter_active())
    return nullptr;
  return OrxCreateMessageBoxWindow(owner, text, caption, type);
}

} // namespace win32::gdi

extern "C" HWND WINAPI OrxCreateMessageBoxWindow(HWND owner, LPCSTR text, LPCSTR caption,
                                                 UINT type) {
  // Null strings become empty ones here, because make_box builds a std::string from the text and
  // that must not be given null.
  return make_box(owner, text ? text : "", caption ? caption : "", type);
}

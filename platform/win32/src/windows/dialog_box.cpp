// Modal dialogs made from DIALOG resources: the template reader, the dialog
// window with its keys, and the modal loop.
#include "resources/resource_file.h"
#include "win32/gdi.h"
#include "win32/window_controls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kDialogType = 5;
constexpr const char *kDialogClass = "OrxDialogWindow";
// Marks dialog windows for their controls' Enter, Escape and Tab.
constexpr const char *kDialogMark = "OrxDialogWindow";
// The loop ended by WM_QUIT (no script answers it).
constexpr int kNoAnswer = ORX_MODAL_PENDING;

struct Item {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::string className; // or "#atom"
  std::string text;
};

struct Template {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string title;
  std::vector<Item> items;
};

// What the key handling needs to know of a control once the template is gone. The style is the one
// the template gave, so default_button goes by the button type at creation, while tab_stops asks
// the window for its present style.
struct Control {
  HWND window;
  bool button;
  DWORD style;
};

// Kept for one dialog window from its WM_NCCREATE to its WM_NCDESTROY. EndDialog writes the end
// and the result here and the loop in DialogBoxParamA reads them, so the full INT_PTR result
// survives although OrxEndModal takes only an int.
struct DialogState {
  DLGPROC procedure = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  std::vector<Control> controls; // in template order
};

// Guards the map and the states in it. It is not recursive, so it must be released before a dialog
// procedure runs, as that procedure may call EndDialog, which locks it again.
std::mutex dialogs_lock;
std::map<HWND, DialogState> &dialogs() {
  static std::map<HWND, DialogState> list;
  return list;
}
// Carries the procedure from create_dialog to the window procedure, which has no state for the new
// window until WM_NCCREATE arrives. Being per thread, it keeps dialogs made at the same time on
// two threads apart.
thread_local DLGPROC creating = nullptr;

// A name or ordinal of a template; false past the end.
bool read_name(const std::string &b, size_t &at, std::string &name) {
  if (at + 2 > b.size())
    return false;
  const uint16_t first = win32::res::le16(b, at);
  // 0xFFFF marks an ordinal in the next word instead of characters. The words FFFF 0080 become
  // "#128", the form that system_class looks for, and take four bytes.
  if (first == 0xFFFF) {
    if (at + 4 > b.size())
      return false;
    const uint16_t number = win32::res::le16(b, at + 2);
    name = "#" + std::to_string(number);
    at += 4;
    return true;
  }
  name.clear();
  for (;;) {
    if (at + 2 > b.size())
      return false;
    const uint16_t c = win32::res::le16(b, at);
    at += 2;
    if (c == 0)
      return true;
    // Only one byte is kept for each character: codes below 0x100 pass unchanged and a higher one
    // such as 0x20AC becomes a question mark.
    name += c < 0x100 ? static_cast<char>(c) : '?';
  }
}

int16_t s16(const std::string &b, size_t at) {
  return static_cast<int16_t>(win32::res::le16(b, at));
}

// Reads the fixed 18-byte header, then the names, whose lengths vary, so each field after them is
// found only by moving the offset along. False means the data ended too early, and T may then be
// partly filled.
bool parse_template(const std::string &b, Template &t) {
  if (b.size() < 18)
    return false;
  t.style = win32::res::le32(b, 0);
  t.exStyle = win32::res::le32(b, 4);
  const uint16_t count = win32::res::le16(b, 8);
  t.x = s16(b, 10);
  t.y = s16(b, 12);
  t.cx = s16(b, 14);
  t.cy = s16(b, 16);
  size_t at = 18;
  std::string menu, cls;
  // The menu and class names are read only to get past them to the title; the dialog gets neither.
  if (!read_name(b, at, menu) || !read_name(b, at, cls) || !read_name(b, at, t.title))
    return false;
  // The font's size and face are in the data only with this style. They are skipped, but must be
  // stepped over or the first control would be read from the wrong place.
  if (t.style & DS_SETFONT) {
    std::string face;
    at += 2;
    if (!read_name(b, at, face))
      return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    // Each control starts at a multiple of four from the start of the data: an offset of 45 moves
    // to 48, and 48 stays. The names before it can end at any even or odd word, so this is needed
    // for every control.
    at = (at + 3) & ~static_cast<size_t>(3);
    if (at + 18 > b.size())
      return false;
    Item item;
    item.style = win32::res::le32(b, at);
    item.exStyle = win32::res::le32(b, at + 4);
    item.x = s16(b, at + 8);
    item.y = s16(b, at + 10);
    item.cx = s16(b, at + 12);
    item.cy = s16(b, at + 14);
    // Read as signed, so an id stored as 0xFFFF becomes -1; create_dialog turns it back into
    // 65535.
    item.id = s16(b, at + 16);
    at += 18;
    if (!read_name(b, at, item.className) || !read_name(b, at, item.text))
      return false;
    if (at + 2 > b.size())
      return false;
    // Steps over the length word and the creation data it counts, which the controls are not
    // given.
    at += 2 + win32::res::le16(b, at);
    t.items.push_back(std::move(item));
  }
  return true;
}

// Turns the predefined class ordinals into class names. For other names the result points into
// NAME, so it is valid only as long as that string lives unchanged.
const char *system_class(const std::string &name) {
  if (name == "#128")
    return "BUTTON";
  if (name == "#129")
    return "EDIT";
  if (name == "#130")
    return "STATIC";
  if (name == "#131")
    return "LISTBOX";
  return name.c_str();
}

// The caller must hold dialogs_lock and use the pointer only while holding it, since WM_NCDESTROY
// erases the state.
DialogState *state_locked(HWND dialog) {
  auto it = dialogs().find(dialog);
  return it == dialogs().end() ? nullptr : &it->second;
}

// The default push button's id, IDOK when there is none.
int default_button(HWND dialog) {
  std::lock_guard lock(dialogs_lock);
  if (DialogState *d = state_locked(dialog))
    for (const Control &c : d->controls)
      if (c.button && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        return GetDlgCtrlID(c.window);
  return IDOK;
}

// The tab stops, in template order, that can take the focus.
std::vector<HWND> tab_stops(HWND dialog) {
  std::vector<HWND> stops;
  std::lock_guard lock(dialogs_lock);
  if (DialogState *d = state_locked(dialog))
    for (const Control &c : d->controls)
      if ((GetWindowLongA(c.window, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c.window) &&
          IsWindowEnabled(c.window))
        stops.push_back(c.window);
  return stops;
}

// The focus to a tab stop; an edit field's text selected, so that typing
// replaces it.
void focus_stop(HWND stop) {
  SetFocus(stop);
  char name[16] = {};
  GetClassNameA(stop, name, sizeof name);
  if (std::strcmp(name, "EDIT") == 0)
    SendMessageA(stop, EM_SETSEL, 0, -1);
}

void move_focus(HWND dialog, bool backwards) {
  const std::vector<HWND> stops = tab_stops(dialog);
  if (stops.empty())
    return;
  const HWND focus = GetFocus();
  // The list's size stands for "the focus is on no tab stop", in which case the first stop gets
  // it, whichever way Tab goes.
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i] == focus)
      at = i;
  size_t next;
  if (at == stops.size())
    next = 0;
  else
    next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  focus_stop(stops[next]);
}

// Sends what a click on the button would send, and returns when the dialog has dealt with it. The
// dialog need not have a control with this id; lparam is then null.
void command(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

LRESULT CALLBACK dialog_window_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The procedure is copied under the lock and called after it is released. The copy also lets the
  // program's procedure still receive WM_NCDESTROY, when the state is already erased.
  DLGPROC procedure = nullptr;
  {
    std::lock_guard lock(dialogs_lock);
    if (message == WM_NCCREATE && creating) {
      dialogs()[dialog].procedure = creating;
      // Cleared at once, so that a further dialog window made during this creation does not take
      // the same procedure.
      creating = nullptr;
    }
    if (DialogState *d = state_locked(dialog))
      procedure = d->procedure;
  }
  if (message == WM_NCDESTROY) {
    std::lock_guard lock(dialogs_lock);
    dialogs().erase(dialog);
  }
  const INT_PTR handled = procedure ? procedure(dialog, message, wparam, lparam) : 0;
  // For most messages a nonzero return only says that the message was dealt with, and the window's
  // answer is 0. For the messages listed here the value is itself the answer, such as the brush
  // for a control's colours.
  if (handled) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      return handled;
    default:
      return 0;
    }
  }
  switch (message) {
  case WM_INITDIALOG:
    return TRUE;
  case WM_CLOSE:
    // A close request is the Cancel command, as the dialog manager makes it.
    command(dialog, IDCANCEL);
    return 0;
  case WM_KEYDOWN:
    if (wparam == VK_RETURN)
      command(dialog, default_button(dialog));
    else if (wparam == VK_ESCAPE)
      command(dialog, IDCANCEL);
    else if (wparam == VK_TAB)
      move_focus(dialog, GetKeyState(VK_SHIFT) < 0);
    return 0;
  default:
    return DefWindowProcA(dialog, message, wparam, lparam);
  }
}

void register_dialog_class() {
  static const bool registered = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = dialog_window_procedure;
    // A class background may be a system colour's index plus one in place of a brush; the one is
    // added so that index 0 differs from no brush.
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); // the dialog face
    c.lpszClassName = kDialogClass;
    return RegisterClassA(&c) != 0;
  }();
  (void)registered;
}

// A dialog without state, such as one destroyed while its loop ran, counts as ended and leaves
// RESULT as it was.
bool dialog_ended(HWND dialog, INT_PTR &result) {
  std::lock_guard lock(dialogs_lock);
  DialogState *d = state_locked(dialog);
  if (!d)
    return true;
  result = d->result;
  return d->ended;
}

// Makes the dialog of T at ORIGIN (screen pixels), its controls, sends
// WM_INITDIALOG and shows it; null when it cannot be made.
HWND create_dialog(const Template &t, POINT origin, HWND owner, HINSTANCE module, DLGPROC procedure,
                   LPARAM param) {
  register_dialog_class();
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(units), by = HIWORD(units);
  creating = procedure;
  // The template's size is the client's; the frame goes round it.
  const DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
  // Dialog units are a quarter of the base width and an eighth of the base height. With base units
  // of 8 by 16, a template of 200 by 100 has a client area of 400 by 200 pixels.
  RECT whole{0, 0, t.cx * bx / 4, t.cy * by / 8};
  AdjustWindowRectEx(&whole, style, FALSE, t.exStyle);
  HWND dialog = CreateWindowExA(t.exStyle, kDialogClass, t.title.c_str(), style, origin.x, origin.y,
                                whole.right - whole.left, whole.bottom - whole.top, owner, nullptr,
                                module, nullptr);
  // Also needed when creation failed before WM_NCCREATE, or the next dialog window on this thread
  // could pick up this procedure.
  creating = nullptr;
  if (!dialog)
    return nullptr;
  SetPropA(dialog, kDialogMark, reinterpret_cast<HANDLE>(1));
  for (const Item &item : t.items) {
    // The id travels in the menu argument, cut to 16 bits so that -1 arrives as 65535 and not as a
    // pointer with all its bits set. A control that cannot be made is left out and the dialog goes
    // on without it.
    HWND control = CreateWindowExA(
        item.exStyle, system_class(item.className), item.text.c_str(),
        (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_VISIBLE), item.x * bx / 4, item.y * by / 8,
        item.cx * bx / 4, item.cy * by / 8, dialog,
        reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<uint16_t>(item.id))), module,
        nullptr);
    if (!control)
      continue;
    {
      std::lock_guard lock(dialogs_lock);
      if (DialogState *d = state_locked(dialog))
        d->controls.push_back(
            {control, item.className == "#128" || item.className == "BUTTON", item.style});
    }
    // Shown only after it is in the dialog's list, so that tab_stops and default_button already
    // know it.
    if (item.style & WS_VISIBLE)
      ShowWindow(control, SW_SHOW);
  }
  const bool focus_by_system = SendMessageA(dialog, WM_INITDIALOG, 0, param) != 0;
  ShowWindow(dialog, SW_SHOW);
  if (focus_by_system) {
    // Asked after the dialog is shown, because a control does not count as visible while its
    // parent is hidden.
    const std::vector<HWND> stops = tab_stops(dialog);
    if (!stops.empty())
      focus_stop(stops.front());
  }
  return dialog;
}

} // namespace

extern "C" INT_PTR WINAPI DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner,
                                          DLGPROC procedure, LPARAM param) {
  const win32::res::Entry *entry = win32::res::find(module, kDialogType, name);
  Template t;
  if (!entry || !parse_template(entry->data, t)) {
    if (entry)
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return -1;
  }
  // The template's position is relative to the owner's client area, or to the screen when there is
  // no owner.
  POINT origin{t.x * LOWORD(GetDialogBaseUnits()) / 4, t.y * HIWORD(GetDialogBaseUnits()) / 8};
  if (owner)
    ClientToScreen(owner, &origin);
  HWND dialog = create_dialog(t, origin, owner, module, procedure, param);
  if (!dialog)
    return -1;
  INT_PTR result = 0;
  // An ordinal name is passed on as decimal digits, 101 as "101"; a name given as a string is
  // passed as "0".
  const std::string text = std::to_string(
      reinterpret_cast<uintptr_t>(name) < 0x10000 ? reinterpret_cast<uintptr_t>(name) : 0);
  // The test before the first round matters: a procedure may call EndDialog during WM_INITDIALOG,
  // and the modal loop is then never entered.
  for (int round = 0; !dialog_ended(dialog, result); ++round) {
    ORX_MODAL_INFO info{};
    info.kind = ORX_MODAL_DIALOG;
    info.window = dialog;
    info.owner = owner;
    info.style = t.style;
    info.caption = t.title.c_str();
    info.text = text.c_str();
    const int answer = OrxRunModalLoop(&info, kNoAnswer);
    if (dialog_ended(dialog, result))
      break;
    // The program ends, or a script keeps answering what the dialog ignores.
    if (answer == kNoAnswer || round == 64) {
      result = answer == kNoAnswer ? 0 : -1;
      break;
    }
    command(dialog, answer);
  }
  DestroyWindow(dialog);
  if (owner && IsWindow(owner))
    SetActiveWindow(owner);
  return result;
}

// Only marks the dialog as ended and stops its modal loop; the window is destroyed by
// DialogBoxParamA after the loop. The mark is set first, so that the loop finds it when
// OrxRunModalLoop returns.
extern "C" BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  {
    std::lock_guard lock(dialogs_lock);
    DialogState *d = state_locked(dialog);
    if (!d) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    d->ended = true;
    d->result = result;
  }
  OrxEndModal(dialog, static_cast<int>(result));
  return TRUE;
}

extern "C" LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, message, wparam, lparam) : 0;
}

extern "C" BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item)
    return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

// A missing control reads as 0, the same as an unchecked button.
extern "C" UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// Makes a dialog from a list of items instead of a resource, through the same create_dialog, and
// returns it already shown without running a loop. The sizes and positions are in dialog units.
extern "C" HWND WINAPI OrxCreateDialog(HWND owner, LPCSTR title, int cx, int cy,
                                       const ORX_DIALOG_ITEM *items, int count, DLGPROC procedure,
                                       LPARAM param) {
  if ((!items && count > 0) || count < 0 || cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Template t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = cx;
  t.cy = cy;
  t.title = title ? title : "";
  for (int i = 0; i < count; ++i) {
    Item item;
    item.className = items[i].className ? items[i].className : "STATIC";
    item.text = items[i].text ? items[i].text : "";
    item.style = items[i].style;
    item.id = items[i].id;
    item.x = items[i].x;
    item.y = items[i].y;
    item.cx = items[i].cx;
    item.cy = items[i].cy;
    t.items.push_back(item);
  }
  const LONG units = GetDialogBaseUnits();
  // The same sum as in create_dialog, made here because the outer size is needed to centre the
  // dialog before it exists. The two must stay alike.
  RECT whole{0, 0, cx * LOWORD(units) / 4, cy * HIWORD(units) / 8};
  AdjustWindowRectEx(&whole, t.style, FALSE, 0);
  const int width = whole.right - whole.left, height = whole.bottom - whole.top;
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner && IsWindowVisible(owner))
    GetWindowRect(owner, &over);
  // Centred over the owner, or over the screen without a visible one: an owner from 100 to 900 and
  // a dialog 300 wide give 100 + (800 - 300) / 2 = 350. A dialog larger than its owner could start
  // off the screen, so neither coordinate goes below 0.
  const POINT origin{std::max<LONG>(0, over.left + (over.right - over.left - width) / 2),
                     std::max<LONG>(0, over.top + (over.bottom - over.top - height) / 2)};
  HWND dialog = create_dialog(t, origin, owner, nullptr, procedure, param);
  if (dialog)
    SetActiveWindow(dialog);
  return dialog;
}

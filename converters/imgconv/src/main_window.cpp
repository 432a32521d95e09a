// Start-up, the main window and its messages, the help binding and the end.
#include "convert_window_state.h"
#include "imgconv.h"
#include "imgconv_ids.h"

#include <map>

namespace {

constexpr const char *kClassName = "Convert";
constexpr const char *kHelpFileName = "ORXPCni.Hlp";

// Help tables handed to the help library: (item, panel) pairs ended by 0, 0.
const uint16_t mainSubtable[] = {1,  1203, 10, 1201, 11, 1204, 2, 1207, 20, 1208, 21, 1209,
                                 4,  1210, 40, 1211, 41, 1212, 3, 1213, 30, 1214, 31, 1215,
                                 32, 1216, 33, 1217, 34, 1218, 5, 1205, 50, 1206, 0,  0};
const uint16_t dialogSubtable[] = {1232, 1187, 1231, 1187, 1233, 1187, 1230, 1187, 1222,
                                   1187, 1223, 1187, 1219, 1187, 1221, 1187, 1224, 1187,
                                   1229, 1187, 1228, 1187, 1234, 1187, 1225, 1187, 1227,
                                   1187, 1226, 1187, 1,    1187, 2,    1187, 0,    0};
struct HelpTableEntry {
  uint32_t window;
  const uint16_t *subtable;
  uint32_t zero;
};
// The entry with window 0 ends the table. IDD_PRESELECTION is also the value MainWindowProc
// returns for HELP_KEYS_REQUEST.
const HelpTableEntry helpTable[] = {
    {1, mainSubtable, 0}, {IDD_PRESELECTION, dialogSubtable, 0}, {0, nullptr, 0}};

// A local static, so the map exists from the first call on, whichever function makes it.
std::map<int, std::string> &texts() {
  static std::map<int, std::string> loaded;
  return loaded;
}

// Has to run after the instance is stored, which loadText reads, and before the main window is
// created, since windowSetUp measures one of these texts. A capacity counts the closing zero: 64
// allows 63 characters.
void loadTexts() {
  struct Capacity {
    int id;
    int capacity;
  };
  static const Capacity capacities[] = {
      {IDS_SIZE_TEXT, 64},       {IDS_TITLE, 128},         {IDS_TITLE_KAVOS1, 128},
      {IDS_TITLE_KAVOS2, 128},   {IDS_TITLE_WINDOWS, 128}, {IDS_HELP_TITLE, 128},
      {IDS_SAVE_TO, 32},         {IDS_IMAGE_HEADING, 32},  {IDS_SIZE_HEADING, 32},
      {IDS_FILTER_BITMAPS, 32},  {IDS_FILTER_CURSORS, 32}, {IDS_FILTER_ICONS, 32},
      {IDS_FILTER_POINTERS, 32}, {IDS_FILTER_ALL, 32}};
  for (const Capacity &c : capacities)
    texts()[c.id] = loadText(c.id, c.capacity);
}

// Runs from WM_CREATE, before CreateWindowExA has returned to imgconvMain, so the window handle is
// stored here for whatever needs it during creation.
void windowSetUp(HWND window) {
  ConvertWindowState &s = convertWindowState();
  s.mainWindow = window;
  s.arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  s.waitCursor = LoadCursorA(nullptr, IDC_WAIT);
  ShowScrollBar(window, SB_VERT, FALSE);
  // Twelve vertical dialog units, each an eighth of the base height: a base of 16 gives 24 pixels.
  s.editHeight = HIWORD(GetDialogBaseUnits()) * 12 / 8;
  s.menu = GetMenu(window);
  s.saveToEdit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                 0, 0, 150, s.editHeight, window, nullptr, s.instance, nullptr);
  // Only the left and right edges matter here. DT_CALCRECT shrinks the right edge to the label's
  // width, and computeLayout puts the edit field 5 pixels beyond it; top and bottom are set by
  // each layout.
  s.saveToRect = {5, 1000, 1000, 0};
  if (HDC dc = GetDC(window)) {
    RECT r{s.saveToRect.left, s.saveToRect.top, s.saveToRect.right, s.saveToRect.bottom};
    const std::string &label = programText(IDS_SAVE_TO);
    DrawTextA(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    s.saveToRect.right = r.right;
    ReleaseDC(window, dc);
  }
  s.commdlgHelpMessage = RegisterWindowMessageA("commdlg_help");
}

// At WM_DESTROY the child windows still exist, so they can be destroyed here along with the
// images. The quit message then ends the loop in imgconvMain with result 0.
void windowRelease(HWND) {
  ConvertWindowState &s = convertWindowState();
  releaseImageList();
  if (s.saveToEdit)
    DestroyWindow(s.saveToEdit);
  s.saveToEdit = nullptr;
  PostQuitMessage(0);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ConvertWindowState &s = convertWindowState();
  switch (message) {
  case WM_CREATE:
    windowSetUp(window);
    return 0;
  case WM_DESTROY:
    windowRelease(window);
    return 0;
  case WM_SIZE:
    sizeMainWindow(window, LOWORD(lparam), HIWORD(lparam));
    return 0;
  case WM_ERASEBKGND:
    eraseMainWindow(window, reinterpret_cast<HDC>(wparam));
    return 0;
  case WM_PAINT:
    paintMainWindow(window);
    return 0;
  case WM_KEYDOWN:
    keyDownMainWindow(window, wparam);
    return 0;
  case WM_VSCROLL:
    // The thumb position arrives in 16 bits and is read as signed.
    scrollMainWindow(window, LOWORD(wparam), static_cast<int16_t>(HIWORD(wparam)));
    return 0;
  case WM_CTLCOLORBTN:
    // The text background and the returned brush together give the check boxes the window's grey.
    // The brush is a stock object, so nobody has to delete it.
    SetBkColor(reinterpret_cast<HDC>(wparam), RGB(201, 201, 201));
    return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
  case WM_INITMENUPOPUP:
    initMenuPopup(reinterpret_cast<HMENU>(wparam));
    return 0;
  case WM_COMMAND:
    // Remembers which field last took the focus. The message still goes on to dispatchCommand, as
    // id 0, because the fields are created without an id.
    if (HIWORD(wparam) == EN_SETFOCUS)
      s.focusedControl = GetFocus();
    dispatchCommand(window, LOWORD(wparam));
    return 0;
  case HELP_KEYS_REQUEST:
    return IDD_PRESELECTION;
  default:
    break;
  }
  // The number of this message is known only at run time, so it cannot be a case label. The test
  // for 0 covers a failed registration, which would otherwise match message 0.
  if (s.commdlgHelpMessage != 0 && message == s.commdlgHelpMessage && s.helpInstance)
    nuvSendHelpMessage(s.helpInstance, NUV_HM_DISPLAY_HELP,
                       s.openDialogShown ? HELP_PANEL_OPEN_DIALOG : HELP_PANEL_FILE_DIALOG, 0);
  return DefWindowProcA(window, message, wparam, lparam);
}

bool registerMainClass(HINSTANCE instance) {
  WNDCLASSEXA extended{};
  extended.cbSize = sizeof extended;
  extended.lpfnWndProc = MainWindowProc;
  extended.hInstance = instance;
  extended.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PROGRAM));
  extended.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SMALL));
  extended.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  extended.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN);
  extended.lpszClassName = kClassName;
  if (RegisterClassExA(&extended))
    return true;
  // Fallback when the extended registration fails: the same class without the small icon, reusing
  // the handles already loaded.
  WNDCLASSA basic{};
  basic.lpfnWndProc = MainWindowProc;
  basic.hInstance = instance;
  basic.hIcon = extended.hIcon;
  basic.hCursor = extended.hCursor;
  basic.lpszMenuName = extended.lpszMenuName;
  basic.lpszClassName = kClassName;
  return RegisterClassA(&basic) != 0;
}

// On failure textHeight stays 0 and rows are then sized by the images alone. It must run before
// the first file is read, as layouts use the value.
void measureTextHeight(HWND window) {
  ConvertWindowState &s = convertWindowState();
  if (HDC dc = GetDC(window)) {
    TEXTMETRICA metrics{};
    if (GetTextMetricsA(dc, &metrics))
      s.textHeight = metrics.tmHeight;
    ReleaseDC(window, dc);
  }
}

// The setup block is static and its title points into the stored texts, so both stay valid after
// this returns. If help cannot be created, the user gets a message and the program runs on with a
// null help handle, which later uses check.
void setUpHelp() {
  ConvertWindowState &s = convertWindowState();
  static NuvHelpSetup setup{};
  setup.helpTable = helpTable;
  setup.module = s.instance;
  setup.windowTitle = programText(IDS_HELP_TITLE).c_str();
  setup.helpFileName = kHelpFileName;
  HNUVHELP help = nullptr;
  if (nuvCreateHelpInstance(s.mainWindow, &setup, &help) != 0 || !help) {
    s.helpInstance = nullptr;
    showStringMessage(s.mainWindow, IDS_HELP_NOT_FOUND);
    return;
  }
  s.helpInstance = help;
  nuvAssociateHelpInstance(help, s.mainWindow);
}

} // namespace

ConvertWindowState &convertWindowState() {
  static ConvertWindowState state;
  return state;
}

// An id that was not loaded gives an empty text; find is used so that asking adds no entry to the
// map.
const std::string &programText(int id) {
  static const std::string none;
  auto it = texts().find(id);
  return it == texts().end() ? none : it->second;
}

std::string loadText(int id, int capacity) {
  std::string text(static_cast<size_t>(capacity), '\0');
  // The capacity includes the closing zero that LoadStringA writes. A missing string returns 0 and
  // becomes an empty text.
  const int length =
      LoadStringA(convertWindowState().instance, static_cast<UINT>(id), text.data(), capacity);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// "%d x %d" with 32 and 16 gives "32 x 16". Once the numbers run out, further "%d" stay as they
// are, and spare numbers are ignored.
std::string fillNumbers(const std::string &format, std::initializer_list<int32_t> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' &&
        next != numbers.end()) {
      out += std::to_string(*next++);
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

std::string fillName(const std::string &format, const std::string &text) {
  std::string out = format;
  // Only the first "%s" is replaced, and a "%s" inside TEXT is left alone because the result is
  // not searched again.
  if (const size_t at = out.find("%s"); at != std::string::npos)
    out.replace(at, 2, text);
  return out;
}

// The text is loaded on each call, up to 255 characters, and does not pass through programText.
void showStringMessage(HWND window, int id) {
  const std::string text = loadText(id, 256);
  MessageBoxA(window, text.c_str(), programText(IDS_TITLE).c_str(), MB_OK | MB_ICONSTOP);
}

// Horizontal units are quarters of the base width, vertical ones eighths of the base height. With
// base units of 8 by 16, the main window's 274 by 189 become 548 by 378 pixels.
HWND createWindowInDialogUnits(HWND parent, LPCSTR className, DWORD style, LPCSTR title,
                               HINSTANCE instance, int x, int y, int width, int height) {
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(units), by = HIWORD(units);
  return CreateWindowExA(0, className, title, style, x * bx / 4, y * by / 8, width * bx / 4,
                         height * by / 8, parent, nullptr, instance, nullptr);
}

int imgconvMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ConvertWindowState &s = convertWindowState();
  // Starts from a fresh state. The instance is set right after, because loading texts and creating
  // controls read it from there.
  s = ConvertWindowState{};
  s.instance = instance;
  if (!registerMainClass(instance))
    return 0;
  loadTexts();
  HWND window =
      createWindowInDialogUnits(nullptr, kClassName, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE,
                                programText(IDS_TITLE).c_str(), instance, 5, 5, 274, 189);
  if (!window) {
    UnregisterClassA(kClassName, instance);
    return 0;
  }
  loadPreselection();
  measureTextHeight(window);
  SetWindowTextA(window, programText(IDS_TITLE).c_str());
  s.accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDA_MAIN));
  setUpHelp();
  MSG message{};
  int result = 0;
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // GetMessageA returns 0 for the quit message, whose wParam becomes the result, and -1 on an
    // error, which ends the loop with result 0.
    if (got == 0) {
      result = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1)
      break;
    // A translated key has already been sent to the window as a command, so it must not be
    // dispatched as a key press too.
    if (s.accelerators && TranslateAcceleratorA(s.mainWindow, s.accelerators, &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The help instance is detached from the window before it is destroyed, and the handle is
  // cleared so nothing uses it afterwards.
  if (s.helpInstance) {
    nuvAssociateHelpInstance(nullptr, s.mainWindow);
    nuvDestroyHelpInstance(s.helpInstance);
    s.helpInstance = nullptr;
  }
  if (s.accelerators)
    DestroyAcceleratorTable(s.accelerators);
  UnregisterClassA(kClassName, instance);
  return result;
}

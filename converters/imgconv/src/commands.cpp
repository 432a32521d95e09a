// The commands of the main menu and the menu state.
#include "convert_window_state.h"
#include "imgconv_ids.h"
#include "menu_state.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Size of the buffer that receives the chosen name, terminator included, so a name of up to 259
// characters fits.
constexpr size_t kNameCapacity = 260;

// The filter list: the parts joined by tabs, then every tab made a
// terminator (the list ends with two).
std::string filterList() {
  // Tabs stand in for the terminators because appending a C string stops at its first null. Parts
  // alternate between the label shown and its patterns, so filter indexes count pairs from 1: all,
  // bitmaps, cursors, icons, pointers.
  const std::string joined = programText(IDS_FILTER_ALL) + "\t*.bmp;*.cur;*.ico;*.ptr\t" +
                             programText(IDS_FILTER_BITMAPS) + "\t*.bmp\t" +
                             programText(IDS_FILTER_CURSORS) + "\t*.cur\t" +
                             programText(IDS_FILTER_ICONS) + "\t*.ico\t" +
                             programText(IDS_FILTER_POINTERS) + "\t*.ptr\t";
  // At most 255 characters of joined text are kept. The final tab becomes the first closing
  // terminator, and the null pushed below is the second.
  std::string list = joined.substr(0, 255);
  std::replace(list.begin(), list.end(), '\t', '\0');
  list.push_back('\0');
  return list;
}

// Returning 0 leaves each message to the dialog's default handling. Installing a hook without
// OFN_EXPLORER makes Windows show the old-style dialog.
UINT_PTR CALLBACK fileDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Shows the file-open dialog; the chosen name without its folder, or none.
bool fileDialog(HWND owner, const std::string &title, bool mustExist, bool hook, DWORD &filterIndex,
                std::string &name) {
  // The string holds embedded nulls and must outlive the dialog call, since the structure stores
  // just a pointer to it.
  const std::string filters = filterList();
  char chosen[kNameCapacity] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filters.c_str();
  ofn.nFilterIndex = filterIndex;
  ofn.lpstrFileTitle = chosen;
  ofn.nMaxFileTitle = sizeof chosen;
  ofn.lpstrTitle = title.c_str();
  // OFN_NOCHANGEDIR is not set, so a successful choice moves the process's current directory to
  // the chosen folder. Callers depend on this: the bare name handed back resolves against that
  // directory.
  ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST;
  if (mustExist)
    ofn.Flags |= OFN_FILEMUSTEXIST;
  if (hook) {
    ofn.Flags |= OFN_ENABLEHOOK;
    ofn.lpfnHook = fileDialogHook;
  }
  if (!GetOpenFileNameA(&ofn))
    return false;
  // The filter index and name are written back on success alone; after a cancel the caller's
  // values stay as they were.
  filterIndex = ofn.nFilterIndex;
  name = chosen;
  return true;
}

std::string currentDirectory() {
  // With a zero size the call answers the length needed including the terminator, and with a large
  // enough buffer the length without it. For C:\img that is 7, then a buffer of 8, then 6. A
  // result not below the buffer size means the path did not fit, and the answer is then empty, as
  // it is on failure.
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  std::string folder(needed + 1, '\0');
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
  folder.resize(length < folder.size() ? length : 0);
  return folder;
}

// The capacity counts the terminator, so 260 yields at most 259 characters and longer text is cut.
// An empty field and a failed call both give an empty string.
std::string windowText(HWND window, int capacity) {
  std::string text(static_cast<size_t>(capacity), '\0');
  const int length = GetWindowTextA(window, text.data(), capacity);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// The message of a failed read or write: the texts of both run bitmap,
// icon, pointer, cursor.
int failureMessage(FileKind kind, bool saving) {
  // The switch ties each kind to its text explicitly, so the order of the FileKind values does not
  // matter, but the string identifiers must stay consecutive. A pointer that fails to save gives
  // IDS_BITMAP_NOT_SAVED + 2.
  int offset = 0;
  switch (kind) {
  case FileKind::bitmap:
    offset = 0;
    break;
  case FileKind::icon:
    offset = 1;
    break;
  case FileKind::pointer:
    offset = 2;
    break;
  case FileKind::cursor:
    offset = 3;
    break;
  }
  return (saving ? IDS_BITMAP_NOT_SAVED : IDS_BITMAP_NOT_LOADED) + offset;
}

void openCommand(HWND window) {
  ConvertWindowState &s = convertWindowState();
  // The flag covers the whole command, message boxes and control creation included, so each way
  // out below has to clear it.
  s.openDialogShown = true;
  std::string name;
  if (!fileDialog(window, loadText(IDS_OPEN_TITLE, 32), true, false, s.openFilterIndex, name)) {
    s.openDialogShown = false;
    return;
  }
  // The name and the filter picked in the dialog together decide the kind. If they give none, the
  // command stops before loadImageFile, and the images already loaded stay.
  const auto kind = kindOfFile(name, static_cast<int>(s.openFilterIndex));
  if (!kind) {
    showStringMessage(window, IDS_INVALID_FILE_TYPE);
    s.openDialogShown = false;
    return;
  }
  if (!loadImageFile(name, *kind)) {
    // loadImageFile stores the kind before it reads, so s.fileKind already describes the file that
    // failed. By then the old images are released and the count is 0, so the controls are made
    // anew for an empty list.
    showStringMessage(window, failureMessage(s.fileKind, false));
    createImageControls(window);
    s.openDialogShown = false;
    return;
  }
  createImageControls(window);
  // The Windows flag is tested first; the header flag chooses between the two Kavos titles just
  // for other sources.
  const int title = s.sourceFromWindows  ? IDS_TITLE_WINDOWS
                    : s.sourceNewHeaders ? IDS_TITLE_KAVOS2
                                         : IDS_TITLE_KAVOS1;
  SetWindowTextA(window, fillName(programText(title), s.fileName).c_str());
  s.openDialogShown = false;
}

void saveCommand(HWND window) {
  ConvertWindowState &s = convertWindowState();
  SetCursor(s.waitCursor);
  // In the Group layout one name serves one file and the images' controls are check boxes. In the
  // Items layout those same control slots hold edit fields, one file name per image.
  if (groupLayout(s)) {
    const std::string name = windowText(s.saveToEdit, 260);
    if (!name.empty()) {
      // The ticks are copied into the records before writeGroup, which passes the whole array to
      // the writer. An image whose box is not checked gets 0.
      for (int i = 0; i < s.imageCount; ++i)
        s.images[i].selected =
            SendMessageA(s.extras[static_cast<size_t>(i)].control, BM_GETCHECK, 0, 0) == BST_CHECKED
                ? 1
                : 0;
      if (writeGroup(name) != 0)
        showStringMessage(window, failureMessage(s.fileKind, true));
    }
  } else {
    for (int i = 0; i < s.imageCount; ++i) {
      const std::string name = windowText(s.extras[static_cast<size_t>(i)].control, 260);
      // An empty field means that its image is not written. A failed write shows its message and
      // the loop goes on to the next image.
      if (name.empty())
        continue;
      if (writeSingle(name, s.images[i]) != 0)
        showStringMessage(window, failureMessage(s.fileKind, true));
    }
  }
  SetCursor(s.arrowCursor);
}

bool isRecordControl(HWND window) {
  const ConvertWindowState &s = convertWindowState();
  // Image controls can be null, so without this test a null window would match an empty slot and
  // count as a record control.
  if (!window)
    return false;
  for (int i = 0; i < s.imageCount; ++i)
    if (s.extras[static_cast<size_t>(i)].control == window)
      return true;
  return false;
}

void selectFilenameCommand(HWND window) {
  ConvertWindowState &s = convertWindowState();
  // The focus is taken before the dialog opens, because the dialog moves it and the chosen path
  // must go back into this field.
  s.focusedControl = GetFocus();
  // The second half of the Group test covers a missing field: with no focus and no "Save to" field
  // both handles are null and would compare equal.
  if (groupLayout(s) ? s.focusedControl != s.saveToEdit || !s.saveToEdit
                     : !isRecordControl(s.focusedControl))
    return;
  // The dialog moves the current directory, which is read below to build the full path and then
  // put back, after a cancel too. Without that, choosing an output name would change where later
  // relative names resolve.
  const std::string remembered = currentDirectory();
  // A local index keeps this dialog from changing the filter remembered for the Open command. The
  // file need not exist, as it names output.
  DWORD filterIndex = 1;
  std::string name;
  if (fileDialog(window, loadText(IDS_SELECT_TITLE, 32), false, true, filterIndex, name)) {
    std::string path = currentDirectory();
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
      path += '/';
    path += name;
    SetWindowTextA(s.focusedControl, path.c_str());
  }
  SetCurrentDirectoryA(remembered.c_str());
}

void checkPair(HMENU menu, UINT chosen, UINT other) {
  CheckMenuItem(menu, chosen, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(menu, other, MF_BYCOMMAND | MF_UNCHECKED);
}

// Unlike the overload with a capacity, this one sizes its buffer to the text, so long names
// survive a rebuild of the controls. The reported length can exceed the real one, so the string is
// trimmed to the count actually copied.
std::string windowText(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void formatOrMode(HWND window, int id) {
  ConvertWindowState &s = convertWindowState();
  // The old layout must be read before the switch changes the settings, since it tells which
  // fields hold the typed names now.
  const bool oldGroup = groupLayout(s);
  switch (id) {
  case CMD_FORMAT_WINDOWS:
    s.writeWindows = true;
    break;
  case CMD_FORMAT_KAVOS:
    s.writeWindows = false;
    break;
  case CMD_MODE_GROUP:
    s.groupMode = true;
    break;
  default:
    s.groupMode = false;
    break;
  }
  // The controls are made again, but the names typed for the output stay,
  // with the focus where they were typed; across a change of layout
  // (Windows bitmaps have no Group layout) the Group layout's "Save to"
  // field and the first image's field of the Items layout stand for each
  // other.
  const bool nowGroup = groupLayout(s);
  std::vector<std::string> names;
  int focused = -1; // the field of names that had the focus
  // The remembered control counts as well as the live focus, so a field noted earlier is still
  // found when the focus has since moved elsewhere.
  const auto hadFocus = [&s](HWND field) {
    return field && (GetFocus() == field || s.focusedControl == field);
  };
  if (oldGroup && s.imageCount > 0) {
    names.push_back(windowText(s.saveToEdit));
    focused = hadFocus(s.saveToEdit) ? 0 : -1;
  } else if (!oldGroup) {
    for (int i = 0; i < s.imageCount; ++i) {
      HWND field = s.extras[static_cast<size_t>(i)].control;
      names.push_back(field ? windowText(field) : std::string());
      if (hadFocus(field))
        focused = i;
    }
  }
  // Names and focus are collected above because the old windows go away here. The handles in the
  // state must be read again after creation.
  destroyImageControls();
  createImageControls(window);
  for (size_t i = 0; i < names.size(); ++i) {
    // Going from Items with a, b and c to Group puts a in "Save to" and drops b and c. Going from
    // Group to Items fills the first image's field and leaves the others as created.
    HWND field = nowGroup ? (i == 0 ? s.saveToEdit : nullptr)
                          : (i < static_cast<size_t>(s.imageCount) ? s.extras[i].control : nullptr);
    if (!field)
      continue;
    SetWindowTextA(field, names[i].c_str());
    if (static_cast<int>(i) == focused) {
      SetFocus(field);
      // Equal start and end positions select nothing and put the caret after the last character,
      // so typing continues the name. The text has to be set first.
      SendMessageA(field, EM_SETSEL, names[i].size(), names[i].size());
    }
  }
  if (id == CMD_FORMAT_WINDOWS || id == CMD_FORMAT_KAVOS)
    checkPair(s.menu, id, id == CMD_FORMAT_WINDOWS ? CMD_FORMAT_KAVOS : CMD_FORMAT_WINDOWS);
  else
    checkPair(s.menu, id, id == CMD_MODE_GROUP ? CMD_MODE_ITEMS : CMD_MODE_GROUP);
}

void helpCommand(int id) {
  ConvertWindowState &s = convertWindowState();
  // Without a help instance the help commands do nothing.
  if (!s.helpInstance)
    return;
  switch (id) {
  case CMD_HELP_INDEX:
    nuvSendHelpMessage(s.helpInstance, NUV_HM_HELP_INDEX, 0, 0);
    break;
  case CMD_HELP_GENERAL:
    nuvSendHelpMessage(s.helpInstance, NUV_HM_DISPLAY_HELP, 1202, 0);
    break;
  case CMD_HELP_USING:
    nuvSendHelpMessage(s.helpInstance, NUV_HM_DISPLAY_HELP, 0xFA1B, 0);
    break;
  default:
    nuvSendHelpMessage(s.helpInstance, NUV_HM_KEYS_HELP, 0, 0);
    break;
  }
}

// Moves a dialog, size unchanged, to the centre of the screen.
void centreOnScreen(HWND dialog) {
  RECT r{};
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // The zero width and height are ignored because of SWP_NOSIZE. A 400 by 200 dialog on a 1920 by
  // 1080 screen goes to 760, 440.
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// EndDialog ends the modal loop that DialogBoxParamA started in dispatchCommand. Returning TRUE
// from WM_INITDIALOG lets the system give the focus to the default control.
INT_PTR CALLBACK ProductInfoDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    centreOnScreen(dialog);
    return TRUE;
  case WM_COMMAND:
    // OK or Enter; Escape (IDCANCEL) closes the box too, as any box of a
    // desktop does.
    if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)
      EndDialog(dialog, LOWORD(wparam));
    return TRUE;
  case WM_CLOSE:
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  default:
    return FALSE;
  }
}

} // namespace

bool loadImageFile(const std::string &name, FileKind kind) {
  ConvertWindowState &s = convertWindowState();
  // Kind and name are stored even if the read fails, as the caller's message depends on the kind.
  // The old list is released before its buffer pointer and count are overwritten.
  s.fileKind = kind;
  s.fileName = name;
  releaseImageList();
  int32_t isArray = 0;
  if (s.fileKind == FileKind::bitmap)
    s.imageBuffer = pbGetBitmap(s.fileName.c_str(), s.images, &s.imageCount, &isArray,
                                &s.sourceFromWindows, &s.sourceNewHeaders);
  else
    s.imageBuffer =
        pbGetIconPointer(s.fileName.c_str(), s.fileKind == FileKind::icon ? 1 : 0, s.images,
                         &s.imageCount, &isArray, &s.sourceFromWindows, &s.sourceNewHeaders);
  if (!s.imageBuffer) {
    // A zero count turns the loops over images in the save, menu and layout code into no-ops after
    // a failed load.
    s.imageCount = 0;
    return false;
  }
  // The count comes from the reader and later bounds the indexing of the image records, so it is
  // held within 0 and ORXPCNV_MAX_IMAGES before the display bitmaps are built.
  s.imageCount = std::clamp(s.imageCount, 0, ORXPCNV_MAX_IMAGES);
  if (s.fileKind == FileKind::bitmap)
    buildBitmapDisplayBitmaps();
  else
    buildIconDisplayBitmaps();
  return true;
}

// Returns 0 on success, and saveCommand reports anything else. The selected marks in the records
// must be current before the call. Bitmaps take the Kavos writer whatever the format flag says,
// while pointers and cursors share their writers.
int writeGroup(const std::string &name) {
  ConvertWindowState &s = convertWindowState();
  const bool windows = s.writeWindows;
  switch (s.fileKind) {
  case FileKind::bitmap:
    return SaveKavosGroupBitmap(name.c_str(), s.images, s.imageCount);
  case FileKind::icon:
    return windows ? SaveWinGroupIcon(name.c_str(), s.images, s.imageCount)
                   : SaveKavosGroupIcon(name.c_str(), s.images, s.imageCount);
  case FileKind::pointer:
  case FileKind::cursor:
    return windows ? SaveWinGroupPointer(name.c_str(), s.images, s.imageCount)
                   : SaveKavosGroupPointer(name.c_str(), s.images, s.imageCount);
  }
  // Reached just for a kind outside the enumeration, and reported as a failure.
  return 1;
}

// Writes one record to its own file, with 0 for success as in writeGroup. The Kavos icon and
// pointer writers also take the mask's colour count and colour table, which the Windows writers do
// not; hotspots go to the pointer writers, which serve cursors too.
int writeSingle(const std::string &name, const ImageRecord &r) {
  ConvertWindowState &s = convertWindowState();
  const char *file = name.c_str();
  if (s.fileKind == FileKind::bitmap)
    return s.writeWindows ? SaveWinBitmap(file, r.colourBits, r.colourBitsSize, r.width, r.height,
                                          r.colourCount, r.planes, r.bitCount, r.colourTable)
                          : SaveKavosBitmap(file, r.colourBits, r.colourBitsSize, r.width, r.height,
                                            r.colourCount, r.planes, r.bitCount, r.colourTable);
  if (s.fileKind == FileKind::icon)
    return s.writeWindows
               ? SaveWinIcon(file, r.colourBits, r.colourBitsSize, r.width, r.height, r.colourCount,
                             r.planes, r.bitCount, r.colourTable, r.maskBits, r.maskBitsSize,
                             r.maskWidth, r.maskHeight, r.maskPlanes, r.maskBitCount)
               : SaveKavosIcon(file, r.colourBits, r.colourBitsSize, r.width, r.height,
                               r.colourCount, r.planes, r.bitCount, r.colourTable, r.maskBits,
                               r.maskBitsSize, r.maskWidth, r.maskHeight, r.maskColourCount,
                               r.maskPlanes, r.maskBitCount, r.maskColourTable);
  return s.writeWindows
             ? SaveWinPointer(file, r.colourBits, r.colourBitsSize, r.width, r.height,
                              r.colourCount, r.planes, r.bitCount, r.colourTable, r.hotspotX,
                              r.hotspotY, r.maskBits, r.maskBitsSize, r.maskWidth, r.maskHeight,
                              r.maskPlanes, r.maskBitCount)
             : SaveKavosPointer(file, r.colourBits, r.colourBitsSize, r.width, r.height,
                                r.colourCount, r.planes, r.bitCount, r.colourTable, r.hotspotX,
                                r.hotspotY, r.maskBits, r.maskBitsSize, r.maskWidth, r.maskHeight,
                                r.maskColourCount, r.maskPlanes, r.maskBitCount, r.maskColourTable);
}

// Gives code outside this source access to the file-local helper.
void centreDialogOnScreen(HWND dialog) { centreOnScreen(dialog); }

void dispatchCommand(HWND window, int id) {
  ConvertWindowState &s = convertWindowState();
  switch (id) {
  case CMD_OPEN:
    openCommand(window);
    break;
  case CMD_SAVE:
    saveCommand(window);
    break;
  case CMD_SELECT_FILENAME:
    selectFilenameCommand(window);
    break;
  case CMD_EXIT:
    // The close is posted, not sent, so it is handled after this command has returned to the
    // message loop.
    PostMessageA(window, WM_CLOSE, 0, 0);
    break;
  case CMD_FORMAT_KAVOS:
  case CMD_FORMAT_WINDOWS:
  case CMD_MODE_GROUP:
  case CMD_MODE_ITEMS:
    formatOrMode(window, id);
    break;
  case CMD_PRESELECTION:
    preselectionCommand(window);
    break;
  case CMD_HELP_INDEX:
  case CMD_HELP_GENERAL:
  case CMD_HELP_USING:
  case CMD_HELP_KEYS:
    helpCommand(id);
    break;
  case CMD_PRODUCT_INFO:
    DialogBoxParamA(s.instance, MAKEINTRESOURCEA(IDD_PRODUCT_INFO), window, ProductInfoDialogProc,
                    0);
    break;
  default:
    break;
  }
}

// Gathers the state of the controls into plain facts, lets menuEnabling decide, and applies the
// answer to the menu items. It changes no window state itself.
void initMenuPopup(HMENU menu) {
  const ConvertWindowState &s = convertWindowState();
  MenuFacts facts;
  facts.groupLayout = groupLayout(s);
  facts.fileKind = s.fileKind;
  facts.writeWindows = s.writeWindows;
  for (int i = 0; i < s.imageCount; ++i) {
    HWND control = s.extras[static_cast<size_t>(i)].control;
    if (!control)
      continue;
    // The same slot is a check box in the Group layout and an edit field otherwise, so the
    // question asked must match the layout. One match among the images is enough.
    if (facts.groupLayout)
      facts.anyBoxChecked |= SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    else
      facts.anyEditHasText |= GetWindowTextLengthA(control) > 0;
  }
  facts.saveToHasText = s.saveToEdit && GetWindowTextLengthA(s.saveToEdit) > 0;
  // Both this test and isRecordControl reject a null handle, so having no remembered focus never
  // counts as being on a field. The remembered control is used here, not the live focus.
  facts.focusOnSaveTo = s.focusedControl && s.focusedControl == s.saveToEdit;
  facts.focusOnRecordControl = isRecordControl(s.focusedControl);
  const MenuEnabling enabling = menuEnabling(facts);
  // By command on the whole menu bar: the state holds whichever pop-up opens.
  HMENU target = s.menu ? s.menu : menu;
  auto enable = [target](UINT id, bool on) {
    EnableMenuItem(target, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  enable(CMD_SAVE, enabling.save);
  enable(CMD_SELECT_FILENAME, enabling.selectFilename);
  enable(CMD_MODE_GROUP, enabling.modes);
  enable(CMD_MODE_ITEMS, enabling.modes);
}

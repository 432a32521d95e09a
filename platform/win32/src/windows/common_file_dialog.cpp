// The file-open common dialog, answered by the modal script.
#include "win32/file.h"
#include "win32/window_controls.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::atomic<DWORD> extended_error{0};

// The filter pairs as "name<TAB>pattern" lines.
std::string filter_lines(LPCSTR filter) {
  std::string lines;
  if (!filter)
    return lines;
  for (const char *p = filter; *p;) {
    const char *name = p;
    p += std::strlen(p) + 1;
    const char *pattern = p;
    if (*pattern)
      p += std::strlen(p) + 1;
    lines += std::string(name) + "\t" + pattern + "\n";
  }
  return lines;
}

std::string modal_text() {
  std::string text(static_cast<size_t>(OrxGetModalText(nullptr, 0)) + 1, '\0');
  text.resize(OrxGetModalText(text.data(), static_cast<DWORD>(text.size())));
  return text;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Copies TEXT into BUFFER of SIZE; false when it does not fit.
bool copy_out(const std::string &text, LPSTR buffer, DWORD size) {
  if (!buffer)
    return true;
  if (text.size() + 1 > size)
    return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// The dialog's window: a hidden pop-up the hook and the script see.
HWND make_dialog_window(HWND owner) {
  static const bool registered = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "OrxFileDialog";
    return RegisterClassA(&c) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "OrxFileDialog", "", WS_POPUP, 0, 0, 400, 300, owner, nullptr, nullptr,
                         nullptr);
}

constexpr int kNameField = 1152; // the file name's entry field
constexpr int kFolderText = 1091;

// The person's dialog: OK hands the entry field's name to the loop as the
// modal text, Cancel and Help end the loop with their ids.
INT_PTR CALLBACK person_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
    return FALSE;
  const int id = LOWORD(wparam);
  if (id == IDOK) {
    char name[4096] = {};
    GetWindowTextA(GetDlgItem(dialog, kNameField), name, sizeof name);
    OrxSetModalText(name);
  }
  if (id == IDOK || id == IDCANCEL || id == pshHelp) {
    EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

} // namespace

extern "C" DWORD WINAPI CommDlgExtendedError(void) { return extended_error.load(); }

extern "C" BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  extended_error = 0;
  if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEA)) {
    extended_error = 1; // CDERR_STRUCTSIZE
    return FALSE;
  }
  const char *title = ofn->lpstrTitle ? ofn->lpstrTitle : "Open";
  // On a display with no script, the person chooses in a dialog of their own.
  std::string name = ofn->lpstrFile ? ofn->lpstrFile : "";
  if (name.empty() && ofn->lpstrFilter && *ofn->lpstrFilter)
    name = ofn->lpstrFilter + std::strlen(ofn->lpstrFilter) + 1; // the first pattern
  HWND dialog = OrxPersonAnswers(ORX_MODAL_FILE_DIALOG, title)
                    ? OrxCreateFileDialog(ofn->hwndOwner, title, ofn->lpstrInitialDir, name.c_str(),
                                          (ofn->Flags & OFN_SHOWHELP) != 0)
                    : nullptr;
  if (!dialog)
    dialog = make_dialog_window(ofn->hwndOwner);
  if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook)
    ofn->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
  const std::string filters = filter_lines(ofn->lpstrFilter);
  const UINT help_message = RegisterWindowMessageA(HELPMSGSTRINGA);
  BOOL ok = FALSE;
  for (;;) {
    ORX_MODAL_INFO info{};
    info.kind = ORX_MODAL_FILE_DIALOG;
    info.window = dialog;
    info.owner = ofn->hwndOwner;
    info.style = ofn->Flags;
    info.caption = title;
    info.text = filters.c_str();
    const int answer = OrxRunModalLoop(&info, IDCANCEL);
    if (answer == pshHelp) {
      if ((ofn->Flags & OFN_SHOWHELP) && ofn->hwndOwner)
        SendMessageA(ofn->hwndOwner, help_message, reinterpret_cast<WPARAM>(dialog),
                     reinterpret_cast<LPARAM>(ofn));
      continue;
    }
    if (answer != IDOK)
      break;
    std::string chosen = modal_text();
    DWORD index = ofn->nFilterIndex;
    if (const size_t tab = chosen.find('\t'); tab != std::string::npos) {
      index = static_cast<DWORD>(std::strtoul(chosen.c_str() + tab + 1, nullptr, 10));
      chosen.resize(tab);
    }
    if (chosen.empty())
      break;
    char full[4096];
    const DWORD length = GetFullPathNameA(chosen.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full)
      break;
    std::string path(full, length);
    size_t slash = path.size();
    while (slash > 0 && !is_separator(path[slash - 1]))
      --slash;
    const std::string folder = slash > 1 ? path.substr(0, slash - 1) : path.substr(0, slash);
    const std::string title = path.substr(slash);
    const DWORD folder_attributes = GetFileAttributesA(folder.c_str());
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && (folder_attributes == INVALID_FILE_ATTRIBUTES ||
                                             !(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)))
      break;
    if ((ofn->Flags & OFN_FILEMUSTEXIST) &&
        GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      break;
    if (!copy_out(path, ofn->lpstrFile, ofn->nMaxFile) ||
        !copy_out(title, ofn->lpstrFileTitle, ofn->nMaxFileTitle)) {
      extended_error = FNERR_BUFFERTOOSMALL;
      break;
    }
    ofn->nFilterIndex = index;
    ofn->nFileOffset = static_cast<WORD>(std::min<size_t>(slash, 0xFFFF));
    const size_t dot = title.rfind('.');
    ofn->nFileExtension =
        static_cast<WORD>(dot == std::string::npos ? 0 : std::min<size_t>(slash + dot + 1, 0xFFFF));
    if (!(ofn->Flags & OFN_NOCHANGEDIR))
      SetCurrentDirectoryA(folder.c_str());
    ok = TRUE;
    break;
  }
  if (dialog)
    DestroyWindow(dialog);
  return ok;
}

extern "C" HWND WINAPI OrxCreateFileDialog(HWND owner, LPCSTR title, LPCSTR folder, LPCSTR name,
                                           BOOL help) {
  char current[4096] = {};
  if (folder && *folder)
    std::snprintf(current, sizeof current, "%s", folder);
  else
    GetCurrentDirectoryA(sizeof current, current);
  const std::string where = std::string("Folder: ") + current;
  const DWORD button = WS_VISIBLE | WS_TABSTOP;
  std::vector<ORX_DIALOG_ITEM> items = {
      {"STATIC", where.c_str(), WS_VISIBLE | SS_NOPREFIX, kFolderText, 7, 7, 226, 10},
      {"STATIC", "File name:", WS_VISIBLE, -1, 7, 24, 50, 10},
      {"EDIT", name ? name : "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kNameField, 58, 22, 175,
       13},
      {"BUTTON", "OK", button | BS_DEFPUSHBUTTON, IDOK, help ? 65 : 123, 44, 50, 14},
      {"BUTTON", "Cancel", button, IDCANCEL, help ? 123 : 181, 44, 50, 14},
  };
  if (help)
    items.push_back({"BUTTON", "Help", button, pshHelp, 181, 44, 50, 14});
  return OrxCreateDialog(owner, title ? title : "Open", 240, 66, items.data(),
                         static_cast<int>(items.size()), person_procedure, 0);
}

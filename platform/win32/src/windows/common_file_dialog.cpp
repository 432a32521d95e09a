// The file-open common dialog: answered by the modal script, or on a display
// by the person in a dialog listing the folder.
#include "file_dialog_folder.h"
#include "files/path_resolve.h"

#include "win32/file.h"
#include "win32/window_controls.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the file-open dialog and turns its answer into the fields of the caller's OPENFILENAMEA.
// GetOpenFileNameA opens either a dialog for a person, built by OrxCreateFileDialog and driven by
// person_procedure, or a hidden window, and then runs the modal loop on it. Both ways deliver the
// answer as the modal text, a path with an optional tab and filter index, so the same checks and
// copying serve both. The person's dialog keeps its state in a window property from creation until
// WM_DESTROY. The extended error is shared by all threads and is cleared at the start of each
// GetOpenFileNameA call.
std::atomic<DWORD> extended_error{0};

// Asks for the length first, then reads into a buffer with one byte more for the terminator and
// trims it to the length the second call reports.
std::string modal_text() {
  std::string text(static_cast<size_t>(OrxGetModalText(nullptr, 0)) + 1, '\0');
  text.resize(OrxGetModalText(text.data(), static_cast<DWORD>(text.size())));
  return text;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Copies TEXT into BUFFER of SIZE; false when it does not fit.
bool copy_out(const std::string &text, LPSTR buffer, DWORD size) {
  // A null buffer means the caller does not want this string, which counts as success.
  if (!buffer)
    return true;
  // The terminator needs room too: a path of 10 characters takes a buffer of 11.
  if (text.size() + 1 > size)
    return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// The dialog's window: a hidden pop-up the hook and the script see.
HWND make_dialog_window(HWND owner) {
  // The static makes the class registration happen once, however many dialogs are opened.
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
// These ids link the controls laid out in OrxCreateFileDialog to the notifications
// person_procedure handles, so they must stay distinct.
constexpr int kFileList = 1120;
constexpr int kFolderList = 1121;
constexpr int kTypeList = 1136;
constexpr int kFolderText = 1088;
constexpr int kErrorText = 1089;

// The window owns the state stored under this name; WM_DESTROY removes and deletes it.
constexpr const char *kStateProperty = "OrxFileDialogState";

struct Filter {
  std::string name, patterns;
};

// What the person's dialog shows and remembers.
struct FileDialogState {
  std::string folder;   // a Linux path
  std::string patterns; // of the type chosen or typed
  std::vector<Filter> filters;
  DWORD filterIndex = 0;    // 1 for the first filter
  bool callerTypes = false; // the filters are the caller's, whose index it wants back
  DWORD flags = 0;
};

// Null until OrxCreateFileDialog has stored the state and again after WM_DESTROY. The helpers
// below use the result unchecked, because person_procedure tests it before calling them.
FileDialogState *file_dialog_state(HWND dialog) {
  return static_cast<FileDialogState *>(GetPropA(dialog, kStateProperty));
}

std::string field_text(HWND dialog, int id) {
  char text[4096] = {};
  GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
  return text;
}

std::string list_text(HWND list, LRESULT index) {
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // An invalid row gives a negative length, which must not reach the cast below.
  if (length < 0)
    return {};
  // LB_GETTEXT writes a terminator as well, so the buffer has one byte more than the text and is
  // trimmed afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Replaces the rows and adds the items in their given order. The type list depends on that order,
// since its row number is used as an index into the filters.
void fill_list(HWND list, const std::vector<std::string> &items) {
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string &item : items)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// The error line, shown only while it tells something.
void show_error(HWND dialog, const std::string &text) {
  HWND line = GetDlgItem(dialog, kErrorText);
  SetWindowTextA(line, text.c_str());
  ShowWindow(line, text.empty() ? SW_HIDE : SW_SHOW);
}

// The folder's lists read again, or the reason they cannot be.
void show_folder(HWND dialog) {
  FileDialogState &state = *file_dialog_state(dialog);
  const win32::file_dialog::Listing listing =
      win32::file_dialog::list_folder(state.folder, state.patterns);
  SetWindowTextA(GetDlgItem(dialog, kFolderText), state.folder.c_str());
  // Called on success too: an empty error hides the line and so clears an earlier message.
  show_error(dialog, listing.error);
  fill_list(GetDlgItem(dialog, kFolderList), listing.folders);
  fill_list(GetDlgItem(dialog, kFileList), listing.files);
}

// Ends the dialog with NAMES (full paths, one a line) as the modal text, the
// type's index after a tab when the dialog offers types.
void choose(HWND dialog, const std::vector<std::string> &names) {
  const FileDialogState &state = *file_dialog_state(dialog);
  std::string text;
  for (const std::string &name : names)
    text += (text.empty() ? "" : "\n") + name;
  // With two names and the second type chosen, the text is "/a/x\n/a/y\t2". GetOpenFileNameA cuts
  // it at the tab. A type made up from a typed pattern is not reported, as the caller has no such
  // index.
  if (state.callerTypes)
    text += "\t" + std::to_string(state.filterIndex);
  OrxSetModalText(text.c_str());
  EndDialog(dialog, IDOK);
}

void enter_folder(HWND dialog, const std::string &sub) {
  FileDialogState &state = *file_dialog_state(dialog);
  state.folder = win32::file_dialog::enter(state.folder, sub);
  show_folder(dialog);
}

// The file list's selected names (the current row's when none is selected).
std::vector<std::string> selected_names(HWND dialog) {
  HWND list = GetDlgItem(dialog, kFileList);
  std::vector<std::string> names;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  // A row is added once even if it is both selected and current, and the names come in list order.
  // An error from LB_GETCOUNT is negative, so the loop does not run.
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ||
        SendMessageA(list, LB_GETCURSEL, 0, 0) == i)
      names.push_back(list_text(list, i));
  return names;
}

// The file list's selected names as full paths.
std::vector<std::string> chosen_files(HWND dialog) {
  const FileDialogState &state = *file_dialog_state(dialog);
  std::vector<std::string> names = selected_names(dialog);
  // The lists hold bare names, so each is joined to the folder now shown.
  for (std::string &name : names)
    name = win32::file_dialog::enter(state.folder, name);
  return names;
}

// What the name field holds: a folder is entered, a pattern filters the
// list, a name is chosen (when it may be).
void take_typed(HWND dialog) {
  FileDialogState &state = *file_dialog_state(dialog);
  const std::string typed = field_text(dialog, kNameField);
  // With nothing typed the dialog simply stays open.
  if (typed.empty())
    return;
  const win32::file_dialog::Place place = win32::file_dialog::place_of(state.folder, typed);
  const DWORD folder_attributes = GetFileAttributesA(place.folder.c_str());
  const bool folder_exists = folder_attributes != INVALID_FILE_ATTRIBUTES &&
                             (folder_attributes & FILE_ATTRIBUTE_DIRECTORY);
  // No name means the text stood for a folder alone, as a wildcard means a pattern; neither can be
  // chosen as a file, so both only change what is listed.
  if (place.name.empty() || win32::file_dialog::has_wildcards(place.name)) {
    if (!folder_exists) {
      show_error(dialog, "The folder " + place.folder + " does not exist");
      return;
    }
    state.folder = place.folder;
    // For a bare folder the patterns in force stay as they are.
    if (!place.name.empty()) {
      state.patterns = place.name;
      // A typed pattern belongs to none of the types, so the selection is cleared. The filterIndex
      // keeps the type last chosen, and that is still what choose reports.
      SendDlgItemMessageA(dialog, kTypeList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    SetWindowTextA(GetDlgItem(dialog, kNameField), state.patterns.c_str());
    show_folder(dialog);
    return;
  }
  // The root already ends in a slash: "/" and "a.txt" give "/a.txt", while "/home" gives
  // "/home/a.txt".
  const std::string path = place.folder + (place.folder == "/" ? "" : "/") + place.name;
  // A file that must exist needs its folder too, so either flag brings the message about the
  // folder. Failing here keeps the dialog open for another try, while the same kind of failure in
  // GetOpenFileNameA ends the call.
  if ((state.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder_exists) {
    show_error(dialog, "The folder " + place.folder + " does not exist");
    return;
  }
  if ((state.flags & OFN_FILEMUSTEXIST) &&
      GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    show_error(dialog, "The file " + path + " does not exist");
    return;
  }
  choose(dialog, {path});
}

// OK or Enter: on the folder list enters its folder, on the file list
// chooses its files, else takes what the name field holds.
void press_ok(HWND dialog) {
  // Enter does not move the focus, so the focused control tells which list the person was working
  // in.
  HWND focus = GetFocus();
  if (focus == GetDlgItem(dialog, kFolderList)) {
    const LRESULT at = SendMessageA(focus, LB_GETCURSEL, 0, 0);
    // With no current row, control falls through to the name field.
    if (at != LB_ERR) {
      enter_folder(dialog, list_text(focus, at));
      return;
    }
  }
  if (focus == GetDlgItem(dialog, kFileList)) {
    const std::vector<std::string> names = chosen_files(dialog);
    if (!names.empty()) {
      choose(dialog, names);
      return;
    }
  }
  take_typed(dialog);
}

// The person's dialog: a double click on a folder enters it, on a file
// chooses it; a file selected fills the name field, a type filters the
// list; OK (or Enter) as press_ok; Cancel and Help end the loop with their
// ids.
INT_PTR CALLBACK person_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_DESTROY) {
    // Takes back the pointer that OrxCreateFileDialog released to the window. When no state was
    // stored it is null, and deleting null does nothing.
    delete static_cast<FileDialogState *>(RemovePropA(dialog, kStateProperty));
    return FALSE;
  }
  // Notifications sent while the dialog is still being built find no state yet and are ignored.
  if (message != WM_COMMAND || !file_dialog_state(dialog))
    return FALSE;
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  HWND list = GetDlgItem(dialog, id);
  if (id == kFolderList && code == LBN_DBLCLK) {
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (at != LB_ERR)
      enter_folder(dialog, list_text(list, at));
    return TRUE;
  }
  if (id == kFileList && code == LBN_DBLCLK) {
    const std::vector<std::string> names = chosen_files(dialog);
    if (!names.empty())
      choose(dialog, names);
    return TRUE;
  }
  if (id == kFileList && code == LBN_SELCHANGE) {
    // The names are joined by spaces for display: selecting a.txt and b.txt shows "a.txt b.txt".
    std::string names;
    for (const std::string &name : selected_names(dialog))
      names += (names.empty() ? "" : " ") + name;
    SetWindowTextA(GetDlgItem(dialog, kNameField), names.c_str());
    return TRUE;
  }
  if (id == kTypeList && code == LBN_SELCHANGE) {
    FileDialogState &state = *file_dialog_state(dialog);
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    // LB_ERR is negative and must be ruled out before the cast, which would turn it into a huge
    // index.
    if (at >= 0 && static_cast<size_t>(at) < state.filters.size()) {
      // Rows count from 0 and filterIndex from 1, so the first row gives 1.
      state.filterIndex = static_cast<DWORD>(at) + 1;
      state.patterns = state.filters[static_cast<size_t>(at)].patterns;
      // The field now holds a pattern, so pressing OK on it lists the folder again instead of
      // choosing a file.
      SetWindowTextA(GetDlgItem(dialog, kNameField), state.patterns.c_str());
      show_folder(dialog);
    }
    return TRUE;
  }
  // The list notifications of interest are handled above; what remains is button clicks.
  if (code != BN_CLICKED)
    return FALSE;
  if (id == IDOK) {
    press_ok(dialog);
    return TRUE;
  }
  if (id == IDCANCEL || id == pshHelp) {
    EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

// Splits a Win32 filter: name and pattern strings in turn, with an empty string ending them.
// "Text\0*.txt\0All\0*.*\0\0" gives {Text, *.txt} and {All, *.*}. Null gives no filters. The
// closing empty string is required, since nothing else stops the scan.
std::vector<Filter> filters_of(LPCSTR filter) {
  std::vector<Filter> filters;
  for (const char *p = filter; p && *p;) {
    Filter f{p, ""};
    p += std::strlen(p) + 1;
    f.patterns = p;
    // A last name without a pattern leaves p on the terminator, so the loop ends there and the
    // name is kept with empty patterns.
    if (*p)
      p += std::strlen(p) + 1;
    filters.push_back(std::move(f));
  }
  return filters;
}

// The filter pairs as "name<TAB>pattern" lines.
std::string filter_lines(LPCSTR filter) {
  // The two filters Text and All become "Text\t*.txt\nAll\t*.*\n", the form in which the modal
  // loop's info carries them.
  std::string lines;
  for (const Filter &f : filters_of(filter))
    lines += f.name + "\t" + f.patterns + "\n";
  return lines;
}

} // namespace

// After a FALSE from GetOpenFileNameA, 0 covers a cancelled dialog and also a path that failed the
// existence checks; only a bad structure or a buffer that is too small sets a code.
extern "C" DWORD WINAPI CommDlgExtendedError(void) { return extended_error.load(); }

extern "C" BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  extended_error = 0;
  // A shorter structure is refused before its later fields are read; a longer one passes.
  if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEA)) {
    extended_error = 1; // CDERR_STRUCTSIZE
    return FALSE;
  }
  const char *title = ofn->lpstrTitle ? ofn->lpstrTitle : "Open";
  // On a display with no script, the person chooses in a dialog of their own.
  HWND dialog = OrxPersonAnswers(ORX_MODAL_FILE_DIALOG, title)
                    ? OrxCreateFileDialog(ofn->hwndOwner, title, ofn->lpstrInitialDir,
                                          ofn->lpstrFile ? ofn->lpstrFile : "", ofn->lpstrFilter,
                                          ofn->nFilterIndex,
                                          ofn->Flags & ~static_cast<DWORD>(OFN_ALLOWMULTISELECT))
                    : nullptr;
  // Reached when no person answers and also when the person's dialog could not be created.
  if (!dialog)
    dialog = make_dialog_window(ofn->hwndOwner);
  // The hook runs before the modal loop, so it sees the dialog window before any answer is taken.
  // Its result is not used.
  if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook)
    ofn->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
  // Must outlive the loop, because info.text points into it.
  const std::string filters = filter_lines(ofn->lpstrFilter);
  const UINT help_message = RegisterWindowMessageA(HELPMSGSTRINGA);
  BOOL ok = FALSE;
  // Only a Help answer goes round again; every other path leaves the loop, with ok still FALSE
  // unless all checks and copies succeeded.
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
      // The owner is told only if it asked for a Help button, but the dialog goes on either way.
      if ((ofn->Flags & OFN_SHOWHELP) && ofn->hwndOwner)
        SendMessageA(ofn->hwndOwner, help_message, reinterpret_cast<WPARAM>(dialog),
                     reinterpret_cast<LPARAM>(ofn));
      continue;
    }
    if (answer != IDOK)
      break;
    std::string chosen = modal_text();
    DWORD index = ofn->nFilterIndex;
    // "/a/b.txt\t2" becomes the path "/a/b.txt" and index 2. Without a tab the caller's own index
    // stays.
    if (const size_t tab = chosen.find('\t'); tab != std::string::npos) {
      index = static_cast<DWORD>(std::strtoul(chosen.c_str() + tab + 1, nullptr, 10));
      chosen.resize(tab);
    }
    if (chosen.empty())
      break;
    char full[4096];
    const DWORD length = GetFullPathNameA(chosen.c_str(), sizeof full, full, nullptr);
    // A length that reaches the buffer's size means the path did not fit, so the buffer cannot be
    // used.
    if (length == 0 || length >= sizeof full)
      break;
    std::string path(full, length);
    // Walks back to just after the last separator of either kind. For "/a/b.txt" slash ends at 3,
    // which gives the folder "/a" and the name "b.txt".
    size_t slash = path.size();
    while (slash > 0 && !is_separator(path[slash - 1]))
      --slash;
    // For "/b.txt" slash is 1, and the separator is kept so that the folder is "/" and not empty.
    const std::string folder = slash > 1 ? path.substr(0, slash - 1) : path.substr(0, slash);
    const std::string title = path.substr(slash);
    const DWORD folder_attributes = GetFileAttributesA(folder.c_str());
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && (folder_attributes == INVALID_FILE_ATTRIBUTES ||
                                             !(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)))
      break;
    if ((ofn->Flags & OFN_FILEMUSTEXIST) &&
        GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      break;
    // The path is copied before the title, so a title that does not fit leaves the path already
    // written; the buffers count only when TRUE is returned.
    if (!copy_out(path, ofn->lpstrFile, ofn->nMaxFile) ||
        !copy_out(title, ofn->lpstrFileTitle, ofn->nMaxFileTitle)) {
      extended_error = FNERR_BUFFERTOOSMALL;
      break;
    }
    // The index and offsets change only after both copies have succeeded, so a failed call leaves
    // them as the caller set them.
    ofn->nFilterIndex = index;
    ofn->nFileOffset = static_cast<WORD>(std::min<size_t>(slash, 0xFFFF));
    // For "/a/b.txt" the dot is at 1 in the name, so the extension offset is 3 + 1 + 1 = 5, the
    // "t" after the dot. A name without a dot gives 0.
    const size_t dot = title.rfind('.');
    ofn->nFileExtension =
        static_cast<WORD>(dot == std::string::npos ? 0 : std::min<size_t>(slash + dot + 1, 0xFFFF));
    // A successful choice moves the process to the chosen folder, which changes how later relative
    // paths resolve, unless the caller forbids it.
    if (!(ofn->Flags & OFN_NOCHANGEDIR))
      SetCurrentDirectoryA(folder.c_str());
    ok = TRUE;
    break;
  }
  // For the person's dialog this also frees its state, through WM_DESTROY.
  if (dialog)
    DestroyWindow(dialog);
  return ok;
}

extern "C" HWND WINAPI OrxCreateFileDialog(HWND owner, LPCSTR title, LPCSTR folder, LPCSTR name,
                                           LPCSTR filter, DWORD filterIndex, DWORD flags) {
  // Held here until the window takes it over, so a failed creation frees it on return.
  auto state = std::make_unique<FileDialogState>();
  state->flags = flags;
  state->filters = filters_of(filter);
  // Decided before a pattern from the name can add a filter of its own below; such a filter must
  // not count as the caller's.
  state->callerTypes = !state->filters.empty();
  const std::string start_folder = win32::make_absolute(
      folder && *folder ? win32::to_posix(folder) : win32::current_directory());
  // The name may carry a folder and a pattern ("C:\\CFG\\*.SLX").
  const win32::file_dialog::Place place =
      win32::file_dialog::place_of(start_folder, name && *name ? name : "");
  state->folder = place.folder;
  std::string shown = place.name;
  if (!state->filters.empty()) {
    // An index of 0 or past the end selects the first filter: 5 with two filters becomes 1.
    state->filterIndex = filterIndex >= 1 && filterIndex <= state->filters.size() ? filterIndex : 1;
    state->patterns = state->filters[state->filterIndex - 1].patterns;
  }
  // A pattern in the name wins over the chosen filter's patterns, but it becomes a row in the type
  // list only when the caller gave no filters.
  if (win32::file_dialog::has_wildcards(place.name)) {
    state->patterns = place.name;
    if (state->filters.empty())
      state->filters.push_back({place.name, place.name});
  }
  // With no name to suggest, the field shows the patterns being listed.
  if (shown.empty())
    shown = state->patterns;
  const bool help = (flags & OFN_SHOWHELP) != 0;
  const DWORD button = WS_VISIBLE | WS_TABSTOP;
  const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY;
  const DWORD files = list | ((flags & OFN_ALLOWMULTISELECT) ? DWORD{LBS_EXTENDEDSEL} : 0);
  // Tab goes from the name field to the buttons, then through the lists.
  std::vector<ORX_DIALOG_ITEM> items = {
      {"STATIC", "File name:", WS_VISIBLE, -1, 6, 6, 96, 9},
      {"EDIT", shown.c_str(), WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kNameField, 6, 16, 96, 12},
      {"BUTTON", "OK", button | BS_DEFPUSHBUTTON, IDOK, 214, 32, 50, 14},
      {"BUTTON", "Cancel", button, IDCANCEL, 214, 50, 50, 14},
  };
  // Added before the lists, so Tab reaches Help along with the other buttons.
  if (help)
    items.push_back({"BUTTON", "Help", button, pshHelp, 214, 68, 50, 14});
  // The error line is the one control here without WS_VISIBLE; show_error reveals it when there is
  // something to tell.
  const ORX_DIALOG_ITEM lists[] = {
      {"LISTBOX", "", files, kFileList, 6, 32, 96, 74},
      {"STATIC", "Folders:", WS_VISIBLE, -1, 110, 6, 96, 9},
      {"STATIC", "", WS_VISIBLE | SS_NOPREFIX, kFolderText, 110, 16, 150, 10},
      {"LISTBOX", "", list, kFolderList, 110, 32, 96, 74},
      {"STATIC", "List files of type:", WS_VISIBLE, -1, 6, 110, 96, 9},
      {"LISTBOX", "", list, kTypeList, 6, 120, 96, 26},
      {"STATIC", "", SS_NOPREFIX, kErrorText, 110, 110, 150, 20},
  };
  items.insert(items.end(), std::begin(lists), std::end(lists));
  // The items point into shown, which therefore has to live until this call returns.
  HWND dialog = OrxCreateDialog(owner, title ? title : "Open", 270, 152, items.data(),
                                static_cast<int>(items.size()), person_procedure, 0);
  if (!dialog)
    return nullptr;
  std::vector<std::string> types;
  for (const Filter &f : state->filters)
    types.push_back(f.name);
  fill_list(GetDlgItem(dialog, kTypeList), types);
  // The type of the patterns listed is shown chosen.
  for (size_t i = 0; i < state->filters.size(); ++i)
    if (state->filters[i].patterns == state->patterns &&
        (i + 1 == state->filterIndex || !state->callerTypes)) {
      // Caller's types must match by index as well as by patterns, which tells apart two types
      // with equal patterns. With *.txt and *.*, index 2 and the name "*.slx", no row matches and
      // none is selected.
      SendDlgItemMessageA(dialog, kTypeList, LB_SETCURSEL, i, 0);
      break;
    }
  // Stored before show_folder, which reads the state back from the window. From here on the window
  // owns it.
  SetPropA(dialog, kStateProperty, state.release());
  show_folder(dialog);
  return dialog;
}

// Image preselection: the flags' stored value, the dialog and their use on
// the Group layout's check boxes.
#include "convert_window_state.h"
#include "imgconv_ids.h"

namespace {

constexpr const char *kHelpProperty = "PROP_HELP_TOPIC_ID";

// Runs only after the dialog closed with OK. When the key cannot be created nothing is stored and
// no message appears, but the flags in memory keep the new choice.
void storePreselection() {
  const ConvertWindowState &s = convertWindowState();
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, preselectionKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, &disposition) != ERROR_SUCCESS)
    return;
  const auto bytes = storedPreselection(s.preselection);
  RegSetValueExA(key, preselectionKey, 0, REG_BINARY, bytes.data(),
                 static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

// Copies the flags to the check boxes on opening and back only on OK, so Cancel leaves the shared
// state as it was. The result, 1 or 0, tells preselectionCommand whether to store.
INT_PTR CALLBACK PreselectDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  ConvertWindowState &s = convertWindowState();
  const auto &controls = preselectionControls();
  switch (message) {
  case WM_INITDIALOG:
    SetCursor(s.waitCursor);
    SetPropA(dialog, kHelpProperty,
             reinterpret_cast<HANDLE>(static_cast<uintptr_t>(IDD_PRESELECTION)));
    // Flag i belongs to control i, so the control table must stay in flag order.
    for (size_t i = 0; i < controls.size(); ++i)
      CheckDlgButton(dialog, controls[i], s.preselection[i] ? BST_CHECKED : BST_UNCHECKED);
    centreDialogOnScreen(dialog);
    SetCursor(s.arrowCursor);
    return TRUE;
  case WM_COMMAND:
    if (LOWORD(wparam) == IDOK) {
      for (size_t i = 0; i < controls.size(); ++i)
        s.preselection[i] = IsDlgButtonChecked(dialog, controls[i]) == BST_CHECKED ? 1 : 0;
      // Window properties must be removed before the window is destroyed, so both ways out do this
      // before EndDialog.
      RemovePropA(dialog, kHelpProperty);
      EndDialog(dialog, 1);
      return TRUE;
    }
    if (LOWORD(wparam) == IDCANCEL) {
      RemovePropA(dialog, kHelpProperty);
      EndDialog(dialog, 0);
      return TRUE;
    }
    return FALSE;
  default:
    return FALSE;
  }
}

} // namespace

void loadPreselection() {
  ConvertWindowState &s = convertWindowState();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, preselectionKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  unsigned char value[preselectionFlagCount * 4] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  // A value longer than these 60 bytes fails the query with ERROR_MORE_DATA and leaves the flags
  // unchanged. A shorter one sets size to its real length, so the zero padding is not applied.
  if (RegQueryValueExA(key, preselectionKey, nullptr, &type, value, &size) == ERROR_SUCCESS)
    applyStoredPreselection(
        std::span<const unsigned char>(value, std::min<DWORD>(size, sizeof value)), s.preselection);
  RegCloseKey(key);
}

void applyPreselection() {
  const ConvertWindowState &s = convertWindowState();
  for (int i = 0; i < s.imageCount; ++i) {
    const ImageRecord &r = s.images[i];
    const auto flag = preselectionFlag(r.colourCount, r.width, r.height, s.sourceFromWindows != 0);
    // An image outside the known classes keeps the check its box already has.
    if (!flag)
      continue;
    SendMessageA(s.extras[static_cast<size_t>(i)].control, BM_SETCHECK,
                 s.preselection[static_cast<size_t>(*flag)] ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void preselectionCommand(HWND window) {
  const ConvertWindowState &s = convertWindowState();
  // DialogBoxParamA answers -1 when the dialog cannot be made, so the test is for 1 and not for
  // nonzero.
  if (DialogBoxParamA(s.instance, MAKEINTRESOURCEA(IDD_PRESELECTION), window, PreselectDialogProc,
                      0) == 1)
    storePreselection();
}

// Message boxes and beeps: a modal loop over a headless box window,
// answered by the modal script, or over a box shown on the display that the
// person answers; recorded in the modal log.
#include "window_modal.h"
#include "windows/window_state.h"

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace win32::window;

namespace {

void copy_text(char *target, size_t size, const char *text) {
  size_t length = text ? std::min(std::strlen(text), size - 1) : 0;
  if (length)
    std::memcpy(target, text, length);
  target[length] = '\0';
}

// The button the box would have focused: its default button, or the first.
int default_answer(UINT type) {
  static const std::vector<int> buttons[] = {
      {IDOK},
      {IDOK, IDCANCEL},
      {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO},
      {IDRETRY, IDCANCEL},
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind >= std::size(buttons))
    kind = 0;
  size_t index = (type & MB_DEFMASK) >> 8;
  const auto &row = buttons[kind];
  return index < row.size() ? row[index] : row[0];
}

// A button pressed (WM_COMMAND with its id) answers the box.
LRESULT CALLBACK box_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    OrxEndModal(window, LOWORD(wparam));
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

const char *box_class() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = box_procedure;
    wc.lpszClassName = "OrxMessageBox";
    RegisterClassA(&wc);
  });
  return "OrxMessageBox";
}

} // namespace

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  ensure_drawing();
  const char *shownCaption = caption ? caption : "Error";
  // On a display a box no script answers is shown for the person to answer.
  HWND box = person_answers(ORX_MODAL_MESSAGE_BOX, shownCaption)
                 ? screen_message_box(owner, text ? text : "", shownCaption, type)
                 : nullptr;
  if (!box)
    box = CreateWindowExA(0, box_class(), shownCaption, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          nullptr, nullptr);
  ORX_MODAL_INFO info{};
  info.kind = ORX_MODAL_MESSAGE_BOX;
  info.window = box;
  info.owner = owner;
  info.style = type;
  info.text = text ? text : "";
  info.caption = shownCaption;
  const int answer = OrxRunModalLoop(&info, default_answer(type));
  if (box)
    DestroyWindow(box);
  ORX_MESSAGE_BOX_RECORD record{};
  record.owner = owner;
  record.type = type;
  record.answer = answer;
  copy_text(record.text, sizeof record.text, info.text);
  copy_text(record.caption, sizeof record.caption, shownCaption);
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  r.boxes.push_back(record);
  return answer;
}

extern "C" BOOL WINAPI MessageBeep(UINT type) {
  {
    ModalRecorder &r = recorder();
    std::lock_guard lock(r.mutex);
    r.beeps.push_back(type);
    char line[32];
    std::snprintf(line, sizeof line, "beep\t0x%X", type);
    r.log_locked(line);
  }
  // A person at the display hears it.
  ring_bell();
  return TRUE;
}

extern "C" void WINAPI OrxScriptMessageBoxAnswer(int answer) {
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  r.answers.push_back(answer);
}

extern "C" DWORD WINAPI OrxMessageBoxCount(void) {
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  return static_cast<DWORD>(r.boxes.size());
}

extern "C" BOOL WINAPI OrxGetMessageBoxRecord(DWORD index, ORX_MESSAGE_BOX_RECORD *record) {
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  if (!record || index >= r.boxes.size())
    return FALSE;
  *record = r.boxes[index];
  return TRUE;
}

extern "C" DWORD WINAPI OrxMessageBeepCount(void) {
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  return static_cast<DWORD>(r.beeps.size());
}

extern "C" UINT WINAPI OrxGetMessageBeep(DWORD index) {
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  return index < r.beeps.size() ? r.beeps[index] : 0xFFFFFFFFu;
}

extern "C" void WINAPI OrxResetMessageBoxes(void) {
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  r.answers.clear();
  r.boxes.clear();
  r.beeps.clear();
  r.log.clear();
}

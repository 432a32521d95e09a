// Headless message boxes and beeps: recorded, answered by a script.
#include "win32/window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// Answers message boxes at once, without showing or waiting for anything, and logs each box and
// beep for later inspection. MessageBoxA takes the oldest answer queued by
// OrxScriptMessageBoxAnswer, or the default button when the queue is empty. Calls from different
// threads share one recorder, and its mutex guards the queue and both logs.
struct Recorder {
  std::mutex mutex;
  std::deque<int> answers;
  std::vector<ORX_MESSAGE_BOX_RECORD> boxes;
  std::vector<UINT> beeps;
};

Recorder &recorder() {
  static Recorder instance;
  return instance;
}

// Cuts the text to size - 1 bytes and terminates it; null gives an empty string. SIZE must be at
// least 1, or the subtraction wraps.
void copy_text(char *target, size_t size, const char *text) {
  size_t length = text ? std::min(std::strlen(text), size - 1) : 0;
  if (length)
    std::memcpy(target, text, length);
  target[length] = '\0';
}

// The button the box would have focused: its default button, or the first.
int default_answer(UINT type) {
  // Rows are indexed by the MB_ type value, so their order must follow those constants.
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
  // MB_YESNO | MB_DEFBUTTON2 is 0x104: row 4, index 1, so IDNO. An index past the row falls back
  // to its first button.
  size_t index = (type & MB_DEFMASK) >> 8;
  const auto &row = buttons[kind];
  return index < row.size() ? row[index] : row[0];
}

} // namespace

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption,
                                  UINT type) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  ORX_MESSAGE_BOX_RECORD record{};
  record.owner = owner;
  record.type = type;
  copy_text(record.text, sizeof record.text, text);
  copy_text(record.caption, sizeof record.caption, caption ? caption : "Error");
  if (r.answers.empty()) {
    record.answer = default_answer(type);
  } else {
    // A queued answer serves one box and is not checked against the buttons that box has.
    record.answer = r.answers.front();
    r.answers.pop_front();
  }
  r.boxes.push_back(record);
  return record.answer;
}

extern "C" BOOL WINAPI MessageBeep(UINT type) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  r.beeps.push_back(type);
  return TRUE;
}

extern "C" void WINAPI OrxScriptMessageBoxAnswer(int answer) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  r.answers.push_back(answer);
}

extern "C" DWORD WINAPI OrxMessageBoxCount(void) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  return static_cast<DWORD>(r.boxes.size());
}

extern "C" BOOL WINAPI OrxGetMessageBoxRecord(DWORD index,
                                              ORX_MESSAGE_BOX_RECORD *record) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  if (!record || index >= r.boxes.size())
    return FALSE;
  *record = r.boxes[index];
  return TRUE;
}

extern "C" DWORD WINAPI OrxMessageBeepCount(void) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  return static_cast<DWORD>(r.beeps.size());
}

extern "C" UINT WINAPI OrxGetMessageBeep(DWORD index) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  return index < r.beeps.size() ? r.beeps[index] : 0xFFFFFFFFu;
}

// Drops unused answers as well, so they do not reach boxes opened after the reset.
extern "C" void WINAPI OrxResetMessageBoxes(void) {
  Recorder &r = recorder();
  std::lock_guard lock(r.mutex);
  r.answers.clear();
  r.boxes.clear();
  r.beeps.clear();
}

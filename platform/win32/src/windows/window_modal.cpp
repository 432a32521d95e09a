// Modal loops: the script that answers them, the loop that runs until they
// are answered, and the log of what was shown (with beeps, in order).
#include "window_modal.h"

#include "win32/window_controls.h"
#include "windows/window_state.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <strings.h>

namespace win32::window {

namespace {

// Runs modal loops and settles what answers them. OrxRunModalLoop puts a Frame on its own stack,
// lists it in frames(), then takes an answer from the installed script, a caption entry, the
// answer queue or the default, or pumps messages until OrxEndModal marks the frame answered. The
// recorder's mutex guards the frames as well as the script, answers, text and log, so functions
// ending in _locked expect the caller to hold it. Each loop that ends adds one line to the log.
struct Frame {
  HWND window;
  DWORD thread;
  bool answered = false;
  int answer = 0;
};

// Innermost loop last. The pointers refer to stack objects of running loops, so use them only
// under the recorder's mutex.
std::vector<Frame *> &frames() {
  static std::vector<Frame *> list;
  return list;
}

// Tabs, newlines and backslashes as escapes, so one entry is one line.
std::string escape(const char *text) {
  std::string out;
  for (const char *p = text ? text : ""; *p; ++p) {
    switch (*p) {
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      out += *p;
    }
  }
  return out;
}

// Accepts a name with or without the ID prefix in any case, or a whole number; on failure answer
// is left untouched.
bool parse_answer(std::string word, int &answer) {
  static const std::pair<const char *, int> names[] = {
      {"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
      {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO}};
  for (char &c : word)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Left to the user: the input script's steps answer the loop.
  if (word == "USER") {
    answer = ORX_MODAL_PENDING;
    return true;
  }
  // "idYes" becomes "YES" and matches the table. "ID7" keeps its prefix because a digit follows,
  // and then fails as a number too.
  if (word.rfind("ID", 0) == 0 && word.size() > 2 &&
      !std::isdigit(static_cast<unsigned char>(word[2])))
    word.erase(0, 2);
  for (const auto &[name, value] : names)
    if (word == name) {
      answer = value;
      return true;
    }
  char *end = nullptr;
  // Base 0 also takes hex and octal: "0x6" gives 6 and "010" gives 8. Trailing characters, as in
  // "6x", reject the word.
  long value = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end != '\0')
    return false;
  answer = static_cast<int>(value);
  return true;
}

const char *kind_name(DWORD kind) {
  switch (kind) {
  case ORX_MODAL_MESSAGE_BOX:
    return "box";
  case ORX_MODAL_DIALOG:
    return "dialog";
  case ORX_MODAL_FILE_DIALOG:
    return "file";
  case ORX_MODAL_FONT_DIALOG:
    return "font";
  case ORX_MODAL_MENU:
    return "menu";
  default:
    return "modal";
  }
}

// Atomic because OrxEchoModalText and OrxRunModalLoop reach it without the recorder's mutex.
std::atomic<bool> &echo_on() {
  static std::atomic<bool> on{false};
  return on;
}

// Returns TRUE for skipped controls as well, since FALSE would stop the enumeration before the
// remaining ones.
BOOL CALLBACK echo_static_text(HWND control, LPARAM) {
  char name[32] = {};
  GetClassNameA(control, name, sizeof name);
  if (strcasecmp(name, "Static") != 0 || !IsWindowVisible(control))
    return TRUE;
  char text[1024] = {};
  if (GetWindowTextA(control, text, sizeof text) > 0)
    std::fprintf(stderr, "  %s\n", text);
  return TRUE;
}

// The text a person at a terminal reads of a box or dialog that opens.
void echo_modal(const ORX_MODAL_INFO &info) {
  const char *caption = info.caption ? info.caption : "";
  if (info.kind == ORX_MODAL_MESSAGE_BOX) {
    std::fprintf(stderr, "%s: %s\n", caption, info.text ? info.text : "");
  } else if (info.kind == ORX_MODAL_DIALOG) {
    std::fprintf(stderr, "%s\n", caption);
    if (info.window)
      EnumChildWindows(info.window, echo_static_text, 0);
  }
  std::fflush(stderr);
}

// Boxes and dialogs are windows a person can answer; menus run their own
// loops.
bool answerable(DWORD kind) {
  return kind == ORX_MODAL_MESSAGE_BOX || kind == ORX_MODAL_DIALOG ||
         kind == ORX_MODAL_FILE_DIALOG || kind == ORX_MODAL_FONT_DIALOG;
}

// The window must be visible too, so a headless box gets its default answer instead of waiting for
// input that cannot come.
bool shown_to_person(const ORX_MODAL_INFO &info) {
  return answerable(info.kind) && IsWindowVisible(info.window) && screen_present();
}

} // namespace

// Tells a caller beforehand whether OrxRunModalLoop would find no scripted answer, so it can
// choose what window to create. It checks the same sources as that loop and takes nothing from the
// queue; keep the two in step.
bool person_answers(DWORD kind, const char *caption) {
  if (!answerable(kind))
    return false;
  {
    ModalRecorder &r = recorder();
    std::lock_guard lock(r.mutex);
    if (r.script)
      return false;
    r.load_file_locked();
    const std::string text = caption ? caption : "";
    if (!r.answers.empty() ||
        std::any_of(r.captionAnswers.begin(), r.captionAnswers.end(),
                    [&text](const auto &entry) { return entry.first == text; }))
      return false;
  }
  return screen_present();
}

ModalRecorder &recorder() {
  static ModalRecorder instance;
  return instance;
}

// Reads the answer file at most once, on first need. Plain lines join the queue in file order;
// quoted lines become caption answers. Blank lines and those that do not parse are skipped.
void ModalRecorder::load_file_locked() {
  if (fileLoaded)
    return;
  fileLoaded = true;
  const char *path = std::getenv("ORX_MODAL_SCRIPT");
  if (!path || !*path)
    return;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
      continue;
    const auto last = line.find_last_not_of(" \t\r");
    std::string word = line.substr(first, last - first + 1);
    int answer;
    if (word[0] == '"') {
      // "CAPTION" ANSWER
      const auto end = word.find('"', 1);
      if (end == std::string::npos)
        continue;
      // For the line "Save" no, the closing quote is at 5 and the answer starts at 7, so the
      // caption Save is paired with IDNO.
      const auto next = word.find_first_not_of(" \t", end + 1);
      if (next != std::string::npos && parse_answer(word.substr(next), answer))
        captionAnswers.emplace_back(word.substr(1, end - 1), answer);
      continue;
    }
    if (parse_answer(word, answer))
      answers.push_back(answer);
  }
}

// Opens, appends and closes for each line, so the file is complete up to the last entry even if
// the program stops abruptly.
void ModalRecorder::log_locked(const std::string &line) {
  log.push_back(line);
  const char *path = std::getenv("ORX_MODAL_LOG");
  if (!path || !*path)
    return;
  if (FILE *file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

// A Yes/No box without owner answered Yes gives the fields box, 0x0, 0x4, 6, caption and text,
// separated by tabs. Caption and text are escaped, so they cannot add fields or lines.
void log_modal_locked(const ORX_MODAL_INFO &info, int answer) {
  char head[96];
  std::snprintf(head, sizeof head, "%s\t0x%X\t0x%X\t%d\t", kind_name(info.kind),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(info.owner)), info.style, answer);
  std::string line = head;
  line.append(escape(info.caption)).append(1, '\t').append(escape(info.text));
  recorder().log_locked(line);
}

} // namespace win32::window

using namespace win32::window;

extern "C" BOOL WINAPI OrxPersonAnswers(DWORD kind, LPCSTR caption) {
  return person_answers(kind, caption) ? TRUE : FALSE;
}

extern "C" void WINAPI OrxEchoModalText(BOOL on) { echo_on() = on != FALSE; }

extern "C" void WINAPI OrxSetModalScript(ORX_MODAL_SCRIPT script, void *context) {
  ModalRecorder &r = recorder();
  std::lock_guard lock(r.mutex);
  r.script = script;
  r.context = context;
}

// Records the answer only; the loop itself returns once it next checks its frame. A second call
// for a window whose loop is already answered fails.
extern "C" BOOL WINAPI OrxEndModal(HWND window, int answer) {
  DWORD thread = 0;
  {
    std::lock_guard lock(recorder().mutex);
    auto &list = frames();
    // Searches from the newest frame, so of nested loops with the same window the innermost open
    // one ends first.
    auto it = std::find_if(list.rbegin(), list.rend(), [window](const Frame *f) {
      return f->window == window && !f->answered;
    });
    if (it == list.rend()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    (*it)->answered = true;
    (*it)->answer = answer;
    // Copied under the lock: once it is released the loop may return and its frame is gone.
    thread = (*it)->thread;
  }
  // Wakes a loop of another thread, which may wait in GetMessageA.
  if (thread != current_thread_id())
    PostThreadMessageA(thread, WM_NULL, 0, 0);
  return TRUE;
}

extern "C" int WINAPI OrxRunModalLoop(const ORX_MODAL_INFO *info, int default_answer) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (echo_on())
    echo_modal(*info);
  ModalRecorder &r = recorder();
  // On a display, what no script answers waits for the person.
  const bool person = shown_to_person(*info);
  ORX_MODAL_SCRIPT script;
  void *context;
  int answer = ORX_MODAL_PENDING;
  {
    std::lock_guard lock(r.mutex);
    // Drops the text of an earlier modal, so what OrxGetModalText returns afterwards was set
    // during or after this loop.
    r.text.clear();
    script = r.script;
    context = r.context;
    if (!script) {
      r.load_file_locked();
      const std::string caption = info->caption ? info->caption : "";
      const auto byCaption =
          std::find_if(r.captionAnswers.begin(), r.captionAnswers.end(),
                       [&caption](const auto &entry) { return entry.first == caption; });
      // A caption answer wins over the queue and stays for later boxes with that caption, while a
      // queued answer is used up.
      if (byCaption != r.captionAnswers.end()) {
        answer = byCaption->second;
      } else if (!r.answers.empty()) {
        answer = r.answers.front();
        r.answers.pop_front();
      } else {
        answer = person ? ORX_MODAL_PENDING : default_answer;
      }
    }
  }
  Frame frame{info->window, current_queue()->thread};
  {
    std::lock_guard lock(r.mutex);
    // Listed before the script runs, so the script can itself call OrxEndModal for this window.
    frames().push_back(&frame);
  }
  // Called without the mutex, which OrxEndModal and OrxSetModalText take themselves. A script that
  // returns ORX_MODAL_PENDING leaves the loop running.
  if (script)
    answer = script(info, context);
  if (answer != ORX_MODAL_PENDING) {
    std::lock_guard lock(r.mutex);
    // An answer already given through OrxEndModal stands; the script's return value does not
    // replace it.
    if (!frame.answered) {
      frame.answered = true;
      frame.answer = answer;
    }
  }
  bool answered;
  {
    std::lock_guard lock(r.mutex);
    answered = frame.answered;
  }
  // The owner takes no input while the loop runs.
  const bool disabled =
      !answered && info->owner && IsWindow(info->owner) && !EnableWindow(info->owner, FALSE);
  // The frame is checked before each wait, so a loop answered at once takes no message from the
  // queue. EnableWindow above returns nonzero if the owner was already disabled, and such an owner
  // is not enabled at the end.
  for (;;) {
    {
      std::lock_guard lock(r.mutex);
      if (frame.answered)
        break;
    }
    MSG message;
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // The program ends: leave the quit for the outer loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      std::lock_guard lock(r.mutex);
      frame.answered = true;
      frame.answer = default_answer;
      break;
    }
    if (got == -1)
      break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (disabled) {
    EnableWindow(info->owner, TRUE);
    // The owner is active again as the dialog ends, and takes the keys back.
    const HWND active = GetActiveWindow();
    // If some other window has become active meanwhile, it stays active.
    if (info->window && (active == info->window || active == nullptr))
      SetActiveWindow(info->owner);
  }
  std::lock_guard lock(r.mutex);
  // Must happen before returning, as the list would otherwise point into a dead stack frame.
  std::erase(frames(), &frame);
  // Logged at the end, so a box opened from within a dialog appears before that dialog.
  log_modal_locked(*info, frame.answer);
  return frame.answer;
}

extern "C" DWORD WINAPI OrxModalLogCount(void) {
  std::lock_guard lock(recorder().mutex);
  return static_cast<DWORD>(recorder().log.size());
}

extern "C" BOOL WINAPI OrxGetModalLogLine(DWORD index, LPSTR buffer, DWORD size) {
  std::lock_guard lock(recorder().mutex);
  const auto &log = recorder().log;
  if (index >= log.size() || !buffer || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Leaves room for the terminator: a buffer of 8 receives at most 7 characters.
  size_t n = std::min<size_t>(log[index].size(), size - 1);
  std::memcpy(buffer, log[index].data(), n);
  buffer[n] = '\0';
  return TRUE;
}

extern "C" void WINAPI OrxSetModalText(LPCSTR text) {
  std::lock_guard lock(recorder().mutex);
  recorder().text = text ? text : "";
}

// Returns the full length even when the copy is cut short or buffer is null, so a caller can ask
// first and then pass length + 1.
extern "C" DWORD WINAPI OrxGetModalText(LPSTR buffer, DWORD size) {
  std::lock_guard lock(recorder().mutex);
  const std::string &text = recorder().text;
  if (buffer && size > 0) {
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<DWORD>(text.size());
}

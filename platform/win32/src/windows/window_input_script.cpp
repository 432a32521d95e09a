// The input script: a file of user steps (clicks, keys, typed text, menu
// commands, waits for windows, saved dumps and images) that the window core
// plays one at a time, each when a thread with a visible window waits for
// messages and has none left, so every step meets the windows as the steps
// before it left them.
#include "window_input_script.h"

#include "windows/window_state.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace win32::window;

namespace {

// Reads a script file into a queue of steps and plays the head step against the visible windows of
// the calling thread. load_locked parses the whole file first, so a bad line ends the process
// before a step of it runs. play_input_script_step copies the head, finds its window under the
// window lock, then tests a waiting step or hands an acting one to play, and removes the step only
// once it is done. All state sits in one Script with its own lock, which is let go before the
// window lock is taken.
enum class Action {
  click,
  doubleClick,
  rightClick,
  key,
  type,
  wait,
  shown,
  gone,
  command,
  close,
  dump,
  image
};

constexpr long kDefaultWaitSeconds = 30;

// One parsed line. Which fields count depends on the action: type and key leave window and path
// empty, which sends their input to the newest top-level window; the others must name a window, or
// parse_step fails.
struct Step {
  int line = 0;
  Action action = Action::click;
  std::string window; // as written, for messages
  // The parts of window with their '#' or quotes kept, since matches tells an id from a text by
  // the first character.
  std::vector<std::string> path;
  std::optional<POINT> point;
  std::vector<UINT> keys; // key: the modifiers, then the key
  int count = 1;
  std::string text; // type: the text; dump, image: the file
  UINT command = 0;
  long seconds = kDefaultWaitSeconds;
};

struct Script {
  std::mutex mutex;
  bool environmentRead = false;
  std::string name;
  std::deque<Step> steps;
  bool playing = false; // a step is being played (by any thread)
  // The wait or gone step at the head, since when it is looked at.
  std::optional<std::chrono::steady_clock::time_point> waitingSince;
  // The shown step at the head saw its window while the thread was busy: a
  // state that came and went between two looks still counts.
  bool headSeen = false;
  // Writers of the dump and image steps, installed by the libraries that
  // can draw and describe windows.
  ORX_WINDOW_WRITER writers[2] = {nullptr, nullptr};
};

Script &script() {
  static Script instance;
  return instance;
}

// Ends the process at once, so callers go on to use the value they have just checked, and it may
// be called with a lock held. std::_Exit flushes no stream, so stderr is flushed by hand.
[[noreturn]] void fail(const std::string &name, int line, const std::string &why) {
  std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), line, why.c_str());
  std::fflush(stderr);
  std::_Exit(kInputScriptFailed);
}

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Case does not matter. The table comes first, then single letters and digits, whose virtual key
// codes are their upper-case ASCII codes, then F1 to F12.
std::optional<UINT> key_named(const std::string &word) {
  static const std::pair<const char *, UINT> names[] = {
      {"BACK", VK_BACK},     {"TAB", VK_TAB},     {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},
      {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},  {"SPACE", VK_SPACE},   {"PRIOR", VK_PRIOR},
      {"NEXT", VK_NEXT},     {"END", VK_END},     {"HOME", VK_HOME},     {"LEFT", VK_LEFT},
      {"UP", VK_UP},         {"RIGHT", VK_RIGHT}, {"DOWN", VK_DOWN},     {"INSERT", VK_INSERT},
      {"DELETE", VK_DELETE}, {"SHIFT", VK_SHIFT}, {"CTRL", VK_CONTROL},  {"ALT", VK_MENU}};
  const std::string name = upper(word);
  for (const auto &[text, code] : names)
    if (name == text)
      return code;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<UINT>(name[0]);
  if (name.size() >= 2 && name[0] == 'F') {
    char *end = nullptr;
    // F5 gives n = 5 and VK_F1 + 4. F13 fails by its range, F5X because end stops at the X. A lone
    // F has already been taken as the letter.
    const long n = std::strtol(name.c_str() + 1, &end, 10);
    if (*end == '\0' && n >= 1 && n <= 12)
      return static_cast<UINT>(VK_F1 + n - 1);
  }
  return std::nullopt;
}

// The key and shift state that give CHARACTER.
std::optional<std::pair<UINT, bool>> key_for(char character) {
  UINT key = 0;
  bool shift = false;
  if (!key_of_character(character, key, shift))
    return std::nullopt;
  return std::make_pair(key, shift);
}

// WINDOW: steps joined by '/', each #ID or "TEXT".
bool parse_window(const std::string &text, std::vector<std::string> &path) {
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '#') {
      size_t end = at + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
      if (end == at + 1)
        return false;
      path.push_back(text.substr(at, end - at));
      at = end;
    } else if (text[at] == '"') {
      const size_t end = text.find('"', at + 1);
      if (end == std::string::npos)
        return false;
      path.push_back(text.substr(at, end - at + 1));
      at = end + 1;
    } else {
      return false;
    }
    // After a part only '/' or the end may come, so #1#2 is refused; the next test refuses a '/'
    // with nothing after it. A '/' inside quotes was consumed with its text.
    if (at < text.size() && text[at++] != '/')
      return false;
    if (at == text.size() && text.back() == '/')
      return false;
  }
  return !path.empty();
}

// The window argument (which may hold quoted blanks) and the words after it.
bool split_window(const std::string &rest, std::string &window, std::vector<std::string> &words) {
  size_t at = 0;
  bool quoted = false;
  // A blank ends the argument only outside quotes: "Save as"/#12 5 gives the window "Save as"/#12
  // and the word 5.
  while (at < rest.size() && (quoted || !std::isspace(static_cast<unsigned char>(rest[at])))) {
    if (rest[at] == '"')
      quoted = !quoted;
    ++at;
  }
  if (quoted)
    return false;
  window = rest.substr(0, at);
  std::istringstream tail(rest.substr(at));
  for (std::string word; tail >> word;)
    words.push_back(word);
  return true;
}

bool parse_number(const std::string &word, long &value) {
  char *end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  // 12x and 0x10 fail because end stops before the word does. The empty word needs its own test,
  // since end is on the terminator there too.
  return !word.empty() && *end == '\0';
}

Step parse_step(const std::string &name, int number, const std::string &line) {
  Step step;
  step.line = number;
  const size_t space = line.find_first_of(" \t");
  const std::string verb = line.substr(0, space);
  std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  const size_t first = rest.find_first_not_of(" \t");
  rest = first == std::string::npos ? "" : rest.substr(first);
  if (verb == "type") {
    step.action = Action::type;
    step.text = rest;
    // An untypable character stops the script at load; play relies on this when it dereferences
    // key_for(c).
    for (char c : rest)
      if (!key_for(c)) {
        std::string why = "no key types '";
        why.append(1, c).append("'");
        fail(name, number, why);
      }
    return step;
  }
  if (verb == "key") {
    step.action = Action::key;
    std::istringstream words(rest);
    std::string combination, count;
    words >> combination >> count;
    std::string extra;
    if (combination.empty() || (words >> extra))
      fail(name, number, "usage: key NAME[+NAME...] [COUNT]");
    // at may equal the size so that a trailing '+' is caught: CTRL+ gives CTRL, then at = 5, an
    // empty word and a failure. CTRL+S gives CTRL, then S, and at = 7 ends the loop.
    for (size_t at = 0; at <= combination.size();) {
      const size_t plus = std::min(combination.find('+', at), combination.size());
      const auto code = key_named(combination.substr(at, plus - at));
      if (!code)
        fail(name, number, "unknown key '" + combination.substr(at, plus - at) + "'");
      step.keys.push_back(*code);
      at = plus + 1;
    }
    long n = 1;
    if (!count.empty() && (!parse_number(count, n) || n < 1))
      fail(name, number, "bad count '" + count + "'");
    step.count = static_cast<int>(n);
    return step;
  }
  if (verb == "wait" || verb == "shown" || verb == "gone" || verb == "command" || verb == "close" || verb == "dump" ||
      verb == "image") {
    step.action = verb == "wait"      ? Action::wait
                  : verb == "shown"   ? Action::shown
                  : verb == "gone"    ? Action::gone
                  : verb == "command" ? Action::command
                  : verb == "close"   ? Action::close
                  : verb == "dump"    ? Action::dump
                                      : Action::image;
    std::vector<std::string> words;
    if (!split_window(rest, step.window, words) || !parse_window(step.window, step.path))
      fail(name, number, "bad window '" + step.window + "' (#ID or \"TEXT\", joined by /)");
    const bool waits =
        step.action == Action::wait || step.action == Action::shown || step.action == Action::gone;
    const char *usage = waits                            ? " WINDOW [SECONDS]"
                        : step.action == Action::close   ? " WINDOW"
                        : step.action == Action::command ? " WINDOW ID"
                                                         : " WINDOW FILE";
    // close takes nothing after the window; command, dump and image take exactly one word; the
    // waiting steps take one or none.
    const size_t wanted = step.action == Action::close ? 0 : 1;
    if (words.size() > 1 || (!waits && words.size() != wanted))
      fail(name, number, "usage: " + verb + usage);
    long value = 0;
    if (waits && !words.empty()) {
      if (!parse_number(words[0], value) || value < 1)
        fail(name, number, "bad seconds '" + words[0] + "'");
      step.seconds = value;
    } else if (step.action == Action::command) {
      // WM_COMMAND carries the id in the low 16 bits of wParam, so a larger one would spill into
      // the notification code.
      if (!parse_number(words[0], value) || value < 0 || value > 0xFFFF)
        fail(name, number, "bad command id '" + words[0] + "'");
      step.command = static_cast<UINT>(value);
    } else if (step.action != Action::close && !waits) {
      // A relative file lies beside the script.
      step.text = words[0];
      // With the script t/run.txt, out.txt becomes t/out.txt. A script named without a '/' leaves
      // the file relative to the current directory.
      const size_t slash = name.rfind('/');
      if (step.text[0] != '/' && slash != std::string::npos)
        step.text = name.substr(0, slash + 1) + step.text;
    }
    return step;
  }
  if (verb == "click" || verb == "doubleclick" || verb == "rightclick") {
    step.action = verb == "click"         ? Action::click
                  : verb == "doubleclick" ? Action::doubleClick
                                          : Action::rightClick;
    std::vector<std::string> words;
    if (!split_window(rest, step.window, words) || !parse_window(step.window, step.path))
      fail(name, number, "bad window '" + step.window + "' (#ID or \"TEXT\", joined by /)");
    if (words.size() == 2) {
      long x, y;
      if (!parse_number(words[0], x) || !parse_number(words[1], y))
        fail(name, number, "bad point");
      step.point = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    } else if (!words.empty()) {
      fail(name, number, "usage: " + verb + " WINDOW [X Y]");
    }
    return step;
  }
  fail(name, number, "unknown step '" + verb + "'");
}

// Under the script's lock.
void load_locked(Script &s, const std::string &name) {
  s.name = name;
  s.steps.clear();
  std::ifstream in(name);
  if (!in)
    fail(name, 0, "cannot read the input script");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without this a CRLF file would give a '\r' to typed text and make each empty line an unknown
    // step.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#')
      continue;
    s.steps.push_back(parse_step(name, number, line.substr(first)));
  }
}

// "TEXT*" matches the texts that begin with TEXT, "*TEXT" those that end
// with it.
bool matches(const Window &window, const std::string &step) {
  if (step[0] == '#')
    return window.id == std::strtol(step.c_str() + 1, nullptr, 10);
  // "New*" fits New file but not Ne, since compare clamps to the shorter text and finds it
  // unequal; "*" alone compares no characters and fits any window.
  const std::string text = step.substr(1, step.size() - 2);
  if (!text.empty() && text.back() == '*')
    return window.text.compare(0, text.size() - 1, text, 0, text.size() - 1) == 0;
  // The size test comes first because a shorter window text would make the start wrap round and
  // compare throw. "*txt" against a.txt compares 3 characters from index 2.
  if (!text.empty() && text.front() == '*')
    return window.text.size() >= text.size() - 1 &&
           window.text.compare(window.text.size() - (text.size() - 1), text.size() - 1, text, 1,
                               text.size() - 1) == 0;
  return window.text == text;
}

// Under the window lock: the first visible descendant of ROOT (depth first,
// in creation order) that matches STEP.
std::shared_ptr<Window> find_below_locked(const Window &root, const std::string &step) {
  // A hidden or dying child is skipped with everything below it. With children A (holding A1) and
  // B the order is A, A1, B.
  for (const auto &child : children_locked(root.handle)) {
    if (!child->visible || child->destroying)
      continue;
    if (matches(*child, step))
      return child;
    if (auto found = find_below_locked(*child, step))
      return found;
  }
  return nullptr;
}

// Under the window lock: the visible top-level windows of THREAD, newest
// first (a box or dialog lies over its owner).
std::vector<std::shared_ptr<Window>> top_windows_locked(DWORD thread) {
  std::vector<std::shared_ptr<Window>> list;
  for (const auto &[handle, window] : state().windows)
    if (!window->parent && window->thread == thread && window->visible && !window->messageOnly &&
        !window->destroying)
      list.push_back(window);
  std::sort(list.begin(), list.end(),
            [](const auto &a, const auto &b) { return a->serial > b->serial; });
  return list;
}

HWND find_locked(const std::vector<std::shared_ptr<Window>> &tops,
                 const std::vector<std::string> &path) {
  // The first part may name a top-level window or one below it; each later part is looked for
  // below the one before. Only the first match of a part is followed, and if the rest is not under
  // it the next top-level window is tried.
  for (const auto &top : tops) {
    std::shared_ptr<Window> at = matches(*top, path[0]) ? top : find_below_locked(*top, path[0]);
    for (size_t i = 1; at && i < path.size(); ++i)
      at = find_below_locked(*at, path[i]);
    if (at)
      return at->handle;
  }
  return nullptr;
}

void send(const std::string &name, const Step &step, std::vector<ORX_INPUT> inputs) {
  // OrxSendInput answers how many inputs it took; fewer than all ends the script.
  if (OrxSendInput(static_cast<UINT>(inputs.size()), inputs.data()) != inputs.size())
    fail(name, step.line,
         step.window.empty() ? "the keys reached no window"
                             : "window " + step.window + " takes no input (disabled or covered)");
}

void play(const std::string &name, const Step &step, HWND target, HWND top) {
  std::vector<ORX_INPUT> inputs;
  auto key = [&](UINT code, bool down) {
    inputs.push_back(
        {down ? DWORD{ORX_INPUT_KEY_DOWN} : DWORD{ORX_INPUT_KEY_UP}, top, 0, 0, 0, code});
  };
  switch (step.action) {
  case Action::click:
  case Action::doubleClick:
  case Action::rightClick: {
    RECT client{};
    GetClientRect(target, &client);
    // The client rectangle starts at 0, 0, so a client of 200 by 100 is clicked at 100, 50 when no
    // point is given.
    const POINT p = step.point.value_or(POINT{client.right / 2, client.bottom / 2});
    const UINT button = step.action == Action::rightClick ? ORX_BUTTON_RIGHT : ORX_BUTTON_LEFT;
    for (int n = step.action == Action::doubleClick ? 2 : 1; n > 0; --n) {
      inputs.push_back({ORX_INPUT_BUTTON_DOWN, target, p.x, p.y, button, 0});
      inputs.push_back({ORX_INPUT_BUTTON_UP, target, p.x, p.y, button, 0});
    }
    break;
  }
  case Action::key:
    // Modifiers go down in order and come up in reverse, so the key is struck while they are held.
    // CTRL+S with a count of 2 makes eight inputs.
    for (int n = 0; n < step.count; ++n) {
      for (UINT code : step.keys)
        key(code, true);
      for (auto it = step.keys.rbegin(); it != step.keys.rend(); ++it)
        key(*it, false);
    }
    break;
  case Action::command:
    // A posted message would reach even a disabled window, where a user could not act, so the step
    // tests for it.
    if (!IsWindowEnabled(target))
      fail(name, step.line, "window " + step.window + " takes no input (disabled)");
    // Posted, not sent: the handler may open a dialog with its own message loop, and that loop can
    // play the following steps only after this one has returned and playing is cleared.
    PostMessageA(target, WM_COMMAND, static_cast<WPARAM>(step.command), 0);
    break;
  case Action::close:
    if (!IsWindowEnabled(target))
      fail(name, step.line, "window " + step.window + " takes no input (disabled)");
    PostMessageA(target, WM_CLOSE, 0, 0);
    break;
  case Action::dump:
  case Action::image: {
    ORX_WINDOW_WRITER writer;
    {
      // Only the pointer is read under the lock; the writer runs without it, so it can call
      // functions here that lock the script.
      std::lock_guard lock(script().mutex);
      writer = script().writers[step.action == Action::dump ? ORX_SCRIPT_DUMP : ORX_SCRIPT_IMAGE];
    }
    if (!writer)
      fail(name, step.line,
           std::string("this program cannot write window ") +
               (step.action == Action::dump ? "dumps" : "images"));
    if (!writer(target, step.text.c_str()))
      fail(name, step.line, "cannot write " + step.text);
    break;
  }
  case Action::wait:
  case Action::shown:
  case Action::gone:
    break;
  case Action::type:
    // A shifted character makes four inputs, an unshifted one two. Empty text makes none, and the
    // step passes without a send.
    for (char c : step.text) {
      const auto [code, shifted] = *key_for(c);
      if (shifted)
        key(VK_SHIFT, true);
      key(code, true);
      key(code, false);
      if (shifted)
        key(VK_SHIFT, false);
    }
    break;
  }
  if (!inputs.empty())
    send(name, step, std::move(inputs));
}

} // namespace

namespace win32::window {

bool play_input_script_step(DWORD thread) {
  Script &s = script();
  Step step;
  std::string name;
  {
    std::lock_guard lock(s.mutex);
    if (!s.environmentRead) {
      // Set before the file is read, so the environment is consulted only once.
      s.environmentRead = true;
      if (const char *file = std::getenv("ORX_INPUT_SCRIPT"); file && *file && s.name.empty()) {
        load_locked(s, file);
        // The script is this process's: programs it starts play none of it.
        ::unsetenv("ORX_INPUT_SCRIPT");
      }
    }
    // A call made while a step is still being played, from another thread or from a message loop
    // nested in it, plays nothing.
    if (s.steps.empty() || s.playing)
      return false;
    step = s.steps.front();
    name = s.name;
    s.playing = true;
  }
  HWND target = nullptr, top = nullptr;
  {
    std::lock_guard lock(state().mutex);
    const auto tops = top_windows_locked(thread);
    if (!tops.empty()) {
      top = tops.front()->handle;
      target = step.path.empty() ? top : find_locked(tops, step.path);
    }
  }
  bool seen = false;
  if (step.action == Action::shown) {
    std::lock_guard lock(s.mutex);
    seen = s.headSeen;
  }
  const bool waits =
      step.action == Action::wait || step.action == Action::shown || step.action == Action::gone;
  if (waits) {
    // Held until the window is shown (or gone), looked at again on each wait.
    if (!seen && (target != nullptr) != (step.action != Action::gone)) {
      // Reached when a wait or shown step has no window or a gone step still has one. The clock
      // starts at the first such look; with 30 seconds, a look at 29 s returns false and one at 30
      // s ends the process.
      const auto now = std::chrono::steady_clock::now();
      std::lock_guard lock(s.mutex);
      if (!s.waitingSince)
        s.waitingSince = now;
      s.playing = false;
      if (now - *s.waitingSince < std::chrono::seconds(step.seconds))
        return false;
      fail(name, step.line,
           "window " + step.window +
               (step.action != Action::gone ? " not shown after " : " still shown after ") +
               std::to_string(step.seconds) + " s");
    }
  } else {
    if (!top) {
      // Nothing of this thread is shown: the step waits for a thread that shows one.
      std::lock_guard lock(s.mutex);
      s.playing = false;
      return false;
    }
    // An acting step is not held for its window: without a waiting step before it, a window that
    // is late ends the process here.
    if (!target)
      fail(name, step.line, "no window " + step.window);
    play(name, step, target, top);
  }
  std::lock_guard lock(s.mutex);
  // The marks of the old head go with it, or the next waiting step would start with a used-up
  // clock or a sighting that was not its own.
  s.steps.pop_front();
  s.waitingSince.reset();
  s.headSeen = false;
  s.playing = false;
  return true;
}

void note_input_script_change_locked(DWORD thread) {
  Script &s = script();
  // The script lock is taken inside the window lock here, so no code may wait for the window lock
  // while it holds the script's.
  std::lock_guard lock(s.mutex);
  if (s.steps.empty() || s.headSeen || s.steps.front().action != Action::shown)
    return;
  const std::vector<std::string> &path = s.steps.front().path;
  if (path.empty())
    return;
  const auto tops = top_windows_locked(thread);
  if (find_locked(tops, path) != nullptr)
    s.headSeen = true;
}

bool input_script_waits() {
  Script &s = script();
  std::lock_guard lock(s.mutex);
  return !s.steps.empty() &&
         (s.steps.front().action == Action::wait || s.steps.front().action == Action::shown ||
          s.steps.front().action == Action::gone);
}

} // namespace win32::window

extern "C" BOOL WINAPI OrxSetInputScript(LPCSTR file) {
  Script &s = script();
  std::lock_guard lock(s.mutex);
  // The caller's choice, null included, is not overridden by ORX_INPUT_SCRIPT later.
  s.environmentRead = true;
  s.steps.clear();
  s.name.clear();
  s.waitingSince.reset();
  s.headSeen = false;
  if (file == nullptr)
    return TRUE;
  // The probe turns an unreadable file into an error the caller can handle, where load_locked
  // would end the process. The old script is already dropped by then, and a bad line still ends
  // the process.
  if (std::ifstream probe(file); !probe) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  load_locked(s, file);
  return TRUE;
}

extern "C" DWORD WINAPI OrxInputScriptSteps(void) {
  Script &s = script();
  std::lock_guard lock(s.mutex);
  // A step being played or waited for still counts. A script named by the environment counts only
  // once play_input_script_step has loaded it.
  return static_cast<DWORD>(s.steps.size());
}

extern "C" void WINAPI OrxSetInputScriptWriter(DWORD kind, ORX_WINDOW_WRITER writer) {
  if (kind > ORX_SCRIPT_IMAGE)
    return;
  Script &s = script();
  std::lock_guard lock(s.mutex);
  // A null writer takes the kind away again: play then ends the process at such a step.
  s.writers[kind] = writer;
}

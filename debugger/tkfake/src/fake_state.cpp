/*
 * Plays a toolkit from a script: calls made by name are logged and get their scripted code or
 * answer, and a queued request that returns 0 is followed by a message to the notify window. The
 * data sits in one process-wide State behind one mutex, and functions ending in Locked leave the
 * locking to their caller. A request turns its Plan into a Completion and hands it to a worker
 * thread, which posts it at once, after a delay or when releaseHeld asks. Memory handed out comes
 * from an arena that is emptied by a posted completion and by reset. Callbacks run under FillLock,
 * so keepBytes and monitorChild can be used inside them. reset raises the generation, by which the
 * worker recognises and drops completions queued earlier.
 */
#include "fake_state.hpp"

#include "tkfake.hpp"

#include <windows.h>

#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sanitizer/asan_interface.h>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

namespace tkfake::detail {
namespace {

constexpr UINT kWake = WM_APP + 1;    // new completions in the incoming list
constexpr UINT kRelease = WM_APP + 2; // post the oldest held completion

// The scripted outcome of one call: rc is returned to the caller at once, and only when it is 0
// does request queue a completion, which carries done as its code. The defaults mean success,
// completed without delay.
struct Plan {
  uint16_t rc = 0;
  uint16_t done = 0;
  bool hold = false;
  uint32_t afterMs = 0;
};

// A copy of all the worker needs to post. Message and window are those in force at the time of the
// request, so changing them later does not touch completions already queued.
struct Completion {
  UINT message = 0;
  HWND window = nullptr;
  uint16_t rc = 0;
  uint16_t token = 0;
  unsigned generation = 0;
  DWORD due = 0;
  bool delayed = false;
  bool hold = false;
};

// What the script says of one function name.
struct Script {
  // Used up from the front, one per call; with none left, a call gets the default Plan.
  std::deque<Plan> plans;
  bool answered = false;
  Answer answer; // the lasting one
  // Answers used once each, in order, before the lasting one; those before
  // onceNext are used, and dropped when the next script is loaded.
  std::vector<Answer> once;
  size_t onceNext = 0;

  bool scripted() const { return answered || onceNext < once.size(); }
  void clear() { *this = Script{}; }
  // Used once answers are not erased when taken, because takeAnswerLocked hands out a pointer into
  // this vector; they go here, when no such pointer is in use.
  void dropUsed() {
    once.erase(once.begin(), once.begin() + static_cast<std::ptrdiff_t>(onceNext));
    onceNext = 0;
  }
};

// Together with std::equal_to<> this lets the map be searched with a string_view, without building
// a std::string for each lookup.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Texts and arrays handed out until the next completion: slices of zeroed
// blocks, never reused (a stale pointer still reads freed memory), and the
// gaps between slices poisoned for the address sanitizer.
class Arena {
public:
  // The span is the size rounded up so that at least kAlign bytes stay unused behind the slice.
  // With kAlign 16, a size of 1 or 16 takes 32 bytes and a size of 17 takes 48. The gap stays
  // poisoned, so an overrun is reported instead of reaching the next slice.
  void *take(size_t size) {
    const size_t span = (size + 2 * kAlign - 1) / kAlign * kAlign; // at least one gap
    // A span above 4096 bytes gets an allocation of its own, and the current block stays open for
    // later small slices.
    if (span > kBlock / 4) {
      large_.push_back(std::make_unique<unsigned char[]>(size));
      return large_.back().get();
    }
    // What is left of the old block is given up until clear; at most a quarter block is asked for
    // here, so a new block has room for it.
    if (span > left_) {
      blocks_.push_back(std::make_unique<unsigned char[]>(kBlock));
      next_ = blocks_.back().get();
      left_ = kBlock;
      ASAN_POISON_MEMORY_REGION(next_, kBlock);
    }
    unsigned char *slice = next_;
    next_ += span;
    left_ -= span;
    ASAN_UNPOISON_MEMORY_REGION(slice, size);
    return slice;
  }
  void clear() {
    // The poison set by hand is lifted before the blocks go back to the heap, so that it does not
    // outlive them.
    for (auto &block : blocks_)
      ASAN_UNPOISON_MEMORY_REGION(block.get(), kBlock);
    blocks_.clear();
    large_.clear();
    // With nothing left the next take opens a new block, so the pointer into the freed one is not
    // used again.
    next_ = nullptr;
    left_ = 0;
  }

private:
  static constexpr size_t kAlign = alignof(std::max_align_t);
  static constexpr size_t kBlock = 16384;

  std::vector<std::unique_ptr<unsigned char[]>> blocks_; // kBlock bytes each
  std::vector<std::unique_ptr<unsigned char[]>> large_;  // one big slice each
  unsigned char *next_ = nullptr;
  size_t left_ = 0;
};

// The mutex guards all of it; owner and lastRc are atomic because they are also read without it.
struct State {
  std::mutex mutex;
  std::condition_variable logged;
  bool scriptFileRead = false;
  // Every name asked for or scripted; an entry stays (emptied) over a reset,
  // so the callers' name pointers below can stay too.
  std::unordered_map<std::string, Script, NameHash, std::equal_to<>> scripts;
  // The entries last found by the caller's name pointer (callers pass
  // literals), checked against the name's text.
  struct Recent {
    const char *name = nullptr;
    // Points at the key inside the scripts map. Elements of an unordered_map keep their address
    // when it grows, and entries are not erased, so this and the script pointer stay good.
    const std::string *key = nullptr;
    Script *script = nullptr;
  };
  std::array<Recent, 256> recent{};
  // The thread that holds the lock for a node query, which keeps texts
  // without locking again.
  std::atomic<std::thread::id> owner{};
  std::vector<std::string> log;
  // TKUIFAKE_LOG, read at the first line after a reset.
  bool logPathRead = false;
  std::string logPath;
  // The thread number of the log line at the same index; both lists grow and are cleared together.
  std::vector<int> threads;
  // Numbers count from 1 in the order in which threads first write a log line, and start again
  // after a reset.
  std::map<std::thread::id, int> threadNumbers;
  size_t unscripted = 0;
  // Index 0 is the connection channel, index 1 the debug channel.
  uint16_t messages[2] = {0, 0};
  HWND window = nullptr;
  std::atomic<uint16_t> lastRc{0};
  Arena arena;
  unsigned generation = 0;
  // Held completions not yet released. releaseHeld lowers it before the worker has posted
  // anything.
  size_t held = 0;
  Conduit conduit;
  // Must be a container whose elements do not move: the address of a node is the handle given to
  // callers, and two other maps point at it.
  std::map<uint32_t, MonitorNode> monitorNodes;
  // The same nodes by handle, and each monitor's root, found at once.
  std::unordered_map<const void *, const MonitorNode *> nodesByHandle;
  std::unordered_map<uint16_t, const MonitorNode *> rootsByMonitor;
  // Node lines of a script, merged in order.
  std::vector<MonitorNode> newNodes;
  // Scripted storage lines by view and line number.
  std::map<std::pair<uint16_t, int32_t>, StorageLine> storageLines;
  // The worker thread.
  bool workerStarted = false;
  // Stays 0 until the worker has a message queue; queueLocked waits for that.
  DWORD workerThread = 0;
  std::deque<Completion> incoming;
  std::condition_variable workerReady;
};

// Kept outside State so that it can be tested without the lock; a reset leaves it as it is.
std::atomic<bool> recordingCalls{true};

// Never destroyed: the worker and late callers may run while the process ends.
State &state() {
  static State *s = new State;
  return *s;
}

// The state's lock for a query that fills its outputs under it: what it
// fills keeps texts and finds children without taking it again.
class FillLock {
public:
  explicit FillLock(State &s) : s_(s) {
    s_.mutex.lock();
    // Set after locking and cleared before unlocking, so only the thread inside can find its own
    // id here. Relaxed order is enough, since a thread only asks whether the id is its own and
    // sees its own stores.
    s_.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  ~FillLock() {
    // Must come before the unlock: afterwards it could wipe the mark of the next holder.
    s_.owner.store(std::thread::id(), std::memory_order_relaxed);
    s_.mutex.unlock();
  }
  FillLock(const FillLock &) = delete;
  FillLock &operator=(const FillLock &) = delete;

private:
  State &s_;
};

// The state's lock unless this thread holds it for a node query.
class UnlessHeld {
public:
  // Whether to lock is decided once and remembered for the destructor. Only FillLock sets the
  // owner; a thread that holds the mutex through a lock_guard or lockState is not recognised and
  // would lock it twice, so such code must not call keepBytes or monitorChild.
  explicit UnlessHeld(State &s)
      : s_(s), take_(s.owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
    if (take_)
      s_.mutex.lock();
  }
  ~UnlessHeld() {
    if (take_)
      s_.mutex.unlock();
  }
  UnlessHeld(const UnlessHeld &) = delete;
  UnlessHeld &operator=(const UnlessHeld &) = delete;

private:
  State &s_;
  bool take_;
};

// Keeps a logged text on one line and its end recognisable: a quote or backslash gets a backslash
// before it, and a line feed becomes the two characters \n.
std::string escape(const std::string &value) {
  std::string out;
  for (char c : value) {
    if (c == '"' || c == '\\')
      out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

bool parseLineLocked(State &s, const std::string &line, std::string &error);

void readScriptFileLocked(State &s) {
  if (s.scriptFileRead)
    return;
  // Set before the file is opened, so a missing or unreadable script is reported once and not
  // tried again.
  s.scriptFileRead = true;
  const char *path = std::getenv("TKUIFAKE_SCRIPT");
  if (path == nullptr || *path == '\0')
    return;
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "tkfake: cannot read the script %s\n", path);
    return;
  }
  std::string line;
  int c;
  std::string error;
  // The second condition lets a last line without a line feed through: at the end of the file a
  // non-empty line is still parsed, then the loop breaks.
  while ((c = std::fgetc(file)) != EOF || !line.empty()) {
    if (c != '\n' && c != EOF) {
      line += static_cast<char>(c);
      continue;
    }
    // A bad line is reported and the rest still applies, unlike loadScript, which takes all lines
    // or none.
    if (!parseLineLocked(s, line, error))
      std::fprintf(stderr, "tkfake: %s: %s\n", path, error.c_str());
    line.clear();
    if (c == EOF)
      break;
  }
  std::fclose(file);
}

void appendLogLocked(State &s, const std::string &line) {
  if (!recordingCalls.load(std::memory_order_relaxed))
    return;
  // The size is read before the insertion, so the first thread gets 1 and the next new one 2; a
  // known thread keeps its number.
  auto [it, added] = s.threadNumbers.try_emplace(std::this_thread::get_id(),
                                                 static_cast<int>(s.threadNumbers.size()) + 1);
  s.log.push_back(line);
  s.threads.push_back(it->second);
  if (!s.logPathRead) {
    s.logPathRead = true;
    const char *path = std::getenv("TKUIFAKE_LOG");
    s.logPath = path != nullptr ? path : "";
  }
  if (!s.logPath.empty()) {
    // Opened and closed for each line, so that lines already logged are in the file even if the
    // process ends abruptly.
    if (FILE *file = std::fopen(s.logPath.c_str(), "a")) {
      std::fprintf(file, "%s\t@%d\n", line.c_str(), it->second);
      std::fclose(file);
    }
  }
  // Wakes waitForLog, which counts the lines again.
  s.logged.notify_all();
}

Script &scriptLocked(State &s, const char *name) {
  // Multiplying spreads the pointer's bits and the shift keeps the top 8 of 64, an index from 0 to
  // 255, which matches the size of the table.
  const auto at = reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull >> 56;
  State::Recent &recent = s.recent[at % s.recent.size()];
  // The same address can hold another text later, for example in a reused buffer, so the text is
  // compared as well before the slot is believed.
  if (recent.name == name && std::strcmp(recent.key->c_str(), name) == 0)
    return *recent.script;
  auto found = s.scripts.find(std::string_view(name));
  if (found == s.scripts.end())
    found = s.scripts.try_emplace(name).first;
  // Two names that fall on one slot simply replace each other; the map stays the authority and
  // only the shortcut is lost.
  recent = {name, &found->first, &found->second};
  return found->second;
}

Plan takePlanLocked(State &s, const char *name) {
  Script &script = scriptLocked(s, name);
  if (script.plans.empty())
    return Plan{};
  Plan plan = script.plans.front();
  script.plans.pop_front();
  return plan;
}

void postLocked(State &s, const Completion &completion) {
  // Queued before a reset: it must not reach the window, the log or the arena of the test that
  // runs now.
  if (completion.generation != s.generation)
    return;
  // Texts handed out earlier end here, before the message that announces the completion can be
  // received.
  s.arena.clear();
  s.lastRc = completion.rc;
  // The code goes into the high word and the token into the low one: rc 5 and token 3 give
  // 0x00050003.
  const unsigned param1 = (static_cast<unsigned>(completion.rc) << 16) | completion.token;
  char line[96];
  std::snprintf(line, sizeof line, "post(message=%u, param1=0x%08X)", completion.message, param1);
  appendLogLocked(s, line);
  PostMessageA(completion.window, completion.message, param1, 0);
}

// Waits for messages without the lock and takes it afresh for each one, so callers can queue work
// in between. The timers and held lists belong to this thread alone.
void workerMain() {
  State &s = state();
  MSG message;
  // Must come before the thread id is published: PostThreadMessageA fails for a thread that has no
  // queue yet.
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
  {
    std::lock_guard lock(s.mutex);
    s.workerThread = GetCurrentThreadId();
  }
  s.workerReady.notify_all();
  std::map<UINT_PTR, Completion> timers;
  std::deque<Completion> held;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    std::unique_lock lock(s.mutex);
    if (message.message == kWake) {
      // One wake empties the whole list, so a later kWake may find nothing to do, which is
      // harmless.
      while (!s.incoming.empty()) {
        Completion c = s.incoming.front();
        s.incoming.pop_front();
        if (c.hold) {
          held.push_back(c);
          continue;
        }
        // The clock may be driven on meanwhile: a timer set while it moved
        // would be late, so it is set again.
        for (;;) {
          const DWORD now = GetTickCount();
          // The signed difference stays right when the tick count wraps: with due 5 and now
          // 0xFFFFFFFB it is 10, so the completion still waits. Delays must therefore stay below
          // 2^31 ms.
          if (!c.delayed || static_cast<int32_t>(c.due - now) <= 0) {
            postLocked(s, c);
            break;
          }
          const UINT_PTR id = SetTimer(nullptr, 0, c.due - now, nullptr);
          if (GetTickCount() == now) {
            timers[id] = c;
            break;
          }
          // Killing a timer does not remove a WM_TIMER already in the queue; such a message finds
          // no entry in timers and is ignored.
          KillTimer(nullptr, id);
        }
      }
    } else if (message.message == kRelease) {
      // Held completions from before a reset are still in this list though the count was set to 0.
      // They are skipped first, so that a release reaches one of the current generation.
      while (!held.empty() && held.front().generation != s.generation)
        held.pop_front();
      if (!held.empty()) {
        postLocked(s, held.front());
        held.pop_front();
      }
    } else if (message.message == WM_TIMER) {
      // A window timer repeats until killed, while a completion is posted once.
      KillTimer(nullptr, message.wParam);
      if (auto it = timers.find(message.wParam); it != timers.end()) {
        postLocked(s, it->second);
        timers.erase(it);
      }
    }
  }
}

// Takes the caller's unique_lock because the wait has to release it: the worker needs the mutex to
// publish its id. The completion already carries its generation, so a reset during that wait makes
// the worker drop it.
void queueLocked(std::unique_lock<std::mutex> &lock, State &s, const Completion &completion) {
  if (!s.workerStarted) {
    // Set before the wait, so a second request arriving meanwhile does not start another worker.
    s.workerStarted = true;
    std::thread(workerMain).detach();
  }
  s.workerReady.wait(lock, [&s] { return s.workerThread != 0; });
  s.incoming.push_back(completion);
  PostThreadMessageA(s.workerThread, kWake, 0, 0);
}

// Reads one value and moves AT past it; AT must be inside the line. A quoted value is text with
// number 0, an unquoted one must be a number and also keeps its spelling as text.
bool parseValue(const std::string &line, size_t &at, Value &value, std::string &error) {
  if (line[at] == '"') {
    value.isText = true;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size()) {
        ++at;
        value.text += line[at] == 'n' ? '\n' : line[at];
        continue;
      }
      value.text += line[at];
    }
    if (at >= line.size()) {
      error = "unterminated text";
      return false;
    }
    ++at;
    return true;
  }
  const size_t end = line.find_first_of(" \t", at);
  const std::string word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  at = end == std::string::npos ? line.size() : end;
  char *stop = nullptr;
  // Base 0 takes the usual prefixes: 0x10 is 16, and 010 is octal 8.
  value.number = std::strtoll(word.c_str(), &stop, 0);
  if (word.empty() || *stop != '\0') {
    error = "not a number: " + word;
    return false;
  }
  value.text = word;
  return true;
}

// The values from AT to the end of LINE.
bool parseValues(const std::string &line, size_t at, Values &values, std::string &error) {
  for (at = line.find_first_not_of(" \t", at); at != std::string::npos && at < line.size();
       at = line.find_first_not_of(" \t", at)) {
    Value value;
    if (!parseValue(line, at, value, error))
      return false;
    values.push_back(std::move(value));
  }
  return true;
}

// Applies one script line to S, which is the live state for the script file and a private copy for
// loadScript. Blank lines and those starting with # count as good.
bool parseLineLocked(State &s, const std::string &raw, std::string &error) {
  std::vector<std::string> words;
  // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the line becomes
  // empty. Trimming \r accepts files with Windows line ends.
  const std::string line = raw.substr(0, raw.find_last_not_of(" \t\r") + 1);
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] == '#')
    return true;
  // Gives the next word, or an empty string at the end; after that it keeps giving empty strings,
  // which ends the loop over the call keys.
  auto word = [&]() {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos)
      return std::string();
    const size_t end = line.find_first_of(" \t", at);
    std::string w = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? line.size() : end;
    return w;
  };
  const std::string verb = word();
  // The second word is a function name only for call, answer and once; it is the id for monnode
  // and stgline, and the path for conduit, which therefore cannot contain blanks.
  const std::string name = word();
  if (name.empty()) {
    error = "no function name: " + line;
    return false;
  }
  if (verb == "call") {
    Plan plan;
    // For example "call f done=8 after=50" makes f return 0 and complete with code 8 about 50 ms
    // later. Only the presence of hold counts, whatever value follows it.
    for (std::string w = word(); !w.empty(); w = word()) {
      const size_t eq = w.find('=');
      const std::string key = w.substr(0, eq);
      const long long v =
          eq == std::string::npos ? 0 : std::strtoll(w.c_str() + eq + 1, nullptr, 0);
      if (key == "rc")
        plan.rc = static_cast<uint16_t>(v);
      else if (key == "done")
        plan.done = static_cast<uint16_t>(v);
      else if (key == "after")
        plan.afterMs = static_cast<uint32_t>(v);
      else if (key == "hold")
        plan.hold = true;
      else {
        error = "unknown key " + key + ": " + line;
        return false;
      }
    }
    // Added only once the whole line is understood, so a bad key leaves no half-read plan.
    s.scripts[name].plans.push_back(plan);
    return true;
  }
  if (verb == "answer" || verb == "once") {
    Values values;
    if (!parseValues(line, at, values, error))
      return false;
    Script &script = s.scripts[name];
    if (verb == "once") {
      script.once.emplace_back(std::move(values));
    } else {
      // A later answer line replaces the lasting answer, while once lines queue up. An answer
      // without values still counts as scripted.
      script.answered = true;
      script.answer = Answer(std::move(values));
    }
    return true;
  }
  if (verb == "monnode") {
    MonitorNode node;
    Values fields;
    if (!parseValues(line, at, fields, error))
      return false;
    if (fields.size() < 7) {
      error = "monnode needs ID MONITOR PARENT KIND NAME VALUE REP: " + line;
      return false;
    }
    node.id = static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 0));
    node.monitor = static_cast<uint16_t>(fields[0].number);
    node.parent = static_cast<uint32_t>(fields[1].number);
    node.kind = static_cast<uint8_t>(fields[2].number);
    node.name = fields[3].text;
    node.value = fields[4].text;
    node.representation = static_cast<uint32_t>(fields[5].number);
    node.items = static_cast<uint32_t>(fields[6].number);
    // Everything after the seven required fields is an allowed value.
    for (size_t i = 7; i < fields.size(); ++i)
      node.allowed.push_back(static_cast<uint16_t>(fields[i].number));
    s.newNodes.push_back(std::move(node));
    return true;
  }
  if (verb == "stgline") {
    Values fields;
    if (!parseValues(line, at, fields, error))
      return false;
    // Five fields follow the id: the line number, which must not be quoted, then two address and
    // two contents texts.
    if (fields.size() != 5 || fields[0].isText) {
      error = "stgline needs ID LINE ADDRESS1 ADDRESS2 CONTENTS1 CONTENTS2: " + line;
      return false;
    }
    const auto id = static_cast<uint16_t>(std::strtoul(name.c_str(), nullptr, 0));
    StorageLine &texts = s.storageLines[{id, static_cast<int32_t>(fields[0].number)}];
    texts = {{fields[1].text, fields[2].text}, {fields[3].text, fields[4].text}};
    return true;
  }
  if (verb == "conduit") {
    std::ifstream in(name);
    if (!in) {
      error = "cannot read " + name;
      return false;
    }
    Conduit conduit;
    conduit.active = true;
    const std::string attribute = word();
    conduit.attribute = static_cast<uint8_t>(std::strtoul(attribute.c_str(), nullptr, 0));
    // The file is read now, so later changes to it do not show until the line is loaded again.
    for (std::string text; std::getline(in, text);)
      conduit.lines.push_back(text);
    s.conduit = std::move(conduit);
    return true;
  }
  error = "unknown line: " + line;
  return false;
}

} // namespace

bool recording() { return recordingCalls.load(std::memory_order_relaxed); }

Conduit &conduitLocked() { return state().conduit; }

bool storageLineText(uint16_t id, int32_t line, bool contents, uint32_t kind, std::string &text) {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  const auto found = s.storageLines.find({id, line});
  // Kind counts from 1 and is used below as index kind - 1, so anything but 1 and 2 is refused
  // first.
  if (found == s.storageLines.end() || kind < 1 || kind > 2)
    return false;
  text = (contents ? found->second.contents : found->second.address)[kind - 1];
  return true;
}

const MonitorNode *monitorChild(const MonitorNode &node, uint32_t n) {
  auto &s = state();
  UnlessHeld lock(s);
  // N counts from 1: child 1 is children[0], and 0 or a number past the end gives null.
  if (n == 0 || n > node.children.size())
    return nullptr;
  const auto child = s.monitorNodes.find(node.children[n - 1]);
  return child != s.monitorNodes.end() ? &child->second : nullptr;
}
void lockState() { state().mutex.lock(); }
void unlockState() { state().mutex.unlock(); }

// A null pointer is logged without quotes, which tells it from the text "null".
std::string text(const char *value) {
  return value == nullptr ? std::string("null") : "\"" + escape(value) + "\"";
}

std::string number(long long value) { return std::to_string(value); }

std::string pointer(const void *value) {
  // Room for 0x and two digits per byte, with no terminator: to_chars writes none, and the string
  // is built from the end pointer.
  char buffer[2 + 2 * sizeof(uintptr_t)] = {'0', 'x'};
  const auto end =
      std::to_chars(buffer + 2, std::end(buffer), reinterpret_cast<uintptr_t>(value), 16).ptr;
  // to_chars writes lower case digits; the log uses upper case, so 0x1af becomes 0x1AF.
  for (char *c = buffer + 2; c != end; ++c)
    if (*c >= 'a' && *c <= 'f')
      *c = static_cast<char>(*c - 'a' + 'A');
  return std::string(buffer, end);
}

// Uses up a plan as request does but takes only its rc; done, after and hold have no effect here.
uint16_t action(const char *name, const std::string &arguments) {
  State &s = state();
  std::lock_guard lock(s.mutex);
  readScriptFileLocked(s);
  if (recording())
    appendLogLocked(s, std::string(name) + "(" + arguments + ")");
  return takePlanLocked(s, name).rc;
}

uint16_t request(const char *name, const std::string &arguments, Channel channel, uint16_t token) {
  State &s = state();
  std::unique_lock lock(s.mutex);
  readScriptFileLocked(s);
  if (recording())
    appendLogLocked(s, std::string(name) + "(" + arguments + ")");
  const Plan plan = takePlanLocked(s, name);
  // A refused request uses up its plan but queues nothing, so no completion may be expected for
  // it.
  if (plan.rc != 0)
    return plan.rc;
  Completion c;
  c.message = s.messages[channel == Channel::connection ? 0 : 1];
  c.window = s.window;
  c.rc = plan.done;
  c.token = token;
  c.generation = s.generation;
  c.hold = plan.hold;
  c.delayed = plan.afterMs != 0;
  c.due = GetTickCount() + plan.afterMs;
  if (plan.hold)
    ++s.held;
  queueLocked(lock, s, c);
  return 0;
}

namespace {

// The script read, the answer of the query NAME taken (a once answer first)
// and the call logged; false (and the call marked unscripted) for none.
// The answer SCRIPT gives the query NAME now (a once answer first, used up)
// with the call logged; null (and the call marked unscripted) for none.
const Answer *takeAnswerLocked(State &s, Script &script, const char *name,
                               const std::string &arguments) {
  const bool once = script.onceNext < script.once.size();
  if (!once && !script.answered) {
    // Counted even while recording is off, so unscriptedCount does not depend on the log.
    ++s.unscripted;
    if (recording())
      appendLogLocked(s, "UNSCRIPTED " + std::string(name) + "(" + arguments + ")");
    return nullptr;
  }
  if (recording())
    appendLogLocked(s, std::string(name) + "(" + arguments + ")");
  // The pointer leads into the script, so it may be used only while the lock is held. The index
  // moves on but the used answer stays in place until the next load or reset.
  return once ? &script.once[script.onceNext++] : &script.answer;
}

// Leaves ANSWER untouched when the name has no answer.
bool queryLocked(State &s, Script &script, const char *name, const std::string &arguments,
                 Answer &answer) {
  const Answer *taken = takeAnswerLocked(s, script, name, arguments);
  if (taken != nullptr)
    answer = *taken;
  return taken != nullptr;
}

// As queryLocked, but a name without an answer is left alone: no log line.
void useIfScriptedLocked(State &s, const char *name, const std::string &arguments) {
  Script &script = scriptLocked(s, name);
  if (script.scripted())
    takeAnswerLocked(s, script, name, arguments);
}

} // namespace

bool query(const char *name, const std::string &arguments, Answer &answer) {
  State &s = state();
  std::lock_guard lock(s.mutex);
  readScriptFileLocked(s);
  return queryLocked(s, scriptLocked(s, name), name, arguments, answer);
}

bool queryWith(const char *name, const std::string &arguments, void (*read)(const Answer &, void *),
               void *context) {
  State &s = state();
  // READ runs with the mutex held, so it may call keepBytes, keepText and monitorChild, but
  // nothing that locks plainly, such as query or action.
  FillLock lock(s);
  readScriptFileLocked(s);
  const Answer *taken = takeAnswerLocked(s, scriptLocked(s, name), name, arguments);
  if (taken != nullptr)
    read(*taken, context);
  return taken != nullptr;
}

bool queryIfScripted(const char *name, const std::string &arguments, Answer &answer) {
  State &s = state();
  std::lock_guard lock(s.mutex);
  readScriptFileLocked(s);
  Script &script = scriptLocked(s, name);
  // Tested first because queryLocked would count and log the name as unscripted.
  if (!script.scripted())
    return false;
  return queryLocked(s, script, name, arguments, answer);
}

bool treeQuery(const char *name, const std::string &arguments, const void *handle,
               void (*fill)(const MonitorNode &, void *), void *context) {
  State &s = state();
  FillLock lock(s);
  // The handle is only compared as an address and not read through until it is found among the
  // known nodes.
  const auto found = s.nodesByHandle.find(handle);
  if (found == s.nodesByHandle.end())
    return false;
  readScriptFileLocked(s);
  useIfScriptedLocked(s, name, arguments);
  fill(*found->second, context);
  return true;
}

const MonitorNode *rootQuery(const char *name, const std::string &arguments, uint16_t monitor) {
  State &s = state();
  std::lock_guard lock(s.mutex);
  const auto found = s.rootsByMonitor.find(monitor);
  if (found == s.rootsByMonitor.end())
    return nullptr;
  readScriptFileLocked(s);
  useIfScriptedLocked(s, name, arguments);
  // Used by the caller after the lock is gone: the node keeps its address until a reset.
  return found->second;
}

void setMessageNumber(Channel channel, uint16_t message) {
  State &s = state();
  std::lock_guard lock(s.mutex);
  s.messages[channel == Channel::connection ? 0 : 1] = message;
}

void setNotifyWindow(void *window) {
  State &s = state();
  std::lock_guard lock(s.mutex);
  s.window = static_cast<HWND>(window);
}

uint16_t lastReturnCode() { return state().lastRc; }

unsigned resetGeneration() {
  State &s = state();
  std::lock_guard lock(s.mutex);
  return s.generation;
}

void *keepBytes(size_t size) {
  State &s = state();
  UnlessHeld lock(s);
  return s.arena.take(size);
}

const char *keepText(const std::string &value) {
  // One byte more for the terminator, which c_str provides for the copy.
  char *copy = static_cast<char *>(keepBytes(value.size() + 1));
  std::memcpy(copy, value.c_str(), value.size() + 1);
  return copy;
}

char **keepTextList(const Answer &answer, size_t index, uint32_t &count) {
  // With three values and index 1 the count is 2; an index at or past the end gives 0 instead of
  // wrapping below zero. The list is then still a valid pointer, since keepArray takes room for at
  // least one element.
  count = answer.size() > index ? static_cast<uint32_t>(answer.size() - index) : 0;
  char **list = keepArray<char *>(count);
  // Called inside a queryWith callback, the list and its texts are kept under one lock, so no
  // completion can clear the arena between them.
  for (uint32_t i = 0; i < count; ++i)
    list[i] = const_cast<char *>(keepText(answer[index + i].text));
  return list;
}

} // namespace tkfake::detail

namespace tkfake {

using detail::state;

// Returns to an empty script and log while the worker keeps running, along with the notion of
// which thread it is. The recording switch is not touched.
void reset() {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  s.scriptFileRead = true; // a test that resets gives its own script
  s.logPathRead = false;
  // Emptied in place, not erased: the recent table still points at these entries.
  for (auto &entry : s.scripts)
    entry.second.clear();
  s.log.clear();
  s.threads.clear();
  s.threadNumbers.clear();
  s.unscripted = 0;
  s.messages[0] = s.messages[1] = 0;
  s.window = nullptr;
  s.lastRc = 0;
  s.arena.clear();
  // Completions still with the worker carry the old number and are dropped when their turn comes.
  ++s.generation;
  s.held = 0;
  s.conduit = {};
  s.monitorNodes.clear();
  s.nodesByHandle.clear();
  s.rootsByMonitor.clear();
  s.storageLines.clear();
}

// Adds to the present script; at the first bad line it returns false, gives the reason if ERROR is
// not null, and leaves the state as it was.
bool loadScript(std::string_view text, std::string *error) {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  // Parse into a copy so a bad line adds nothing.
  detail::State scratch;
  std::string why;
  size_t at = 0;
  // The position equal to the size is still handled, as an empty last line, which is ignored; AT
  // then becomes size + 1 and the loop ends.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
      end = text.size();
    if (!detail::parseLineLocked(scratch, std::string(text.substr(at, end - at)), why)) {
      if (error)
        *error = why;
      return false;
    }
    at = end + 1;
  }
  // Done for all names, also those the new text does not mention, and only after every line has
  // parsed.
  for (auto &entry : s.scripts)
    entry.second.dropUsed();
  for (auto &[name, lines] : scratch.scripts) {
    auto held = s.scripts.find(name);
    if (held == s.scripts.end())
      held = s.scripts.try_emplace(name).first;
    detail::Script &script = held->second;
    // Plans and once answers are appended behind unused ones, while a lasting answer takes the
    // place of the old one.
    for (const detail::Plan &plan : lines.plans)
      script.plans.push_back(plan);
    if (lines.answered) {
      script.answered = true;
      script.answer = std::move(lines.answer);
    }
    for (detail::Answer &answer : lines.once)
      script.once.push_back(std::move(answer));
  }
  if (scratch.conduit.active)
    s.conduit = std::move(scratch.conduit);
  for (auto &[key, texts] : scratch.storageLines)
    s.storageLines[key] = std::move(texts);
  for (detail::MonitorNode &node : scratch.newNodes) {
    auto [held, fresh] = s.monitorNodes.try_emplace(node.id);
    // The parsed node has no children of its own, so the known ones are saved over the assignment;
    // otherwise a repeated line would cut off the subtree.
    std::vector<uint32_t> children = std::move(held->second.children);
    held->second = std::move(node);
    held->second.children = std::move(children);
    s.nodesByHandle[&held->second] = &held->second;
    if (held->second.parent == 0)
      s.rootsByMonitor[held->second.monitor] = &held->second;
    // Only a new id is linked to its parent, so repeating a line does not list the child twice.
    if (!fresh || held->second.parent == 0)
      continue;
    // The parent is looked up now, so its line has to come before those of its children; the
    // children's order is the order of their lines.
    const auto parent = s.monitorNodes.find(held->second.parent);
    if (parent != s.monitorNodes.end())
      parent->second.children.push_back(held->second.id);
  }
  return true;
}

void setRecording(bool on) { detail::recordingCalls.store(on, std::memory_order_relaxed); }

std::vector<std::string> log() {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  // The same form as in the log file, a tab and the thread number after the call, as in "f(1)",
  // tab, "@2".
  for (size_t i = 0; i < s.log.size(); ++i)
    out.push_back(s.log[i] + "\t@" + std::to_string(s.threads[i]));
  return out;
}

std::vector<std::string> calls() {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  return s.log;
}

int threadOf(size_t index) {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  // Thread numbers start at 1, so 0 can only mean that there is no such line.
  return index < s.threads.size() ? s.threads[index] : 0;
}

size_t unscriptedCount() {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  return s.unscripted;
}

size_t heldCount() {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  return s.held;
}

bool releaseHeld() {
  auto &s = state();
  std::lock_guard lock(s.mutex);
  if (s.held == 0)
    return false;
  // The count drops at once, but the worker posts later; a test that needs the message logged can
  // wait for a "post(" line with waitForLog.
  --s.held;
  PostThreadMessageA(s.workerThread, detail::kRelease, 0, 0);
  return true;
}

// Lines already in the log count too, so for a further call COUNT must include the earlier ones.
// There is no time limit, and while recording is off no line arrives to end the wait.
void waitForLog(std::string_view prefix, size_t count) {
  auto &s = state();
  std::unique_lock lock(s.mutex);
  s.logged.wait(lock, [&] {
    size_t n = 0;
    for (const auto &line : s.log)
      if (line.rfind(prefix, 0) == 0)
        ++n;
    return n >= count;
  });
}

} // namespace tkfake

// The test-only script API: installed scripts, injected failures, released
// gates and the scripted debuggees, kept for the whole process.
#include "debug/debug_scripted.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <set>

namespace win32::debug {

namespace {

// Scripts wait here in install order until a start or an attach takes one out, which makes a
// script good for a single debuggee. The list of targets shares ownership, so a debuggee can still
// be found by pid after its other holders let go, until reset() drops it once finished. The mutex
// guards both lists.
struct Scripts {
  std::mutex mutex;
  std::deque<script::Script> waiting;
  std::vector<std::shared_ptr<ScriptedTarget>> targets;
};

Scripts &scripts() {
  static auto *state = new Scripts; // never destroyed: debuggees may outlive main
  return *state;
}

// A released name stays until reset(), so a gate released before a debuggee asks for it still
// counts as released.
struct Gates {
  std::mutex mutex;
  std::set<std::string> released;
};

Gates &gates() {
  static auto *state = new Gates;
  return *state;
}

struct Failures {
  std::mutex mutex;
  std::vector<script::Failure> queued;
};

Failures &failures() {
  static auto *state = new Failures;
  return *state;
}

std::atomic<DWORD> next_id{5'000'000}; // above every host pid (at most 2^22)
std::atomic<DWORD> platform{VER_PLATFORM_WIN32_WINDOWS};

// "C:\bin\app.exe" and "C:app.exe" both give "app.exe"; a path that ends in a separator gives an
// empty name.
std::string_view base_name(std::string_view path) {
  size_t slash = path.find_last_of("/\\:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view without_exe(std::string_view name) {
  if (name.size() >= 4 && ::strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0)
    name.remove_suffix(4);
  return name;
}

// An empty wanted name matches every token. Otherwise folder, ".exe" and case are ignored:
// "C:\bin\APP.EXE" matches "app". Sizes are compared first because the views need not end in a
// null byte.
bool same_program(std::string_view wanted, std::string_view token) {
  if (wanted.empty())
    return true;
  wanted = without_exe(base_name(wanted));
  token = without_exe(base_name(token));
  return wanted.size() == token.size() &&
         ::strncasecmp(wanted.data(), token.data(), token.size()) == 0;
}

// The match and the removal happen under one lock, so two starts at once cannot take the same
// script. MATCH runs with that lock held and must not call anything that takes it again.
template <class Match> std::optional<script::Script> take_first(Match match) {
  auto &state = scripts();
  std::lock_guard guard(state.mutex);
  for (auto it = state.waiting.begin(); it != state.waiting.end(); ++it) {
    if (!match(*it))
      continue;
    script::Script found = std::move(*it);
    state.waiting.erase(it);
    return found;
  }
  return std::nullopt;
}

} // namespace

namespace scripted {

std::optional<script::Script> take_for_program(const std::string &token) {
  return take_first([&](const script::Script &s) { return same_program(s.program, token); });
}

// A script with pid 0 is not meant for attaching, so it is passed over even when the pid asked for
// is 0.
std::optional<script::Script> take_for_pid(DWORD pid) {
  return take_first([&](const script::Script &s) { return s.pid != 0 && s.pid == pid; });
}

bool waits_for_attach() {
  auto &state = scripts();
  std::lock_guard guard(state.mutex);
  return std::any_of(state.waiting.begin(), state.waiting.end(),
                     [](const script::Script &s) { return s.pid != 0; });
}

DWORD new_id() { return next_id++; }

std::shared_ptr<ScriptedTarget> launch(script::Script script,
                                       const std::shared_ptr<DebugPort> &port) {
  // The pid must be read before the script is moved into the target.
  DWORD pid = script.pid ? script.pid : new_id();
  auto target = std::make_shared<ScriptedTarget>(std::move(script), pid);
  // Listed before it begins, so a release() that comes once it runs includes it in its recheck.
  add_target(target);
  target->begin(port);
  return target;
}

void add_target(std::shared_ptr<ScriptedTarget> target) {
  auto &state = scripts();
  std::lock_guard guard(state.mutex);
  state.targets.push_back(std::move(target));
}

// A pid can occur twice: a script may name its own, and earlier debuggees stay listed until
// reset().
std::shared_ptr<ScriptedTarget> find_target(DWORD pid) {
  auto &state = scripts();
  std::lock_guard guard(state.mutex);
  // The latest debuggee of that pid.
  for (auto it = state.targets.rbegin(); it != state.targets.rend(); ++it)
    if ((*it)->pid() == pid)
      return *it;
  return nullptr;
}

bool gate_released(const std::string &gate) {
  std::lock_guard guard(gates().mutex);
  return gates().released.count(gate) != 0;
}

DWORD platform_id() { return platform; }

} // namespace scripted

std::shared_ptr<DebugTarget> start_scripted(const std::string &program_token,
                                            const std::shared_ptr<DebugPort> &port) {
  auto script = scripted::take_for_program(program_token);
  return script ? scripted::launch(std::move(*script), port) : nullptr;
}

std::shared_ptr<DebugTarget> attach_scripted(DWORD pid, const std::shared_ptr<DebugPort> &port) {
  auto script = scripted::take_for_pid(pid);
  return script ? scripted::launch(std::move(*script), port) : nullptr;
}

// The first queued failure that fits the call wins; one without a tid fits every thread. The last
// error is set only when the answer is true.
bool scripted_failure(int call, DWORD tid) {
  auto &state = failures();
  std::lock_guard guard(state.mutex);
  for (auto it = state.queued.begin(); it != state.queued.end(); ++it) {
    if (static_cast<int>(it->call) != call || (it->tid && *it->tid != tid))
      continue;
    // Copied first, since the erase below invalidates the iterator.
    DWORD error = it->error;
    // A count of 2 fails two matching calls and is then erased; a count that is not positive is
    // never lowered and lasts until reset().
    if (it->count > 0 && --it->count == 0)
      state.queued.erase(it);
    SetLastError(error);
    return true;
  }
  return false;
}

} // namespace win32::debug

namespace win32::script {

using namespace win32::debug;

void install(Script script) {
  scripted::begin_session();
  auto &state = scripts();
  std::lock_guard guard(state.mutex);
  state.waiting.push_back(std::move(script));
}

void fail(Failure failure) {
  scripted::begin_session();
  // Queued with a count of 0, it would never be used up.
  if (failure.count == 0)
    return;
  auto &state = failures();
  std::lock_guard guard(state.mutex);
  state.queued.push_back(failure);
}

void release(const std::string &gate) {
  {
    std::lock_guard guard(gates().mutex);
    gates().released.insert(gate);
  }
  // The gate is already recorded, so a recheck that asks gate_released() sees it. The list is
  // copied so that recheck() runs without the lock and may use these functions itself; the copies
  // also keep the debuggees alive meanwhile.
  std::vector<std::shared_ptr<ScriptedTarget>> targets;
  {
    std::lock_guard guard(scripts().mutex);
    targets = scripts().targets;
  }
  for (auto &target : targets)
    target->recheck();
}

// Each lock is taken and dropped in turn, never two together. Debuggees still running stay listed,
// and next_id is not set back, so new ids do not repeat those of earlier scripts.
void reset() {
  {
    auto &state = scripts();
    std::lock_guard guard(state.mutex);
    state.waiting.clear();
    std::erase_if(state.targets, [](const auto &target) { return target->finished(); });
  }
  {
    std::lock_guard guard(failures().mutex);
    failures().queued.clear();
  }
  {
    std::lock_guard guard(gates().mutex);
    gates().released.clear();
  }
  platform = VER_PLATFORM_WIN32_WINDOWS;
  scripted::end_session();
}

bool set_thread_context(DWORD pid, DWORD tid, const CONTEXT &context) {
  auto target = scripted::find_target(pid);
  return target && target->replace_context(tid, context);
}

std::optional<CONTEXT> thread_context(DWORD pid, DWORD tid) {
  auto target = scripted::find_target(pid);
  return target ? target->context_of(tid) : std::nullopt;
}

std::optional<DWORD> suspend_count(DWORD pid, DWORD tid) {
  auto target = scripted::find_target(pid);
  return target ? target->suspend_count_of(tid) : std::nullopt;
}

// Empty when no debuggee has that pid, or when the debuggee itself gives no bytes.
std::optional<std::vector<uint8_t>> memory(DWORD pid, uint32_t address, size_t size) {
  auto target = scripted::find_target(pid);
  return target ? target->bytes_at(address, size) : std::nullopt;
}

// Holds for the whole process until reset() restores the default.
void set_platform_id(DWORD id) { platform = id; }

} // namespace win32::script

// The scripted debug target: plays an installed script as a debuggee's events, memory and threads.
#include "debug/debug_scripted.h"

#include "win32/file.h"

#include <algorithm>
#include <cstring>

namespace win32::debug {

namespace {

// Plays a fixed list of debug events to a DebugPort one at a time, and answers context, memory and
// suspension requests from state taken out of the script. begin posts the process creation; after
// it continue_event, recheck, resume and terminate call advance_locked, which posts at most one
// event and then waits, with held_ set, for the next continue. The _locked methods expect mutex_
// to be held. Child scripts are only queued under that lock, and start_children launches them
// after it is let go. After terminate, a queue of exit events takes the place of what is left of
// the script.
constexpr uint32_t kPageSize = 4096;

bool names_thread(const script::Event &event, DWORD tid) {
  return event.event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT && event.event.dwThreadId == tid;
}

// A failed open gives null like an empty path, so the event's hFile is either a usable handle or
// null, not INVALID_HANDLE_VALUE.
HANDLE open_image_file(const std::string &path) {
  if (path.empty())
    return nullptr;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

} // namespace

ScriptedTarget::ScriptedTarget(script::Script script, DWORD pid)
    : pid_(pid), image_file_(std::move(script.image_file)), process_info_(script.process_info),
      selectors_(std::move(script.selectors)), events_(std::move(script.events)) {
  // At least one thread must exist: threads_.front() below relies on it.
  if (script.threads.empty())
    script.threads.emplace_back();
  for (auto &thread : script.threads) {
    ThreadState state;
    state.tid = thread.tid ? thread.tid : scripted::new_id();
    state.context = thread.context;
    state.suspend_count = thread.suspend_count;
    // A thread whose creation the script still has to report counts as not started, and terminate
    // posts no exit for it. The search reads events_, as script.events has been moved from by now.
    state.started = std::none_of(events_.begin(), events_.end(), [&](const script::Event &e) {
      return names_thread(e, state.tid);
    });
    threads_.push_back(state);
  }
  // The process creation event announces the first thread, whatever the script says of it.
  threads_.front().started = true;
  for (auto &page : script.pages) {
    // Memory lookups go by page base and copy up to a full page, so the address is rounded down
    // (0x401234 becomes 0x401000) and the bytes are cut or zero-filled to 4096. Of two entries for
    // one page, the later wins.
    page.address &= ~(kPageSize - 1);
    page.bytes.resize(kPageSize);
    pages_[page.address] = std::move(page);
  }
}

void ScriptedTarget::begin(const std::shared_ptr<DebugPort> &port) {
  port_ = port;
  port->attach(shared_from_this());
  std::lock_guard guard(mutex_);
  DEBUG_EVENT event{};
  event.dwDebugEventCode = CREATE_PROCESS_DEBUG_EVENT;
  event.dwProcessId = pid_;
  event.dwThreadId = first_tid();
  event.u.CreateProcessInfo = process_info_;
  // The script's process information is kept except for the three handles, which must be real ones
  // in this process.
  event.u.CreateProcessInfo.hFile = open_image_file(image_file_);
  event.u.CreateProcessInfo.hProcess =
      insert_handle(std::make_shared<DebuggeeProcessObject>(shared_from_this()));
  event.u.CreateProcessInfo.hThread =
      insert_handle(std::make_shared<DebuggeeThreadObject>(shared_from_this(), first_tid()));
  post_locked(event);
}

ScriptedTarget::ThreadState *ScriptedTarget::thread_locked(DWORD tid) {
  auto it = std::find_if(threads_.begin(), threads_.end(),
                         [tid](const ThreadState &t) { return t.tid == tid; });
  return it == threads_.end() ? nullptr : &*it;
}

ScriptedTarget::ThreadState *ScriptedTarget::live_thread_locked(DWORD tid) {
  ThreadState *thread = thread_locked(tid);
  if (thread && !thread->ended && !ended_locked())
    return thread;
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

// A context may be touched while an event is held, or while this very thread is suspended; another
// thread's suspension does not help.
bool ScriptedTarget::context_allowed_locked(const ThreadState &thread) const {
  return !ended_locked() && !thread.ended && (held_ || thread.suspend_count > 0);
}

// Memory belongs to the whole process, so one live suspended thread is enough here.
bool ScriptedTarget::memory_allowed_locked() const {
  if (ended_locked())
    return false;
  return held_ || std::any_of(threads_.begin(), threads_.end(),
                              [](const ThreadState &t) { return !t.ended && t.suspend_count > 0; });
}

bool ScriptedTarget::post_locked(DEBUG_EVENT event) {
  auto port = port_.lock();
  if (!port) {
    // With the port gone nobody will receive the event, so the thread handle just made for it is
    // closed here. held_ stays as it was, since no continue would come to clear it.
    if (event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT)
      CloseHandle(event.u.CreateThread.hThread);
    return false;
  }
  held_ = true;
  port->post(shared_from_this(), event);
  return true;
}

// Posts the next due event, if there is one. Each early return before next_event_ moves leaves the
// entry in place, so a later call tries the same one again.
void ScriptedTarget::advance_locked() {
  if (held_ || finished_ || killed_ || exit_posted_)
    return;
  DEBUG_EVENT event{};
  // Exit events skip the gate, child and suspension checks: a suspended thread does not hold up
  // the end of the process.
  if (terminated_) {
    if (exit_events_.empty())
      return;
    event = exit_events_.front();
    exit_events_.pop_front();
  } else {
    if (!children_due_.empty())
      return; // the child reports its start first
    if (next_event_ >= events_.size())
      return; // runs until terminated
    const script::Event &next = events_[next_event_];
    if (!next.gate.empty() && !scripted::gate_released(next.gate))
      return;
    if (next.child) {
      // Started once the lock is let go; then the script goes on.
      children_due_.push_back(*next.child);
      ++next_event_;
      return;
    }
    event = next.event;
    event.dwProcessId = pid_;
    if (event.dwThreadId == 0)
      event.dwThreadId = first_tid();
    // The index has not moved yet, so the event is kept until resume brings the count to 0 and
    // calls this again.
    ThreadState *thread = thread_locked(event.dwThreadId);
    if (thread && thread->suspend_count > 0 && !thread->ended)
      return; // a suspended thread raises nothing
    ++next_event_;
  }
  ThreadState *thread = thread_locked(event.dwThreadId);
  switch (event.dwDebugEventCode) {
  case CREATE_THREAD_DEBUG_EVENT:
    // The script may create a thread that it did not list; it starts with a default context and no
    // suspension.
    if (!thread) {
      threads_.push_back(ThreadState{event.dwThreadId});
      thread = &threads_.back();
    }
    thread->started = true;
    event.u.CreateThread.hThread =
        insert_handle(std::make_shared<DebuggeeThreadObject>(shared_from_this(), event.dwThreadId));
    break;
  case EXIT_THREAD_DEBUG_EVENT:
    if (thread)
      thread->ended = true;
    break;
  // Marking the threads ended refuses their contexts from now on, even while this last event is
  // held. exit_posted_ makes the next continue finish the target.
  case EXIT_PROCESS_DEBUG_EVENT:
    exit_posted_ = true;
    for (auto &t : threads_)
      t.ended = true;
    break;
  default:
    break;
  }
  post_locked(event);
}

bool ScriptedTarget::continue_event(DWORD, DWORD) {
  {
    std::lock_guard guard(mutex_);
    held_ = false;
    if (exit_posted_) {
      finished_ = true;
      return true;
    }
    advance_locked();
  }
  // Called outside the block above because it takes mutex_ itself.
  start_children();
  return true;
}

void ScriptedTarget::recheck() {
  {
    std::lock_guard guard(mutex_);
    advance_locked();
  }
  start_children();
}

// Loops because going on after a launch can reach another child entry. With two in a row, the
// first pass launches one and queues the other, the second launches that, and the third finds none
// and returns.
void ScriptedTarget::start_children() {
  for (;;) {
    std::vector<script::Script> children;
    std::shared_ptr<DebugPort> port;
    {
      std::lock_guard guard(mutex_);
      children.swap(children_due_);
      port = port_.lock();
    }
    if (children.empty())
      return;
    // Without a port the children are dropped, but the script still goes on below.
    if (port)
      for (auto &child : children)
        scripted::launch(std::move(child), port);
    std::lock_guard guard(mutex_);
    advance_locked();
  }
}

bool ScriptedTarget::get_context(DWORD tid, CONTEXT &context) {
  std::lock_guard guard(mutex_);
  ThreadState *thread = thread_locked(tid);
  if (!thread || !context_allowed_locked(*thread)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  copy_context_groups(context, thread->context, context.ContextFlags);
  return true;
}

bool ScriptedTarget::set_context(DWORD tid, const CONTEXT &context) {
  std::lock_guard guard(mutex_);
  ThreadState *thread = thread_locked(tid);
  if (!thread || !context_allowed_locked(*thread)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  copy_context_groups(thread->context, context, context.ContextFlags);
  return true;
}

bool ScriptedTarget::selector_entry(DWORD tid, DWORD selector, LDT_ENTRY &entry) {
  std::lock_guard guard(mutex_);
  if (!live_thread_locked(tid))
    return false;
  for (const auto &[value, descriptor] : selectors_) {
    if (value == selector) {
      entry = descriptor;
      return true;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

DWORD ScriptedTarget::suspend(DWORD tid) {
  std::lock_guard guard(mutex_);
  ThreadState *thread = live_thread_locked(tid);
  if (!thread)
    return static_cast<DWORD>(-1);
  // At the limit the count stays unchanged and the call fails.
  if (thread->suspend_count >= MAXIMUM_SUSPEND_COUNT) {
    SetLastError(ERROR_SIGNAL_REFUSED);
    return static_cast<DWORD>(-1);
  }
  return thread->suspend_count++;
}

DWORD ScriptedTarget::resume(DWORD tid) {
  DWORD previous = 0;
  {
    std::lock_guard guard(mutex_);
    ThreadState *thread = live_thread_locked(tid);
    if (!thread)
      return static_cast<DWORD>(-1);
    previous = thread->suspend_count;
    // Only the step from 1 to 0 lets the script go on: a count of 2 returns 2 and leaves 1, and a
    // count of 0 returns 0 and changes nothing.
    if (previous > 0 && --thread->suspend_count == 0)
      advance_locked();
  }
  start_children();
  return previous;
}

// Checks the whole range before a byte is copied, so a refused read or write leaves both sides
// untouched.
bool ScriptedTarget::pages_locked(uint32_t address, size_t size, bool write, DWORD &error) const {
  // Summed in 64 bits so that the end cannot wrap: 0xFFFFFFF0 plus 0x10 is exactly 2^32 and
  // passes, plus 0x20 is refused.
  uint64_t end = uint64_t{address} + size;
  if (end > (uint64_t{1} << 32)) {
    error = ERROR_PARTIAL_COPY;
    return false;
  }
  for (uint64_t page = address & ~uint64_t{kPageSize - 1}; page < end; page += kPageSize) {
    auto it = pages_.find(static_cast<uint32_t>(page));
    // An unreadable page refuses writes too, with this error rather than ERROR_NOACCESS.
    if (it == pages_.end() || !it->second.readable) {
      error = ERROR_PARTIAL_COPY;
      return false;
    }
    if (write && !it->second.writable) {
      error = ERROR_NOACCESS;
      return false;
    }
  }
  return true;
}

bool ScriptedTarget::read_memory(uint32_t address, void *buffer, size_t size) {
  std::lock_guard guard(mutex_);
  // Stands when memory access is not allowed at all; pages_locked then does not run and replaces
  // it only for a bad range.
  DWORD error = ERROR_ACCESS_DENIED;
  if (!memory_allowed_locked() || !pages_locked(address, size, false, error)) {
    SetLastError(error);
    return false;
  }
  auto *out = static_cast<uint8_t *>(buffer);
  // Copies page by page: 16 bytes at 0x1FF8 are 8 from offset 0xFF8 of page 0x1000, then 8 from
  // the start of page 0x2000. The lookup cannot miss, as the range was checked under the same
  // lock.
  for (size_t done = 0; done < size;) {
    uint32_t at = address + static_cast<uint32_t>(done);
    const auto &page = pages_.at(at & ~(kPageSize - 1));
    size_t offset = at - page.address;
    size_t count = std::min<size_t>(size - done, kPageSize - offset);
    std::memcpy(out + done, page.bytes.data() + offset, count);
    done += count;
  }
  return true;
}

bool ScriptedTarget::write_memory(uint32_t address, const void *buffer, size_t size) {
  std::lock_guard guard(mutex_);
  DWORD error = ERROR_ACCESS_DENIED;
  if (!memory_allowed_locked() || !pages_locked(address, size, true, error)) {
    SetLastError(error);
    return false;
  }
  const auto *in = static_cast<const uint8_t *>(buffer);
  for (size_t done = 0; done < size;) {
    uint32_t at = address + static_cast<uint32_t>(done);
    auto &page = pages_.at(at & ~(kPageSize - 1));
    size_t offset = at - page.address;
    size_t count = std::min<size_t>(size - done, kPageSize - offset);
    std::memcpy(page.bytes.data() + offset, in + done, count);
    done += count;
  }
  return true;
}

bool ScriptedTarget::terminate(DWORD code) {
  std::lock_guard guard(mutex_);
  if (exit_posted_ || killed_) {
    SetLastError(ERROR_ACCESS_DENIED); // the process has ended
    return false;
  }
  // A repeated call succeeds, but the first exit code stays and nothing is queued twice.
  if (terminated_)
    return true;
  terminated_ = true;
  std::vector<DWORD> live;
  for (const auto &thread : threads_)
    if (thread.started && !thread.ended)
      live.push_back(thread.tid);
  // EXIT_PROCESS comes from the first thread while it lives.
  DWORD last = live.empty() ? first_tid() : live.front();
  // With live threads 10, 11 and 12, this queues thread exits for 11 and 12, and the process exit
  // then comes from 10.
  for (DWORD tid : live) {
    if (tid == last)
      continue;
    DEBUG_EVENT event{};
    event.dwDebugEventCode = EXIT_THREAD_DEBUG_EVENT;
    event.dwProcessId = pid_;
    event.dwThreadId = tid;
    event.u.ExitThread.dwExitCode = code;
    exit_events_.push_back(event);
  }
  DEBUG_EVENT event{};
  event.dwDebugEventCode = EXIT_PROCESS_DEBUG_EVENT;
  event.dwProcessId = pid_;
  event.dwThreadId = last;
  event.u.ExitProcess.dwExitCode = code;
  exit_events_.push_back(event);
  // If an event is held, nothing is posted yet; the exits follow with the next continues.
  advance_locked();
  return true;
}

bool ScriptedTarget::finished() const {
  std::lock_guard guard(mutex_);
  return finished_ || killed_;
}

// Ends the target without exit events: killed_ stops advance_locked, and finished turns true at
// once.
void ScriptedTarget::detach_and_kill() {
  std::lock_guard guard(mutex_);
  killed_ = true;
  for (auto &thread : threads_)
    thread.ended = true;
  exit_events_.clear();
}

// Overwrites the full context, flags included, with no need for the thread to be stopped or alive,
// unlike set_context.
bool ScriptedTarget::replace_context(DWORD tid, const CONTEXT &context) {
  std::lock_guard guard(mutex_);
  ThreadState *thread = thread_locked(tid);
  if (!thread)
    return false;
  thread->context = context;
  return true;
}

std::optional<CONTEXT> ScriptedTarget::context_of(DWORD tid) {
  std::lock_guard guard(mutex_);
  ThreadState *thread = thread_locked(tid);
  if (!thread)
    return std::nullopt;
  return thread->context;
}

std::optional<DWORD> ScriptedTarget::suspend_count_of(DWORD tid) {
  std::lock_guard guard(mutex_);
  ThreadState *thread = thread_locked(tid);
  if (!thread)
    return std::nullopt;
  return thread->suspend_count;
}

// Ignores page protection and whether the target is stopped; a missing page or a range past 4 GB
// gives no value rather than a part.
std::optional<std::vector<uint8_t>> ScriptedTarget::bytes_at(uint32_t address, size_t size) {
  std::lock_guard guard(mutex_);
  std::vector<uint8_t> bytes(size);
  for (size_t done = 0; done < size;) {
    uint64_t at = uint64_t{address} + done;
    auto it = pages_.find(static_cast<uint32_t>(at & ~uint64_t{kPageSize - 1}));
    if (at >= (uint64_t{1} << 32) || it == pages_.end())
      return std::nullopt;
    size_t offset = static_cast<size_t>(at - it->first);
    size_t count = std::min<size_t>(size - done, kPageSize - offset);
    std::memcpy(bytes.data() + done, it->second.bytes.data() + offset, count);
    done += count;
  }
  return bytes;
}

} // namespace win32::debug

// The debug port of a debugger thread: events posted by its targets wait
// here until the thread takes them, one outstanding event per process.
#include "debug/debug_target.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace win32::debug {

// Queues debug events between target threads, which post, and the debugger thread, which waits and
// continues. An event moves from queue_ to outstanding_ when wait() hands it over, and leaves
// there when continue_event() answers it. mutex_ guards the lists, but targets are mostly called
// with it released, because their threads post while holding locks of their own. After close() the
// port accepts nothing more: later targets are killed and later events dropped.
DebugTarget::~DebugTarget() = default;

namespace {

// The calling thread's port; it ends with the thread.
struct PortHolder {
  // Shared ownership lets a target's thread still post to the port after the debugger thread has
  // ended; it then finds it closed.
  std::shared_ptr<DebugPort> port;
  ~PortHolder() {
    if (port)
      port->close();
  }
};
thread_local PortHolder holder;

// Closes the handles that an undelivered event carries. Once an event is delivered, they are the
// debugger's.
void close_event_handles(const DEBUG_EVENT &event) {
  if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
    for (HANDLE handle : {event.u.CreateProcessInfo.hFile, event.u.CreateProcessInfo.hProcess,
                          event.u.CreateProcessInfo.hThread})
      if (handle)
        CloseHandle(handle);
  } else if (event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT && event.u.CreateThread.hThread) {
    CloseHandle(event.u.CreateThread.hThread);
  } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile) {
    CloseHandle(event.u.LoadDll.hFile);
  }
}

} // namespace

DebugPort::~DebugPort() {
  if (posted_fd_ >= 0)
    ::close(posted_fd_);
}

std::shared_ptr<DebugPort> DebugPort::current() {
  if (!holder.port)
    holder.port = std::make_shared<DebugPort>();
  return holder.port;
}

void DebugPort::close() {
  std::vector<std::shared_ptr<DebugTarget>> doomed;
  {
    std::lock_guard guard(mutex_);
    closed_ = true;
    // Targets are gathered from all three lists, because one whose exit event was already
    // delivered has left targets_ but may still be outstanding.
    doomed = std::move(targets_);
    targets_.clear();
    for (auto &posted : queue_) {
      close_event_handles(posted.event);
      doomed.push_back(std::move(posted.target));
    }
    queue_.clear();
    for (auto &outstanding : outstanding_)
      doomed.push_back(std::move(outstanding.target));
    outstanding_.clear();
  }
  // The same target can come from several lists; sorting and removing duplicates makes sure each
  // is killed once.
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // The debugger is gone: its debuggees end with it.
  for (auto &target : doomed)
    target->detach_and_kill();
}

void DebugPort::attach(std::shared_ptr<DebugTarget> target) {
  {
    std::lock_guard guard(mutex_);
    if (!closed_) {
      // Moved only in this branch, so the pointer is still valid for the kill below when the port
      // is closed.
      targets_.push_back(std::move(target));
      posted_.notify_all();
      return;
    }
  }
  target->detach_and_kill();
}

void DebugPort::post(const std::shared_ptr<DebugTarget> &target, const DEBUG_EVENT &event) {
  {
    std::lock_guard guard(mutex_);
    if (!closed_) {
      queue_.push_back(Posted{target, event});
      posted_.notify_all();
      // The thread waiting in place looks at the queue after each of its
      // own posts; another's wakes it.
      uint64_t one = 1;
      // The eventfd is needed only by a waiter blocked in poll(), which the condition variable
      // cannot wake.
      if (waiting_in_place_ > 0 && std::this_thread::get_id() != in_place_waiter_) {
        (void)!::write(posted_fd_, &one, sizeof one);
        posted_fd_signalled_ = true;
      }
      return;
    }
  }
  close_event_handles(event);
}

// Lets the waiting thread serve a lone target itself instead of sleeping until the target's thread
// posts. Called with the lock held, and returns with it held, though it is released in between.
// The result is only a hint: the caller checks the queue again.
bool DebugPort::wait_in_place(std::unique_lock<std::mutex> &lock,
                              std::optional<std::chrono::steady_clock::time_point> deadline) {
  // Created on first use. It is non-blocking, so draining a counter that is already zero returns
  // at once.
  if (posted_fd_ < 0)
    posted_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (!queue_.empty() || targets_.size() != 1 || posted_fd_ < 0)
    return false;
  std::shared_ptr<DebugTarget> target = targets_.front();
  // One read empties an eventfd.
  auto drain = [this] {
    uint64_t count;
    (void)!::read(posted_fd_, &count, sizeof count);
  };
  // The target is asked outside the lock: its thread posts holding its own.
  ++waiting_in_place_;
  in_place_waiter_ = std::this_thread::get_id();
  lock.unlock();
  int ready = target->watch_in_place();
  bool served = ready >= 0;
  std::optional<std::chrono::steady_clock::time_point> patience;
  // A negative patience means the target does not want to be told about a long wait.
  if (int ms = served ? target->patience_ms() : -1; ms >= 0)
    patience = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (served) {
    auto until = deadline;
    if (patience && (!until || *patience < *until))
      until = patience;
    int timeout = -1;
    if (until) {
      // Rounded up: with 0.4 ms left, rounding down would make poll() return at once and end the
      // wait early.
      auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
      // Clamped at zero, because a negative timeout makes poll() wait without limit.
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    pollfd fds[2] = {{posted_fd_, POLLIN, 0}, {ready, POLLIN, 0}};
    int rc = ::poll(fds, 2, timeout);
    if (rc < 0 && errno != EINTR)
      served = false;
    // Patience ran out before the deadline. The target is told once, and the wait goes on with the
    // deadline alone.
    if (rc == 0 && patience && until == patience) {
      target->waited_long();
      patience.reset();
      continue;
    }
    if (rc <= 0)
      break;
    if (fds[1].revents && !target->serve_ready())
      served = false;
    if (fds[0].revents)
      drain();
    // Checked after each round, since serving the target may have queued an event, or another
    // thread may have attached a second target.
    std::lock_guard guard(mutex_);
    if (!queue_.empty() || targets_.size() != 1 || targets_.front() != target)
      break;
  }
  if (ready >= 0)
    target->unwatch_in_place();
  lock.lock();
  --waiting_in_place_;
  // A signal left over would make the next wait's poll() return at once for nothing.
  if (posted_fd_signalled_)
    drain();
  posted_fd_signalled_ = false;
  return served;
}

bool DebugPort::wait(DEBUG_EVENT &event, DWORD milliseconds) {
  std::unique_lock lock(mutex_);
  // Also true without targets, so a thread that debugs nothing gets an error instead of sleeping
  // forever.
  auto arrived = [this] { return !queue_.empty() || targets_.empty(); };
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (milliseconds != INFINITE)
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  if (!arrived())
    wait_in_place(lock, deadline);
  // From here on the thread sleeps on the condition variable, so the targets are told that it no
  // longer serves them.
  if (!arrived())
    for (const auto &target : targets_)
      target->waiting_elsewhere();
  if (!deadline) {
    posted_.wait(lock, arrived);
  } else if (!posted_.wait_until(lock, *deadline, arrived)) {
    SetLastError(ERROR_SEM_TIMEOUT);
    return false;
  }
  // Woken by the lack of targets and not by an event.
  if (queue_.empty()) {
    SetLastError(ERROR_INVALID_HANDLE); // this thread debugs nothing
    return false;
  }
  Posted posted = std::move(queue_.front());
  queue_.pop_front();
  event = posted.event;
  outstanding_.push_back(
      Outstanding{posted.target, event.dwProcessId, event.dwThreadId, event.dwDebugEventCode});
  // The process is gone for waiting purposes, but the outstanding entry keeps the target alive
  // until the exit event is continued.
  if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
    std::erase(targets_, posted.target);
  return true;
}

bool DebugPort::continue_event(DWORD pid, DWORD tid, DWORD status) {
  std::shared_ptr<DebugTarget> target;
  {
    std::lock_guard guard(mutex_);
    auto it = std::find_if(outstanding_.begin(), outstanding_.end(),
                           [pid](const Outstanding &o) { return o.pid == pid; });
    // The thread must be the one that reported the event, and a refused call leaves the event
    // outstanding so it can be continued again.
    if (it == outstanding_.end() || it->tid != tid ||
        (status != DBG_CONTINUE && status != DBG_EXCEPTION_NOT_HANDLED)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    target = std::move(it->target);
    outstanding_.erase(it);
  }
  // Outside the lock: the target may post its next event at once.
  return target->continue_event(tid, status);
}

// Turns false as soon as the last process's exit event has been taken, even before it is
// continued.
bool DebugPort::has_targets() {
  std::lock_guard guard(mutex_);
  return !targets_.empty();
}

} // namespace win32::debug

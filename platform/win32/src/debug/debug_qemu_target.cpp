// The calls of a qemu debuggee: checked at once on the calling thread, then
// served on the connection thread.
#include "debug_qemu_target.h"
#include "threads/sync_wait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace win32::debug {

QemuTarget::QemuTarget(QemuSession session, std::weak_ptr<DebugPort> port)
    : pid_(session.pid), stub_pid_(session.stub_pid ? session.stub_pid : session.pid),
      link_(std::move(session.link)), layout_(std::move(session.layout)),
      image_file_(std::move(session.image_file)), image_base_(session.image_base),
      entry_(session.entry), symbol_table_(session.symbol_table),
      symbol_count_(session.symbol_count), first_tid_(session.first_tid),
      stub_process_(std::move(session.stub_process)),
      fixed_memory_(std::move(session.fixed_memory)),
      fixed_in_file_(std::move(session.fixed_in_file)), loader_debug_(session.loader_debug),
      loader_notify_(session.loader_notify), port_(std::move(port)),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  stop_tid_ = first_tid_;
  selected_tid_ = first_tid_;
  struct stat file {};
  if (!fixed_in_file_.empty() && !session.elf_file.empty() &&
      (elf_fd_ = ::open(session.elf_file.c_str(), O_RDONLY | O_CLOEXEC)) >= 0) {
    if (::fstat(elf_fd_, &file) == 0) {
      elf_time_ = file.st_mtim;
      elf_size_ = file.st_size;
    } else {
      ::close(elf_fd_);
      elf_fd_ = -1;
    }
  }
}

QemuTarget::~QemuTarget() {
  detach_and_kill();
  std::lock_guard guard(join_mutex_);
  if (connection_.joinable()) {
    if (connection_.get_id() == std::this_thread::get_id())
      connection_.detach(); // its last act was to let go of this target
    else
      connection_.join();
  }
  if (wake_fd_ >= 0)
    ::close(wake_fd_);
  if (elf_fd_ >= 0)
    ::close(elf_fd_);
  if (task_folder_fd_ >= 0)
    ::close(task_folder_fd_);
}

void QemuTarget::start() {
  {
    std::lock_guard guard(mutex_);
    threads_[first_tid_] = ThreadState{};
    pending_.push_back(event_of(CREATE_PROCESS_DEBUG_EVENT, first_tid_));
    // The loader's breakpoint: at the entry, Eip on it.
    pending_.push_back(exception_event(first_tid_, EXCEPTION_BREAKPOINT, entry_, kStubTrap));
    serving_ = true;
  }
  auto self = std::static_pointer_cast<QemuTarget>(shared_from_this());
  connection_ = std::thread([self]() mutable {
    self->serve();
    self.reset(); // may destroy the target: nothing follows
  });
}

void QemuTarget::wake() {
  uint64_t one = 1;
  if (wake_fd_ >= 0)
    (void)!::write(wake_fd_, &one, sizeof one);
}

namespace {
// The target whose command the calling thread runs in place of the connection
// thread: a command within it runs there too.
thread_local const QemuTarget *running_for = nullptr;
} // namespace

bool QemuTarget::on_connection(const std::function<void()> &fn) {
  if (running_for == this ||
      (connection_.joinable() && connection_.get_id() == std::this_thread::get_id())) {
    fn();
    return true;
  }
  {
    // A stopped stub answers at once: the hand-over to the connection thread
    // and back would cost more than the exchange.
    std::unique_lock link(link_mutex_);
    if (!stub_running_) {
      {
        std::lock_guard guard(mutex_);
        if (!serving_)
          return false;
      }
      running_for = this;
      fn();
      running_for = nullptr;
      return true;
    }
  }
  auto command = std::make_shared<Command>();
  command->run = fn;
  std::unique_lock lock(mutex_);
  if (!serving_)
    return false;
  commands_.push_back(command);
  wake();
  commands_done_.wait(lock, [&] { return command->done; });
  return true;
}

bool QemuTarget::context_allowed(DWORD tid) const {
  auto it = threads_.find(tid);
  return !gone_ && !finished_ && it != threads_.end() && (held_ || it->second.suspend_count > 0);
}

bool QemuTarget::memory_allowed() const {
  if (gone_ || finished_)
    return false;
  if (held_)
    return true;
  for (const auto &[tid, thread] : threads_)
    if (thread.suspend_count > 0)
      return true;
  return false;
}

bool QemuTarget::continue_event(DWORD, DWORD status) {
  bool in_place;
  {
    std::lock_guard guard(mutex_);
    if (!held_) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    held_ = false;
    if (held_code_ == EXIT_PROCESS_DEBUG_EVENT)
      finished_ = true;
    else if (held_code_ == EXCEPTION_DEBUG_EVENT && status == DBG_EXCEPTION_NOT_HANDLED &&
             held_first_chance_)
      passed_ = held_exception_;
    else if (held_code_ == EXCEPTION_DEBUG_EVENT && status == DBG_EXCEPTION_NOT_HANDLED) {
      resume_signal_ = held_signal_;
      resume_code_ = held_exception_.event.u.Exception.ExceptionRecord.ExceptionCode;
    }
    in_place = serving_ && !finished_ && !gone_ && !terminate_code_;
  }
  if (!in_place || settle_in_place())
    wake();
  return true;
}

bool QemuTarget::settle_in_place() {
  if (running_for == this ||
      (connection_.joinable() && connection_.get_id() == std::this_thread::get_id()))
    return true;
  // The resume goes out from here; the connection thread, woken after it,
  // waits for the stop while the program runs, not before it does.
  std::unique_lock link(link_mutex_);
  if (stub_running_ || link_lost_)
    return true;
  running_for = this;
  settle();
  running_for = nullptr;
  std::lock_guard guard(mutex_);
  // Woken now, the connection thread would take the link lock the debugger
  // thread is about to ask for to wait in place: that hand-over costs a
  // judged hit more than its packets on a loaded machine.
  if (stub_running_ && !link_lost_ && !gone_ && !finished_ && !terminate_code_ &&
      commands_.empty()) {
    wake_owed_ = true;
    return false;
  }
  return stub_running_ || link_lost_ || !held_ || gone_ || finished_;
}

void QemuTarget::waiting_elsewhere() {
  shared_processor_.release();
  if (wake_owed_.exchange(false))
    wake();
}

int QemuTarget::watch_in_place() {
  std::lock_guard link(link_mutex_);
  if (link_lost_ || !link_->open())
    return -1;
  ++watchers_;
  // Once this wait ends with the stub still running, the connection thread
  // is woken to watch it.
  wake_owed_ = false;
  // A judged hit is the exchange of the program's one thread with this
  // thread alone: the two stay on one processor from wait to wait (the
  // engine judges the hit in between). With more threads the stop comes
  // from any of them, and one that ends may still be on its way out when the
  // next stop is read: its end is seen there only while the stops take
  // their time.
  bool one_thread;
  {
    std::lock_guard guard(mutex_);
    one_thread = threads_.size() == 1;
  }
  if (one_thread) {
    const bool was_shared = shared_processor_.shared();
    shared_processor_.share(stub_pid_, static_cast<pid_t>(stop_tid_));
    // A stop the debugger reports leaves this thread waiting for its user:
    // kept to one processor as a batch thread, it would wake for the next
    // command only at the next tick of a busy processor.
    if (!was_shared && shared_processor_.shared())
      call_before_next_sleep([weak = std::weak_ptr<DebugTarget>(shared_from_this())] {
        if (auto target = weak.lock())
          static_cast<QemuTarget &>(*target).shared_processor_.release();
      });
  } else {
    shared_processor_.release();
  }
  return link_->fd();
}

int QemuTarget::patience_ms() {
  // A program that runs on without a stop is no longer in a judged hit's
  // hand-overs: its emulator thread, and the threads that one starts, go
  // back to every processor allowed.
  constexpr int kSharedWhileRunning = 100;
  return shared_processor_.shared() ? kSharedWhileRunning : -1;
}

void QemuTarget::waited_long() { shared_processor_.release(); }

void QemuTarget::unwatch_in_place() {
  std::lock_guard link(link_mutex_);
  // A stub still running is the connection thread's to watch again.
  if (--watchers_ == 0 && stub_running_)
    wake();
}

bool QemuTarget::serve_ready() {
  // The connection thread, woken by the same bytes, finds them taken.
  // A stopped stub sends nothing of its own: what is there is the end of
  // the link, or an answer another thread takes.
  std::lock_guard link(link_mutex_);
  if (link_lost_ || !link_->open() || !stub_running_)
    return false;
  running_for = this;
  if (!link_->pump())
    link_lost_ = true;
  while (stub_running_ && !link_lost_ && link_->has_packet()) {
    if (auto packet = link_->receive())
      handle_reply(*packet);
    else
      link_lost_ = true;
    if (link_lost_ && !gone_)
      lost_connection();
    settle();
  }
  if (link_lost_ && !gone_) {
    lost_connection();
    settle();
  }
  running_for = nullptr;
  return true;
}

bool QemuTarget::call_stopped(const std::function<bool()> &allowed,
                              const std::function<DWORD()> &body) {
  auto permitted = [&] {
    std::lock_guard guard(mutex_);
    return allowed();
  };
  if (!permitted()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  DWORD error = ERROR_ACCESS_DENIED;
  on_connection([&] {
    if (permitted() && ensure_stopped())
      error = body();
  });
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return false;
  }
  return true;
}

DWORD QemuTarget::thread_context(DWORD tid, CONTEXT &full) {
  RegisterCache *cache = registers(tid);
  if (!cache)
    return ERROR_ACCESS_DENIED;
  layout_.to_context(cache->edited, full);
  std::lock_guard guard(mutex_);
  const ThreadState &thread = threads_.at(tid);
  if (thread.step)
    full.EFlags |= EFLAGS_TF;
  full.Dr0 = thread.dr[0];
  full.Dr1 = thread.dr[1];
  full.Dr2 = thread.dr[2];
  full.Dr3 = thread.dr[3];
  full.Dr6 = thread.dr6;
  full.Dr7 = thread.dr7;
  return ERROR_SUCCESS;
}

bool QemuTarget::get_context(DWORD tid, CONTEXT &context) {
  CONTEXT full{};
  if (!call_stopped([&] { return context_allowed(tid); },
                    [&] { return thread_context(tid, full); }))
    return false;
  copy_context_groups(context, full, context.ContextFlags);
  return true;
}

bool QemuTarget::set_context(DWORD tid, const CONTEXT &context) {
  return call_stopped([&] { return context_allowed(tid); },
                      [&] { return apply_context(tid, context); });
}

DWORD QemuTarget::apply_context(DWORD tid, const CONTEXT &context) {
  CONTEXT full{};
  if (DWORD error = thread_context(tid, full))
    return error;
  copy_context_groups(full, context, context.ContextFlags);
  std::lock_guard guard(mutex_);
  ThreadState &thread = threads_.at(tid);
  // The stub steps by itself: TF never reaches the program's flags.
  thread.step = full.EFlags & EFLAGS_TF;
  full.EFlags &= ~EFLAGS_TF;
  layout_.from_context(full, caches_.at(tid).edited); // tags and error pointers dropped
  const uint32_t dr[4] = {full.Dr0, full.Dr1, full.Dr2, full.Dr3};
  if (!std::equal(dr, dr + 4, thread.dr) || thread.dr7 != full.Dr7)
    watch_fresh_ = false;
  std::copy(dr, dr + 4, thread.dr);
  thread.dr6 = full.Dr6;
  thread.dr7 = full.Dr7;
  return ERROR_SUCCESS;
}

namespace {

// A flat 4 GB segment at BASE: code (execute/read) or data (read/write), DPL 3.
LDT_ENTRY flat_descriptor(uint32_t base, bool code) {
  LDT_ENTRY entry{};
  entry.LimitLow = 0xFFFF;
  entry.BaseLow = static_cast<WORD>(base & 0xFFFF);
  entry.HighWord.Bytes.BaseMid = static_cast<BYTE>(base >> 16);
  entry.HighWord.Bytes.Flags1 = code ? 0xFB : 0xF3; // present, DPL 3, S, type
  entry.HighWord.Bytes.Flags2 = 0xCF;               // limit 19:16 = F, D/B, G
  entry.HighWord.Bytes.BaseHi = static_cast<BYTE>(base >> 24);
  return entry;
}

} // namespace

bool QemuTarget::selector_entry(DWORD tid, DWORD selector, LDT_ENTRY &entry) {
  return call_stopped([&] { return context_allowed(tid); },
                      [&] { return describe_selector(tid, selector, entry); });
}

DWORD QemuTarget::describe_selector(DWORD tid, DWORD selector, LDT_ENTRY &entry) {
  RegisterCache *cache = registers(tid);
  if (!cache)
    return ERROR_ACCESS_DENIED;
  using Known = RegisterLayout::Known;
  auto value = [&](Known reg) { return layout_.value(cache->stub, reg); };
  uint32_t wanted = selector & 0xFFFF;
  if (wanted == 0)
    return ERROR_INVALID_PARAMETER;
  if (wanted == value(Known::cs))
    entry = flat_descriptor(0, true);
  else if (wanted == value(Known::ds) || wanted == value(Known::es) || wanted == value(Known::ss))
    entry = flat_descriptor(0, false);
  else if (wanted == value(Known::gs) && layout_.find("gs_base"))
    entry = flat_descriptor(layout_.value(cache->stub, "gs_base").value_or(0), false);
  else // FS is null here; anything else is unknown
    return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

DWORD QemuTarget::suspend(DWORD tid) {
  std::lock_guard guard(mutex_);
  auto it = threads_.find(tid);
  if (gone_ || finished_ || it == threads_.end()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return static_cast<DWORD>(-1);
  }
  DWORD previous = it->second.suspend_count++;
  if (previous == 0 && !held_)
    wake(); // the process stops once every thread is suspended
  return previous;
}

DWORD QemuTarget::resume(DWORD tid) {
  std::lock_guard guard(mutex_);
  auto it = threads_.find(tid);
  if (gone_ || finished_ || it == threads_.end()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return static_cast<DWORD>(-1);
  }
  DWORD previous = it->second.suspend_count;
  if (previous > 0)
    --it->second.suspend_count;
  if (previous == 1 && !held_)
    wake();
  return previous;
}

bool QemuTarget::read_memory(uint32_t address, void *buffer, size_t size) {
  return call_stopped([&] { return memory_allowed(); },
                      [&] { return read_visible(address, buffer, size); });
}

bool QemuTarget::write_memory(uint32_t address, const void *buffer, size_t size) {
  return call_stopped(
      [&] { return memory_allowed(); },
      [&] { return write_visible(address, static_cast<const uint8_t *>(buffer), size); });
}

bool QemuTarget::terminate(DWORD code) {
  std::lock_guard guard(mutex_);
  if (gone_ || finished_) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (!terminate_code_)
    terminate_code_ = code;
  wake(); // when held, the exit events follow the continue
  return true;
}

bool QemuTarget::finished() const {
  std::lock_guard guard(mutex_);
  return finished_;
}

void QemuTarget::detach_and_kill() {
  shared_processor_.release();
  {
    std::lock_guard guard(mutex_);
    finished_ = true;
    pending_.clear(); // nothing made handles for these yet
    if (!reaped_)
      kill_emulator();
    wake();
  }
  std::lock_guard guard(join_mutex_);
  if (connection_.joinable() && connection_.get_id() != std::this_thread::get_id())
    connection_.join();
}

} // namespace win32::debug

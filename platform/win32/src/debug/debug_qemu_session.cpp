// The connection thread of a qemu debuggee: stops become debug events,
// continues become resumes, and what the stub lacks is made up here.
#include "debug_qemu_emulate.h"
#include "debug_qemu_target.h"
#include "files/file_object.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace win32::debug {

namespace {

constexpr uint8_t kInt3 = 0xCC;
constexpr int kStubInterrupt = 2;
constexpr uint32_t kChunk = 0x400; // bytes a memory packet carries
// A small read the cache misses asks for the aligned block around it: what
// the program is read for next at the same stop (a local beside the frame
// pointer, the stack below it) is then often there already. The block lies
// on the pages of the bytes asked for, so it reads wherever they do.
constexpr uint32_t kReadBlock = 64;

// The host signal of a stub signal number (they differ above 6).
int host_signal(int stub) {
  static constexpr std::array<int, 33> kHost = {
      0,       SIGHUP,   SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, 0,       SIGFPE,
      SIGKILL, SIGBUS,   SIGSEGV, SIGSYS,  SIGPIPE, SIGALRM, SIGTERM, SIGURG,  SIGSTOP,
      SIGTSTP, SIGCONT,  SIGCHLD, SIGTTIN, SIGTTOU, SIGIO,   SIGXCPU, SIGXFSZ, SIGVTALRM,
      SIGPROF, SIGWINCH, 0,       SIGUSR1, SIGUSR2, SIGPWR};
  if (stub > 0 && stub < static_cast<int>(kHost.size()) && kHost[static_cast<size_t>(stub)])
    return kHost[static_cast<size_t>(stub)];
  return stub;
}

// The exception code a stop or death by host signal SIGNAL reports.
uint32_t exception_for(int signal) {
  switch (signal) {
  case SIGSEGV:
    return EXCEPTION_ACCESS_VIOLATION;
  case SIGBUS: // a page that cannot be brought in: a mapping past its file's end
    return EXCEPTION_IN_PAGE_ERROR;
  case SIGFPE:
    return EXCEPTION_INT_DIVIDE_BY_ZERO;
  case SIGILL:
    return EXCEPTION_ILLEGAL_INSTRUCTION;
  case SIGTRAP:
    return EXCEPTION_BREAKPOINT;
  default:
    return EXCEPTION_HOST_SIGNAL_BASE + static_cast<uint32_t>(signal);
  }
}

// The inverse of exception_for.
int host_signal_of(uint32_t code) {
  switch (code) {
  case EXCEPTION_ACCESS_VIOLATION:
    return SIGSEGV;
  case EXCEPTION_IN_PAGE_ERROR:
    return SIGBUS;
  case EXCEPTION_INT_DIVIDE_BY_ZERO:
    return SIGFPE;
  case EXCEPTION_ILLEGAL_INSTRUCTION:
    return SIGILL;
  case EXCEPTION_BREAKPOINT:
    return SIGTRAP;
  default:
    return code > EXCEPTION_HOST_SIGNAL_BASE && code - EXCEPTION_HOST_SIGNAL_BASE < 65
               ? static_cast<int>(code - EXCEPTION_HOST_SIGNAL_BASE)
               : 0;
  }
}

std::string hex_text(uint32_t value) {
  char text[8];
  return std::string(text, std::to_chars(text, text + sizeof text, value, 16).ptr);
}

std::string signal_text(int signal) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", signal & 0xFF);
  return text;
}

// The thread of a stub id "pP.T" or "T".
std::optional<DWORD> thread_of(std::string_view id) {
  if (size_t dot = id.find('.'); dot != std::string_view::npos)
    id.remove_prefix(dot + 1);
  auto value = hex_number(id);
  if (!value || *value == 0 || *value == 0xFFFFFFFFu)
    return std::nullopt;
  return *value;
}

} // namespace

std::string QemuTarget::thread_id(DWORD tid) const { return stub_process_ + hex_text(tid); }

void QemuTarget::kill_emulator() const {
  // The child leads its own group (a wrapper script and the emulator it runs).
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
}

std::optional<size_t> QemuTarget::task_count() {
  if (task_folder_fd_ < 0)
    task_folder_fd_ = ::open(("/proc/" + std::to_string(stub_pid_) + "/task").c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The folder links to itself, its parent and each task: one fstat, where
  // reading it is five calls.
  struct stat folder {};
  if (task_folder_fd_ < 0 || ::fstat(task_folder_fd_, &folder) != 0 || folder.st_nlink < 2)
    return std::nullopt;
  return static_cast<size_t>(folder.st_nlink - 2);
}

bool QemuTarget::threads_may_have_changed(DWORD tid) {
  // Guest threads are the emulator's own threads, with the ids the stub
  // gives them: a change in the set of its tasks is the one sign of a thread
  // come or gone, as the stub reports none. Their number alone would miss
  // one that ended while another started, except where the one thread known
  // is the one stopped: it is there, the other tasks are the emulator's own,
  // which last as long as it does, and a thread started adds a task.
  bool one_known;
  size_t known;
  {
    std::lock_guard guard(mutex_);
    known = threads_.size();
    one_known = known == 1 && threads_.count(tid) != 0;
  }
  if (one_known && !tasks_.empty() && task_count() == tasks_.size())
    return false;
  std::vector<long> tasks;
  if (DIR *dir = ::opendir(("/proc/" + std::to_string(stub_pid_) + "/task").c_str())) {
    while (const dirent *entry = ::readdir(dir))
      if (long id = std::strtol(entry->d_name, nullptr, 10); id > 0)
        tasks.push_back(id);
    ::closedir(dir);
  }
  std::sort(tasks.begin(), tasks.end());
  bool changed = tasks.empty() || tasks != tasks_;
  tasks_ = std::move(tasks);
  if (changed)
    shared_processor_.free_started();
  // A thread that ends leaves the emulator's list before its task ends: the thread that
  // joins it is woken first, and may stop while the task is still there. With more than one
  // thread known, the list is asked for whatever the tasks show.
  return changed || known > 1;
}

std::optional<std::string> QemuTarget::ask(std::string_view packet) {
  if (link_lost_ || !link_->open())
    return std::nullopt;
  auto reply = link_->exchange(packet);
  if (!reply)
    link_lost_ = true;
  return reply;
}

void QemuTarget::serve() {
  std::unique_lock link(link_mutex_);
  for (;;) {
    run_commands();
    if (link_lost_ && !gone_)
      lost_connection();
    settle();
    {
      std::lock_guard guard(mutex_);
      if (finished_)
        break;
    }
    bool waiting = stub_running_ && !link_lost_ && link_->open() && watchers_ == 0;
    bool ready = waiting && link_->has_packet();
    if (!ready) {
      pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {link_->fd(), POLLIN, 0}};
      link.unlock();
      // A running stub's stop comes on the link; a stopped one's thread
      // waits for a command.
      int rc = ::poll(fds, waiting ? 2 : 1, -1);
      // Bytes a debugger thread has come to wait for in place are its own:
      // it takes the link without waiting for this thread.
      while (rc > 0 && waiting && !fds[0].revents && watchers_ > 0) {
        waiting = false;
        rc = ::poll(fds, 1, -1);
      }
      link.lock();
      if (rc < 0 && errno != EINTR)
        break;
      // Acknowledgements alone come before the stop: take what is there,
      // unless a debugger thread has come to wait for the stop itself.
      if (waiting && rc > 0 && fds[1].revents && watchers_ == 0) {
        if (link_->pump())
          ready = link_->has_packet();
        else
          link_lost_ = true;
      }
    }
    uint64_t count;
    while (::read(wake_fd_, &count, sizeof count) > 0) {
    }
    if (ready) {
      if (auto packet = link_->receive())
        handle_reply(*packet);
      else
        link_lost_ = true;
    }
  }
  {
    std::lock_guard guard(mutex_);
    serving_ = false;
    pending_.clear();
    if (!reaped_)
      kill_emulator();
  }
  reap();
  link_->close();
  run_commands(); // those still queued see the end and fail
}

void QemuTarget::run_commands() {
  for (;;) {
    std::shared_ptr<Command> command;
    {
      std::lock_guard guard(mutex_);
      if (commands_.empty())
        return;
      command = commands_.front();
      commands_.pop_front();
    }
    command->run();
    {
      std::lock_guard guard(mutex_);
      command->done = true;
    }
    commands_done_.notify_all();
  }
}

void QemuTarget::settle() {
  std::unique_lock lock(mutex_);
  if (finished_ || held_)
    return;
  if (!gone_ && !link_lost_ && terminate_code_) {
    // Events not yet out are dropped: the exit events follow at once.
    DWORD code = *terminate_code_;
    lock.unlock();
    end_process(code);
    lock.lock();
  } else if (pending_.empty() && !gone_ && !link_lost_) {
    bool all_suspended = !threads_.empty();
    for (const auto &[tid, thread] : threads_)
      all_suspended = all_suspended && thread.suspend_count > 0;
    lock.unlock();
    if (all_suspended) {
      // Stays stopped; a running one is interrupted, and that stop is ours.
      if (stub_running_ && interrupts_ == 0)
        interrupt();
      return;
    }
    if (!stub_running_)
      resume_stub();
    if (link_lost_ && !gone_)
      lost_connection();
    lock.lock();
  }
  if (!finished_ && !held_ && !pending_.empty())
    post_next_locked();
}

void QemuTarget::interrupt() {
  {
    std::lock_guard guard(mutex_);
    if (reaped_)
      return;
    // The stub stops on the emulator's own SIGINT, not on one its starter gets.
    ::kill(stub_pid_, SIGINT);
  }
  ++interrupts_;
}

bool QemuTarget::ensure_stopped() {
  while (stub_running_ && !link_lost_) {
    if (interrupts_ == 0)
      interrupt();
    auto packet = link_->receive();
    if (!packet) {
      link_lost_ = true;
      break;
    }
    handle_reply(*packet);
  }
  std::lock_guard guard(mutex_);
  return !link_lost_ && !gone_;
}

QemuTarget::Pending QemuTarget::event_of(DWORD kind, DWORD tid, DWORD exit_code) const {
  Pending pending;
  pending.event.dwDebugEventCode = kind;
  pending.event.dwProcessId = pid();
  pending.event.dwThreadId = tid;
  if (kind == EXIT_THREAD_DEBUG_EVENT)
    pending.event.u.ExitThread.dwExitCode = exit_code;
  else if (kind == EXIT_PROCESS_DEBUG_EVENT)
    pending.event.u.ExitProcess.dwExitCode = exit_code;
  return pending;
}

QemuTarget::Pending QemuTarget::exception_event(DWORD tid, uint32_t code, uint32_t address,
                                                int signal) const {
  Pending pending = event_of(EXCEPTION_DEBUG_EVENT, tid);
  pending.signal = signal;
  DEBUG_EVENT &event = pending.event;
  event.u.Exception.ExceptionRecord.ExceptionCode = code;
  event.u.Exception.ExceptionRecord.ExceptionAddress = address;
  event.u.Exception.dwFirstChance = 1;
  return pending;
}

QemuTarget::Pending QemuTarget::signal_event(DWORD tid, int signal) {
  uint32_t pc = program_counter(tid).value_or(0);
  uint32_t code = exception_for(host_signal(signal));
  RegisterCache *cache = registers(tid);
  auto instruction = read_stub(pc, kLongestInstruction);
  if (!instruction) // a shorter one at the end of a page
    instruction = read_stub(pc, 1);
  EmulatedRegisters regs;
  if (cache) {
    for (int n = 0; n < 8; ++n)
      regs.r[n] = layout_.value(cache->edited, RegisterLayout::general(n));
    regs.eip = pc;
    regs.eflags = layout_.value(cache->edited, RegisterLayout::Known::eflags);
  }
  // A page that cannot be brought in ends the stub too when it reads it: of
  // an in-page error the first data read is taken as the faulting one, unread.
  const bool unreadable = code == EXCEPTION_IN_PAGE_ERROR;
  auto memory = [this, unreadable](uint32_t address,
                                   uint32_t size) -> std::optional<std::vector<uint8_t>> {
    if (unreadable || uint64_t{address} + size > 0x100000000ull)
      return std::nullopt;
    return read_stub(address, size);
  };
  // A divide whose divisor is not 0 faults for a quotient too large.
  if (code == EXCEPTION_INT_DIVIDE_BY_ZERO && instruction && cache)
    if (auto by = divisor(*instruction, regs, memory); by && *by != 0)
      code = EXCEPTION_INT_OVERFLOW;
  Pending pending = exception_event(tid, code, pc, signal);
  if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_IN_PAGE_ERROR)
    return pending;
  // What was read or written, where the faulting instruction tells: the
  // stub names no address.
  EXCEPTION_RECORD &record = pending.event.u.Exception.ExceptionRecord;
  std::optional<FaultingAccess> access;
  if (!instruction)
    access = FaultingAccess{pc, false}; // its code cannot be read: run where none is
  else if (cache)
    access = faulting_access(*instruction, regs, memory);
  if (access) {
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = !instruction ? 8 : access->write ? 1 : 0;
    record.ExceptionInformation[1] = access->address;
  }
  return pending;
}

std::optional<uint32_t> QemuTarget::system_call_gate(std::span<const uint8_t> block) {
  static constexpr uint8_t kGate[] = {0xCD, 0x80, 0xC3}; // int $0x80; ret
  auto is_gate = [](std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && std::equal(std::begin(kGate), std::end(kGate), bytes.begin());
  };
  if (gate_ && is_gate(read_stub(*gate_, 3).value_or(std::vector<uint8_t>())))
    return gate_;
  gate_.reset();
  // The C library's threads keep the address of their system-call gate in
  // their control block, at %gs:0x10.
  if (auto gs = layout_.value(block, "gs_base"); gs && *gs != 0)
    if (auto word = read_stub(*gs + 0x10, 4); word && word->size() == 4) {
      uint32_t at = (*word)[0] | (*word)[1] << 8 | (*word)[2] << 16 | uint32_t{(*word)[3]} << 24;
      if (is_gate(read_stub(at, 3).value_or(std::vector<uint8_t>())))
        return gate_ = at;
    }
  // Otherwise one in the program's own code, as its file holds it.
  for (const auto &range : fixed_in_file_) {
    std::vector<uint8_t> bytes(range.size);
    if (elf_fd_ < 0 || ::pread(elf_fd_, bytes.data(), bytes.size(), range.offset) !=
                           static_cast<ssize_t>(bytes.size()))
      continue;
    auto found = std::search(bytes.begin(), bytes.end(), std::begin(kGate), std::end(kGate));
    if (found != bytes.end())
      return gate_ = range.start + static_cast<uint32_t>(found - bytes.begin());
  }
  return std::nullopt;
}

bool QemuTarget::signal_handled(DWORD tid, int signal) {
  using Known = RegisterLayout::Known;
  RegisterCache *cache = registers(tid);
  if (!cache)
    return false;
  const std::vector<uint8_t> saved = cache->edited;
  auto gate = system_call_gate(saved);
  if (!gate)
    return false;
  // The program asks for its own action of the signal, rt_sigaction (SIGNAL,
  // none, AREA + 16, 8), through its gate; the gate's ret goes back to the
  // gate from AREA, below its stack. Its registers and those bytes are
  // restored afterwards.
  constexpr uint32_t kRtSigaction = 174;
  constexpr uint32_t kAreaSize = 48;
  const uint32_t area = (layout_.value(saved, Known::esp) - 512) & ~15u;
  auto before = read_stub(area, kAreaSize);
  const std::vector<uint8_t> back = {static_cast<uint8_t>(*gate), static_cast<uint8_t>(*gate >> 8),
                                     static_cast<uint8_t>(*gate >> 16),
                                     static_cast<uint8_t>(*gate >> 24)};
  if (!before || !write_stub(area, back))
    return false;
  const std::pair<Known, uint32_t> call[] = {
      {Known::eax, kRtSigaction},
      {Known::ebx, static_cast<uint32_t>(host_signal(signal))},
      {Known::ecx, 0},
      {Known::edx, area + 16},
      {Known::esi, 8},
      {Known::esp, area},
      {Known::eip, *gate}};
  for (const auto &[reg, value] : call)
    layout_.set_value(cache->edited, reg, value);
  std::optional<std::string> packet;
  if (flush_registers() && link_->send("vCont;s:" + thread_id(tid)))
    packet = link_->receive();
  caches_.clear();
  forget_changing_memory();
  if (!packet) {
    link_lost_ = true;
    return false;
  }
  char kind = packet->empty() ? 0 : (*packet)[0];
  if (kind == 'W' || kind == 'X') {
    handle_reply(*packet);
    return false;
  }
  int stopped = static_cast<int>(hex_number(std::string_view(*packet).substr(1, 2)).value_or(0));
  if (stopped == kStubInterrupt && interrupts_ > 0)
    --interrupts_;
  // Another thread's stop comes again once the program runs on.
  bool answered = false;
  uint32_t handler = 0;
  if (RegisterCache *after = registers(tid); after && stopped == kStubTrap) {
    auto action = read_stub(area + 16, 4);
    answered = layout_.value(after->stub, Known::eax) == 0 && action && action->size() == 4;
    if (answered)
      handler =
          (*action)[0] | (*action)[1] << 8 | (*action)[2] << 16 | uint32_t{(*action)[3]} << 24;
  }
  (void)write_stub(area, *before);
  if (RegisterCache *after = registers(tid))
    after->edited = saved;
  if (!answered)
    return false;
  // SIG_DFL 0, SIG_IGN 1; a fault ignored ends the program as one not handled.
  const int host = host_signal(signal);
  const bool fault = host == SIGSEGV || host == SIGBUS || host == SIGFPE || host == SIGILL;
  return handler > 1 || (handler == 1 && !fault);
}

void QemuTarget::handle_reply(const std::string &packet) {
  char kind = packet.empty() ? 0 : packet[0];
  // A stop waits for the next request; anything else goes on at once.
  if (((kind != 'T' && kind != 'S') || packet.size() < 3) && !link_->acknowledge())
    link_lost_ = true;
  if (packet.empty())
    return;
  if (kind == 'W' || kind == 'X') {
    stub_running_ = false;
    std::string_view value(packet);
    value.remove_prefix(1);
    value = value.substr(0, value.find(';'));
    uint32_t number = hex_number(value).value_or(0);
    // Death by a signal passed on: the code of its exception.
    uint32_t code = exception_for(host_signal(static_cast<int>(number)));
    if (delivered_ && static_cast<uint32_t>(delivered_->first) == number)
      code = delivered_->second;
    process_ended(kind == 'W' ? number : code);
    return;
  }
  if ((kind != 'T' && kind != 'S') || packet.size() < 3)
    return; // console output or a stray answer: still running
  stub_running_ = false;
  caches_.clear();
  forget_changing_memory();
  int signal = static_cast<int>(hex_number(std::string_view(packet).substr(1, 2)).value_or(0));
  DWORD tid = stop_tid_;
  if (size_t at = packet.find("thread:"); at != std::string::npos) {
    std::string_view id(packet);
    id = id.substr(at + 7);
    id = id.substr(0, id.find(';'));
    tid = thread_of(id).value_or(tid);
  }
  stop_tid_ = tid;
  selected_tid_ = tid; // the stub reads registers of the stopped thread
  StepKind step = step_kind_;
  step_kind_ = StepKind::None;
  if (signal == kStubInterrupt && interrupts_ > 0) {
    --interrupts_; // ours: no event, resumed without the signal
    return;
  }
  // The dynamic linker's routine, on which a continue stops: told of what it
  // loaded or unloaded, the program goes on.
  if (signal == kStubTrap && (step == StepKind::None || step == StepKind::Ahead) &&
      loader_stop(tid))
    return;
  // A step through the linker's code that lands on it (a step into dlopen):
  // the list is read too, and the step ends there as asked.
  if (signal == kStubTrap && (step == StepKind::Trace || step == StepKind::Watch))
    loader_step(tid);
  std::optional<Pending> event;
  if (signal == kStubTrap && step != StepKind::None && restep_from_kept(tid)) {
    step_kind_ = step;
    return;
  }
  if (signal == kStubTrap && (step == StepKind::Ahead || step == StepKind::None)) {
    // A step ahead that found no breakpoint, or a stop on a kept one the
    // program passes by: the continue goes on.
    std::optional<uint32_t> pc = program_counter(tid);
    bool on_planted = pc && breakpoints_.count(*pc);
    bool on_kept = pc && step == StepKind::None && !on_planted && stub_kept_.count(*pc);
    if (on_kept && !ask("z0," + hex_text(*pc) + ",1"))
      return;
    if (on_kept)
      stub_kept_.erase(*pc);
    if (step == StepKind::Ahead && !on_planted)
      ahead_missed_.insert(step_from_); // the next instruction is not where it stops
    if ((step == StepKind::Ahead && !on_planted) || on_kept) {
      if (go_on(tid))
        return;
    }
    step = StepKind::None;
  }
  if (signal == kStubTrap) {
    event = classify_trap(tid, step);
  } else {
    event = signal_event(tid, signal);
  }
  if (!event) {
    watch_fresh_ = true; // a watch step that changed nothing
    return;
  }
  bool known;
  {
    std::lock_guard guard(mutex_);
    known = threads_.count(tid) != 0;
  }
  if (threads_may_have_changed(tid) || !known)
    refresh_threads();
  std::lock_guard guard(mutex_);
  pending_.push_back(*event);
}

bool QemuTarget::restep_from_kept(DWORD tid) {
  if (tid != step_tid_ || !stub_kept_.count(step_from_))
    return false;
  RegisterCache *cache = registers(tid);
  // A stub that stops on its breakpoint before the step has changed nothing.
  if (!cache || cache->stub != kept_step_registers_)
    return false;
  stub_kept_.erase(step_from_);
  caches_.clear();
  if (!ask("z0," + hex_text(step_from_) + ",1") || !link_->send(resume_packet_)) {
    link_lost_ = true;
    return true;
  }
  stub_running_ = true;
  return true;
}

std::optional<QemuTarget::Pending> QemuTarget::classify_trap(DWORD tid, StepKind step) {
  uint32_t pc = program_counter(tid).value_or(0);
  if (step != StepKind::None && tid == step_tid_) {
    std::optional<uint8_t> from = step_from_byte_;
    if (!from)
      if (auto read = read_stub(step_from_, 1))
        from = (*read)[0];
    if (from == kInt3 && pc == step_from_ + 1) {
      std::lock_guard guard(mutex_);
      threads_[tid].step = false;
      return exception_event(tid, EXCEPTION_BREAKPOINT, step_from_, kStubTrap);
    }
    auto reader = [this](uint32_t address, uint32_t size) { return read_stub(address, size); };
    uint32_t hits = watch_.empty() ? 0 : watch_.compare(reader);
    if (step == StepKind::Watch && !hits)
      return std::nullopt;
    std::lock_guard guard(mutex_);
    ThreadState &thread = threads_[tid];
    if (step == StepKind::Trace) {
      thread.step = false;
      thread.dr6 |= DR6_BS;
    }
    thread.dr6 |= hits;
    return exception_event(tid, EXCEPTION_SINGLE_STEP, pc, kStubTrap);
  }
  if (breakpoints_.count(pc)) {
    // A planted breakpoint: shown as the int3 it stands for, Eip past it.
    set_program_counter(tid, pc + 1);
    return exception_event(tid, EXCEPTION_BREAKPOINT, pc, kStubTrap);
  }
  auto before = read_stub(pc - 1, 1);
  if (before && (*before)[0] == kInt3)
    return exception_event(tid, EXCEPTION_BREAKPOINT, pc - 1, kStubTrap);
  return exception_event(tid, EXCEPTION_HOST_SIGNAL_BASE + SIGTRAP, pc, kStubTrap); // unexplained
}

void QemuTarget::refresh_threads() {
  std::vector<DWORD> live;
  auto reply = ask("qfThreadInfo");
  for (int turn = 0; reply && turn < 4096; ++turn) {
    if (reply->empty() || (*reply)[0] != 'm')
      break;
    std::string_view list(*reply);
    list.remove_prefix(1);
    while (!list.empty()) {
      size_t comma = list.find(',');
      if (auto tid = thread_of(list.substr(0, comma)))
        live.push_back(*tid);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    reply = ask("qsThreadInfo");
  }
  if (!reply || live.empty())
    return;
  std::lock_guard guard(mutex_);
  for (DWORD tid : live) {
    if (threads_.count(tid))
      continue;
    threads_[tid] = ThreadState{};
    pending_.push_back(event_of(CREATE_THREAD_DEBUG_EVENT, tid));
  }
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (std::find(live.begin(), live.end(), it->first) != live.end()) {
      ++it;
      continue;
    }
    if (it->second.announced)
      pending_.push_back(event_of(EXIT_THREAD_DEBUG_EVENT, it->first));
    caches_.erase(it->first);
    it = threads_.erase(it);
  }
}

void QemuTarget::resume_stub() {
  DWORD step_tid = 0;
  bool trace = false;
  std::vector<WriteWatch> watches;
  DWORD watch_tid = 0;
  int signal;
  std::optional<Pending> passed;
  {
    std::lock_guard guard(mutex_);
    signal = resume_signal_;
    resume_signal_ = 0;
    if (signal)
      delivered_ = {signal, resume_code_};
    passed = std::move(passed_);
    passed_.reset();
  }
  // A first-chance exception passed on: the program's handler of its signal
  // takes it, or it comes again at its last chance.
  if (passed) {
    if (!signal_handled(passed->event.dwThreadId, passed->signal)) {
      std::lock_guard guard(mutex_);
      if (link_lost_ || gone_)
        return;
      passed->event.u.Exception.dwFirstChance = 0;
      pending_.push_back(*passed);
      return;
    }
    signal = passed->signal;
    delivered_ = {signal, passed->event.u.Exception.ExceptionRecord.ExceptionCode};
  }
  {
    std::lock_guard guard(mutex_);
    auto stopped = threads_.find(stop_tid_);
    if (stopped != threads_.end() && stopped->second.step) {
      step_tid = stop_tid_;
    } else {
      for (const auto &[tid, thread] : threads_)
        if (thread.step && !step_tid)
          step_tid = tid;
    }
    trace = step_tid != 0;
    auto watch_order = [&](DWORD tid, const ThreadState &thread) {
      if (watches.empty()) {
        watches = write_watches(thread.dr, thread.dr7);
        watch_tid = tid;
      }
    };
    if (stopped != threads_.end())
      watch_order(stop_tid_, stopped->second);
    for (const auto &[tid, thread] : threads_)
      watch_order(tid, thread);
  }
  if (!trace && !watches.empty())
    step_tid = watch_tid;
  DWORD run_tid = step_tid ? step_tid : stop_tid_;
  // The registers reach the stub just before it runs: until then the cache
  // is what the debugger and the instructions carried out here see.
  std::optional<uint32_t> pc = program_counter(run_tid);
  auto int3_first = [&] {
    if (!pc || !breakpoints_.count(*pc))
      return false;
    // The planted int3 runs first, as it would in the program.
    set_program_counter(run_tid, *pc + 1);
    std::lock_guard guard(mutex_);
    threads_[run_tid].step = false;
    pending_.push_back(exception_event(run_tid, EXCEPTION_BREAKPOINT, *pc, kStubTrap));
    return true;
  };
  if (int3_first())
    return;
  // The instruction under a lifted breakpoint, when it is carried out here,
  // needs no stop of the stub: a trace step ends with it, a continue goes on
  // after it, and the stub keeps its breakpoint.
  if (!signal && watches.empty() && pc && (stub_kept_.count(*pc) || lifted_.count(*pc)) &&
      carry_out(run_tid, *pc)) {
    pc = program_counter(run_tid);
    if (trace) {
      std::lock_guard guard(mutex_);
      ThreadState &thread = threads_[run_tid];
      thread.step = false;
      thread.dr6 |= DR6_BS;
      pending_.push_back(exception_event(run_tid, EXCEPTION_SINGLE_STEP, *pc, kStubTrap));
      return;
    }
    if (int3_first())
      return;
  }
  auto reader = [this](uint32_t address, uint32_t size) { return read_stub(address, size); };
  if (watches.empty())
    watch_.clear();
  else if (!watch_fresh_)
    watch_.take(watches, reader);
  watch_fresh_ = false;
  // A continue whose next instruction may well land on a breakpoint planted
  // near it (a step over a line's instructions) starts with one step: the
  // stub needs no change of its breakpoints for it.
  bool ahead = !step_tid && !signal && watches.empty() && pc && steps_to_breakpoint(*pc);
  if (ahead)
    step_tid = run_tid;
  std::string packet;
  if (step_tid) {
    step_kind_ = ahead ? StepKind::Ahead : trace ? StepKind::Trace : StepKind::Watch;
    step_tid_ = step_tid;
    step_from_ = pc.value_or(0);
    step_from_byte_ = cached_byte(step_from_);
    if (auto lifted = lifted_.find(step_from_); !step_from_byte_ && lifted != lifted_.end())
      step_from_byte_ = lifted->second;
    packet = "vCont;" + (signal ? "S" + signal_text(signal) : std::string("s")) + ":" +
             thread_id(step_tid);
  } else {
    step_kind_ = StepKind::None;
    packet = signal ? "C" + signal_text(signal) : std::string("c");
  }
  // A step passes every breakpoint; a continue keeps those the stub may stop
  // on without doubt (let_go_of_kept).
  if (!step_tid && !prepare_continue(pc))
    return;
  if (!step_tid && !signal)
    if (auto at = continue_address(run_tid))
      packet = "c" + hex_text(*at);
  if (!flush_registers())
    return;
  kept_step_registers_.clear();
  if (step_tid && stub_kept_.count(step_from_))
    if (RegisterCache *cache = registers(run_tid))
      kept_step_registers_ = cache->edited;
  caches_.clear();
  forget_changing_memory();
  resume_packet_ = packet;
  if (link_lost_ || !link_->send(packet)) {
    link_lost_ = true;
    return;
  }
  stub_running_ = true;
}

std::optional<uint32_t> QemuTarget::continue_address(DWORD tid) {
  // The stub's continue takes the address of the thread it stopped on, the
  // one thread there is.
  {
    std::lock_guard guard(mutex_);
    if (threads_.size() != 1 || tid != stop_tid_)
      return std::nullopt;
  }
  auto cache = caches_.find(tid);
  if (cache == caches_.end())
    return std::nullopt;
  const uint32_t eip = layout_.value(cache->second.edited, RegisterLayout::Known::eip);
  if (eip == layout_.value(cache->second.stub, RegisterLayout::Known::eip))
    return std::nullopt;
  // The continue sets it; what else changed goes before it (flush_registers),
  // one register alone by P: an instruction carried out in place costs no G.
  layout_.set_value(cache->second.stub, RegisterLayout::Known::eip, eip);
  return eip;
}

bool QemuTarget::steps_to_breakpoint(uint32_t pc) {
  // One thread alone: a step leaves the others where they are.
  {
    std::lock_guard guard(mutex_);
    if (threads_.size() != 1)
      return false;
  }
  auto near = breakpoints_.upper_bound(pc);
  if (near == breakpoints_.end() || near->first - pc > kLongestInstruction ||
      ahead_missed_.count(pc))
    return false;
  auto code = read_stub(pc, 2);
  if (!code)
    return false;
  uint8_t reg = ((*code)[1] >> 3) & 7; // of the ModRM byte after 0xFF
  switch ((*code)[0]) {
  case 0xFF: // calls and jumps through memory, or inc, dec and push
    return reg < 2 || reg == 6;
  case 0xE8: // a call: the next stop is after its return
  case 0x9A:
  case 0xCC: // an int3 or int of the program stops by itself
  case 0xCD:
  case 0xCE:
  case 0xF1:
    return false;
  default:
    return true;
  }
}

bool QemuTarget::carry_out(DWORD tid, uint32_t pc) {
  using Known = RegisterLayout::Known;
  RegisterCache *cache = registers(tid);
  if (!cache)
    return false;
  auto code = read_stub(pc, kLongestInstruction);
  if (!code)
    return false;
  EmulatedRegisters before;
  for (int n = 0; n < 8; ++n)
    before.r[n] = layout_.value(cache->edited, RegisterLayout::general(n));
  before.eip = layout_.value(cache->edited, Known::eip);
  before.eflags = layout_.value(cache->edited, Known::eflags);
  auto memory = [this](uint32_t address, uint32_t size) -> std::optional<std::vector<uint8_t>> {
    if (uint64_t{address} + size > 0x100000000ull)
      return std::nullopt;
    return read_stub(address, size);
  };
  auto effect = emulate(*code, before, memory);
  if (!effect)
    return false;
  if (!effect->store.empty()) {
    // A store where the stub refuses one faults in the program, one across
    // pages may be refused half done, and one over a breakpoint's byte is
    // not the program's alone: all step for real.
    uint32_t at = effect->store_address;
    uint64_t end = uint64_t{at} + effect->store.size();
    auto touches = [&](const auto &addresses) { // a set's or a map's keys
      auto it = addresses.lower_bound(at);
      if (it == addresses.end())
        return false;
      if constexpr (requires { it->first; })
        return uint64_t{it->first} < end;
      else
        return uint64_t{*it} < end;
    };
    if (end > 0x100000000ull || (at >> 12) != ((end - 1) >> 12) ||
        fixed(at, effect->store.size()) || read_only_pages_.count(at >> 12) ||
        touches(breakpoints_) || touches(lifted_) || touches(stub_kept_) || touches(stub_missing_))
      return false;
    if (!write_stub(at, effect->store))
      return false;
  }
  const EmulatedRegisters &after = effect->registers;
  for (int n = 0; n < 8; ++n)
    layout_.set_value(cache->edited, RegisterLayout::general(n), after.r[n]);
  layout_.set_value(cache->edited, Known::eip, after.eip);
  layout_.set_value(cache->edited, Known::eflags, after.eflags);
  return true;
}

bool QemuTarget::prepare_continue(std::optional<uint32_t> from) {
  for (auto it = stub_missing_.begin(); it != stub_missing_.end();) {
    auto reply = ask("Z0," + hex_text(*it) + ",1");
    if (!reply)
      return false;
    if (*reply != "OK") { // refused: the program cannot stop there
      lifted_[*it] = breakpoints_[*it];
      breakpoints_.erase(*it);
    }
    it = stub_missing_.erase(it);
  }
  return let_go_of_kept(from);
}

bool QemuTarget::let_go_of_kept(std::optional<uint32_t> from) {
  // A kept breakpoint the stub stops on is passed by once (handle_reply),
  // so it may stay where nothing else explains a stop there: in fixed memory,
  // after no int3 of the program. The one the thread starts FROM goes.
  for (auto it = stub_kept_.begin(); it != stub_kept_.end();) {
    bool keep = from != *it && fixed(*it - 1, 2);
    if (keep) {
      auto before = read_stub(*it - 1, 1);
      keep = before && (*before)[0] != kInt3;
    }
    if (keep) {
      ++it;
      continue;
    }
    if (!ask("z0," + hex_text(*it) + ",1"))
      return false;
    it = stub_kept_.erase(it);
  }
  return true;
}

bool QemuTarget::go_on(DWORD tid) {
  std::optional<uint32_t> pc = program_counter(tid);
  if (!pc || !prepare_continue(pc))
    return false;
  caches_.clear();
  forget_changing_memory();
  resume_packet_ = "c";
  if (link_lost_ || !link_->send(resume_packet_)) {
    link_lost_ = true;
    return true;
  }
  stub_running_ = true;
  return true;
}

QemuTarget::RegisterCache *QemuTarget::registers(DWORD tid) {
  if (auto it = caches_.find(tid); it != caches_.end())
    return &it->second;
  if (selected_tid_ != tid) {
    auto reply = ask("Hg" + thread_id(tid));
    if (!reply || *reply != "OK")
      return nullptr;
    selected_tid_ = tid;
  }
  auto reply = ask("g");
  std::vector<uint8_t> block;
  if (!reply || !from_hex(*reply, block) || block.size() < layout_.size())
    return nullptr;
  auto &cache = caches_[tid];
  cache.stub = block;
  cache.edited = std::move(block);
  return &cache;
}

bool QemuTarget::flush_registers() {
  for (auto &[tid, cache] : caches_) {
    auto changed = layout_.changed(cache.stub, cache.edited);
    if (changed.empty())
      continue;
    if (selected_tid_ != tid) {
      auto reply = ask("Hg" + thread_id(tid));
      if (!reply || *reply != "OK")
        return false;
      selected_tid_ = tid;
    }
    // Several registers go in one G of the block this stop's g gave, the
    // others as the stub has them; one alone goes by P.
    std::optional<std::string> reply;
    if (changed.size() == 1) {
      const auto *reg = changed.front();
      std::span<const uint8_t> bytes(cache.edited.data() + reg->offset, reg->size);
      reply = ask("P" + hex_text(static_cast<uint32_t>(reg->number)) + "=" + to_hex(bytes));
    }
    if (changed.size() > 1 || (reply && reply->empty())) // no P: the whole block at once
      reply = ask("G" + to_hex(cache.edited));
    if (!reply || *reply != "OK")
      return false;
    cache.stub = cache.edited;
  }
  return true;
}

std::optional<uint32_t> QemuTarget::program_counter(DWORD tid) {
  RegisterCache *cache = registers(tid);
  if (!cache)
    return std::nullopt;
  return layout_.value(cache->edited, RegisterLayout::Known::eip);
}

void QemuTarget::set_program_counter(DWORD tid, uint32_t pc) {
  if (RegisterCache *cache = registers(tid))
    layout_.set_value(cache->edited, RegisterLayout::Known::eip, pc);
}

std::optional<std::vector<uint8_t>> QemuTarget::read_file(uint32_t address, uint32_t size) {
  if (elf_fd_ < 0 || size == 0)
    return std::nullopt;
  const uint64_t end = uint64_t{address} + size;
  auto in = std::find_if(fixed_in_file_.begin(), fixed_in_file_.end(), [&](const auto &range) {
    return address >= range.start && end <= uint64_t{range.start} + range.size;
  });
  if (in == fixed_in_file_.end())
    return std::nullopt;
  // The aligned block around the bytes, within what the file holds, is kept
  // as a read of the stub's fixed memory is: the code read at every stop
  // (the instruction carried out, the byte before a kept breakpoint) then
  // takes no call. It lies on the pages of the bytes asked for.
  const uint32_t first = std::max(in->start, address & ~(kReadBlock - 1));
  const uint64_t last =
      std::min(uint64_t{in->start} + in->size, (end + kReadBlock - 1) & ~uint64_t{kReadBlock - 1});
  for (uint64_t page = address >> 12; page <= (end - 1) >> 12; ++page)
    if (written_fixed_pages_.count(static_cast<uint32_t>(page)) != 0)
      return std::nullopt;
  // A program rebuilt while it runs is read from the stub.
  struct stat file {};
  if (::fstat(elf_fd_, &file) != 0 || file.st_size != elf_size_ ||
      file.st_mtim.tv_sec != elf_time_.tv_sec || file.st_mtim.tv_nsec != elf_time_.tv_nsec)
    return std::nullopt;
  const auto length = static_cast<uint32_t>(last - first);
  std::vector<uint8_t> block(length);
  const off_t at = static_cast<off_t>(in->offset) + static_cast<off_t>(first - in->start);
  if (::pread(elf_fd_, block.data(), length, at) != static_cast<ssize_t>(length))
    return std::nullopt;
  const auto offset = static_cast<ptrdiff_t>(address - first);
  std::vector<uint8_t> bytes(block.begin() + offset, block.begin() + offset + size);
  forget_memory(first, length);
  memory_[first] = std::move(block);
  return bytes;
}

std::optional<std::vector<uint8_t>> QemuTarget::read_stub(uint32_t address, uint32_t size) {
  // Served from what this stop has read already when that covers it.
  if (auto it = memory_.upper_bound(address); it != memory_.begin()) {
    --it;
    uint64_t offset = address - it->first;
    if (offset + size <= it->second.size())
      return std::vector<uint8_t>(it->second.begin() + static_cast<ptrdiff_t>(offset),
                                  it->second.begin() + static_cast<ptrdiff_t>(offset + size));
  }
  if (auto bytes = read_file(address, size))
    return bytes;
  const uint32_t first = address & ~(kReadBlock - 1);
  const uint64_t end = (uint64_t{address} + size + kReadBlock - 1) & ~uint64_t{kReadBlock - 1};
  if (size > 0 && end - first <= kChunk && end <= 0x100000000ull) {
    const auto length = static_cast<uint32_t>(end - first);
    std::vector<uint8_t> block;
    auto reply = ask("m" + hex_text(first) + "," + hex_text(length));
    if (reply && from_hex(*reply, block) && block.size() == length) {
      forget_memory(first, length);
      const auto offset = static_cast<ptrdiff_t>(address - first);
      std::vector<uint8_t> bytes(block.begin() + offset, block.begin() + offset + size);
      memory_[first] = std::move(block);
      return bytes;
    }
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  std::vector<uint8_t> part;
  for (uint32_t done = 0; done < size;) {
    uint32_t length = std::min(kChunk, size - done);
    auto reply = ask("m" + hex_text(address + done) + "," + hex_text(length));
    if (!reply || !from_hex(*reply, part) || part.size() != length)
      return std::nullopt;
    bytes.insert(bytes.end(), part.begin(), part.end());
    done += length;
  }
  if (size > 0) {
    forget_memory(address, size);
    memory_[address] = bytes;
  }
  return bytes;
}

std::optional<uint8_t> QemuTarget::cached_byte(uint32_t address) const {
  auto it = memory_.upper_bound(address);
  if (it == memory_.begin())
    return std::nullopt;
  --it;
  if (address - it->first >= it->second.size())
    return std::nullopt;
  return it->second[address - it->first];
}

void QemuTarget::forget_memory(uint32_t address, size_t size) {
  uint64_t end = uint64_t{address} + size;
  for (auto it = memory_.begin(); it != memory_.end();) {
    if (it->first < end && it->first + uint64_t{it->second.size()} > address)
      it = memory_.erase(it);
    else
      ++it;
  }
}

bool QemuTarget::fixed(uint32_t address, size_t size) const {
  uint64_t end = uint64_t{address} + size;
  return std::any_of(fixed_memory_.begin(), fixed_memory_.end(), [&](const auto &range) {
    return address >= range.first && end <= range.second;
  });
}

void QemuTarget::forget_changing_memory() {
  std::erase_if(memory_,
                [&](const auto &entry) { return !fixed(entry.first, entry.second.size()); });
}

bool QemuTarget::write_stub(uint32_t address, std::span<const uint8_t> bytes) {
  forget_memory(address, bytes.size());
  // The file no longer tells what the stub holds there, even of a write it refused part of.
  if (!bytes.empty())
    for (uint64_t page = address >> 12; page <= (uint64_t{address} + bytes.size() - 1) >> 12;
         ++page)
      written_fixed_pages_.insert(static_cast<uint32_t>(page));
  for (size_t done = 0; done < bytes.size();) {
    size_t length = std::min<size_t>(kChunk, bytes.size() - done);
    auto reply =
        ask("M" + hex_text(address + static_cast<uint32_t>(done)) + "," +
            hex_text(static_cast<uint32_t>(length)) + ":" + to_hex(bytes.subspan(done, length)));
    if (!reply || *reply != "OK")
      return false;
    done += length;
  }
  // The stub holds what it took: a read of it before the program runs needs
  // no packet.
  if (!bytes.empty())
    memory_[address] = std::vector<uint8_t>(bytes.begin(), bytes.end());
  return true;
}

DWORD QemuTarget::read_visible(uint32_t address, void *buffer, size_t size) {
  if (uint64_t{address} + size > 0x100000000ull)
    return ERROR_PARTIAL_COPY;
  if (size == 0)
    return ERROR_SUCCESS;
  // Planted breakpoints alone read as int3 without asking the stub.
  size_t planted = 0;
  for (auto it = breakpoints_.lower_bound(address);
       it != breakpoints_.end() && it->first - address < size; ++it)
    ++planted;
  auto bytes = planted == size ? std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(size))
                               : read_stub(address, static_cast<uint32_t>(size));
  if (!bytes)
    return ERROR_PARTIAL_COPY;
  // A planted breakpoint reads as the int3 the debugger wrote.
  for (auto it = breakpoints_.lower_bound(address);
       it != breakpoints_.end() && it->first - address < size; ++it)
    (*bytes)[it->first - address] = kInt3;
  std::copy(bytes->begin(), bytes->end(), static_cast<uint8_t *>(buffer));
  return ERROR_SUCCESS;
}

DWORD QemuTarget::write_visible(uint32_t address, const uint8_t *data, size_t size) {
  if (uint64_t{address} + size > 0x100000000ull)
    return ERROR_NOACCESS;
  if (size == 0)
    return ERROR_SUCCESS;
  auto page_of = [](uint32_t at) { return at >> 12; };
  // The stub's own bytes: those under a planted breakpoint, or of a lifted
  // one on a page the stub refused, are known without asking again.
  std::optional<std::vector<uint8_t>> real(std::in_place);
  for (size_t i = 0; i < size && real; ++i) {
    uint32_t at = address + static_cast<uint32_t>(i);
    if (auto bp = breakpoints_.find(at); bp != breakpoints_.end())
      real->push_back(bp->second);
    else if (auto lifted = lifted_.find(at); lifted != lifted_.end())
      real->push_back(lifted->second);
    else
      real.reset();
  }
  if (!real)
    real = read_stub(address, static_cast<uint32_t>(size));
  if (!real)
    return ERROR_NOACCESS;
  watch_fresh_ = false;
  std::span<const uint8_t> wanted(data, size);
  auto planted = breakpoints_.lower_bound(address);
  bool covers_breakpoint = planted != breakpoints_.end() && planted->first - address < size;
  // Breakpoints alone, planted on a page the stub refused or lifted, go by
  // Z0 and z0 without a write the stub would refuse again.
  bool breakpoints_only = true;
  for (size_t i = 0; i < size && breakpoints_only; ++i) {
    uint32_t at = address + static_cast<uint32_t>(i);
    auto bp = breakpoints_.find(at);
    uint8_t visible = bp != breakpoints_.end() ? kInt3 : (*real)[i];
    if (wanted[i] == visible)
      continue;
    breakpoints_only = bp != breakpoints_.end()
                           ? wanted[i] == bp->second
                           : wanted[i] == kInt3 && read_only_pages_.count(page_of(at));
  }
  if (!covers_breakpoint && !breakpoints_only) {
    if (write_stub(address, wanted)) {
      for (size_t i = 0; i < size; ++i)
        lifted_.erase(address + static_cast<uint32_t>(i));
      return ERROR_SUCCESS;
    }
    (void)write_stub(address, *real); // leading pages may have taken bytes
    for (uint32_t page = page_of(address);
         page <= page_of(address + static_cast<uint32_t>(size - 1)); ++page)
      read_only_pages_.insert(page);
  }
  // A read-only page: an int3 becomes a planted breakpoint, the original byte
  // lifts it, and any other change cannot be made.
  std::vector<uint32_t> plant, lift;
  std::vector<std::pair<uint32_t, uint8_t>> plain;
  for (size_t i = 0; i < size; ++i) {
    uint32_t at = address + static_cast<uint32_t>(i);
    auto bp = breakpoints_.find(at);
    uint8_t visible = bp != breakpoints_.end() ? kInt3 : (*real)[i];
    if (wanted[i] == visible)
      continue;
    if (wanted[i] == kInt3)
      plant.push_back(at);
    else if (bp != breakpoints_.end() && wanted[i] == bp->second)
      lift.push_back(at);
    else if (bp != breakpoints_.end())
      return ERROR_NOACCESS;
    else
      plain.emplace_back(at, wanted[i]);
  }
  size_t written = 0;
  auto undo_plain = [&] {
    for (size_t i = 0; i < written; ++i) {
      uint8_t old = (*real)[plain[i].first - address];
      (void)write_stub(plain[i].first, std::span<const uint8_t>(&old, 1));
    }
  };
  for (; written < plain.size(); ++written)
    if (!write_stub(plain[written].first, std::span<const uint8_t>(&plain[written].second, 1))) {
      undo_plain();
      return ERROR_NOACCESS;
    }
  for (size_t i = 0; i < plant.size(); ++i) {
    if (stub_kept_.erase(plant[i])) { // the stub never let it go
      breakpoints_[plant[i]] = (*real)[plant[i] - address];
      lifted_.erase(plant[i]);
      continue;
    }
    if (fixed(plant[i], 1)) { // steps pass it anyway: Z0 goes with the next continue
      breakpoints_[plant[i]] = (*real)[plant[i] - address];
      lifted_.erase(plant[i]);
      stub_missing_.insert(plant[i]);
      continue;
    }
    auto reply = ask("Z0," + hex_text(plant[i]) + ",1");
    if (!reply || *reply != "OK") {
      for (size_t j = 0; j < i; ++j) {
        (void)ask("z0," + hex_text(plant[j]) + ",1");
        breakpoints_.erase(plant[j]);
      }
      undo_plain();
      return ERROR_NOACCESS;
    }
    breakpoints_[plant[i]] = (*real)[plant[i] - address];
    lifted_.erase(plant[i]);
  }
  // Lifted here alone: the stub lets go of it before the program runs on.
  for (uint32_t at : lift) {
    lifted_[at] = breakpoints_[at];
    breakpoints_.erase(at);
    if (!stub_missing_.erase(at))
      stub_kept_.insert(at);
  }
  return ERROR_SUCCESS;
}

std::optional<int> QemuTarget::reap() {
  {
    std::lock_guard guard(mutex_);
    if (reaped_)
      return std::nullopt;
  }
  siginfo_t info{};
  int rc;
  do
    rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  while (rc < 0 && errno == EINTR);
  std::lock_guard guard(mutex_);
  int status = 0;
  pid_t done = rc == 0 ? ::waitpid(pid_, &status, WNOHANG) : -1;
  reaped_ = true;
  if (done != pid_)
    return std::nullopt;
  return status;
}

void QemuTarget::lost_connection() {
  {
    std::lock_guard guard(mutex_);
    if (!reaped_)
      kill_emulator(); // a stub that lives on without us is of no use
  }
  DWORD code = 0;
  if (auto status = reap()) {
    if (WIFEXITED(*status))
      code = static_cast<DWORD>(WEXITSTATUS(*status));
    else if (WIFSIGNALED(*status))
      code = exception_for(WTERMSIG(*status));
  }
  process_ended(code);
}

void QemuTarget::end_process(DWORD code) {
  {
    std::lock_guard guard(mutex_);
    if (!reaped_)
      kill_emulator();
  }
  process_ended(code);
}

void QemuTarget::process_ended(DWORD code) {
  shared_processor_.release();
  {
    std::lock_guard guard(mutex_);
    if (!reaped_)
      kill_emulator(); // the code is known; qemu need not linger
  }
  reap();
  link_->close();
  stub_running_ = false;
  caches_.clear();
  memory_.clear();
  std::lock_guard guard(mutex_);
  if (gone_)
    return;
  gone_ = true;
  pending_.clear();
  DWORD main = 0;
  if (auto it = threads_.find(first_tid_); it != threads_.end() && it->second.announced)
    main = first_tid_;
  for (const auto &[tid, thread] : threads_)
    if (!main && thread.announced)
      main = tid;
  if (!main)
    main = first_tid_;
  for (const auto &[tid, thread] : threads_)
    if (thread.announced && tid != main)
      pending_.push_back(event_of(EXIT_THREAD_DEBUG_EVENT, tid, code));
  pending_.push_back(event_of(EXIT_PROCESS_DEBUG_EVENT, main, code));
  threads_.clear();
}

void QemuTarget::post_next_locked() {
  Pending next = pending_.front();
  pending_.pop_front();
  DEBUG_EVENT event = next.event;
  auto self = shared_from_this();
  if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
    auto &info = event.u.CreateProcessInfo;
    int fd = ::open(image_file_.c_str(), O_RDONLY | O_CLOEXEC);
    info.hFile = fd >= 0 ? insert_handle(std::make_shared<FileObject>(fd, true)) : nullptr;
    info.hProcess = insert_handle(std::make_shared<DebuggeeProcessObject>(self));
    info.hThread = insert_handle(std::make_shared<DebuggeeThreadObject>(self, event.dwThreadId));
    info.lpBaseOfImage = image_base_;
    info.lpStartAddress = entry_;
    info.dwDebugInfoFileOffset = symbol_table_;
    info.nDebugInfoSize = symbol_count_;
    threads_[event.dwThreadId].announced = true;
  } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) {
    int fd = next.image.empty() ? -1 : ::open(next.image.c_str(), O_RDONLY | O_CLOEXEC);
    event.u.LoadDll.hFile =
        fd >= 0 ? insert_handle(std::make_shared<FileObject>(fd, true)) : nullptr;
  } else if (event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT) {
    event.u.CreateThread.hThread =
        insert_handle(std::make_shared<DebuggeeThreadObject>(self, event.dwThreadId));
    threads_[event.dwThreadId].announced = true;
  }
  held_ = true;
  held_code_ = event.dwDebugEventCode;
  held_signal_ = next.signal;
  held_first_chance_ = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT && next.signal != 0 &&
                       event.u.Exception.dwFirstChance != 0;
  held_exception_ = next;
  watch_fresh_ = false;
  auto port = port_.lock();
  if (port) {
    port->post(self, event);
    return;
  }
  // The debugger is gone: the debuggee goes with it.
  for (HANDLE handle : {event.u.CreateProcessInfo.hFile, event.u.CreateProcessInfo.hProcess,
                        event.u.CreateProcessInfo.hThread})
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && handle)
      CloseHandle(handle);
  if (event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT && event.u.CreateThread.hThread)
    CloseHandle(event.u.CreateThread.hThread);
  if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
    CloseHandle(event.u.LoadDll.hFile);
  finished_ = true;
  if (!reaped_)
    kill_emulator();
}

} // namespace win32::debug

extern "C" int WINAPI OrxHostSignalOfException(DWORD code) {
  return win32::debug::host_signal_of(code);
}

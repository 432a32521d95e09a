// The debug interface's inside: a debug port per debugger thread, and the
// debug targets (one per debuggee process) that feed it. A target is either
// scripted (tests) or a qemu-i386 process reached through its remote stub.
//
// Rules every target keeps:
// - It posts one event at a time to its port and posts nothing more until
//   the port hands it the continue (continue_event); while an event is out
//   the process is "held".
// - Handles inside posted events are new handles the receiver closes.
// - Context calls need the process held or that thread suspended, memory
//   calls the process held or one of its threads suspended; otherwise they
//   fail at once with ERROR_ACCESS_DENIED and never block.
// - After terminate(code) the exit events still come (after the continue
//   when the process is held): EXIT_THREAD for each other thread, then
//   EXIT_PROCESS with CODE. After EXIT_PROCESS is continued the target is
//   finished and the port forgets it.
// - A lost connection turns into the exit events, so WaitForDebugEvent never
//   fails while its thread has a debuggee.
#pragma once

#include "processes/handle_table.h"
#include "win32/debug.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace win32::debug {

class DebugPort;

class DebugTarget : public std::enable_shared_from_this<DebugTarget> {
public:
  virtual ~DebugTarget();
  virtual DWORD pid() const = 0;

  // Called by ContinueDebugEvent for the event this target last posted
  // (the port has checked the ids). STATUS is DBG_CONTINUE or
  // DBG_EXCEPTION_NOT_HANDLED.
  virtual bool continue_event(DWORD tid, DWORD status) = 0;

  virtual bool get_context(DWORD tid, CONTEXT &context) = 0;
  virtual bool set_context(DWORD tid, const CONTEXT &context) = 0;
  virtual bool selector_entry(DWORD tid, DWORD selector, LDT_ENTRY &entry) = 0;
  // Previous count, or (DWORD)-1 with the last error set.
  virtual DWORD suspend(DWORD tid) = 0;
  virtual DWORD resume(DWORD tid) = 0;
  // Whole range or nothing (ERROR_PARTIAL_COPY, ERROR_NOACCESS,
  // ERROR_ACCESS_DENIED).
  virtual bool read_memory(uint32_t address, void *buffer, size_t size) = 0;
  virtual bool write_memory(uint32_t address, const void *buffer, size_t size) = 0;
  virtual bool terminate(DWORD code) = 0;
  // True once EXIT_PROCESS has been continued (or the target never started).
  virtual bool finished() const = 0;
  // Ends the debuggee at once and releases its resources (debugger thread
  // gone, process exit); posts nothing more.
  virtual void detach_and_kill() = 0;

  // A debugger thread waits for the next event in place: the descriptor it
  // watches, readable when the debuggee may have something to post, which
  // the target's own thread leaves alone until unwatch_in_place; -1 when
  // there is none (the event then comes from the target's thread).
  virtual int watch_in_place() { return -1; }
  virtual void unwatch_in_place() {}
  // After watch_in_place: how long the wait may see nothing on that
  // descriptor before waited_long is called once (-1: no limit).
  virtual int patience_ms() { return -1; }
  // The debuggee has run that long without a word; the wait goes on.
  virtual void waited_long() {}
  // On the waiting thread, once that descriptor is readable: what it holds
  // is taken and what follows posted, as the target's own thread would.
  // False when the waiting is to be left to that thread (the descriptor is
  // no longer the target's, or nothing is to come through it).
  virtual bool serve_ready() { return false; }
  // The debugger thread is about to wait for an event otherwise than in
  // place: a target whose own thread was left asleep after a continue,
  // counting on that thread to watch the running debuggee, wakes it. Called
  // under the port's lock: it must take no lock of the target's.
  virtual void waiting_elsewhere() {}
};

// Kernel objects behind the handles a debugger gets in events.
class DebuggeeProcessObject final : public KernelObject {
public:
  explicit DebuggeeProcessObject(std::shared_ptr<DebugTarget> target) : target(std::move(target)) {}
  ObjectKind kind() const override { return ObjectKind::Process; }
  std::shared_ptr<DebugTarget> target;
};

class DebuggeeThreadObject final : public KernelObject {
public:
  DebuggeeThreadObject(std::shared_ptr<DebugTarget> target, DWORD tid)
      : target(std::move(target)), tid(tid) {}
  ObjectKind kind() const override { return ObjectKind::Thread; }
  std::shared_ptr<DebugTarget> target;
  const DWORD tid;
};

// The debugger side of one thread: the events its targets posted, in order.
// Targets hold their port weakly; when the thread ends, its port ends its
// debuggees (close).
class DebugPort {
public:
  DebugPort() = default;
  ~DebugPort();
  DebugPort(const DebugPort &) = delete;
  DebugPort &operator=(const DebugPort &) = delete;

  // The port of the calling thread (made on first use).
  static std::shared_ptr<DebugPort> current();

  // Targets call these (from any thread).
  void attach(std::shared_ptr<DebugTarget> target);
  void post(const std::shared_ptr<DebugTarget> &target, const DEBUG_EVENT &event);

  // The debugger thread calls these.
  bool wait(DEBUG_EVENT &event, DWORD milliseconds);
  bool continue_event(DWORD pid, DWORD tid, DWORD status);
  // True while a target's EXIT_PROCESS has not been handed out.
  bool has_targets();
  // On the thread's end: detach_and_kill of every target, handles of events
  // not taken closed.
  void close();

private:
  struct Posted {
    std::shared_ptr<DebugTarget> target;
    DEBUG_EVENT event;
  };
  // With one target that offers a ready descriptor, the waiting thread
  // serves it itself until an event is posted or DEADLINE passes (nullopt:
  // none): the event needs no hand-over from the target's thread. False
  // when it cannot; the lock is held on return.
  bool wait_in_place(std::unique_lock<std::mutex> &lock,
                     std::optional<std::chrono::steady_clock::time_point> deadline);

  std::mutex mutex_;
  std::condition_variable posted_;
  int posted_fd_ = -1; // readable after a post while a thread waits in place
  int waiting_in_place_ = 0;
  std::thread::id in_place_waiter_;  // the thread that waits in place
  bool posted_fd_signalled_ = false; // written since the wait in place began
  std::deque<Posted> queue_;
  std::vector<std::shared_ptr<DebugTarget>> targets_; // live: no EXIT_PROCESS handed out
  // The event handed out and not yet continued, per process.
  struct Outstanding {
    std::shared_ptr<DebugTarget> target;
    DWORD pid;
    DWORD tid;
    DWORD code;
  };
  std::vector<Outstanding> outstanding_;
  bool closed_ = false;
};

// What a debugged or i386 start asks of the qemu back end.
struct LaunchRequest {
  std::string elf;                    // the i386 ELF to run
  std::string image_file;             // the file named to the caller (PE twin or the ELF)
  std::vector<std::string> arguments; // argv[0] first
  std::vector<std::string> environment;
  std::string current_directory; // empty: this process's
  std::string console_file;      // empty: inherit standard output and error
  bool debug = false;
};

// Not debugged, the caller watches (reaps) the child.
struct QemuStart {
  int32_t pid = 0;                     // the host pid of the qemu-i386 process
  std::shared_ptr<DebugTarget> target; // null when not debugged
};

// Starts REQUEST under qemu-i386 (with its stub on a private Unix socket
// when debugging, the target attached to PORT). Null pid with the last error
// set on failure.
QemuStart start_qemu(const LaunchRequest &request, const std::shared_ptr<DebugPort> &port);

// The scripted back end: a target for a matching installed script, or null.
std::shared_ptr<DebugTarget> start_scripted(const std::string &program_token,
                                            const std::shared_ptr<DebugPort> &port);
std::shared_ptr<DebugTarget> attach_scripted(DWORD pid, const std::shared_ptr<DebugPort> &port);
// Injected failure for CALL on thread TID (0: any), consumed; sets the last
// error and answers true when the call must fail.
bool scripted_failure(int call, DWORD tid = 0);
// A script session is active: the calls are logged.
bool call_log_kept();
// Appends to the scripted log when a script session is active.
void log_call(const std::string &call, std::vector<std::pair<std::string, std::string>> arguments,
              uint64_t result);

// Copies the register groups FLAGS names (CONTEXT_CONTROL, _INTEGER,
// _SEGMENTS, _FLOATING_POINT, _DEBUG_REGISTERS; each only with the i386 bit)
// from FROM into TO; the rest of TO and its ContextFlags stay.
void copy_context_groups(CONTEXT &to, const CONTEXT &from, DWORD flags);

// Argument texts of the call log: "0x" and upper-case hexadecimal, decimal.
std::string log_hex(uint64_t value);
std::string log_decimal(uint64_t value);

// Console file setting: where started programs' output goes (empty: inherit).
std::string console_file();

} // namespace win32::debug

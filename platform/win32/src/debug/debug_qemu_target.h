// A debuggee run by qemu-i386 and reached through its remote stub. One
// connection thread owns the socket: it waits for the stub's stops, turns
// them into debug events, resumes the program and serves every other
// thread's context and memory calls as commands.
#pragma once

#include "debug/debug_target.h"
#include "debug_qemu_registers.h"
#include "debug_qemu_remote.h"
#include "debug_qemu_watch.h"
#include "debug_shared_processor.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace win32::debug {

// A stub connected and questioned, as start_qemu hands it over.
struct QemuSession {
  int32_t pid = 0;      // the qemu-i386 child, reaped by the target
  int32_t stub_pid = 0; // the process at the stub's end: the child or one it started
  std::unique_ptr<RemoteLink> link;
  RegisterLayout layout;
  std::string image_file; // opened read-only for CREATE_PROCESS
  uint32_t image_base = 0;
  uint32_t entry = 0;
  uint32_t symbol_table = 0;
  uint32_t symbol_count = 0;
  DWORD first_tid = 0;      // the thread of the stub's first stop
  std::string stub_process; // the "pN." prefix of the stub's thread ids
  // The program's unwritable ranges, [start, end): what it cannot change
  // there is read once while the debugger writes nothing there.
  std::vector<std::pair<uint32_t, uint32_t>> fixed_memory;
  // The program's file, and where it holds bytes of the fixed memory:
  // SIZE bytes from START (biased) at OFFSET.
  std::string elf_file;
  struct FileBytes {
    uint32_t start = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
  };
  std::vector<FileBytes> fixed_in_file;
  // A dynamically linked program: its dynamic linker's list of the objects
  // it loaded (_r_debug), and the routine it calls after each change to it
  // (_dl_debug_state), on which the stub has a breakpoint; 0 without one.
  uint32_t loader_debug = 0;
  uint32_t loader_notify = 0;
};

class QemuTarget final : public DebugTarget {
public:
  QemuTarget(QemuSession session, std::weak_ptr<DebugPort> port);
  ~QemuTarget() override;

  // Queues CREATE_PROCESS and the entry breakpoint and starts the
  // connection thread.
  void start();

  DWORD pid() const override { return static_cast<DWORD>(pid_); }
  bool continue_event(DWORD tid, DWORD status) override;
  bool get_context(DWORD tid, CONTEXT &context) override;
  bool set_context(DWORD tid, const CONTEXT &context) override;
  bool selector_entry(DWORD tid, DWORD selector, LDT_ENTRY &entry) override;
  DWORD suspend(DWORD tid) override;
  DWORD resume(DWORD tid) override;
  bool read_memory(uint32_t address, void *buffer, size_t size) override;
  bool write_memory(uint32_t address, const void *buffer, size_t size) override;
  bool terminate(DWORD code) override;
  bool finished() const override;
  void detach_and_kill() override;
  int watch_in_place() override;
  void unwatch_in_place() override;
  int patience_ms() override;
  void waited_long() override;
  bool serve_ready() override;
  void waiting_elsewhere() override;

private:
  struct ThreadState {
    DWORD suspend_count = 0;
    bool announced = false; // its CREATE event went out
    bool step = false;      // TF as the debugger set it: the next resume steps
    uint32_t dr[4] = {};
    uint32_t dr6 = 0;
    uint32_t dr7 = 0;
  };
  // The stub's registers of a thread since the last stop (connection thread).
  struct RegisterCache {
    std::vector<uint8_t> stub;   // as fetched
    std::vector<uint8_t> edited; // with the debugger's changes
  };
  struct Pending {
    DEBUG_EVENT event{};
    int signal = 0;    // the stub's signal number to pass when not handled
    std::string image; // LOAD_DLL: the file its handle is opened on when posted
  };
  // A shared library the dynamic linker lists: where its image lies, and
  // the host path of its file.
  struct Library {
    uint32_t base = 0;
    std::string path;
  };
  // Ahead: one step that starts a continue.
  enum class StepKind { None, Trace, Watch, Ahead };
  static constexpr int kStubTrap = 5; // the stub's number of SIGTRAP
  struct Command {
    std::function<void()> run;
    bool done = false;
  };

  // API side (debug_qemu_target.cpp).
  bool context_allowed(DWORD tid) const;
  bool memory_allowed() const;
  // Runs FN as the connection thread would: on the calling thread when the
  // stub is stopped (the connection thread then sleeps), otherwise on the
  // connection thread, waited for; false when it has ended.
  bool on_connection(const std::function<void()> &fn);
  // Runs BODY (which answers an error code) on the connection thread with the
  // stub stopped, when ALLOWED (under the lock) holds both at once and there;
  // otherwise ERROR_ACCESS_DENIED. Sets the last error on failure.
  bool call_stopped(const std::function<bool()> &allowed, const std::function<DWORD()> &body);
  // On the connection thread, with the stub stopped: the whole context of
  // TID as the debugger sees it, its change, a selector's descriptor.
  DWORD thread_context(DWORD tid, CONTEXT &full);
  DWORD apply_context(DWORD tid, const CONTEXT &context);
  DWORD describe_selector(DWORD tid, DWORD selector, LDT_ENTRY &entry);
  void wake();
  // What the connection thread does after a continue, done on the calling
  // thread while the connection thread sleeps. False when that left the
  // connection thread nothing to do: the stub stopped, an event out; or the
  // stub runs and the caller, the debugger thread, is to wait for its stop
  // in place (the wake is then owed until it waits otherwise).
  bool settle_in_place();

  // Connection thread, the dynamic linker's objects (debug_qemu_libraries.cpp).
  // A stop of TID on the linker's routine: its list read again, the load and
  // unload events queued, and the routine left as it returns; false when
  // the stop is no such one or is the debugger's as well.
  bool loader_stop(DWORD tid);
  // A step of TID that ended on the linker's routine: its list read again.
  void loader_step(DWORD tid);
  // The linker's list against the libraries known: events for what came and went.
  void read_libraries(DWORD tid);

  // Connection thread (debug_qemu_session.cpp).
  void serve();
  void run_commands();
  void settle();
  void resume_stub();
  // A continue from PC would most likely stop at a breakpoint planted on the
  // next instruction: the emulator has one thread, the instruction at PC is
  // no call, and a step from PC has not missed before.
  bool steps_to_breakpoint(uint32_t pc);
  // The Eip a continue of TID names itself (c ADDR) when the cache changed it
  // since the stop; the cache then counts it sent.
  std::optional<uint32_t> continue_address(DWORD tid);
  // The instruction of TID at PC carried out here when it is a simple one:
  // its store made, the registers changed in the cache as a step would
  // change them. False (nothing changed) when it needs a real step.
  bool carry_out(DWORD tid, uint32_t pc);
  // The stub takes the breakpoints planted since the last continue and lets
  // go of the kept ones a continue from FROM must not stop on; false when
  // the link is lost.
  bool prepare_continue(std::optional<uint32_t> from);
  // The stub lets go of the kept breakpoints a continue from FROM must not
  // stop on; false when the link is lost.
  bool let_go_of_kept(std::optional<uint32_t> from);
  // Continues after a stop the debugger is not told of; false when the
  // thread's registers cannot be read.
  bool go_on(DWORD tid);
  // True when a step from a kept breakpoint found the stub stopped on it
  // unmoved: it is removed and the step sent again.
  bool restep_from_kept(DWORD tid);
  void handle_reply(const std::string &packet);
  std::optional<Pending> classify_trap(DWORD tid, StepKind kind);
  bool ensure_stopped();
  void interrupt();
  void refresh_threads();
  // A thread of the emulator may have come or gone since the last look; TID
  // is the thread the stub stopped on.
  bool threads_may_have_changed(DWORD tid);
  // The number of the emulator's tasks now, from its open task folder;
  // nullopt when it cannot be told.
  std::optional<size_t> task_count();
  // SIGKILL to the child and everything it started.
  void kill_emulator() const;
  void process_ended(DWORD code);
  void lost_connection();
  void end_process(DWORD code);
  // Waits for the child's end and reaps it; its wait status, when this
  // call reaped it.
  std::optional<int> reap();
  void post_next_locked();
  // An event of KIND on TID (EXIT_THREAD and EXIT_PROCESS with EXIT_CODE);
  // a first-chance exception.
  Pending event_of(DWORD kind, DWORD tid, DWORD exit_code = 0) const;
  Pending exception_event(DWORD tid, uint32_t code, uint32_t address, int signal) const;
  // The first-chance exception of a stop by the stub's SIGNAL, with the
  // access that faulted where the instruction tells it.
  Pending signal_event(DWORD tid, int signal);
  // Whether the program has a handler of the stub's SIGNAL, asked of the
  // program itself on TID (one step); false when it cannot be told.
  bool signal_handled(DWORD tid, int signal);
  // Where the program can make a system call and return: int $0x80; ret.
  std::optional<uint32_t> system_call_gate(std::span<const uint8_t> block);
  std::string thread_id(DWORD tid) const;
  // exchange; a failure marks the link lost.
  std::optional<std::string> ask(std::string_view packet);
  RegisterCache *registers(DWORD tid);
  bool flush_registers();
  std::optional<uint32_t> program_counter(DWORD tid);
  void set_program_counter(DWORD tid, uint32_t pc);
  std::optional<std::vector<uint8_t>> read_stub(uint32_t address, uint32_t size);
  // SIZE bytes at ADDRESS from the program's file, when they lie in its fixed
  // memory, the file is as it was at the start and the stub took no write
  // there: what the emulator loaded, without a packet.
  std::optional<std::vector<uint8_t>> read_file(uint32_t address, uint32_t size);
  // What the memory cache holds of the byte at ADDRESS.
  std::optional<uint8_t> cached_byte(uint32_t address) const;
  void forget_memory(uint32_t address, size_t size);
  // Forgets what the program may have changed since it was read: all but
  // reads of fixed memory.
  void forget_changing_memory();
  // SIZE bytes at ADDRESS lie in the program's fixed memory.
  bool fixed(uint32_t address, size_t size) const;
  bool write_stub(uint32_t address, std::span<const uint8_t> bytes);
  DWORD read_visible(uint32_t address, void *buffer, size_t size);
  DWORD write_visible(uint32_t address, const uint8_t *bytes, size_t size);
  std::vector<WriteWatch> watches_of(DWORD tid);

  const int32_t pid_;
  const int32_t stub_pid_;
  std::unique_ptr<RemoteLink> link_;
  const RegisterLayout layout_;
  const std::string image_file_;
  const uint32_t image_base_;
  const uint32_t entry_;
  const uint32_t symbol_table_;
  const uint32_t symbol_count_;
  const DWORD first_tid_;
  const std::string stub_process_;
  const std::vector<std::pair<uint32_t, uint32_t>> fixed_memory_;
  const std::vector<QemuSession::FileBytes> fixed_in_file_;
  const uint32_t loader_debug_;
  uint32_t loader_notify_;      // 0 once it cannot be watched
  int elf_fd_ = -1;             // the program's file, for read_file
  struct timespec elf_time_ {}; // its modification time at the start
  off_t elf_size_ = 0;
  std::weak_ptr<DebugPort> port_;
  int wake_fd_ = -1;
  std::mutex join_mutex_;
  std::thread connection_;
  // Held by the connection thread except while it sleeps, and by a caller
  // that runs a command itself: what the connection thread owns, the link
  // included, is used by one thread at a time. Taken before mutex_.
  std::mutex link_mutex_;

  // Guarded by mutex_.
  mutable std::mutex mutex_;
  std::condition_variable commands_done_;
  std::map<DWORD, ThreadState> threads_;
  std::deque<Pending> pending_;
  std::deque<std::shared_ptr<Command>> commands_;
  bool held_ = false; // an event is out
  DWORD held_code_ = 0;
  int held_signal_ = 0;
  bool held_first_chance_ = false; // the event out is a first-chance signal
  Pending held_exception_;
  // That event, continued as not handled: the program's handler takes it or
  // it comes again at its last chance.
  std::optional<Pending> passed_;
  int resume_signal_ = 0;    // to pass at the next resume
  uint32_t resume_code_ = 0; // the exception it stands for
  bool gone_ = false;        // the process has ended
  bool finished_ = false;    // EXIT_PROCESS continued, or detached
  bool reaped_ = false;
  bool serving_ = false; // the connection thread takes commands
  std::optional<DWORD> terminate_code_;

  // Connection thread only.
  bool stub_running_ = false;
  int interrupts_ = 0;                      // SIGINTs sent whose T02 has not come
  DWORD stop_tid_ = 0;                      // the stub's current thread
  DWORD selected_tid_ = 0;                  // the thread Hg last chose
  std::map<uint32_t, uint8_t> breakpoints_; // Z0 planted: original bytes
  std::map<DWORD, RegisterCache> caches_;
  // The stub's memory as read or written since the last stop (fixed memory
  // since it was read or written): start address, bytes.
  std::map<uint32_t, std::vector<uint8_t>> memory_;
  std::set<uint32_t> read_only_pages_;     // where the stub refused a write
  std::set<uint32_t> written_fixed_pages_; // pages a write went to: not read from the file
  std::map<uint32_t, uint8_t> lifted_;     // original bytes of lifted breakpoints there
  // Lifted breakpoints the stub still has: a step from one passes it by
  // itself, and one in fixed memory may stay for a continue, which passes it
  // by when the stub stops there; z0 goes when the program is to run on
  // from it, or a stop there could be the program's own.
  std::set<uint32_t> stub_kept_;
  // Planted in fixed memory, not yet sent: a step passes a breakpoint
  // anyway, so Z0 goes only before the program runs on.
  std::set<uint32_t> stub_missing_;
  std::string resume_packet_;                // the last step or continue sent
  std::vector<uint8_t> kept_step_registers_; // the stub's registers when it was sent
  std::optional<uint8_t> step_from_byte_;    // the stepped instruction's first byte, when known
  std::vector<long> tasks_;                  // the emulator's threads at the last look, in order
  int task_folder_fd_ = -1;                  // /proc/PID/task of the emulator, once opened
  StepKind step_kind_ = StepKind::None;
  DWORD step_tid_ = 0;
  uint32_t step_from_ = 0;
  std::set<uint32_t> ahead_missed_;       // where a step ahead found no breakpoint
  std::map<uint32_t, Library> libraries_; // by the address of its link_map entry
  std::optional<uint32_t> gate_;          // the system-call gate found last
  // The stub's signal passed at the last resume, and its exception's code.
  std::optional<std::pair<int, uint32_t>> delivered_;
  WatchSnapshot watch_;
  bool watch_fresh_ = false; // the snapshot follows the last step
  bool link_lost_ = false;   // a packet exchange failed
  // Debugger threads that wait for the stop in place: the connection thread
  // leaves the link to them.
  std::atomic<int> watchers_{0};
  // The watching thread and the emulator thread of the last stop, on one
  // processor from its wait in place until the program runs for long.
  SharedProcessor shared_processor_;
  // A continue left the connection thread asleep with the stub running: the
  // debugger thread's wait in place watches it, or wakes that thread.
  std::atomic<bool> wake_owed_{false};
};

} // namespace win32::debug

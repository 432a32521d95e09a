// The scripted back end: a debug target that plays an installed script, and
// the process-wide script state (scripts waiting for a start, released
// gates, the debuggees played so far).
#pragma once

#include "debug/debug_target.h"
#include "win32/debug_script.h"

#include <map>
#include <optional>
#include <string>

namespace win32::debug {

class ScriptedTarget final : public DebugTarget {
public:
  ScriptedTarget(script::Script script, DWORD pid);

  // Attaches to PORT and posts CREATE_PROCESS.
  void begin(const std::shared_ptr<DebugPort> &port);
  DWORD first_tid() const { return threads_.front().tid; }

  DWORD pid() const override { return pid_; }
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

  // A gate was released: a waiting event may go now.
  void recheck();
  // Starts the children the script reached, outside the target's lock.
  void start_children();

  // The test's view.
  bool replace_context(DWORD tid, const CONTEXT &context);
  std::optional<CONTEXT> context_of(DWORD tid);
  std::optional<DWORD> suspend_count_of(DWORD tid);
  std::optional<std::vector<uint8_t>> bytes_at(uint32_t address, size_t size);

private:
  struct ThreadState {
    DWORD tid = 0;
    CONTEXT context{};
    DWORD suspend_count = 0;
    bool started = false;
    bool ended = false;
  };

  ThreadState *thread_locked(DWORD tid);
  // The thread while it and its process live; else null (ERROR_ACCESS_DENIED).
  ThreadState *live_thread_locked(DWORD tid);
  bool ended_locked() const { return terminated_ || exit_posted_ || killed_; }
  // Context and memory calls: the process held, or the thread (any thread
  // for memory) suspended, and not ended.
  bool context_allowed_locked(const ThreadState &thread) const;
  bool memory_allowed_locked() const;
  // Posts the next event when the process runs and one may go.
  void advance_locked();
  bool post_locked(DEBUG_EVENT event);
  // Whether every page of [address, address + size) is present and
  // readable (or writable).
  bool pages_locked(uint32_t address, size_t size, bool write, DWORD &error) const;

  mutable std::mutex mutex_;
  const DWORD pid_;
  std::string image_file_;
  CREATE_PROCESS_DEBUG_INFO process_info_{};
  std::vector<ThreadState> threads_;
  std::map<uint32_t, script::Page> pages_;
  std::vector<std::pair<DWORD, LDT_ENTRY>> selectors_;
  std::vector<script::Event> events_;
  size_t next_event_ = 0;
  std::deque<DEBUG_EVENT> exit_events_; // after terminate
  std::weak_ptr<DebugPort> port_;
  std::vector<script::Script> children_due_;
  bool held_ = false;
  bool terminated_ = false;
  bool exit_posted_ = false;
  bool finished_ = false;
  bool killed_ = false;
};

// The process-wide script state.
namespace scripted {

// Takes the first installed script whose program matches TOKEN's base name
// (or whose pid is PID).
std::optional<script::Script> take_for_program(const std::string &token);
std::optional<script::Script> take_for_pid(DWORD pid);
// Whether an installed script waits for an attach to some pid.
bool waits_for_attach();
// A fresh id that no host process or thread has.
DWORD new_id();
void add_target(std::shared_ptr<ScriptedTarget> target);
// Makes the debuggee of SCRIPT and posts its CREATE_PROCESS to PORT.
std::shared_ptr<ScriptedTarget> launch(script::Script script,
                                       const std::shared_ptr<DebugPort> &port);
std::shared_ptr<ScriptedTarget> find_target(DWORD pid);
bool gate_released(const std::string &gate);
// The platform id GetVersionExA answers.
DWORD platform_id();
// The call log runs from the first install or fail until reset.
void begin_session();
void end_session();

} // namespace scripted

} // namespace win32::debug

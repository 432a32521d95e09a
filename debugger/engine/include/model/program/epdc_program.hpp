// The running program as the requests see it: its threads, the stop
// information and the handling of every debuggee stop.
#pragma once

#include "idsl/process_listeners.hpp"
#include "model/program/script_step.hpp"
#include "program/program_process.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Breakpoint;
class EPDC_Dispatcher;
class EPDC_Run_Action;
struct EPDC_Location;
class EPDC_Model;
class EPDC_Thread;
class Location;
class Program_Thread;
class Unsigned_Bits;
struct Location_Record;

struct Block_Record;

class EPDC_Program : public Stop_Listener, public Temporary_Breakpoint_Listener {
public:
  explicit EPDC_Program(EPDC_Model *model);
  EPDC_Program(const EPDC_Program &) = delete;
  EPDC_Program &operator=(const EPDC_Program &) = delete;
  ~EPDC_Program() override;

  // Thread list: slot i holds thread i + 1 or nothing.
  EPDC_Thread *find_thread(uint32_t identifier) const;
  EPDC_Thread *thread_of_controller(const Program_Thread *controller) const;
  // A step that needs no run: THREAD stops where it stands, and the views
  // are brought up to date as after any stop.
  void stop_in_place(EPDC_Thread *thread);
  const std::vector<std::unique_ptr<EPDC_Thread>> &threads() const { return threads_; }
  // The live threads.
  uint32_t thread_count() const;
  void thread_created(Program_Thread *controller);
  // 1 when a thread was removed.
  uint32_t thread_ended(Program_Thread *controller, uint8_t event_kind);
  void thread_stopped(EPDC_Thread *thread);
  void note_thread_change(EPDC_Thread *thread);
  void start_collecting();
  void set_collecting(bool on) { collecting_ = on; }
  bool collecting() const { return collecting_; }
  void refresh_thread_views();
  void note_frozen(EPDC_Thread *thread);
  void note_thawed(EPDC_Thread *thread);
  uint32_t frozen_count() const { return frozen_count_; }
  EPDC_Thread *current_thread() const { return current_thread_; }
  const std::vector<EPDC_Thread *> &stopped_threads() const { return stopped_threads_; }
  const std::vector<uint32_t> &retired_identifiers() const { return retired_; }

  // Stop information.
  void clear_stop_info();
  void set_stop_reason(uint16_t reason) { stop_reason_ = reason; }
  uint16_t stop_reason() const { return stop_reason_; }
  void set_stop_text(const IString &text) { stop_text_ = text; }
  // The description of the last exception event; kept over the next request.
  const IString &exception_text() const { return exception_text_; }
  void set_stop_text_if_empty(const IString &text);
  void set_second_stop_text_if_empty(const IString &text);
  IString stop_text() const { return stop_text_; }
  IString second_stop_text() const { return second_stop_text_; }
  uint32_t stop_override() const { return stop_override_; }

  // Storage-check reports (Stop_Listener).
  void stopped(Process *process, const IString &text) override;
  void stopped_at(Process *process, const Location &location, Module *module,
                  const IString &text) override;
  void stopped_quietly(Process *process) override;

  // Storage-check reports at an address: message 154 with the object's name
  // and the source position that LOCATOR gives, or 153 outside every part.
  void storage_report_at(Program_Thread *locator, const Unsigned_Bits &address, const IString &name,
                         const IString &text);
  void watch_storage_usage();
  void unwatch_storage_usage();
  uint32_t storage_check_mode() const { return storage_check_mode_; }

  // Run control.
  // The stop handler: runs the follow-up script, or reports the stop.
  void stopped(const IString &text, uint8_t event_kind);
  void breakpoint_hit_during_step(EPDC_Breakpoint *breakpoint);
  // A breakpoint of the stop under way was set at CALL, the start of an
  // inlined copy of a function, or at a line (null): the frames of the
  // inlined calls beginning where the thread stopped are shown down to it,
  // as a debugger shows the function the breakpoint is in.
  void note_stop_in_inlined(const Block_Record *call);
  // A temporary return breakpoint was hit.
  void breakpoint_hit(Temporary_Breakpoint *breakpoint) override;
  void update_thread_location(EPDC_Thread *thread);
  void location_of_address(Location_Record &record, const Unsigned_Bits &address,
                           EPDC_Thread *thread);

  // Thread events.
  void event_stop_kind1(EPDC_Thread *thread, uint32_t flag);
  void event_exception(EPDC_Thread *thread, const IString &description, uint32_t flag);
  void event_stop_kind15(EPDC_Thread *thread);
  void event_stop_kind16(EPDC_Thread *thread, const IString &text);

  // The script and step state that actions and breakpoints set.
  Follow_Up_Script &script() { return script_; }
  void set_script(Follow_Up_Script script) { script_ = std::move(script); }
  void set_step(int32_t counter, int32_t direction, Program_Thread *thread) {
    step_counter_ = counter;
    step_direction_ = direction;
    step_thread_ = thread;
  }
  int32_t step_counter() const { return step_counter_; }
  int32_t step_direction() const { return step_direction_; }
  Program_Thread *step_thread() const { return step_thread_; }
  void set_step_thread(Program_Thread *thread) { step_thread_ = thread; }
  uint32_t action_type() const { return action_type_; }
  Program_Thread *action_thread() const { return action_thread_; }
  // Whether a step (action types 1 to 4) stands deeper in its thread's
  // calls than where it started: a breakpoint in a call cut it short. A
  // step that ends on a line with a breakpoint ends where it was going.
  bool step_cut_short() const;
  void set_action(uint32_t type, Program_Thread *thread) {
    action_type_ = type;
    action_thread_ = thread;
  }
  void set_action_thread(Program_Thread *thread) { action_thread_ = thread; }
  void set_language_start(uint32_t mode) {
    language_start_pending_ = 1;
    language_start_mode_ = mode;
  }
  uint32_t language_start_pending() const { return language_start_pending_; }
  Temporary_Breakpoint *language_start_breakpoint() const { return language_start_breakpoint_; }
  const std::vector<Temporary_Breakpoint *> &return_breakpoints() const {
    return return_breakpoints_;
  }
  void mark_report() { report_this_stop_ = 1; }
  void clear_report() { report_this_stop_ = 0; }
  EPDC_Model *model() const { return model_; }
  // The action of the type for the thread (0: the current thread), or none
  // for types 0, 9 and above 13.
  std::unique_ptr<EPDC_Run_Action> make_step_action(uint8_t type, uint32_t thread,
                                                    const EPDC_Location &location, uint32_t word);
  uint32_t report_this_stop() const { return report_this_stop_; }
  uint32_t next_register_row() const { return next_register_row_; }
  void advance_register_rows(uint32_t count) { next_register_row_ += count; }
  void set_monitor_refresh(uint32_t on) { monitor_refresh_ = on; }
  uint32_t monitor_refresh() const { return monitor_refresh_; }
  void set_thread_views_refresh(uint32_t on) { thread_views_refresh_ = on; }

private:
  // Refreshes what a reported stop refreshes and sends the waiting reply.
  void report();
  // Carries out the script; false when the debuggee runs on.
  bool run_script(Program_Thread *stopped);
  // Lets the debuggee go on without a reply.
  void run_on();

  EPDC_Model *model_;
  EPDC_Dispatcher *dispatcher_;
  uint32_t stop_override_ = 0;
  bool collecting_ = true;
  IString stop_text_;
  uint32_t action_type_ = 5;
  IString exception_text_;
  uint32_t step_start_depth_ = 0;
  Program_Thread *action_thread_ = nullptr;
  uint32_t monitor_refresh_ = 0;
  uint32_t frozen_count_ = 0;
  uint32_t report_this_stop_ = 0;
  uint32_t storage_check_mode_ = 0;
  IString second_stop_text_;
  uint32_t next_register_row_ = 1;
  uint16_t stop_reason_ = 0;
  std::vector<uint32_t> retired_;
  std::vector<Temporary_Breakpoint *> hit_return_breakpoints_;
  Temporary_Breakpoint *language_start_breakpoint_ = nullptr;
  uint32_t language_start_pending_ = 0;
  uint32_t language_start_mode_ = 0;
  std::vector<Temporary_Breakpoint *> return_breakpoints_;
  int32_t step_counter_ = 0;
  int32_t step_direction_ = 0;
  Program_Thread *step_thread_ = nullptr;
  Follow_Up_Script script_;
  EPDC_Thread *current_thread_ = nullptr;
  std::vector<EPDC_Thread *> stopped_threads_;
  uint32_t thread_views_refresh_ = 1;
  std::vector<std::unique_ptr<EPDC_Thread>> threads_;
  // The breakpoints of the stop under way that show inlined frames (note_stop_in_inlined).
  std::vector<const Block_Record *> inlined_stops_;
  bool inlined_stop_noted_ = false;
};

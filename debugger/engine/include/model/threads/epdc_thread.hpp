// The engine's model of one debuggee thread: its stack, registers and
// local-variable views, the count of open views and its state.
#pragma once

#include "model/locations/location_record.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Model;
class EPDC_Monitor;
class EPDC_Part;
class EPDC_Registers;
class EPDC_Stack;
class EPDC_Thread_Listener;
class Program_Thread;
class Unsigned_Bits;

class EPDC_Thread {
public:
  // With a model the thread makes its stack and registers views, and with a
  // program thread too the listener of its stop notices.
  EPDC_Thread(Program_Thread *controller, uint32_t identifier, EPDC_Model *model = nullptr);
  EPDC_Thread(const EPDC_Thread &) = delete;
  EPDC_Thread &operator=(const EPDC_Thread &) = delete;
  // Rows and local monitors go without notes.
  virtual ~EPDC_Thread();

  uint32_t identifier() const { return identifier_; }
  EPDC_Model *model() const { return model_; }
  Program_Thread *controller() const { return controller_; }
  EPDC_Thread_Listener *listener() const { return listener_.get(); }
  Location_Record &location() { return location_; }
  uint16_t state() const { return state_; }
  uint16_t run_permission() const { return run_permission_; }
  void set_states(uint16_t state, uint16_t run_permission) {
    state_ = state;
    run_permission_ = run_permission;
  }
  // Takes the state and thawed flag of the program thread's debuggee thread
  // and tells the program the thread stopped.
  void update_state(Program_Thread *controller);

  // After a stop: the open stack, then the registers, then the locals.
  virtual void refresh();
  virtual EPDC_Registers *registers() { return registers_.get(); }
  virtual EPDC_Stack *stack() { return stack_.get(); }

  void open_stack();
  void close_stack();
  // Refreshes the stack and keeps it open.
  void rebuild_stack();
  bool stack_open() const { return stack_open_; }

  // The first open view puts the thread on the monitor table's list of
  // threads refreshed after a stop; the last one closed takes it off.
  void add_view();
  void release_view();
  uint32_t open_views() const { return open_views_; }

  // The local-variable view.
  void open_locals();
  // Deletes the local monitors (noted, unless the thread is going) and
  // closes the view when it is open.
  void release_locals();
  void refresh_locals();
  bool locals_monitored() const { return locals_monitored_; }
  EPDC_Part *locals_part() const { return locals_part_; }
  // Hands the local monitor over to the caller; null when there is none.
  std::unique_ptr<EPDC_Monitor> take_local_monitor(uint32_t identifier);
  void append_local_monitor(std::unique_ptr<EPDC_Monitor> monitor);
  const std::vector<std::unique_ptr<EPDC_Monitor>> &local_monitors() const {
    return local_monitors_;
  }
  // Monitors of the symbol's items, new (0x5000) and numbered after the
  // monitor table's last identifier.
  void add_local_monitor(const void *symbol, EPDC_Part *part);
  // The symbol's monitors are noted deleted and go.
  void remove_local_monitor(const void *symbol);
  // The symbols whose monitors the view holds.
  const std::vector<const void *> &local_symbols() const { return local_symbols_; }

  // The front end goes to shown frame FRAME (0 the innermost): the locals
  // view and the evaluations take it until the thread runs.
  void select_frame(uint32_t frame);

private:
  // The part that holds the code of the frame the locals view shows, or none.
  EPDC_Part *current_part();
  // That frame's code address and its level among the inlined calls there.
  void locals_frame(Unsigned_Bits &address, uint32_t &level);
  // Updates every local monitor, last first; notes those that changed, the
  // fresh ones, or all of them.
  void update_locals(bool note_all, const std::vector<EPDC_Monitor *> &fresh = {});
  // The local symbols of the one function at the thread's current address
  // in PART; false when there is no such function.
  bool function_symbols(EPDC_Part *part, std::vector<const void *> &symbols);

  uint32_t identifier_;
  std::unique_ptr<EPDC_Registers> registers_;
  std::unique_ptr<EPDC_Thread_Listener> listener_;
  EPDC_Model *model_;
  Program_Thread *controller_;
  uint16_t state_ = 99;
  uint16_t run_permission_ = 99;
  uint32_t open_views_ = 0;
  std::unique_ptr<EPDC_Stack> stack_;
  bool stack_open_ = false;
  bool locals_monitored_ = false;
  std::vector<std::unique_ptr<EPDC_Monitor>> local_monitors_;
  std::vector<const void *> local_symbols_;
  // The monitors the last add_local_monitor made.
  std::vector<EPDC_Monitor *> made_;
  EPDC_Part *locals_part_ = nullptr;
  Location_Record location_;
  bool being_destroyed_ = false;
};

// The engine's model of one debugged process: its tables, made on first
// use, the change collection and the execution state that sends the reply.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Address_Space;
class Debuggee_Program;
class EPDC_Breakpoint_Table;
class EPDC_Module;
class EPDC_Monitor_Table;
class EPDC_Part;
class EPDC_Part_Table;
class EPDC_Program;
class EPDC_Storage;
class Model_Session;
class Location;
class Program_Model_Root;
class Program_Process;

class EPDC_Model {
public:
  EPDC_Model(Model_Session *session, Program_Model_Root *root);
  EPDC_Model(const EPDC_Model &) = delete;
  EPDC_Model &operator=(const EPDC_Model &) = delete;
  virtual ~EPDC_Model();

  // Each made on first use and owned.
  EPDC_Program *program();
  // Making it also makes the breakpoint table and the program.
  EPDC_Part_Table *part_table();
  // Null while no monitor table can be made.
  EPDC_Monitor_Table *monitor_table();
  EPDC_Breakpoint_Table *breakpoint_table();
  // The tables as they stand, never made here.
  EPDC_Program *existing_program() const { return program_.get(); }
  EPDC_Part_Table *existing_part_table() const { return part_table_.get(); }
  EPDC_Monitor_Table *existing_monitor_table() const { return monitor_table_.get(); }
  EPDC_Breakpoint_Table *existing_breakpoint_table() const { return breakpoint_table_.get(); }

  // A change of the state posts the reply sender while the model accepts
  // replies.
  void set_execution_state(uint8_t state);
  // Sets the state byte without posting (the start of a request).
  void clear_execution_state() { execution_state_ = 0; }
  uint8_t execution_state() const { return execution_state_; }
  bool accepting_replies() const { return accepting_replies_; }
  void set_accepting_replies(bool on) { accepting_replies_ = on; }
  void stop_collecting();
  void start_collecting();

  // Applies the exception filters, a pending heap check and the start-up
  // settings to a new debuggee.
  void set_debuggee(Program_Process *debuggee);
  void set_exception_states(const std::vector<uint32_t> &states);
  const std::vector<uint32_t> &exception_states() const { return exception_states_; }
  // Drops the tables when PROCESS is the model's; always empties the cache.
  void forget_process(Debuggee_Program *process);
  // Drops the tables and has the process release the debuggee.
  void reset();
  // SPACE is about to go with its process: when it is the model's, the
  // storage monitors end their watches while it is still there and the
  // model forgets it.
  void address_space_ending(Address_Space *space);
  void halt();
  // 1 without a debuggee.
  uint16_t resume();
  // 0 without a debuggee.
  uint32_t program_status();
  // An address of the text, radix 10 for a non-zero flag, else 16.
  std::unique_ptr<Location> query_debuggee(const IString &text, uint32_t decimal);

  EPDC_Storage *open_storage();
  EPDC_Storage *find_storage(uint32_t identifier) const;
  // Stops the monitor and hands it to the caller; null when not found.
  std::unique_ptr<EPDC_Storage> close_storage(uint32_t identifier);
  const std::vector<std::unique_ptr<EPDC_Storage>> &storage_monitors() const { return storage_; }

  // Keeps at most six parts whose source is loaded; the oldest is unloaded.
  void note_loaded_part(EPDC_Part *part);
  void forget_module_parts(EPDC_Module *module);
  const std::vector<EPDC_Part *> &loaded_parts() const { return loaded_parts_; }

  Model_Session *session() const { return session_; }
  Program_Model_Root *root() const { return root_; }
  Program_Process *debuggee() const { return debuggee_; }
  Debuggee_Program *process() const { return process_; }
  void set_process(Debuggee_Program *process) { process_ = process; }
  Address_Space *default_address_space() const { return default_address_space_; }
  void set_default_address_space(Address_Space *space) { default_address_space_ = space; }
  bool start_failed() const { return start_failed_; }
  void set_start_failed(bool on) { start_failed_ = on; }
  // Set from the prepare of a program to its start request.
  bool start_pending() const { return start_pending_; }
  void set_start_pending(bool on) { start_pending_ = on; }
  bool heap_check_pending() const { return heap_check_pending_; }
  void set_heap_check_pending(bool on) { heap_check_pending_ = on; }
  bool capability_flag() const { return capability_flag_; }
  void set_capability_flag(bool on) { capability_flag_ = on; }
  // Set once the debuggee's run-time hook has started.
  bool hook_started() const { return hook_started_; }
  void set_hook_started(bool on) { hook_started_ = on; }

private:
  void apply_exception_states(const std::vector<uint32_t> &states);
  enum class Teardown { destroy, forget, reset };
  // Destroys the tables and storage monitors in teardown order; the program
  // goes before the breakpoint table, which then refreshes no thread.
  void drop_tables(Teardown how);

  Model_Session *session_;
  std::unique_ptr<EPDC_Breakpoint_Table> breakpoint_table_;
  std::unique_ptr<EPDC_Monitor_Table> monitor_table_;
  std::unique_ptr<EPDC_Part_Table> part_table_;
  std::vector<std::unique_ptr<EPDC_Storage>> storage_;
  std::unique_ptr<EPDC_Program> program_;
  Address_Space *default_address_space_ = nullptr;
  uint32_t next_storage_identifier_ = 1;
  Program_Model_Root *root_;
  Program_Process *debuggee_ = nullptr;
  Debuggee_Program *process_ = nullptr;
  std::vector<uint32_t> exception_states_;
  std::vector<EPDC_Part *> loaded_parts_;
  uint8_t execution_state_ = 1;
  bool start_failed_ = false;
  bool start_pending_ = false;
  uint32_t program_status_ = 0;
  bool heap_check_pending_ = false;
  bool accepting_replies_ = true;
  bool capability_flag_ = false;
  bool hook_started_ = false;
};

// The engine's model of one debugged process.
#pragma once

#include <cstdint>

class Debuggee;
class Engine_Session;
class Process;
class Program_Model_Root;

class EPDC_Model {
public:
  EPDC_Model(Engine_Session *session, Program_Model_Root *root);
  EPDC_Model(const EPDC_Model &) = delete;
  EPDC_Model &operator=(const EPDC_Model &) = delete;
  virtual ~EPDC_Model();

  // A change of the state posts the reply sender while the model accepts
  // replies.
  void set_execution_state(uint8_t state);
  // Sets the state byte without posting (the start of a request).
  void clear_execution_state() { execution_state_ = 0; }
  uint8_t execution_state() const { return execution_state_; }
  bool accepting_replies() const { return accepting_replies_; }
  void set_accepting_replies(bool on) { accepting_replies_ = on; }

  // 0 while there is no debuggee.
  uint32_t program_status() const;
  void halt();

  Engine_Session *session() const { return session_; }
  Program_Model_Root *root() const { return root_; }
  Debuggee *debuggee() const { return debuggee_; }
  void set_debuggee(Debuggee *debuggee) { debuggee_ = debuggee; }
  Process *process() const { return process_; }
  void set_process(Process *process) { process_ = process; }
  bool capability_flag() const { return capability_flag_; }
  void set_capability_flag(bool on) { capability_flag_ = on; }
  // Set once the debuggee's run-time hook has started.
  bool hook_started() const { return hook_started_; }
  void set_hook_started(bool on) { hook_started_ = on; }

private:
  Engine_Session *session_;
  Program_Model_Root *root_;
  Debuggee *debuggee_ = nullptr;
  Process *process_ = nullptr;
  uint8_t execution_state_ = 0;
  bool accepting_replies_ = true;
  bool capability_flag_ = false;
  bool hook_started_ = false;
};

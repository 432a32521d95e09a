// The part table's listener on the debuggee object: loads and unloads go to
// the part table, stops and threads to the program, process exits to the
// program loader.
#pragma once

#include "program/program_process.hpp"

class EPDC_Breakpoint_Table;
class EPDC_Part_Table;
class EPDC_Program;

class Model_Debuggee_Listener : public Program_Process_Listener {
public:
  // Registers with the debuggee; the destructor leaves it.
  Model_Debuggee_Listener(EPDC_Part_Table *parts, EPDC_Program *program, Program_Process *debuggee);
  Model_Debuggee_Listener(const Model_Debuggee_Listener &) = delete;
  Model_Debuggee_Listener &operator=(const Model_Debuggee_Listener &) = delete;
  ~Model_Debuggee_Listener() override;

  void module_loaded(Program_Process *process, Module_Debug_Model *program_module,
                     Module *module) override;
  void module_unloaded(Program_Process *process, Module_Debug_Model *program_module,
                       Module *module) override;
  void process_note(Program_Process *process) override;
  void process_message(const IString &text, uint8_t kind) override;
  void thread_added(Program_Thread *thread, uint8_t reason) override;
  void thread_removed(Program_Thread *thread, uint8_t reason) override;

  Program_Process *debuggee() const { return debuggee_; }

private:
  EPDC_Part_Table *parts_;
  EPDC_Program *program_;
  Program_Process *debuggee_;
};

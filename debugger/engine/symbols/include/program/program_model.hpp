// The program model: the programs the engine started or attached, each with
// its processes, fed by the debuggee system's notifications and reported to
// the model's observers.
#pragma once

#include "cul/cul_list.hpp"
#include "idsl/debuggee_os.hpp"
// The root is the engine core's; this layer sees only that one header of it.
#include "epdc/session/program_model_root.hpp"

#include <istring.hpp>

#include <cstdint>

class Debuggee_Program;
class Program_Process;

class Program_Model : public Program_Model_Root, public Debuggee_OS_Listener {
public:
  Program_Model(Engine_Host_Services *host, Request_Queue *queue);
  // Removes every program.
  ~Program_Model() override;

  uint32_t pass_through(uint32_t value) { return value; }
  // Starts the program; the program made for it, else the current one.
  virtual Debuggee_Program *start_program(uint32_t cookie, const IString &name,
                                          const IString &arguments, uint32_t reserved,
                                          uint8_t mode);
  // Has the process's system terminate it.
  virtual void terminate_process(Program_Process *process);
  // Mode 2 keeps the events (disabled), 1 deletes them, 0 deletes the
  // modules nothing holds as well; then the program starts again.
  virtual void restart_program(Debuggee_Program *program, uint8_t mode);
  // The current program, or none.
  virtual Debuggee_Program *current() { return current_; }
  virtual void clear_current_program() { current_ = nullptr; }
  // An empty program into which running processes can be adopted.
  virtual Debuggee_Program *new_program();
  virtual void remove_program(Debuggee_Program *program);
  // Made on first use through the host; none when the host has none.
  Debuggee_OS *system() override;
  virtual void attach_system(Debuggee_OS *system);
  virtual void detach_system(Debuggee_OS *system);

  // Tells every observer of a process added to or removed from a program.
  void notify_process_added(Program_Process *process, uint8_t flag);
  void announce_process_removed(Program_Process *process, uint8_t flag);
  CUL_Pointer_List<Debuggee_Program> &programs() { return programs_; }

  // What the system reports.
  void os_start_done(uint32_t cookie) override;
  void os_start_failed(uint32_t cookie, uint16_t severity, const IString &text) override;
  void os_process_added(Process *process, uint8_t started, uint32_t word) override;
  void os_process_removed(Process *process, uint8_t reason) override;

private:
  CUL_Pointer_List<Debuggee_Program> programs_{1};
  Debuggee_Program *current_ = nullptr;
  Debuggee_OS *system_ = nullptr;
};

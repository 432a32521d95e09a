// One debuggee process: its threads, its address space and the action it
// takes for each exception kind. The operating-system layer derives from it.
#pragma once

#include "cul_list.hpp"

#include <istring.hpp>

#include <cstdint>

class Address_Space;
class Debuggee_OS;
class Exception_Kind;
class HSL_Machine;
class Module;
class Patch_Manager;
class Thread;

class Process {
public:
  // The actions per kind start as a copy of the services' registry defaults.
  Process(Debuggee_OS *os, HSL_Machine *machine_description, const IString &identifier,
          const IString &second_identifier, Address_Space *address_space,
          const IString &program_name);
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;
  // Deletes the threads, last first.
  virtual ~Process();

  virtual Address_Space *address_space() { return address_space_; }
  // Lets the process go on from its current debug event; 1 when nothing runs.
  virtual uint16_t run() = 0;
  // The action for the kind; the list grows with the defaults of later kinds.
  virtual uint8_t exception_action(const Exception_Kind *kind);
  // Owned.
  virtual CUL_Pointer_List<Thread> &threads() { return threads_; }
  // Stops a running debuggee at its next instruction.
  virtual void halt() = 0;
  // Whether the debuggee reaches its first stop without a start.
  virtual bool no_start_needed() { return false; }

  // The patch manager of the address space.
  Patch_Manager *patch_manager();
  Debuggee_OS *os() const { return os_; }
  HSL_Machine *machine_description() const { return machine_description_; }
  void append_exception_action(uint8_t action);
  // Every thread leaves (and is deleted), every module is reported removed.
  void process_ended();
  // Every process listener hears that the module goes.
  void notify_module_removed(Module *module);
  // 1 when the thread is one of the process's.
  uint32_t has_thread(const Thread *thread);
  // The thread becomes the current one; every thread hears that the process
  // stopped, the thread first.
  void stopped_by(Thread *thread, const IString &message);

protected:
  CUL_Byte_List &exception_actions() { return exception_actions_; }

private:
  Address_Space *address_space_;
  CUL_Byte_List exception_actions_;
  Debuggee_OS *os_;
  HSL_Machine *machine_description_;
  CUL_Pointer_List<Thread> threads_;
};

// The root of the debuggee services: the processes, the exception kinds and
// their registry, and the listeners told about starts and processes. The
// operating-system layer supplies starting, attaching, listing and ending.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class CUL_OS_Services;
class Exception_Kind;
class Exception_Registry;
class HSL_Machine;
class Intel_Instruction_Set;
class Image_Loader;
class Process;
class Process_Description;
class Request_Queue;

// Called on the queue thread.
class Debuggee_OS_Listener {
public:
  virtual void os_start_done(uint32_t cookie) = 0;
  virtual void os_start_failed(uint32_t cookie, uint16_t severity, const IString &text) = 0;
  // Never called by the services.
  virtual void os_unused() {}
  virtual void os_process_added(Process *process, uint8_t started, uint32_t word) = 0;
  virtual void os_process_removed(Process *process, uint8_t reason) = 0;
  virtual ~Debuggee_OS_Listener() = default;
};

class Debuggee_OS_Interface {
public:
  Debuggee_OS_Interface() = default;
  Debuggee_OS_Interface(const Debuggee_OS_Interface &) = delete;
  Debuggee_OS_Interface &operator=(const Debuggee_OS_Interface &) = delete;

  // Appends one new description per process (the caller owns them); answers
  // the list.
  virtual CUL_Pointer_List<Process_Description> &
  process_list(CUL_Pointer_List<Process_Description> &out) = 0;
  virtual void add_listener(Debuggee_OS_Listener *listener) = 0;
  virtual uint16_t attach(const Process_Description &description, uint8_t flag) = 0;
  virtual uint16_t attach_by_id(const Process_Description &description, const IString &attach_event,
                                uint8_t flag) = 0;
  // 1 without a process; otherwise the process is terminated and 0 answered.
  virtual uint16_t kill(Process *process) = 0;
  // Mode 3 runs the program without debugging it.
  virtual void start(uint32_t cookie, const IString &program, const IString &arguments,
                     uint32_t word, uint8_t mode) = 0;
  virtual uint16_t query_one() = 0;
  virtual uint16_t check_text(const IString &text) = 0;
  // Identity.
  virtual bool operator==(const Debuggee_OS_Interface &other) const = 0;
  virtual bool operator!=(const Debuggee_OS_Interface &other) const = 0;
  virtual void remove_listener(Debuggee_OS_Listener *listener) = 0;
  virtual const CUL_Pointer_List<Exception_Kind> &exception_kinds() = 0;
  virtual void terminate(Process *process) = 0;
  virtual ~Debuggee_OS_Interface() = default;
};

class Debuggee_OS : public Debuggee_OS_Interface {
public:
  // Keeps the three; the name source is the loader's operating-system
  // services. Any of them may be null.
  Debuggee_OS(Request_Queue *dispatcher, HSL_Machine *machine_description, Image_Loader *loader);
  // Deletes the processes, then the registry.
  ~Debuggee_OS() override;

  void add_listener(Debuggee_OS_Listener *listener) override;
  uint16_t query_one() override { return 1; }
  uint16_t check_text(const IString &) override { return 1; }
  bool operator==(const Debuggee_OS_Interface &other) const override { return this == &other; }
  bool operator!=(const Debuggee_OS_Interface &other) const override { return !(*this == other); }
  // Removes the last equal entry; a notification under way skips nobody.
  void remove_listener(Debuggee_OS_Listener *listener) override;
  const CUL_Pointer_List<Exception_Kind> &exception_kinds() override { return exception_kinds_; }
  // The kind made for an unknown code; none here.
  virtual Exception_Kind *add_exception_kind(uint32_t code, uint32_t chance);
  // Empty without a name source.
  virtual IString &message_text(IString &result, uint32_t number);
  virtual void empty_operation() {}
  virtual void process_added(Process *process, uint8_t started, uint32_t word);
  // Takes every patch, module-load trigger and watchpoint of the process's
  // address space away, then tells the listeners.
  virtual void process_ended(Process *process, uint8_t reason);

  Request_Queue *dispatcher() const { return dispatcher_; }
  // The first word of the machine description.
  // The machine's instruction set; null without a machine.
  const Intel_Instruction_Set *machine() const { return machine_; }
  CUL_OS_Services *name_source() const { return name_source_; }
  Image_Loader *host_services() const { return host_services_; }
  CUL_Pointer_List<Process> &processes() { return processes_; }
  HSL_Machine *machine_description() const { return machine_description_; }
  // Throws CUL_Exception 999 while there is none.
  Exception_Registry *exception_registry() const;
  void notify_started(uint32_t cookie);
  void notify_failure(uint32_t cookie, uint16_t severity, const IString &text);

protected:
  CUL_Pointer_List<Exception_Kind> &kind_list() { return exception_kinds_; }
  void set_exception_registry(std::unique_ptr<Exception_Registry> registry);

private:
  const Intel_Instruction_Set *machine_;
  Request_Queue *dispatcher_;
  CUL_Pointer_List<Debuggee_OS_Listener> listeners_{1};
  CUL_OS_Services *name_source_;
  uint32_t cursor_ = 0;
  Image_Loader *host_services_;
  CUL_Pointer_List<Process> processes_{1};
  HSL_Machine *machine_description_;
  CUL_Pointer_List<Exception_Kind> exception_kinds_{40};
  std::unique_ptr<Exception_Registry> exception_registry_;
};

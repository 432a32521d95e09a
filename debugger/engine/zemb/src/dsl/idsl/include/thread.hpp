// One thread of a debuggee process; the operating-system layer derives from
// it and supplies suspension, the registers and the current address.
#pragma once

#include "address_location.hpp"
#include "cul_list.hpp"
#include "unsigned_bits.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Address_Space;
class Exception_Registry;
class HSL_Machine;
class HSL_Register;
class Intel_Instruction_Set;
class Location_Range;
class Module;
class Process;
class Register_Context;
class Stack_Frame;
class Thread_Context_Listener;
class Thread_Stop_Listener;
class X86_Instruction;

class Thread {
public:
  // Thread states.
  enum : uint8_t { made = 2, exited = 4, ready = 5 };

  Thread(Process *process, HSL_Machine *machine_description, const IString &name);
  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;
  virtual ~Thread();

  void add_stop_listener(Thread_Stop_Listener *listener) { stop_listeners_.append(listener); }
  void add_context_listener(Thread_Context_Listener *listener) {
    context_listeners_.append(listener);
  }
  void remove_stop_listener(Thread_Stop_Listener *listener);
  void remove_context_listener(Thread_Context_Listener *listener);
  uint8_t state() const { return state_; }
  void set_state(uint8_t state) { state_ = state; }
  uint8_t is_thawed() const { return thawed_; }
  // The current address as a location, refreshed when stale.
  Address_Location &location();
  const IString &name() const { return name_; }
  uint32_t thread_word() const { return thread_word_; }
  Process *process() const { return process_; }
  HSL_Machine *machine_description() const { return machine_description_; }
  const Intel_Instruction_Set *instruction_set() const { return instruction_set_; }
  bool operator==(const Thread &other) const { return this == &other; }
  bool operator!=(const Thread &other) const { return this != &other; }

  // 0 done (and the thread frozen), 1 failed.
  virtual uint16_t freeze() = 0;
  // Lets the process go on with this thread.
  virtual uint16_t run() = 0;
  // 0 done (and the thread thawed), 1 failed.
  virtual uint16_t thaw() = 0;
  // The exception that stopped the thread goes back to the debuggee.
  virtual void keep_exception() = 0;
  // The exception is not passed back; the process hears the thread stopped.
  virtual void drop_exception() = 0;
  // 1 when the location is in another address space.
  virtual uint16_t jump_to(const Location &location);
  // Frame 0 is the innermost; 0 delivered, 6 no such frame.
  virtual uint16_t get_frame(Stack_Frame &frame, uint32_t index) = 0;
  // The frames get_frame delivers, counting from 0 to the first refusal.
  uint32_t frame_count();
  // 1 when the location lies in the stack area of one of the frames: from a
  // frame's base up to, not including, base + frame word.
  uint32_t has_frame_in(const Location &location);
  // The register context's read, and its code.
  uint16_t get_register(Unsigned_Bits &value, const HSL_Register &reg, uint8_t &tag_class);
  // The register context's write; the context listeners hear of a success.
  uint16_t set_register(const Unsigned_Bits &value, const HSL_Register &reg);
  // The thread-local storage block of a module; none here.
  virtual std::unique_ptr<Location> tls_block(Module *module);
  virtual uint32_t handler_address() { return 0; }
  virtual Unsigned_Bits &stack_pointer(Unsigned_Bits &out) = 0;
  virtual Register_Context *register_context() = 0;
  // Sets the current address from the registers.
  virtual void refresh_location() = 0;
  // 1 for an instruction that builds or pulls down a stack frame.
  virtual uint32_t is_frame_instruction(const X86_Instruction &instruction);
  // Lets the process run on from the current debug event.
  virtual void continue_execution() = 0;
  // Drops what is kept of the thread's registers and frames.
  virtual void forget_cached_state() {}
  virtual uint32_t prepare_stop_report(uint32_t) { return 1; }
  // Writes the instruction pointer; 0 done.
  virtual uint16_t set_pc_register(const Unsigned_Bits &address) = 0;
  virtual void stop_hook() {}
  // Runs the thread while it stays in the ranges (kept by the caller), in
  // step kind 0 to 3 with the flag; 0 started, 1 the process cannot run now,
  // 15 the thread refuses to run in its present state.
  virtual uint16_t run_in_ranges(const std::vector<const Location_Range *> &ranges, uint8_t kind,
                                 uint8_t flag);
  // A machine-level step of kind 2 or 3 without ranges; codes as above.
  virtual uint16_t machine_step_2();
  virtual uint16_t machine_step_3();

  // Reads the registers when stale.
  const Unsigned_Bits &current_pc();
  // The next current_pc reads the register back.
  void set_pc(const Unsigned_Bits &address);
  // The current address is read again at its next use.
  void invalidate_location() { location_valid_ = 0; }

  void notify_stopped_with(uint32_t word);
  void notify_stopped();
  void notify_signaled(uint32_t first, uint32_t second);
  void notify_process_stopped();
  void notify_context_changed(const HSL_Register *reg);
  // The process's stopped_by this thread with the message.
  void report_stop(const IString &message);
  void report_initial_stop();
  // Freezes every other thawed thread of the process and lists it.
  void freeze_other_threads();
  // Thaws the listed threads the process still has; the list empties.
  void release_frozen_threads();
  // 0 with one thread or none, else whether every other thread is frozen.
  uint32_t others_all_frozen();
  const CUL_Pointer_List<Thread> &frozen_for_step() const { return frozen_for_step_; }
  // A thread that left the process is not thawed after the step.
  void forget_frozen_thread(const Thread *thread);

protected:
  void set_pc_value(const Unsigned_Bits &pc);
  void set_thawed(uint8_t thawed) { thawed_ = thawed; }

private:
  Address_Space *address_space_;
  uint8_t state_ = made;
  Unsigned_Bits pc_;
  Address_Location pc_location_;
  uint32_t location_valid_ = 0;
  uint8_t thawed_ = 1;
  const Intel_Instruction_Set *instruction_set_;
  CUL_Pointer_List<Thread_Stop_Listener> stop_listeners_{1};
  CUL_Pointer_List<Thread> frozen_for_step_;
  uint32_t thread_word_ = 0xFFFFFFFF;
  Process *process_;
  HSL_Machine *machine_description_;
  CUL_Pointer_List<Thread_Context_Listener> context_listeners_{1};
  Exception_Registry *exception_registry_;
  IString name_;
};

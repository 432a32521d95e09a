// One thread of a debuggee process; the operating-system layer derives from
// it and supplies suspension, the registers and the current address.
#pragma once

#include "cul/cul_list.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/address_location.hpp"
#include "idsl/step_range_source.hpp"
#include "idsl/thread_interface.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Address_Space;
class Exception_Info;
class Exception_Registry;
class Expression_Context;
class HSL_Machine;
class HSL_Register;
class Instruction_Info;
class Intel_Instruction_Set;
class Location_Range;
class Location_Range_Interface;
class Module;
class Patch_Manager;
class Process;
class Register_Context;
class Section;
class Stack_Frame;
class Thread_Context_Listener;
class Thread_Stop_Listener;
class X86_Instruction;

class Thread : public Thread_Interface {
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
  // What machine expressions read of this thread.
  Expression_Context *expression_context() { return expression_context_.get(); }
  // The current address as a location, refreshed when stale.
  Address_Location &location();
  const IString &name() const { return name_; }
  uint32_t thread_word() const { return thread_word_; }
  Process *process() const { return process_; }
  HSL_Machine *machine_description() const { return machine_description_; }
  Address_Space_Interface *memory_reader() override;
  HSL_Machine *machine() override { return machine_description_; }
  uint16_t read_register_value(const HSL_Register *reg, Unsigned_Bits &value,
                               uint8_t &flag) override;
  const Intel_Instruction_Set *instruction_set() const { return instruction_set_; }
  bool operator==(const Thread &other) const { return this == &other; }
  bool operator!=(const Thread &other) const { return this != &other; }

  // 0 done (and the thread frozen), 1 failed.
  virtual uint16_t freeze() = 0;

  // Run and step operations: 0 started, 1 refused while a run is under way,
  // 15 refused because the thread stands in kernel code.
  virtual uint16_t run();
  virtual uint16_t step_instruction();
  // A call is run through to its return; anything else is single-stepped.
  virtual uint16_t step_over_instruction();
  // Out of LEVELS frames; 0 levels is refused with 1.
  virtual uint16_t step_return(uint32_t levels);
  // Runs while the thread stays in the ranges (copied), asking the range
  // source (owned from here on, also when refused) where to go on.
  virtual uint16_t step_range(const std::vector<const Location_Range *> &ranges, uint8_t mode,
                              uint32_t flag, std::unique_ptr<Step_Range_Source> source);
  // Runs to the first exception handler recorded at the stop.
  virtual uint16_t run_to_handler();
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
  // XMM0 to XMM7 (N 0 to 7), which no machine description lists: the places
  // of variables the compiler keeps there. Null where the thread has none.
  virtual const HSL_Register *sse_register(uint32_t) const { return nullptr; }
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
  // Arms a single step of the thread and lets it go on; the instruction
  // (or none) is the one at the current address.
  virtual void single_step(uint8_t mode, const Instruction_Info *instruction);
  // Clears what the last stop left in the debug status.
  virtual void clear_debug_status() {}
  // The watches that fired for this thread hear of it; 1 when one was told.
  uint32_t check_watchpoints(uint32_t word);
  // step_range with a new source-line range source, and the two machine
  // steps: step_instruction and step_over_instruction.
  virtual uint16_t run_in_ranges(const std::vector<const Location_Range *> &ranges, uint8_t kind,
                                 uint8_t flag);
  virtual uint16_t machine_step_2();
  virtual uint16_t machine_step_3();

  // Step state and the members the step command calls back.
  uint8_t step_mode() const { return step_mode_; }
  void set_step_mode(uint8_t mode) { step_mode_ = mode; }
  uint32_t step_flag() const { return step_flag_; }
  uint32_t pc_is_call() const { return pc_is_call_; }
  uint32_t step_frame() const { return step_frame_; }
  void set_step_frame(uint32_t frame) { step_frame_ = frame; }
  uint32_t step_range_count() const { return uint32_t(step_ranges_.size()); }
  const Location_Range_Interface &step_range_at(uint32_t index) const {
    return *step_ranges_.at(index);
  }
  // Drops the ranges, the range source and the temporary stops of the last
  // step; the process's step command serves THREAD (none: any thread).
  void prepare_step(uint8_t mode, Thread *thread);
  // Goes on from the current address; a patch there is single-stepped.
  void resume();
  void single_step_from_pc(uint8_t mode, const Instruction_Info *instruction);
  void step_over(uint8_t mode, const Instruction_Info *instruction);
  // A stop of the category after the call, past instructions that take none.
  void plant_return_stop(const Instruction_Info &call, uint8_t category);
  void step_return_frames(uint32_t levels);
  // Plants the stops of the range holding START and lets the thread go.
  void step_in_range(const Unsigned_Bits &start);
  // 1 stop and report, 0 go on (the ranges now hold the address).
  uint32_t should_stop_at(const Unsigned_Bits &address);
  uint32_t in_step_range(const Unsigned_Bits &address) const;
  void clear_step_ranges() { step_ranges_.clear(); }
  // The instruction at the address; none when nothing can be read.
  std::unique_ptr<Instruction_Info> decode_instruction(const Unsigned_Bits &address,
                                                       const Instruction_Info *previous);
  // 1 when an outer activation of the code at the current address lies
  // between the thread and the frame a step return started from.
  uint32_t is_recursive_return_hit();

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
  // The process settles, then the stop is reported without a message.
  void stop_and_report();
  // The stop listeners hear of a reported stop, the process settles, and
  // the stop is reported with the message.
  void notify_stopped_for_report(const IString &message);
  // A heap-check report the debuggee stopped at the address with; 1 when one
  // was found and reported. None here.
  virtual uint32_t heap_check_report(const Unsigned_Bits &address);
  // Keeps the exception a stop came with; nothing here.
  virtual void record_stop(const Exception_Info &) {}
  // Where the exception the thread stands at arose: its instruction and,
  // when the exception names one, the access that faulted (kind 0 read,
  // 1 write, 8 execute). False when it stands at none.
  struct Exception_Place {
    uint32_t instruction = 0;
    bool has_access = false;
    uint32_t access_kind = 0;
    uint32_t accessed = 0;
  };
  virtual bool exception_place(Exception_Place &) const { return false; }
  // Hands the stop back to the process's pending command, as the end of a
  // single step.
  virtual void resume_pending_command();
  // Calls the process's active call at its next candidate; a stop is
  // reported when the call cannot be made.
  void start_run_object();
  Exception_Registry *exception_registry() const { return exception_registry_; }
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
  // 1 while the process has a run or step under way.
  uint32_t busy() const;
  uint32_t in_kernel_section();
  // The code mode of the section holding the address (0 without one).
  uint8_t code_mode(const Unsigned_Bits &address);
  // The instructions of the bytes read at the address; the last is dropped
  // when it does not decode.
  std::vector<std::unique_ptr<Instruction_Info>>
  decode_block(const Unsigned_Bits &address, uint32_t length, const Instruction_Info *previous);
  void step_return_one_level();
  void plant(uint8_t category, const Unsigned_Bits &address);
  void add_step_range(std::unique_ptr<Location_Range_Interface> range);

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
  std::unique_ptr<Expression_Context> expression_context_;
  uint32_t pc_is_call_ = 0;
  uint32_t step_flag_ = 0;
  uint32_t step_frame_ = 0;
  uint8_t step_mode_ = 0;
  std::vector<std::unique_ptr<Location_Range_Interface>> step_ranges_;
  IString name_;
  std::unique_ptr<Step_Range_Source> range_source_;
  Patch_Manager *patch_manager_;
};
